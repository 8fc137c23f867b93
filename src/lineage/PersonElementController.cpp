/*
 * Runs one card of the family tree from a life log: preview person, description, kinship label,
 * buttons and speech bubble. Display takes in a log and sets the next refresh time; Update asks
 * the viewer for a fresh log when that time comes, and the next Display ends the wait. LateUpdate
 * places the preview over the card and keeps the stub lines and the focus state in step with the
 * viewer. Two endless routines started in Start animate the person and rewrite the ageing text,
 * reading the current log and preview on each pass, so Display may swap both under them.
 */
#include "lineage/PersonElementController.h"
#include "lineage/PreviewPerson.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "core/BadWordFilter.h"
#include "core/GlobalSettingsManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Utf8.h"
#include "engine/ui/RectTransform.h"
#include "lineage/ILineageHost.h"
#include "lineage/LineageUIController.h"
#include "lineage/LineageWebRequest.h"
#include "lineage/StringExtension.h"
#include "core/perks/FeatureManager.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/ObjectRawData.h"

namespace game {

namespace {

// As an update time this is never reached, so a card that holds it asks for no refresh.
constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr int kCaringAncestor = 5;

std::mt19937& Rng() {
    // Seeded once, on first use, and then shared by all cards.
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

int RandomInt(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng()); }
float RandomFloat(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(Rng()); }

double GameTime() { return engine::GetTime().time(); }

void Show(const engine::Ref<engine::ui::Button>& b, bool on) {
    if (auto* p = b.get()) p->gameObject().SetActive(on);
}

void Show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (auto* p = o.get()) p->SetActive(on);
}

bool CaringAncestorAccessible() {
    auto* features = FeatureManager::singleton();
    return features && features->IsAccessible(kCaringAncestor);
}

std::string Floored(float v) { return std::to_string(int64_t(std::floor(v))); }

bool HasWhiteSpace(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// The name of the object a killing object derives from, translated; empty for an object the catalogue lacks.
std::string KillingObjectName(int32_t killerId) {
    auto* objects = ObjectManager::singleton();
    if (!objects) return "";
    // A killing object is stored as its negated id: killerId -418 looks up object 418.
    const int id = objects->GetOriginalObjectId(-killerId);
    const ObjectRawData* data = objects->GetPrototypeRawData(id);
    if (!data) return "";
    return Tr::objects(ObjectManager::TrimComments(data->description));
}

}  // namespace

// ---- ages

float PersonElementController::CalculateMinutesPassedSinceBorn(const LifeLog* log) {
    // -1 stands for "no life", here and in CalculatePersonAge.
    if (!log) return -1;
    // birthTime is in milliseconds from kEpoch, and a minute of real time counts as a year of
    // life. Someone born 90,000 ms ago gets 1.5, or 15.5 when parentId is -1.
    const double ms = double(engine::GetTime().UtcNowMillis() - (kEpoch + log->birthTime));
    float minutes = float(ms / 60000.0);
    if (log->parentId == -1) minutes += 14;  // a family's first ancestor starts at 14
    return minutes;
}

float PersonElementController::CalculatePersonAge(const LifeLog* log) {
    if (!log) return -1;
    // A recorded age of zero or more is the age at death and is final. A negative one means no
    // death is recorded, so the age runs with the clock and stops at 60.
    if (log->age >= 0) return log->age;
    return std::min(CalculateMinutesPassedSinceBorn(log), 60.f);
}

// Reaching 60 ends a life here even while the log has no death yet, so a card can turn from living
// to dead between two refreshes. A null or invalid log counts as not alive.
bool PersonElementController::IsPersonAlive(const LifeLog* log) {
    return log && log->valid() && log->age < 0 && CalculatePersonAge(log) < 60;
}

std::string PersonElementController::GetRelationName(ELineageRole role, const std::vector<int32_t>& origin,
                                                     const std::vector<int32_t>& focus, float originAge,
                                                     float focusAge, bool isFocusMale) {
    // The lists are matched from their last entries backwards, and -1 matches any id. Origin {7,
    // 3, 1} and focus {9, 3, 1} agree on two entries, which leaves one generation on each side.
    // The first mismatch must end the walk, because only an unbroken shared tail counts as common
    // descent.
    int agree = 0;
    auto a = origin.rbegin();
    auto b = focus.rbegin();
    for (; a != origin.rend() && b != focus.rend(); ++a, ++b) {
        if (*a != *b && *a != -1 && *b != -1) break;
        ++agree;
    }
    const int gensToSelf = std::max(0, int(origin.size()) - agree);
    const int gensToOther = std::max(0, int(focus.size()) - agree);
    return CultureManager::GetRelationName(role, gensToSelf, originAge, gensToOther, focusAge, isFocusMale);
}

// ---- life cycle

ObjectController* PersonElementController::personObj() const { return m_personObj.get(); }

void PersonElementController::Start() {
    if (auto* b = personButton.get()) m_buttons += b->onClick().Subscribe([this] { OnPersonClicked(); });
    if (auto* b = killerButton.get()) m_buttons += b->onClick().Subscribe([this] { OnKillerClicked(); });
    if (auto* b = observeButton.get()) m_buttons += b->onClick().Subscribe([this] { OnObserveClicked(); });
    if (auto* b = linkButton.get()) m_buttons += b->onClick().Subscribe([this] { OnCreateLinkClicked(); });
    StartRoutine(AnimatePerson());
    StartRoutine(RewriteDescription());
}

void PersonElementController::OnDestroy() {
    m_posters.Reset();
    m_bubbleClick.Reset();
    Clear();
}

void PersonElementController::Clear() {
    // The preview belongs to the viewer and goes back to it; if the viewer is gone, only the
    // reference is dropped.
    if (auto* viewer = m_lineage.get()) viewer->ReleasePreviewObject(m_personObj);
    m_personObj = {};
    // With the flags down, UpdateStubs asks for new stub lines for the next person.
    m_parentPlaceholder = m_childPlaceholder = false;
}

// ---- showing a life

void PersonElementController::Display(LifeLogPtr log, const std::string& lineageId, LineageUIController* viewer,
                                      ILineageHost* lobby) {
    // A null or invalid log empties the card but is still stored, which is why later code tests
    // both m_lifeLog and valid().
    if (!log || !log->valid()) {
        if (viewer) m_lineage = engine::Ref<LineageUIController>(viewer);
        Clear();
        m_lobby = lobby;
        m_lifeLog = std::move(log);
        m_lineageId = lineageId;
        m_lastLineageLen = -1;
        if (auto* t = descText.get()) t->text.clear();
        Show(focusIndicator, false);
        SetObserveButton(0);
        return;
    }
    if (!m_lifeLog || m_lifeLog->playerId != log->playerId) {
        // Clear runs before m_lineage is replaced, so the old preview returns to the viewer that
        // made it. A new log for the same player skips this block and keeps the preview, viewer
        // and lobby.
        Clear();
        m_lastLineageLen = -1;
        m_lineage = engine::Ref<LineageUIController>(viewer);
        m_lobby = lobby;
        if (viewer) {
            if (auto* p = viewer->CreatePreviewObject(log->displayId, m_objSize, m_objOffset))
                m_personObj = engine::Ref<ObjectController>(p);
        }
    }
    m_lifeLog = std::move(log);
    m_lineageId = lineageId;
    if (auto* p = m_personObj.get()) p->SetCurrentAge(personAge());
    SetDescriptionText(m_lifeLog.get());
    CalculateScale();
    Show(linkButton, false);
    int mode = 0;
    if (isPersonAlive()) {
        // The random delay keeps cards shown together from all asking again at the same moment.
        m_updateTime = GameTime() + RandomInt(10, 29);
        if (m_lobby) mode = m_lobby->ObserveModeOf(m_lifeLog->serverId);
    } else {
        m_updateTime = kNever;
        // A positive killerId is a player, whose name has to be fetched. Any earlier answer is
        // dropped first, so a failed lookup leaves no name rather than an old one.
        if (m_lifeLog->age >= 0 && m_lifeLog->killerId > 0) {
            Show(bloodyEffect, true);
            m_killerName.reset();
            m_domesticKiller.reset();
            StartRoutine(FindKillerName(m_lifeLog->killerId, m_lifeLog->serverId, m_lineageId));
        }
    }
    SetObserveButton(mode);
    // This is the answer Update was waiting for; the next refresh now hangs on m_updateTime alone.
    m_waitForUpdate = false;
    TryDisplaySpeechBubble();
    m_posters.Reset();
    // The list of posting players can arrive after the card is shown, so the bubble is tried again
    // on each notice.
    if (auto* v = m_lineage.get()) m_posters = v->gotPostingPlayerIds.Subscribe([this](ILineageHost*) { TryDisplaySpeechBubble(); });
}

const std::string& PersonElementController::description() const {
    // The result is a reference, so the empty case needs a string that outlives the call.
    static const std::string kNone;
    auto* t = descText.get();
    return t ? t->text : kNone;
}

void PersonElementController::SetDescriptionText(const LifeLog* log) {
    auto* t = descText.get();
    if (!t) return;
    if (!log || !log->valid()) {
        t->text.clear();
        return;
    }
    using engine::ui::EscapeRichText;
    std::vector<std::string> lines;
    lines.push_back(EscapeRichText(log->name) + " ID" + std::to_string(log->playerId));
    // Years since birth keep growing after death while the age stands still: died at 31.4 and born
    // 50.2 minutes ago reads "Born 50 years ago" and "31 years old".
    lines.push_back(CultureManager::Format(Tr::ui("Born {0} years ago"), {Floored(CalculateMinutesPassedSinceBorn(log))}));
    lines.push_back(CultureManager::Format(Tr::ui("{0} years old"), {Floored(CalculatePersonAge(log))}));
    if (IsPersonAlive(log)) {
        lines.push_back(Tr::ui("Still alive"));
    } else {
        // A negative age on someone not alive means the clock reached 60, which gives old age. A
        // recorded death without a killer depends on the age: 59.95 is old age, 42 is starvation.
        if (log->age < 0 || log->killerId == -1) {
            lines.push_back(CalculatePersonAge(log) > 59.9f ? Tr::ui("Died from old age") : Tr::ui("Starved to death"));
        } else if (log->killerId > 0) {
            // FindKillerName calls this method again once the name is known.
            const std::string who = m_killerName ? EscapeRichText(*m_killerName) : Tr::ui("someone");
            lines.push_back("<color=red>" + CultureManager::Format(Tr::ui("Killed by {0:people or object}"), {who}) +
                            "</color>");
        } else {
            // What is left is a recorded death whose killerId is neither -1 nor positive, so it is
            // looked up as an object.
            lines.push_back(CultureManager::Format(Tr::ui("Killed by {0:people or object}"),
                                                   {EscapeRichText(KillingObjectName(log->killerId))}));
        }
        if (!log->lastWords.empty()) {
            // The order matters: the filter sees the words as spoken, the wrapping works on plain
            // characters, and escaping comes last so that neither step meets escape sequences.
            std::string words = log->lastWords;
            auto& settings = GlobalSettingsManager::instance();
            if (settings.useBWFForSpeeches())
                words = BadWordFilter::instance().Filter(words, BadWordFilter::ListsForLanguage(settings.firstLanguage()));
            // The length is counted in code points, not bytes, as four Chinese characters already
            // take 12 bytes in UTF-8. Only longer text without white space is reflowed, since it
            // offers no spaces to break at.
            if (engine::DecodeUtf8(words).size() > 10 && !HasWhiteSpace(words) && StringExtension::ContainsCJKCharacter(words))
                words = CultureManager::CJLangReformat(words, 15, 4, "\n");
            lines.push_back("\"" + EscapeRichText(words) + "\"");
        }
    }
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    t->text = out;
}

// Needs both a preview and a card rectangle, so it is called when a log is displayed and again
// from LateUpdate when the rectangle changes size. The offset is scaled along with the person: 40
// at scale 0.5 becomes 20.
void PersonElementController::CalculateScale() {
    auto* p = m_personObj.get();
    auto* rect = unpressedPersonRect.get();
    if (!p || !rect) return;
    const float s = PreviewPerson::FitScale(rect->size(), m_objSize);
    p->gameObject().SetLocalScale({s, s, 1});
    m_offset = {m_objOffset.x * s, m_objOffset.y * s, 0};
}

// The strings are taken by value because the routine is suspended across frames and references to
// the caller's strings might not last that long.
engine::Routine PersonElementController::FindKillerName(int32_t killerId, std::string serverId, std::string lineageId) {
    auto r = LineageWebRequest::GetSingleLifeLog(killerId, serverId, lineageId);
    while (r->keepWaiting()) co_await engine::NextFrame();
    // Any failure or empty reply ends the lookup quietly, and the description keeps saying
    // "someone".
    if (r->anyException() || !r->logs() || !r->logs()->success || r->logs()->logs.empty()) co_return;
    LifeLogPtr killer = r->logs()->logs.front();
    m_killerName = killer->name + " ID" + std::to_string(killer->playerId);
    // The same eveId puts killer and victim in one family, so OnKillerClicked can focus on the
    // killer directly. -1 is ruled out, or two lives with no known eveId would pass as relatives.
    if (m_lifeLog && m_lifeLog->valid() && killer->eveId == m_lifeLog->eveId && killer->eveId != -1)
        m_domesticKiller = killer;
    SetDescriptionText(m_lifeLog.get());
}

engine::Routine PersonElementController::RewriteDescription() {
    for (;;) {
        // The ages in the text move with the clock even when no new log arrives. Half a minute is
        // half a year of life, so a printed year is never far behind.
        co_await engine::Seconds(30);
        if (m_lifeLog && m_lifeLog->valid()) SetDescriptionText(m_lifeLog.get());
    }
}

engine::Routine PersonElementController::AnimatePerson() {
    for (;;) {
        ObjectController* p = m_personObj.get();
        if (p && isPersonAlive()) {
            p->SetAnimPaused(false);
            // Below the age of four the person always moves; from then on each phase is an even
            // draw between moving for 3 to 6 seconds and eating for 2 to 4. The wait below breaks
            // off early if the person dies or the preview goes.
            const bool moving = personAge() < 4 || RandomInt(0, 1) == 0;
            p->SetAnimScaler(0.4f);
            p->SetAnimationType(moving ? EAnimType::moving : EAnimType::eating);
            const double until = GameTime() + (moving ? RandomFloat(3, 6) : RandomFloat(2, 4));
            while (GameTime() < until && isPersonAlive() && m_personObj.get()) co_await engine::NextFrame();
        } else if (p && !p->animPaused()) {
            // A dead person gets a second to take up the ground pose before the animation is
            // frozen. Once paused, later passes fall through to the idle branch.
            p->SetAnimScaler(1);
            p->SetAnimationType(EAnimType::ground);
            co_await engine::Seconds(1);
            // The preview is read again because it may have been released or replaced during the
            // wait.
            if (auto* q = m_personObj.get()) q->SetAnimPaused(true);
        } else {
            // Without this wait the loop would spin forever inside one frame when there is nothing
            // to animate.
            co_await engine::NextFrame();
        }
    }
}

// ---- every frame

void PersonElementController::Update() {
    auto* viewer = m_lineage.get();
    if (!viewer || !m_lifeLog) return;
    const double now = GameTime();
    // The flag makes each due time send one request only. If no Display clears it within five
    // seconds, the wait is given up and the card is due again at once: due at 100, asked at 100,
    // asked again just after 105.
    if (!m_waitForUpdate && now >= m_updateTime) {
        m_waitForUpdate = true;
        viewer->RefreshPerson(m_lifeLog->playerId, m_lifeLog->serverId, m_lineageId);
    } else if (m_waitForUpdate && now > m_updateTime + 5) {
        m_waitForUpdate = false;
        m_updateTime = now;
    }
}

void PersonElementController::PlacePreview() {
    auto* p = m_personObj.get();
    auto* viewer = m_lineage.get();
    if (!p || !viewer) return;
    bool pressed = false;
    // A button that cannot be clicked counts as pressed, so the person is placed by the pressed
    // rectangle; if there is none, the unpressed one serves.
    if (auto* b = personButton.get()) pressed = b->isPressed() || !b->interactable;
    auto* rect = pressed && pressedPersonRect.get() ? pressedPersonRect.get() : unpressedPersonRect.get();
    if (!rect) return;
    const engine::Rect r = rect->rect();
    const engine::Vec2 centre = rect->LocalToCanvas().Apply({r.x + r.width / 2, r.y + r.height / 2});
    const engine::Vec3 at = viewer->CanvasToTree(centre);
    p->gameObject().SetPosition({at.x - m_offset.x, at.y - m_offset.y, at.z});
}

void PersonElementController::UpdateStubs() {
    auto* viewer = m_lineage.get();
    if (!viewer || !m_lifeLog || !m_lifeLog->valid()) return;
    const LifeLog& l = *m_lifeLog;
    // The last argument picks the side, false for the parent and true for the child. The flags
    // pair each added stub with one removal, so running this every frame adds nothing twice.
    if (l.parentId != -1) {
        const bool linked = viewer->BothExist(l.parentId, l.playerId);
        if (linked && m_parentPlaceholder) {
            viewer->SubPlaceholderParentship(*this, false);
            m_parentPlaceholder = false;
        } else if (!linked && !m_parentPlaceholder) {
            viewer->AddPlaceholderParentship(*this, false);
            m_parentPlaceholder = true;
        }
    }
    if (!l.childIds.empty()) {
        // One child linked to this person is enough to take the child stub away, even if others
        // are not in the tree.
        const bool linked = std::any_of(l.childIds.begin(), l.childIds.end(),
                                        [&](int32_t c) { return viewer->BothExist(l.playerId, c); });
        if (linked && m_childPlaceholder) {
            viewer->SubPlaceholderParentship(*this, true);
            m_childPlaceholder = false;
        } else if (!linked && !m_childPlaceholder) {
            viewer->AddPlaceholderParentship(*this, true);
            m_childPlaceholder = true;
        }
    }
}

void PersonElementController::LateUpdate() {
    if (auto* rect = unpressedPersonRect.get()) {
        const engine::Vec2 size = rect->size();
        // Layout may give the rectangle its size only after Display, so a zero size is passed over
        // and the first real one sets the scale.
        if (size.x > 0 && size.y > 0 && (size.x != m_lastRectSize.x || size.y != m_lastRectSize.y)) {
            m_lastRectSize = size;
            CalculateScale();
        }
    }
    auto* viewer = m_lineage.get();
    if (!viewer || !m_lifeLog) return;
    if (m_personObj.get()) {
        PlacePreview();
        UpdateStubs();
    }
    const bool focused = m_lifeLog->valid() && m_lifeLog->playerId == viewer->focusPlayerId();
    Show(focusIndicator, focused);
    if (focused) {
        const auto& focus = viewer->focusLineage();
        if (focus && !focus->empty()) {
            // The name is worked out again only when the length of the focus lineage differs from
            // the last one used; -1, set for a new person, forces it. The ages passed are minutes
            // since birth, which go on growing after death, and -1 stands for an unknown origin.
            if (int(focus->size()) != m_lastLineageLen) {
                const auto& origin = viewer->originLineage();
                const LifeLogPtr& originLog = viewer->originLifeLog();
                m_kinship = GetRelationName(viewer->originRole(), origin ? *origin : std::vector<int32_t>{}, *focus,
                                            originLog ? CalculateMinutesPassedSinceBorn(originLog.get()) : -1,
                                            minutesPassedSinceBorn(), m_lifeLog->male);
                m_lastLineageLen = int(focus->size());
            }
        } else {
            m_kinship.clear();
        }
        if (auto* ind = focusIndicator.get())
            if (auto* label = ind->GetComponentInChildren<engine::ui::Text>(true)) label->text = m_kinship;
        // Only the focused card offers this button, and only for a recorded death by another
        // player.
        Show(killerButton, m_lifeLog->age >= 0 && m_lifeLog->killerId > 0);
    } else {
        Show(killerButton, false);
    }
}

// ---- buttons

void PersonElementController::SetObserveButton(int mode) {
    // Kept even when the card has no button, so observeMode() still answers. Mode 1 can be
    // clicked, mode 3 only while the feature is accessible, and every other mode hides the button.
    m_observeMode = mode;
    auto* b = observeButton.get();
    if (!b) return;
    if (mode == 1) {
        b->gameObject().SetActive(true);
        b->interactable = true;
    } else if (mode == 3) {
        b->gameObject().SetActive(true);
        b->interactable = CaringAncestorAccessible();
    } else {
        b->gameObject().SetActive(false);
    }
}

void PersonElementController::OnPersonClicked() {
    if (auto* v = m_lineage.get(); v && m_lifeLog) v->FocusOnPerson(m_lifeLog, m_lineageId, nullptr);
}

void PersonElementController::OnKillerClicked() {
    auto* v = m_lineage.get();
    if (!v || !m_lifeLog) return;
    if (m_domesticKiller)
        v->FocusOnPerson(m_domesticKiller, m_lineageId, nullptr);
    else
        v->DisplayKiller(GetKillerId(*m_lifeLog), m_lifeLog->serverId, m_lineageId);
}

void PersonElementController::OnObserveClicked() {
    auto* v = m_lineage.get();
    if (!v || !m_lifeLog) return;
    // Access can change after the button was set up, so it is checked again on the click, and a
    // refusal also updates the button.
    if (m_observeMode == 3 && !CaringAncestorAccessible()) {
        SetObserveButton(m_observeMode);
        return;
    }
    const LifeLogPtr& origin = v->originLifeLog();
    // Age is negative until a death is recorded, so a living origin never passes. It holds only
    // for the viewer's own life that ended at four or later: 17.5 passes, 3 does not.
    const bool banish = v->originRole() == ELineageRole::Self && origin && origin->age >= 4;
    v->ObservePlayer(m_lifeLog->playerId, m_lifeLog->serverId, banish);
}

void PersonElementController::OnCreateLinkClicked() {
    if (auto* v = m_lineage.get(); v && m_lifeLog) v->CreateLineageLink(m_lifeLog->playerId, m_lifeLog->serverId, m_lineageId);
}

void PersonElementController::TryDisplaySpeechBubble() {
    auto* v = m_lineage.get();
    if (!v || !m_lifeLog) return;
    const auto& posters = v->postingPlayerIds();
    // A player missing from the list leaves the bubble as it is; this method only ever turns it
    // on.
    if (std::find(posters.begin(), posters.end(), m_lifeLog->playerId) == posters.end()) return;
    auto* b = speechBubble.button.get();
    if (!b) return;
    b->gameObject().SetActive(true);
    if (auto* t = speechBubble.text.get()) t->text = "...";
    m_bubbleClick = b->onClick().Subscribe([this] {
        // The viewer is looked up at the time of the click, as it may have gone since. An
        // exception is logged and hides the bubble instead of escaping into the button's event.
        try {
            if (auto* v2 = m_lineage.get(); v2 && v2->lobby()) v2->lobby()->OnFamilyboardClicked();
        } catch (const std::exception& e) {
            engine::LogError(std::string("The family board did not open: ") + e.what());
            if (auto* bb = speechBubble.button.get()) bb->gameObject().SetActive(false);
        }
    });
}

}  // namespace game
