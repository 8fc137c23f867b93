/*
 * Draws a family's topic as a column of post elements and sends the user's posts, likes, flags and
 * deletions to the forum. The viewer's origin life picks the family: if the data controller's
 * ready record matches it is drawn at once, otherwise a fetch starts and its ready event comes
 * back to draw the list. Drawing compares the record with the elements already shown and rebuilds
 * from the first difference on. Loading more and looking for a freshly sent post share one pair of
 * steps, which take a chunk of known ids first and ask for new information once those run out.
 * Replies arrive later, so handlers check a shared alive flag before they touch the panel.
 */
#include "lineage/FamilyboardUIController.h"

#include <algorithm>
#include <cmath>

#include "core/services/AccountManager.h"
#include "core/BadWordFilter.h"
#include "core/GlobalSettingsManager.h"
#include "core/PreUpdateManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Templates.h"
#include "engine/ui/Text.h"
#include "lineage/AvatarPersonController.h"
#include "lineage/DiscourseManager.h"
#include "lineage/FamilyboardPostElement.h"
#include "lineage/LineageUIController.h"
#include "lineage/PersonElementController.h"
#include "lineage/PreviewPerson.h"
#include "world/AnimSoundController.h"
#include "world/NudityController.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/WorldMap.h"

namespace game {

namespace {

constexpr float kLongToast = 3.5f;
constexpr float kBoardPlace = 50000;  // the figures' world, far from every camera

DiscourseManager& Forum() { return *DiscourseManager::Instance(); }

// Clamping t keeps the result between a and b, so a fraction outside 0 to 1 gives an end value and
// no extrapolation.
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }

// Gives an empty string both when there is no account manager and when the account has no uid, so
// callers need no null check.
std::string UserUid() {
    auto* account = AccountManager::singleton();
    return account ? account->userUid().value_or("") : "";
}

void Interactable(const engine::Ref<engine::ui::Button>& b, bool on) {
    if (auto* p = b.get()) p->interactable = on;
}

void Shown(const engine::Ref<engine::ui::Button>& b, bool on) {
    if (auto* p = b.get()) p->gameObject().SetActive(on);
}

// The object is detached first so that its parent no longer counts or lays it out, whenever the
// destruction itself takes effect. Null is accepted.
void DestroyObject(engine::GameObject* o) {
    if (!o) return;
    o->SetParent(nullptr, false);
    engine::GameObject::Destroy(o);
}

// World rectangle of a rect transform (canvas units; the canvas maps them alike for both rectangles).
engine::Rect WorldRectOf(engine::GameObject* o) {
    auto* rt = o ? o->GetComponent<engine::ui::RectTransform>() : nullptr;
    return rt ? rt->CanvasBounds() : engine::Rect{};
}

// The comparisons are strict, so rectangles that merely touch do not overlap: with x 0, width 10
// against x 10, width 5, the test 10 < 10 fails.
bool Overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

FamilyboardUIController::FamilyboardUIController() : m_dataController(std::make_unique<FamilyBoardUIDataController>()) {}
// Forum handlers hold their own copy of this pointer. Clearing the flag makes a reply that arrives
// after destruction return before it uses the dead panel.
FamilyboardUIController::~FamilyboardUIController() { *m_alive = false; }

void FamilyboardUIController::Awake() {
    auto alive = m_alive;
    m_subs += m_dataController->topicReadyEvent.Subscribe([this](bool posts) { OnTopicDataFetched(posts); });
    m_subs += m_dataController->fetchStartEvent.Subscribe([this] { SetRefreshingUI(true); });
    if (!ObjectManager::singleton()) engine::GameObject::Create("ObjectManager")->AddComponent<ObjectManager>();
    if (!PreUpdateManager::singleton()) engine::GameObject::Create("PreUpdateManager")->AddComponent<PreUpdateManager>();
    if (auto* w = map.get()) w->InitDimension(1);
    if (auto* root = objectRoot.get()) {
        // The figures' root leaves the panel's hierarchy to stand in its own far place. From here
        // on it no longer goes away with the panel, so OnDestroy destroys it explicitly.
        root->SetParent(nullptr, false);
        root->SetPosition({kBoardPlace, kBoardPlace, 0});
    }
}

void FamilyboardUIController::Start() {
    if (auto* b = CloseButton.get()) m_subs += b->onClick().Subscribe([this] { Hide(); });
    if (auto* b = CancelButton.get()) {
        // Cancel belongs to the open input bar, so it starts hidden and ExpandInputField shows and
        // hides it from then on.
        b->gameObject().SetActive(false);
        m_subs += b->onClick().Subscribe([this] { ExpandInputField(false); });
    }
    if (auto* b = ReplyButton.get()) m_subs += b->onClick().Subscribe([this] { OnReplyButtonClicked(); });
    if (auto* s = scrollView.get()) m_subs += s->onValueChanged().Subscribe([this](engine::Vec2) { OnScrollChanged(); });
}

void FamilyboardUIController::OnDestroy() {
    m_originUpdate.Reset();
    if (auto* root = objectRoot.get()) engine::GameObject::Destroy(root);
}

LineageUIController* FamilyboardUIController::viewer() const {
    // The reference is typed as a plain component, and the cast holds because
    // SetLineageUIController, its one writer, accepts nothing but a LineageUIController.
    return static_cast<LineageUIController*>(m_lineageUIController.get());
}

void FamilyboardUIController::SetLineageUIController(LineageUIController* v) {
    m_lineageUIController = engine::Ref<engine::Component>(v);
    // The old subscription is dropped before a new one is made, so a replaced viewer can no longer
    // switch the board's family. Passing null leaves the board following nobody.
    m_originUpdate.Reset();
    if (v) m_originUpdate = v->originLifeLogUpdateEvent.Subscribe([this](LifeLogPtr log, ELineageRole role) {
        StartRefreshUIForLifeLog(std::move(log), role);
    });
}

// Without a separate panel object the component's own object decides whether the board counts as
// open.
bool FamilyboardUIController::shown() const {
    auto* p = panel.get();
    return p ? p->activeInHierarchy() : gameObject().activeInHierarchy();
}

void FamilyboardUIController::Show(std::function<void()> closedCallback) {
    // The panel must be active before the refresh below, because StartRefreshUIForLifeLog returns
    // at once while the board is not shown.
    if (auto* p = panel.get()) p->SetActive(true);
    m_closedCallback = std::move(closedCallback);
    if (auto* v = viewer()) StartRefreshUIForLifeLog(v->originLifeLog(), v->originRole());
}

void FamilyboardUIController::Hide() {
    ExpandInputField(false);
    if (auto* p = panel.get()) p->SetActive(false);
    // Runs last, when the input bar is closed and the panel is already inactive, so the callback
    // finds the board hidden.
    if (m_closedCallback) m_closedCallback();
}

std::string FamilyboardUIController::GetTopicIdForPost(int eveId, const std::string& serverId) {
    return DiscourseManager::TopicSlug(eveId, serverId);
}

// Player id and server id joined by a dash: player 12 on server "eu" gives "12-eu".
std::string FamilyboardUIController::GetLifeIdForPost(const LifeLog& log) {
    return std::to_string(log.playerId) + "-" + log.serverId;
}

void FamilyboardUIController::SetRefreshingUI(bool on) {
    m_refreshingUI = on;
    // The indicator is built on the first call and reused afterwards. With no prefab name set,
    // just the flag changes.
    if (!m_activityUnderway && !ActivityUnderwayPrefab.empty()) {
        auto* host = panel.get() ? panel.get() : &gameObject();
        if (auto* o = engine::ui::InstantiateUnder(ActivityUnderwayPrefab, host)) {
            // As the last sibling it is drawn over the panel's other children.
            o->SetAsLastSibling();
            o->SetActive(false);
            m_activityUnderway = engine::Ref<engine::GameObject>(o);
        }
    }
    if (auto* o = m_activityUnderway.get()) o->SetActive(on);
}

// ---- showing a family

void FamilyboardUIController::StartRefreshUIForLifeLog(LifeLogPtr log, ELineageRole role) {
    // While the board is closed nothing is stored here; Show asks the viewer for its current life
    // when it opens.
    if (!shown()) return;
    // Stored before any fetch starts, because OnTopicDataFetched compares the arriving record with
    // this life to decide whether to draw it.
    m_lifelogUIBasedOn = log;
    m_role = role;
    if (log) {
        const auto& ready = m_dataController->readyData();
        // A record that ended in a failure is not reused even if it matches, so coming back to
        // that family tries the fetch again.
        if (ready && !ready->exception && ready->MatchTopic(*log)) {
            UpdateContentsOnTopic(*ready);
        } else {
            ClearBoard();
            // No callback is needed, since the ready event does the drawing. The board is cleared
            // first so the previous family's posts do not stand there while the fetch runs.
            m_dataController->FetchData(log.get(), nullptr);
        }
    } else {
        ClearBoard();
    }
    // Writing is offered just for a life in the Self role; a relative's life shows the same family
    // without the button.
    Shown(ReplyButton, role == ELineageRole::Self && log != nullptr);
}

void FamilyboardUIController::OnTopicDataFetched(bool bringsPosts) {
    // A copy of the shared pointer keeps this record alive even if the callback below starts a
    // fetch that replaces the ready one.
    const auto ready = m_dataController->readyData();
    // A reply for a family the viewer has since left is not drawn, nor is a fetch that brings no
    // posts. The indicator and the callback below are still handled for both.
    if (shown() && bringsPosts && m_lifelogUIBasedOn && ready && ready->MatchTopic(*m_lifelogUIBasedOn)) {
        if (ready->exception)
            ExceptionHandler(*ready->exception);
        else
            UpdateContentsOnTopic(*ready);
    }
    // Switched off before the callback runs, because the callback may start the next fetch, which
    // switches it on again.
    SetRefreshingUI(false);
    if (ready && ready->doneCB) {
        // The function is copied before the call. A callback that starts another fetch on the same
        // record can replace doneCB, and the running function must survive that.
        auto cb = ready->doneCB;
        cb(ready->exception);
    }
}

void FamilyboardUIController::ExceptionHandler(const ForumFailure& failure) {
    // 404 means that the family has no topic yet, which is shown as an invitation to write. Other
    // failures leave the elements as they are.
    if (failure.status != 404) return;
    ShrinkPostUIElements(0);
    CreatePlaceholderTextElement(Tr::ui("Create a post to begin the chronicle!"));
}

// Posts are matched to elements by position. With 5, 7, 9 shown and 5, 8 arriving, 5 stays, 8
// differs from 7, so 7 and 9 are removed and 8 is appended. Cutting the whole tail keeps the order
// right, because new elements are added at the end.
void FamilyboardUIController::UpdateContentsOnTopic(const TopicData& data) {
    size_t shownCount = 0;
    for (const Post& post : data.posts) {
        // A post whose message cannot be read is left out; the list goes on with the next one.
        try {
            (void)post.GetPost();
        } catch (const std::exception& e) {
            engine::LogError(std::string("[Familyboard] a post is left out: ") + e.what());
            continue;
        }
        // Counts readable posts, not positions in the record, so a post left out does not shift
        // the comparison for those behind it.
        const size_t i = shownCount++;
        if (i < m_postUIs.size()) {
            auto* el = m_postUIs[i].get();
            // The update time is compared as well as the id, so an edited post is rebuilt although
            // its id is unchanged.
            if (el && el->postId == post.id && el->updateTime == post.updatedAt) continue;
            ShrinkPostUIElements(i);
        }
        CreatePostElement(post);
    }
    // Drops elements left over when the record now has fewer readable posts than the board shows.
    ShrinkPostUIElements(shownCount);
}

// Builds one element at the end of the list. The message goes through three stages whose order
// matters: flag notices, word filters, then escaping. Returns null, with nothing added to the
// list, when the template yields no post element.
FamilyboardPostElement* FamilyboardUIController::CreatePostElement(const Post& post) {
    auto* o = engine::ui::InstantiateUnder(PostPrefab, ContentAnchor.get());
    auto* el = o ? o->GetComponent<FamilyboardPostElement>() : nullptr;
    if (!el) {
        engine::LogError("The family board's post template makes no post.");
        if (o) DestroyObject(o);
        return nullptr;
    }
    m_postUIs.emplace_back(el);
    std::string message = post.GetPost();
    std::optional<PostFlagData> flags;
    // Flag data that cannot be read counts as no flags, and the post is still shown.
    try {
        flags = post.GetFlagData();
    } catch (const std::exception&) {
    }
    // The notice replaces the text from three flags on; a post with two still shows its message.
    if (flags && flags->numberOfFlags >= kFlaggedAt) message = Tr::ui("Your post was flagged by the community.");
    // The notice can also arrive as the message itself, in English. An exact match is translated,
    // while any other text stays the writer's own.
    if (message == "Your post was flagged by the community." ||
        message == "This post was flagged by the community and is temporarily hidden.")
        message = Tr::ui(message);
    auto& settings = GlobalSettingsManager::instance();
    if (settings.useBWFForSpeeches()) {
        message = BadWordFilter::instance().Filter(message, BadWordFilter::ListsForLanguage(settings.firstLanguage()));
        message = CultureManager::instance().censorBannedWord(message);
    }
    // Escaping comes last so that the filters see the text as written, and so that tags typed by a
    // writer appear as characters instead of formatting.
    if (auto* t = el->text.get()) t->text = engine::ui::EscapeRichText(message);
    el->postId = post.id;
    el->updateTime = post.updatedAt;
    if (auto* t = el->likesCounter.get()) t->text = std::to_string(TopicHelpers::GetPostLikes(post.actionsSummary));
    // The click handlers keep a reference instead of the raw pointer, because the element can be
    // destroyed while a dialog is open or a request is running.
    auto elRef = engine::Ref<FamilyboardPostElement>(el);
    const int id = post.id;
    if (auto* b = el->LikeButton.get()) {
        b->interactable = TopicHelpers::GetCanLike(post.actionsSummary);
        // A post that cannot be liked gets no handler at all, in addition to its disabled button.
        if (b->interactable) el->clicks += b->onClick().Subscribe([this, id, elRef] { SubmitLike(id, elRef.get()); });
    }
    // The user's own posts offer deletion and other people's offer flagging, so one of the two
    // buttons is shown, not both.
    Shown(el->FlagButton, !post.yours);
    Interactable(el->FlagButton, TopicHelpers::GetCanFlag(post, UserUid()));
    Shown(el->DeleteButton, post.yours);
    // Flagging and deleting share this question dialog. The request is sent from the OK action;
    // Cancel has no action.
    auto confirm = [this, id, elRef](const char* question, bool flag) {
        engine::ui::Dialogs::ShowAlert("", Tr::ui(question),
                                       {{Tr::ui("OK"), [this, id, elRef, flag] {
                                             if (flag)
                                                 SubmitFlag(id, elRef.get());
                                             else
                                                 SubmitDelete(id, elRef.get());
                                         }},
                                        {Tr::ui("Cancel"), nullptr}},
                                       false);
    };
    if (auto* b = el->FlagButton.get())
        el->clicks += b->onClick().Subscribe([confirm] { confirm("Flag the post as inappropriate?", true); });
    if (auto* b = el->DeleteButton.get())
        el->clicks += b->onClick().Subscribe([confirm] { confirm("Delete your post?", false); });

    std::optional<LifeLog> writer;
    try {
        writer = post.GetLifeLog();
    } catch (const std::exception&) {
    }
    // A post without readable writer data keeps its text and buttons and loses just the avatar
    // part.
    if (!writer) {
        if (auto* root = el->avatar.avatarRoot.get()) DestroyObject(root);
        return el;
    }
    auto life = std::make_shared<LifeLog>(*writer);
    life->Decode(settings.firstLanguage());
    if (auto* t = el->avatar.playerName.get()) t->text = engine::ui::EscapeRichText(life->name);
    const float age = PersonElementController::CalculatePersonAge(life.get());
    // The age is rounded down, so 25.9 reads as 25 years old.
    if (auto* t = el->avatar.death.get())
        t->text = CultureManager::Format(Tr::ui("{0} years old"), {std::to_string(int64_t(std::floor(age)))});
    if (auto* t = el->avatar.relation.get())
        t->text = CultureManager::Format(Tr::ui("Generation {0:number}"), {std::to_string(life->generation)});
    if (auto* anchor = el->avatar.avatarAnchor.get()) {
        // The offsets are added to the position the template gives the anchor, which shifts the
        // figure according to the writer's age.
        anchor->anchoredPosition = {anchor->anchoredPosition.x + GetAvatarXOffset(*life),
                                    anchor->anchoredPosition.y + GetAvatarYOffset(*life)};
        auto* figure = engine::GameObject::Create("Figure", &anchor->gameObject());
        auto* rt = figure->AddComponent<engine::ui::RectTransform>();
        rt->Stretch();
        auto* c = figure->AddComponent<AvatarPersonController>();
        c->unpressedPersonRect = engine::Ref<engine::ui::RectTransform>(rt);
        c->Display(life, this);
        el->avatar.elm = engine::Ref<AvatarPersonController>(c);
    }
    return el;
}

// Reuses the post template and strips it to its text. The text is set without escaping or
// filtering, so it must be the game's own wording and not something a player wrote.
FamilyboardPostElement* FamilyboardUIController::CreatePlaceholderTextElement(const std::string& text) {
    auto* o = engine::ui::InstantiateUnder(PostPrefab, ContentAnchor.get());
    auto* el = o ? o->GetComponent<FamilyboardPostElement>() : nullptr;
    if (!el) return nullptr;
    m_postUIs.emplace_back(el);
    if (auto* t = el->text.get()) t->text = text;
    el->updateTime.clear();
    el->postId = 0;
    for (auto* b : {el->LikeButton.get(), el->FlagButton.get(), el->DeleteButton.get()})
        if (b) DestroyObject(&b->gameObject());
    if (auto* root = el->avatar.avatarRoot.get()) DestroyObject(root);
    return el;
}

void FamilyboardUIController::ClearBoard() {
    ShrinkPostUIElements(0);
    if (auto* root = objectRoot.get()) {
        // The children are collected first because recycling an object may take it out of the
        // root, which would upset an index loop over the live child list.
        std::vector<engine::GameObject*> figures;
        for (size_t i = 0; i < root->childCount(); ++i) figures.push_back(root->GetChild(i));
        for (auto* f : figures)
            if (auto* o = f->GetComponent<ObjectController>(); o && ObjectManager::singleton())
                ObjectManager::singleton()->RecycleObject(o);
    }
    ExpandInputField(false);
}

// Removes elements from the end until count remain. A count at or above the current size does
// nothing, and entries whose object is already gone are simply popped.
void FamilyboardUIController::ShrinkPostUIElements(size_t count) {
    while (m_postUIs.size() > count) {
        if (auto* el = m_postUIs.back().get()) DestroyObject(&el->gameObject());
        m_postUIs.pop_back();
    }
}

// The bar and its Cancel button change together. The typed text is not touched here;
// OnReplyButtonClicked empties it when the bar opens.
void FamilyboardUIController::ExpandInputField(bool expand) {
    if (auto* bar = InputBar.get()) bar->SetActive(expand);
    Shown(CancelButton, expand);
}

// Below 31 the offset falls evenly with age and stops at 25: age 12.5 gives -42.5, and 25 to just
// under 31 give -85. From 31 on the age is divided by 60, which gives about -71.4 at 31 and -53 at
// 60 or more.
float FamilyboardUIController::GetAvatarYOffset(const LifeLog& log) {
    const float a = PersonElementController::CalculatePersonAge(&log);
    if (a < 31) return Lerp(0, -85, std::clamp(a, 0.f, 25.f) / 25);
    return Lerp(-91, -53, std::clamp(a, 31.f, 60.f) / 60);
}

// Zero up to and including 34. Above that the whole age is divided by 60, so 45 gives -12.75, and
// 60 or more gives the full -17.
float FamilyboardUIController::GetAvatarXOffset(const LifeLog& log) {
    const float a = PersonElementController::CalculatePersonAge(&log);
    if (a > 34) return Lerp(0, -17, std::clamp(a, 34.f, 60.f) / 60);
    return 0;
}

// ---- figures

ObjectController* FamilyboardUIController::CreatePreviewObject(int objectId, engine::Vec2& size, engine::Vec2& offset) {
    ObjectController* obj = PreviewPerson::Make(map.get(), objectId, objectRoot.get(), size, offset);
    if (obj) obj->SetHighlighted(-2, "Preview2");  // drawn only inside the post's frame
    return obj;
}

// The caller's reference is emptied even when there is no object manager, so a figure handed back
// to the pool cannot be used through it again.
void FamilyboardUIController::ReleasePreviewObject(engine::Ref<ObjectController>& figure) {
    if (auto* o = figure.get())
        if (auto* objects = ObjectManager::singleton()) objects->RecycleObject(o);
    figure = {};
}

// ---- writing, liking, flagging, deleting

void FamilyboardUIController::OnReplyButtonClicked() {
    auto* bar = InputBar.get();
    // One button does two jobs: while the bar is hidden it opens an empty field, and once the bar
    // is open the same click sends the text. Empty text sends nothing.
    if (bar && !bar->activeInHierarchy()) {
        ExpandInputField(true);
        if (auto* in = inputField.get()) {
            in->SetTextWithoutNotify("");
            in->interactable = true;
            in->characterLimit = kInputLimit;
            if (auto* ph = in->placeholder.get())
                if (auto* t = ph->gameObject().GetComponent<engine::ui::Text>())
                    t->text = CultureManager::Format(Tr::ui("Type up to {0} characters"), {std::to_string(kInputLimit)});
        }
        return;
    }
    auto* in = inputField.get();
    if (m_lifelogUIBasedOn && in && !in->text().empty()) SubmitReply(in->text(), *m_lifelogUIBasedOn);
}

// The reason goes to the log and the user sees a general message. It also switches off the
// indicator that SubmitReply switched on.
void FamilyboardUIController::Fail(const std::string& message) {
    engine::LogError("[Familyboard] posting failed: " + message);
    SetRefreshingUI(false);
    engine::ui::Dialogs::ShowToast(Tr::ui("Something went wrong. Please try again."), kLongToast);
}

void FamilyboardUIController::SubmitReply(const std::string& text, const LifeLog& life) {
    SetRefreshingUI(true);
    const std::string slug = GetTopicIdForPost(life);
    // Just the listed fields are copied into the record that is sent, and the others keep their
    // defaults. A new field the board should show for a writer has to be added here too.
    LifeLog sent;
    sent.playerId = life.playerId;
    sent.serverId = life.serverId;
    sent.parentId = life.parentId;
    sent.displayId = life.displayId;
    sent.eveId = life.eveId;
    sent.male = life.male;
    sent.birthTime = life.birthTime;
    sent.name = life.name;
    sent.killerId = life.killerId;
    sent.generation = life.generation;
    // The age is fixed at the moment of posting.
    sent.age = PersonElementController::CalculatePersonAge(&life);
    auto alive = m_alive;
    Forum().CommentOnTopicPromise(slug, text, sent)->Then(
        [this, alive, slug](const RestReply& reply) {
            if (!*alive) return;
            // On a rejected post the input bar stays open with its text, so the user can send it
            // again.
            if (reply.status != 200) {
                Fail(reply.body);
                return;
            }
            std::optional<Post> post;
            try {
                post = CreatePostResponse::Parse(reply.body).post;
            } catch (const std::exception&) {
            }
            ExpandInputField(false);
            if (!post) {
                Fail("Get null post back");
                return;
            }
            // The slug is tied to the topic the post landed in before fetching starts. This
            // matters for a first post, when the family had no topic until now.
            DiscourseManager::UpdateTopicIdMapping(slug, post->topicId);
            KeepFetchingUntilPostIsFound(post->id, [this, alive](const std::optional<ForumFailure>& f) {
                if (*alive) ShowLatestFetchedPosts(f);
            });
        },
        [this, alive](const std::string& reason) {
            if (*alive) Fail(reason);
        });
}

// Repeats one fetch at a time through its own callbacks until the post is in the record or a fetch
// fails. With 20 of 45 known ids loaded and the new post as the 46th, it takes the remaining
// chunks, then the new information, then the chunk that holds the post.
void FamilyboardUIController::KeepFetchingUntilPostIsFound(int postId, Step stop) {
    auto alive = m_alive;
    TryGetOneChunkOrGetNewInfoIfNeeded(
        [this, alive, postId, stop](const std::optional<ForumFailure>& f) {
            if (!*alive) return;
            if (f || m_dataController->ContainsPost(postId))
                stop(f);
            else
                KeepFetchingUntilPostIsFound(postId, stop);
        },
        [this, alive, postId, stop](const std::optional<ForumFailure>& f) {
            if (!*alive) return;
            // New information brings ids and not the posts themselves, so success here leads to
            // another round instead of a check for the post.
            if (f)
                stop(f);
            else
                KeepFetchingUntilPostIsFound(postId, stop);
        });
}

void FamilyboardUIController::TryGetOneChunkOrGetNewInfoIfNeeded(Step chunkDone, Step newInfoDone) {
    // With no ready record there is nothing to continue from, and neither callback is called.
    // Otherwise one of the two is handed on: chunkDone if a chunk could be requested, newInfoDone
    // if not.
    if (!m_dataController->readyData()) return;
    if (!TryGetOneChunkFromCurrentInfo(std::move(chunkDone))) m_dataController->FetchNewInfo(std::move(newInfoDone));
}

bool FamilyboardUIController::TryGetOneChunkFromCurrentInfo(Step done) {
    // Gaps in the current chunk are filled before moving on, so no posts are skipped. A false
    // result means that no fetch was started and that done will not be called.
    if (m_dataController->HasMissingInCurrentChunk()) {
        m_dataController->RefetchChunk(std::move(done));
        return true;
    }
    if (m_dataController->HasNextChunk()) {
        m_dataController->FetchNextChunk(std::move(done));
        return true;
    }
    return false;
}

void FamilyboardUIController::ShowLatestFetchedPosts(const std::optional<ForumFailure>& failure) {
    if (failure) return;
    // The layout is computed before scrolling, because the end of the list is not known until the
    // new elements have their heights. Position 0 is the bottom, where the latest posts are.
    if (auto* content = ContentAnchor.get()) engine::ui::LayoutTree(content);
    if (auto* s = scrollView.get()) s->SetVerticalNormalizedPosition(0);
}

void FamilyboardUIController::SubmitLike(int postId, FamilyboardPostElement* element) {
    SetRefreshingUI(true);
    auto alive = m_alive;
    // The list may be rebuilt while the request runs. The reference then gives null and the reply
    // just switches off the indicator.
    auto el = engine::Ref<FamilyboardPostElement>(element);
    Forum().LikePostPromise(postId)->Then(
        [this, alive, el](const RestReply& reply) {
            if (!*alive) return;
            if (reply.status == 200)
                if (auto* e = el.get()) {
                    try {
                        // The count comes from the reply and not from adding one locally, so likes
                        // by others are included. If the reply cannot be read, the exception skips
                        // the next line and the button stays usable.
                        if (auto* t = e->likesCounter.get()) t->text = std::to_string(LikeResponse::Parse(reply.body).likes);
                        Interactable(e->LikeButton, false);
                    } catch (const std::exception&) {
                    }
                }
            SetRefreshingUI(false);
        },
        [this, alive](const std::string&) {
            if (*alive) SetRefreshingUI(false);
        });
}

void FamilyboardUIController::SubmitFlag(int postId, FamilyboardPostElement* element) {
    SetRefreshingUI(true);
    auto alive = m_alive;
    auto el = engine::Ref<FamilyboardPostElement>(element);
    Forum().FlagPostPromise(postId)->Then(
        [this, alive, el](const RestReply& reply) {
            if (!*alive) return;
            // After a successful flag the button is disabled so the same element cannot send a
            // second one. The displayed text is left alone here.
            if (reply.status == 200)
                if (auto* e = el.get()) Interactable(e->FlagButton, false);
            SetRefreshingUI(false);
        },
        [this, alive](const std::string&) {
            if (*alive) SetRefreshingUI(false);
        });
}

void FamilyboardUIController::SubmitDelete(int postId, FamilyboardPostElement* element) {
    SetRefreshingUI(true);
    auto alive = m_alive;
    auto el = engine::Ref<FamilyboardPostElement>(element);
    Forum().DeletePostPromise(postId)->Then(
        [this, alive, el, postId](const RestReply& reply) {
            if (!*alive) return;
            if (reply.status == 200) {
                // The entry is found by post id, since the element may have been rebuilt since the
                // click. It leaves the list before its object is destroyed, while its id can still
                // be read.
                std::erase_if(m_postUIs, [postId](const auto& r) { return r.get() && r->postId == postId; });
                if (auto* e = el.get()) DestroyObject(&e->gameObject());
            }
            SetRefreshingUI(false);
        },
        [this, alive](const std::string&) {
            if (*alive) SetRefreshingUI(false);
        });
}

// ---- the pull and the figures

void FamilyboardUIController::OnScrollChanged() {
    auto* s = scrollView.get();
    auto* indicator = BottomRollingIndicator.get();
    engine::GameObject* child = indicator && indicator->childCount() ? indicator->GetChild(0) : nullptr;
    auto* content = s ? s->content.get() : nullptr;
    // A scroll view without a viewport of its own is measured by its own rectangle.
    auto* view = s ? (s->viewport.get() ? s->viewport.get() : s->gameObject().GetComponent<engine::ui::RectTransform>()) : nullptr;
    float over = 0;
    if (content && view) {
        const float viewH = view->size().y, contentH = content->size().y;
        // How far the list is pulled beyond its end. View 600, content 1000 and position 464 give
        // 64. The last term covers content shorter than the view: view 600, content 200 and
        // position 64 give 664 - 200 - 400, again 64.
        over = viewH + content->anchoredPosition.y - contentH - std::max(0.f, viewH - contentH);
    }
    auto* bar = InputBar.get();
    const bool barHidden = !bar || !bar->activeInHierarchy();
    // Pulling has no effect while the input bar is open, so a drag during writing loads nothing.
    if (over > 0 && barHidden) {
        // A pull of 64 out of 128 gives 0.5, which lifts the indicator by 60 and turns it by 180
        // degrees. Longer pulls stay at 1.
        m_unitDragPercent = std::clamp(over / kFullPull, 0.f, 1.f);
        if (child) child->SetLocalPositionAndRotation({0, m_unitDragPercent * kIndicatorLift, 0}, m_unitDragPercent * 360);
    } else {
        m_unitDragPercent = 0;
        if (child) child->SetLocalPositionAndRotation({0, 0, 0}, 0);
    }
}

void FamilyboardUIController::OnEndDrag() {
    // Just a full pull loads more. The percentage is capped at 1, so a small tolerance around 1 is
    // enough for the test.
    if (std::fabs(m_pullAtRelease - 1) > 1e-4f) return;
    auto alive = m_alive;
    TryGetOneChunkOrGetNewInfoIfNeeded(
        [this, alive](const std::optional<ForumFailure>& f) {
            if (*alive) ShowLatestFetchedPosts(f);
        },
        [this, alive](const std::optional<ForumFailure>& f) {
            if (!*alive || f) return;
            // After new information one chunk is requested and no more, unlike the search for a
            // sent post. If there is nothing to fetch, the list stays where it is.
            TryGetOneChunkFromCurrentInfo([this, alive](const std::optional<ForumFailure>& g) {
                if (*alive) ShowLatestFetchedPosts(g);
            });
        });
}

// Avatars outside the visible part of the list are deactivated while their posts stay in place. It
// runs every frame because both scrolling and layout move them, and it calls SetActive just on a
// change.
void FamilyboardUIController::ShowFiguresNearViewport() {
    auto* s = scrollView.get();
    if (!s) return;
    auto* view = s->viewport.get() ? &s->viewport->gameObject() : &s->gameObject();
    const engine::Rect viewport = WorldRectOf(view);
    for (auto& ref : m_postUIs) {
        auto* el = ref.get();
        auto* root = el ? el->avatar.avatarRoot.get() : nullptr;
        if (!root) continue;
        const bool visible = Overlaps(WorldRectOf(root), viewport);
        if (root->activeSelf() != visible) root->SetActive(visible);
    }
}

void FamilyboardUIController::LateUpdate() {
    if (auto* s = scrollView.get()) {
        // The end of a drag on the list.
        // (How far the list was pulled while it was held: it springs back once released.)
        const bool dragging = s->dragging();
        // Recorded only while the list is held, so the value survives the spring back and
        // OnEndDrag can read it.
        if (dragging) m_pullAtRelease = m_unitDragPercent;
        // True for the one frame in which the drag ended, which is why the previous state is
        // updated after this test and not before.
        if (m_wasDragging && !dragging) OnEndDrag();
        m_wasDragging = dragging;
    }
    ShowFiguresNearViewport();
}

}  // namespace game
