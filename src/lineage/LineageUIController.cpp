/*
 * Runs the family tree viewer. Display starts from one life, asks the lineage service for it and,
 * through FocusOnPerson, for its ancestors and children. The replies come back through AwaitReply,
 * which hands their records to UpdatePerson; that places a card in the row of its generation and
 * links it by curves to the cards next to it. Rows are kept in ascending generation and cards in
 * ascending player id, and lookups depend on that order. m_disCounter ties a request to its
 * display, so late replies do not reach a newer tree.
 */
#include "lineage/LineageUIController.h"

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <locale>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/PreUpdateManager.h"
#include "core/services/LocalRecordsManager.h"
#include "engine/Base64.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Templates.h"
#include "engine/Utf8.h"
#include "lineage/CreateLineageLinkUIController.h"
#include "lineage/DiscourseManager.h"
#include "lineage/GenerationRowController.h"
#include "lineage/ILineageHost.h"
#include "lineage/LineageWebRequest.h"
#include "lineage/ParentshipRenderer.h"
#include "lineage/PersonElementController.h"
#include "lineage/PreviewPerson.h"
#include "world/AnimSoundController.h"
#include "world/NudityController.h"
#include "core/GlobalSettingsManager.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/WorldMap.h"

namespace game {

namespace {

// Far from every camera of the lobby.
constexpr float kTreePlace = -50000;

const std::vector<LifeKey>& Lives() { return LocalRecordsManager::instance().playedLives(); }

// Milliseconds are cut to whole seconds, so 1700000000123 becomes 1700000000. The classic locale
// keeps day and month names in English whatever the program's locale is; the time is in the user's
// own zone.
std::string Rfc1123Local(int64_t birthMillis) {
    const std::time_t t = std::time_t(birthMillis / 1000);
    std::tm local{};
    localtime_r(&t, &local);
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::put_time(&local, "%a, %d %b %Y %H:%M:%S");
    return out.str();
}

// Keeps the input unless the decoded bytes are valid UTF-8, so a plain name that happens to be
// base64 mostly survives: "abcd" decodes to the bytes 69 B7 1D, which are not UTF-8, and stays
// "abcd".
std::string DecodedOrAsIs(const std::string& text) {
    auto bytes = engine::Base64Decode(text);
    return bytes && engine::IsValidUtf8(*bytes) ? *bytes : text;
}

template <typename T>
T* ComponentOf(engine::GameObject* o) {
    return o ? o->GetComponent<T>() : nullptr;
}

// Accepts a null text and does nothing then. Hiding leaves the old wording in place; it is
// replaced the next time the text is shown.
void SetShown(engine::ui::Text* t, bool on, const std::string& text = "") {
    if (!t) return;
    t->gameObject().SetActive(on);
    if (on) t->text = text;
}

}  // namespace

// ---- creation

void LineageUIController::Awake() {
    // The preview world's objects need the catalogue and the frame's stream pump, which the lobby has no need
    // of otherwise.
    if (!ObjectManager::singleton()) engine::GameObject::Create("ObjectManager")->AddComponent<ObjectManager>();
    if (!PreUpdateManager::singleton()) engine::GameObject::Create("PreUpdateManager")->AddComponent<PreUpdateManager>();
    if (auto* w = previewWorld.get()) w->InitDimension(1);
    // With this root inactive, rows moved under it by Clear disappear from the screen at once.
    if (auto* d = disabledElementRoot.get()) d->SetActive(false);
    // The root leaves the viewer's hierarchy, so it neither moves nor goes away with the viewer;
    // OnDestroy has to destroy it.
    if (auto* root = objectRoot.get()) {
        root->SetParent(nullptr, false);
        root->SetPosition({kTreePlace, kTreePlace, 0});
    }
    // The view shows objectRoot, and ignoreLayout keeps a surrounding layout group from placing or
    // sizing it.
    if (auto* v = treeView.get()) {
        v->target = objectRoot;
        if (auto* o = &v->gameObject(); !o->GetComponent<engine::ui::LayoutElement>())
            o->AddComponent<engine::ui::LayoutElement>()->ignoreLayout = true;
    }
    // Recorded here so that the first Update redraws only if the orientation has really changed.
    m_scrLandScape = isScreenLandScape();
    if (auto* b = closeButton.get()) m_close = b->onClick().Subscribe([this] { Hide(); });
}

void LineageUIController::Show() {
    if (auto* p = panel.get()) p->SetActive(true);
}

void LineageUIController::Hide() {
    if (auto* p = panel.get()) p->SetActive(false);
}

// Looks at the whole hierarchy, so an inactive parent counts as hidden too.
bool LineageUIController::shown() const {
    auto* p = panel.get();
    return p && p->activeInHierarchy();
}

void LineageUIController::Start() {
    // With no played life this shows the "not played" header. It also raises
    // originLifeLogUpdateEvent with a null record, before this viewer has subscribed to it.
    if (!hasLifeKeys()) SuccessState(nullptr);
    m_started = true;
    // Handlers hold a Ref and check it when they run, as the viewer may be gone by then.
    auto self = engine::Ref<LineageUIController>(this);
    m_originUpdate = originLifeLogUpdateEvent.Subscribe([self](LifeLogPtr log, ELineageRole) {
        if (auto* v = self.get()) v->StartRoutine(v->GetPostersLater(std::move(log)));
    });
}

void LineageUIController::OnDestroy() {
    m_retry.Reset();
    m_originUpdate.Reset();
    m_close.Reset();
    if (auto* root = objectRoot.get()) engine::GameObject::Destroy(root);
}

// The curves are redrawn only when the screen flips between landscape and portrait, not in each
// frame.
void LineageUIController::Update() {
    const bool land = isScreenLandScape();
    if (land != m_scrLandScape) {
        m_scrLandScape = land;
        RedrawCurves();
    }
}

void LineageUIController::RedrawCurves() {
    for (auto& [key, curve] : m_curves)
        if (auto* c = curve.get()) c->UpdateCurve();
}

bool LineageUIController::isScreenLandScape() {
    const auto s = engine::ui::Canvas::ScreenSize();
    // A square screen counts as landscape.
    return s.x >= s.y;
}

// ---- the played lives

bool LineageUIController::hasLifeKeys() const { return !Lives().empty(); }
int LineageUIController::lifeKeyCount() const { return int(Lives().size()); }
// The stored index is clamped on each read because the list belongs to LocalRecordsManager and may
// have changed: index 5 with three lives gives 2, and an empty list gives 0.
int LineageUIController::lifeKeyIndex() const {
    const int n = lifeKeyCount();
    return n <= 0 ? 0 : std::clamp(m_currIndex, 0, n - 1);
}

void LineageUIController::DisplaySelf() {
    Clear();
    // The role is set ahead of Display because SuccessState chooses the header's wording by it.
    m_originRole = ELineageRole::Self;
    if (!hasLifeKeys()) return;
    const LifeKey& k = Lives()[size_t(lifeKeyIndex())];
    Display(k.playerId, k.serverId, k.lineageId);
}

// Moves the index and stops at the last life without wrapping; with three lives, 2 stays 2.
// Nothing is displayed until DisplaySelf is called. While a killer or another player is shown, the
// index does not move.
void LineageUIController::NextSelf() {
    if (m_originRole != ELineageRole::Self || !hasLifeKeys()) return;
    m_currIndex = std::min(lifeKeyIndex() + 1, lifeKeyCount() - 1);
}

void LineageUIController::LastSelf() {
    if (m_originRole != ELineageRole::Self || !hasLifeKeys()) return;
    m_currIndex = std::max(lifeKeyIndex() - 1, 0);
}

void LineageUIController::DisplayKiller(int32_t playerId, const std::string& serverId, const std::string& lineageId) {
    Clear();
    m_originRole = ELineageRole::Killer;
    Display(playerId, serverId, lineageId);
}

void LineageUIController::DisplayOther(int32_t playerId, const std::string& serverId, const std::string& lineageId) {
    Clear();
    m_originRole = ELineageRole::Other;
    Display(playerId, serverId, lineageId);
}

// Keeps the role, so the header has the same wording after the refresh. A negative origin id leads
// to the "not played" header instead of a request.
void LineageUIController::RefreshDisplay() {
    Clear();
    if (m_originPlayerId < 0)
        SuccessState(nullptr);
    else
        Display(m_originPlayerId, m_originServerId, m_originLineageId);
}

void LineageUIController::Clear() {
    if (auto* root = activeElementRoot.get()) {
        // The children are listed first because reparenting changes the child list that the loop
        // would be walking.
        std::vector<engine::GameObject*> rows;
        for (size_t i = 0; i < root->childCount(); ++i) rows.push_back(root->GetChild(i));
        for (auto* r : rows) {
            // Taken out of the active root before being destroyed, so row and card lookups stop
            // finding them whenever the destruction takes effect.
            r->SetParent(disabledElementRoot.get(), false);
            engine::GameObject::Destroy(r);
        }
    }
    m_focusPlayerId = -1;
    m_focusLineage.reset();
    m_postingPlayerIds.clear();
}

const LifeLogPtr& LineageUIController::originLifeLog() const {
    // The method returns a reference, so it needs a lasting empty pointer to refer to when the
    // origin has no card.
    static const LifeLogPtr kNone;
    auto* card = m_originElement.get();
    return card ? card->lifeLog() : kNone;
}

// ---- display

void LineageUIController::Display(int32_t playerId, const std::string& serverId, const std::string& lineageId) {
    // Advancing the counter makes replies still under way for the previous display count as
    // outdated. Callers run Clear first, since this method does not remove the old cards.
    ++m_disCounter;
    m_originPlayerId = playerId;
    m_originServerId = serverId;
    m_originLineageId = lineageId;
    // Empty until UpdatePerson places the card of the origin, so originLifeLog gives none in the
    // meantime.
    m_originElement = {};
    m_originLineage = std::make_shared<std::vector<int32_t>>();
    LoadingState();
    // The previous subscription is dropped so that the button repeats the latest display and not
    // an earlier one as well.
    m_retry.Reset();
    if (auto* b = retryButton.get()) {
        auto self = engine::Ref<LineageUIController>(this);
        m_retry = b->onClick().Subscribe([self, playerId, serverId, lineageId] {
            if (auto* v = self.get()) {
                v->Clear();
                v->Display(playerId, serverId, lineageId);
            }
        });
    }
    // AwaitReply has already placed the card when the success callback runs, so the row that
    // FocusOnPerson builds on and the origin's card exist. A successful reply without records is
    // reported as an unknown error.
    Await(LineageWebRequest::GetSingleLifeLog(playerId, serverId, lineageId),
          [this, lineageId](const LineageLogsResponse& logs) {
              if (logs.logs.empty()) {
                  FailureState(EFailure::Unknown);
                  return;
              }
              FocusOnPerson(logs.logs.front(), lineageId, m_originLineage);
              SuccessState(logs.logs.front());
          },
          [this](bool failed) { FailureState(failed ? EFailure::Network : EFailure::DataRemoved); });
    // Raised when the display begins, without waiting for the reply.
    displayEvent.Raise();
}

void LineageUIController::Await(std::shared_ptr<LineageWebRequest> request, Success success, Failure failure) {
    StartRoutine(AwaitReply(std::move(request), std::move(success), std::move(failure)));
}

// The parameters are taken by value because the routine goes on after its caller has returned.
// Either callback may be empty, for requests whose cards are the whole result.
engine::Routine LineageUIController::AwaitReply(std::shared_ptr<LineageWebRequest> request, Success success,
                                                Failure failure) {
    // If this is 4 when the request starts and another Display makes it 5, the reply is dropped
    // without calling either callback.
    const int counter = m_disCounter;
    while (request->keepWaiting()) co_await engine::NextFrame();
    if (m_disCounter != counter) co_return;  // a reply of an earlier display
    // failure(true) stands for a request that brought no readable reply, failure(false) for a
    // reply in which the service reports no success.
    if (request->anyException() || !request->logs()) {
        engine::LogError("lineage request failed: " + request->exceptionMsg());
        if (failure) failure(true);
        co_return;
    }
    const LineageLogsResponse& logs = *request->logs();
    if (!logs.success) {
        if (failure) failure(false);
        co_return;
    }
    // Cards come before the callback, because callbacks continue from rows and cards that must
    // already be there.
    for (const auto& l : logs.logs)
        if (l) UpdatePerson(l);
    if (success) success(logs);
    // One layout pass per reply, after the callback, so that rows it added are included.
    if (auto* root = activeElementRoot.get()) engine::ui::LayoutTree(root);
}

// Needs no callbacks: UpdatePerson finds the card the player already has and displays the new
// record on it.
void LineageUIController::RefreshPerson(int32_t playerId, const std::string& serverId, const std::string& lineageId) {
    Await(LineageWebRequest::GetSingleLifeLog(playerId, serverId, lineageId));
}

// ---- placing records

std::vector<GenerationRowController*> LineageUIController::rows() const {
    // The order is that of the children, which is ascending generation because GetGenerationRow
    // inserts rows that way.
    std::vector<GenerationRowController*> out;
    if (auto* root = activeElementRoot.get())
        for (size_t i = 0; i < root->childCount(); ++i)
            if (auto* r = ComponentOf<GenerationRowController>(root->GetChild(i))) out.push_back(r);
    return out;
}

std::vector<PersonElementController*> LineageUIController::GetAllPersonElementControllers() const {
    std::vector<PersonElementController*> out;
    for (auto* row : rows())
        for (size_t i = 0; i < row->gameObject().childCount(); ++i)
            if (auto* c = ComponentOf<PersonElementController>(row->gameObject().GetChild(i))) out.push_back(c);
    return out;
}

PersonElementController* LineageUIController::FindCard(int32_t playerId) const {
    for (auto* c : GetAllPersonElementControllers())
        if (c->lifeLog() && c->lifeLog()->playerId == playerId) return c;
    return nullptr;
}

// Finds the row or, with `make`, inserts it in order. With rows 3 and 5, a request for 4 stops at
// 5 and inserts at index 1; a generation above all others goes to the end.
GenerationRowController* LineageUIController::GetGenerationRow(int generation, bool make) {
    auto* root = activeElementRoot.get();
    if (!root) return nullptr;
    int index = int(root->childCount());
    for (size_t i = 0; i < root->childCount(); ++i) {
        auto* row = ComponentOf<GenerationRowController>(root->GetChild(i));
        if (!row) continue;
        if (row->generation() == generation) return row;
        if (row->generation() > generation) {
            index = int(i);
            break;
        }
    }
    if (!make) return nullptr;
    auto* o = engine::ui::InstantiateUnder(rowTemplate, root, index);
    auto* row = ComponentOf<GenerationRowController>(o);
    if (!row) {
        engine::LogError("The lineage viewer's row template makes no row.");
        if (o) engine::GameObject::Destroy(o);
        return nullptr;
    }
    // Has to follow at once, since later searches compare this number.
    row->SetGeneration(generation);
    return row;
}

// Goes by position and not by number: with rows 3 and 5 alone, the row above 5 is 3. The top row,
// a null row or one not in the tree gives null.
GenerationRowController* LineageUIController::RowAbove(GenerationRowController* row) const {
    GenerationRowController* prev = nullptr;
    for (auto* r : rows()) {
        if (r == row) return prev;
        prev = r;
    }
    return nullptr;
}

GenerationRowController* LineageUIController::RowBelow(GenerationRowController* row) const {
    const auto all = rows();
    // Written as i + 1 < size because size - 1 would wrap around for an empty list.
    for (size_t i = 0; i + 1 < all.size(); ++i)
        if (all[i] == row) return all[i + 1];
    return nullptr;
}

// Works like GetGenerationRow, by player id, and passes a null row through as null. Cards without
// a life record are skipped in the search, so a new card takes part in the ordering only after the
// caller has called Display on it.
PersonElementController* LineageUIController::GetPersonInRow(GenerationRowController* row, int32_t playerId, bool make) {
    if (!row) return nullptr;
    auto& node = row->gameObject();
    int index = int(node.childCount());
    for (size_t i = 0; i < node.childCount(); ++i) {
        auto* card = ComponentOf<PersonElementController>(node.GetChild(i));
        if (!card || !card->lifeLog()) continue;
        const int32_t id = card->lifeLog()->playerId;
        if (id == playerId) return card;
        if (id > playerId) {
            index = int(i);
            break;
        }
    }
    if (!make) return nullptr;
    auto* o = engine::ui::InstantiateUnder(personTemplate, &node, index);
    auto* card = ComponentOf<PersonElementController>(o);
    if (!card) {
        engine::LogError("The lineage viewer's card template makes no card.");
        if (o) engine::GameObject::Destroy(o);
    }
    return card;
}

// Accepts a null row, so the results of RowAbove and RowBelow can be passed straight in.
static PersonElementController* CardIn(GenerationRowController* row, int32_t playerId) {
    if (!row) return nullptr;
    auto& node = row->gameObject();
    for (size_t i = 0; i < node.childCount(); ++i)
        if (auto* card = node.GetChild(i)->GetComponent<PersonElementController>())
            if (card->lifeLog() && card->lifeLog()->playerId == playerId) return card;
    return nullptr;
}

void LineageUIController::UpdatePerson(const std::shared_ptr<LifeLog>& log) {
    // ElaborateParents sets this id to keep one record from getting a card. It is cleared on first
    // use, so a later record of the same life is shown.
    if (log->playerId == m_skipOnceId) {
        m_skipOnceId = -1;
        return;
    }
    auto* row = GetGenerationRow(log->generation, true);
    auto* card = GetPersonInRow(row, log->playerId, true);
    if (!card) return;
    card->Display(log, m_originLineageId, this, m_lobby);
    // Both parts are compared, since the origin is identified by player and server together.
    if (log->playerId == m_originPlayerId && log->serverId == m_originServerId)
        m_originElement = engine::Ref<PersonElementController>(card);
    // Links are tried in both directions because records arrive in no fixed order: whichever of
    // parent and child comes second makes the link. Only the neighbouring rows are searched, so
    // relatives further apart get no curve.
    if (log->parentId != -1)
        if (auto* parent = CardIn(RowAbove(row), log->parentId)) Link(*parent, *card);
    if (auto* below = RowBelow(row))
        for (int32_t c : log->childIds)
            if (auto* child = CardIn(below, c)) Link(*card, *child);
}

// Makes the curve under objectRoot and enters it in m_curves under the pair of ids. An id of -1
// stands for an end that has no card.
ParentshipRenderer* LineageUIController::CreateParentship(int32_t parentId, int32_t childId) {
    auto* o = engine::GameObject::Create("Connect " + std::to_string(parentId) + " to " + std::to_string(childId),
                                         objectRoot.get());
    auto* curve = o->AddComponent<ParentshipRenderer>();
    const uint64_t key = ToKey(parentId, childId);
    m_curves[key] = engine::Ref<ParentshipRenderer>(curve);
    auto self = engine::Ref<LineageUIController>(this);
    // An invalidated curve removes its own entry, so the map does not keep it; the key is captured
    // by value for that later moment.
    curve->invalidateEvent.Subscribe([self, key] {
        if (auto* v = self.get()) v->m_curves.erase(key);
    }).Release();
    return curve;
}

// Both cards must already have a life record. A curve still alive for the pair is reused, one that
// is gone is replaced, and Setup runs either way so that the curve follows the current person
// objects.
void LineageUIController::Link(PersonElementController& parent, PersonElementController& child) {
    const uint64_t key = ToKey(parent.lifeLog()->playerId, child.lifeLog()->playerId);
    ParentshipRenderer* curve = nullptr;
    if (auto it = m_curves.find(key); it != m_curves.end()) curve = it->second.get();
    if (!curve) curve = CreateParentship(parent.lifeLog()->playerId, child.lifeLog()->playerId);
    curve->Setup(parent.personObj(), child.personObj(), this);
}

// Draws a curve with one open end. For player 42 the pair is 42 to -1 when the card is the parent
// and -1 to 42 when it is the child. An entry already present is left alone.
void LineageUIController::AddPlaceholderParentship(PersonElementController& card, bool isParent) {
    if (!card.lifeLog()) return;
    const int32_t id = card.lifeLog()->playerId;
    const uint64_t key = isParent ? ToKey(id, -1) : ToKey(-1, id);
    if (m_curves.count(key)) return;
    auto* curve = isParent ? CreateParentship(id, -1) : CreateParentship(-1, id);
    curve->Setup(isParent ? card.personObj() : nullptr, isParent ? nullptr : card.personObj(), this);
}

// Removes what AddPlaceholderParentship made, found by the same pair of ids; without such an entry
// it does nothing.
void LineageUIController::SubPlaceholderParentship(PersonElementController& card, bool isParent) {
    if (!card.lifeLog()) return;
    const int32_t id = card.lifeLog()->playerId;
    const uint64_t key = isParent ? ToKey(id, -1) : ToKey(-1, id);
    auto it = m_curves.find(key);
    if (it == m_curves.end()) return;
    if (auto* c = it->second.get()) engine::GameObject::Destroy(&c->gameObject());
    m_curves.erase(it);
}

// ---- focus

void LineageUIController::FocusOnPerson(LifeLogPtr log, const std::string& lineageId, Chain chain) {
    if (!log) return;
    if (!chain) chain = std::make_shared<std::vector<int32_t>>();
    // ElaborateParents looks upward from this row, so it has to exist.
    GetGenerationRow(log->generation, true);
    m_focusPlayerId = log->playerId;
    // The chain starts with the person in focus and is extended towards older ancestors. For the
    // first display it is the same vector as m_originLineage, so both see the later additions.
    chain->push_back(log->playerId);
    m_focusLineage = chain;
    const int focusGeneration = log->generation;
    // The 2 is the number of ancestors fetched together with their children; beyond that, only a
    // trace of ids is requested.
    ElaborateParents(log->parentId, log->eveId == log->parentId, log->generation, 2, chain, focusGeneration,
                     log->serverId, lineageId);
    // The two requests for descendants have no callbacks, as placing the cards is all that is
    // wanted.
    Await(LineageWebRequest::GetLifeLogWithDirectChildren(log->playerId, log->serverId, lineageId));
    Await(LineageWebRequest::GetDeepestChildren(log->playerId, log->serverId, lineageId));
}

// Climbs one ancestor per call. Starting at 2, the parent is fetched with 1 remaining and the
// grandparent with 0; the next call then has count 0 and passes the great-grandparent to
// FindTopMost. An id of -1 ends the climb.
void LineageUIController::ElaborateParents(int32_t id, bool isFirstAncestor, int rowGeneration, int count, Chain chain,
                                           int focusGeneration, std::string serverId, std::string lineageId) {
    if (id == -1) return;
    if (count == 0) {
        FindTopMost(id, std::move(chain), focusGeneration, std::move(serverId), std::move(lineageId));
        return;
    }
    const int remaining = count - 1;
    // For the last ancestor fetched, the record itself gets no card and just its children do,
    // unless it is the family's first ancestor.
    if (remaining == 0 && !isFirstAncestor) m_skipOnceId = id;
    // The row just above the child's row (by position), as it stands now.
    int upper = rowGeneration - 1;
    if (auto* above = RowAbove(GetGenerationRow(rowGeneration, false))) upper = above->generation();
    // The callback copies what it needs because it may run long after this call has returned. It
    // adds the id before climbing on, which keeps the chain ordered from child to ancestor.
    ElaborateWithChildren(id, upper, false, serverId, lineageId,
                          [this, id, remaining, chain, focusGeneration, serverId, lineageId](LifeLogPtr rec) {
                              chain->push_back(id);
                              ElaborateParents(rec->parentId, rec->eveId == rec->parentId, rec->generation, remaining,
                                               chain, focusGeneration, serverId, lineageId);
                          });
}

// Uses the cards already on screen when the person and all listed children are there, and sends a
// request otherwise or when `force` is set. The continuation must not be empty. It is not called
// if the request fails or the reply lacks the person, and the climb then simply ends.
void LineageUIController::ElaborateWithChildren(int32_t id, int rowGeneration, bool force, std::string serverId,
                                                std::string lineageId, std::function<void(LifeLogPtr)> continuation) {
    if (!force) {
        auto* row = GetGenerationRow(rowGeneration, false);
        if (auto* card = CardIn(row, id); card && card->lifeLog()) {
            auto* below = RowBelow(row);
            const auto& kids = card->lifeLog()->childIds;
            // Without a row below, any listed child counts as missing and leads to a request.
            if (std::all_of(kids.begin(), kids.end(), [&](int32_t c) { return CardIn(below, c) != nullptr; })) {
                continuation(card->lifeLog());
                return;
            }
        }
    }
    Await(LineageWebRequest::GetLifeLogWithDirectChildren(id, serverId, lineageId),
          [id, continuation](const LineageLogsResponse& logs) {
              // The reply also holds the children, so the person asked for is picked out by id.
              for (const auto& l : logs.logs)
                  if (l && l->playerId == id) {
                      continuation(l);
                      return;
                  }
          });
}

void LineageUIController::FindTopMost(int32_t id, Chain chain, int focusGeneration, std::string serverId,
                                      std::string lineageId) {
    Await(LineageWebRequest::FindTopMostAncestor(id, serverId, lineageId),
          [chain, focusGeneration](const LineageLogsResponse& logs) {
              // After the trace, the chain is padded with -1 for unknown ancestors until it is as
              // long as the generation number. In generation 6, a chain of 3 and a trace of 2 make
              // 5, so one -1 is added.
              chain->insert(chain->end(), logs.trace.begin(), logs.trace.end());
              while (int(chain->size()) < focusGeneration) chain->push_back(-1);
          });
}

// ---- states

void LineageUIController::LoadingState() {
    SetShown(headerText.get(), true, Tr::ui("loading..."));
    SetShown(errorText.get(), false);
}

// A private server's stored name comes first, then a general wording if that name is empty. Any
// other server, or a viewer without a lobby, falls back to the id itself.
std::string LineageUIController::TryToConvertServerIdToName(const std::string& serverId) const {
    if (m_lobby)
        if (auto found = m_lobby->FindPrivateServerName(serverId)) {
            std::string name = DecodedOrAsIs(found->serverName);
            if (name.empty()) name = found->own ? Tr::ui("your own private server") : Tr::ui("a friend's private server");
            return name;
        }
    return DecodedOrAsIs(serverId);
}

void LineageUIController::SuccessState(LifeLogPtr log) {
    if (!log) {
        SetShown(headerText.get(), true, Tr::ui("You have not played any game yet."));
    } else {
        using engine::ui::EscapeRichText;
        // Name and server are escaped so that a "<" in them is shown and not read as a tag. The
        // two colour tags stay raw because they are meant as markup; of the patterns here, only
        // the killer's uses them.
        const std::vector<std::string> args = {EscapeRichText(log->name), EscapeRichText(TryToConvertServerIdToName(log->serverId)),
                                               Rfc1123Local(log->birthTime), "<color=red>", "</color>"};
        std::string pattern;
        switch (m_originRole) {
            case ELineageRole::Self: pattern = Tr::ui("You were born as {0:player's name} on {1:server id} on {2:login time}"); break;
            case ELineageRole::Killer:
                pattern = Tr::ui("{3:red color begin}The killer{4:red color end} was born as {0:killer's name} on {1:server id} on {2:login time}");
                break;
            case ELineageRole::Other: pattern = Tr::ui("The player was born as {0:player's name} on {1:server id} on {2:login time}"); break;
        }
        SetShown(headerText.get(), true, CultureManager::Format(pattern, args));
    }
    SetShown(errorText.get(), false);
    // Raised for the null record too, so subscribers have to accept one.
    originLifeLogUpdateEvent.Raise(log, m_originRole);
}

// The header gives way to the error text. The retry button is set in both directions, so one
// hidden after removed data returns with the next network error.
void LineageUIController::FailureState(EFailure failure) {
    SetShown(headerText.get(), false);
    std::string text;
    bool retry = true;
    switch (failure) {
        case EFailure::Network: text = "<color=red>" + Tr::ui("Network error occurred") + "</color>"; break;
        case EFailure::DataRemoved:
            text = Tr::ui("Data requested is currently not available.");
            retry = false;
            break;
        case EFailure::Unknown: text = "<color=red>" + Tr::ui("Unknown error occurred") + "</color>"; break;
    }
    SetShown(errorText.get(), true, text);
    if (auto* b = retryButton.get()) b->gameObject().SetActive(retry);
}

// ---- observing, links, previews

void LineageUIController::ObservePlayer(int32_t playerId, const std::string& serverId, bool enableBanish) {
    if (!m_lobby) return;
    if (!m_lobby->ObservePlayer(playerId, serverId, enableBanish))
        engine::LogError("ServerID: " + serverId + " is not found anywhere.");
}

void LineageUIController::CreateLineageLink(int32_t playerId, const std::string& serverId, const std::string& lineageId) {
    if (auto* panel = createLineageLinkPanel.get()) panel->CreateLineageLink(playerId, serverId, lineageId);
}

ObjectController* LineageUIController::CreatePreviewObject(int objectId, engine::Vec2& size, engine::Vec2& offset) {
    return PreviewPerson::Make(previewWorld.get(), objectId, objectRoot.get(), size, offset);
}

// The object goes back to ObjectManager instead of being destroyed, and the caller's reference is
// emptied even if the manager no longer exists.
void LineageUIController::ReleasePreviewObject(engine::Ref<ObjectController>& preview) {
    if (auto* o = preview.get())
        if (auto* objects = ObjectManager::singleton()) objects->RecycleObject(o);
    preview = {};
}

// Converts the point into the view's own coordinates, subtracts the view's offset and adds the
// place of the tree. With local (120, -30), offset (10, 0) and the root at -50000, the result is
// (-49890, -50030, 0).
engine::Vec3 LineageUIController::CanvasToTree(engine::Vec2 canvasPoint) const {
    auto* v = treeView.get();
    auto* root = objectRoot.get();
    if (!v || !root || !v->rectTransform()) return {};
    const engine::Vec2 local = v->rectTransform()->LocalToCanvas().Inverse().Apply(canvasPoint);
    const engine::Vec3 origin = root->position();
    return {origin.x + local.x - v->at.x, origin.y + local.y - v->at.y, 0};
}

// ---- family posters

bool LineageUIController::MatchLifelog(int32_t eveId, const std::string& serverId) const {
    // False as long as the origin has no card, which also holds while a new display is loading.
    const LifeLogPtr& origin = originLifeLog();
    return origin && origin->eveId == eveId && origin->serverId == serverId;
}

engine::Routine LineageUIController::GetPostersLater(LifeLogPtr log) {
    co_await engine::Seconds(3);
    // The user may have moved to another family during the three seconds; in that case no request
    // is sent. The same check runs again when the reply arrives.
    if (!log || !MatchLifelog(log->eveId, log->serverId)) co_return;
    auto self = engine::Ref<LineageUIController>(this);
    DiscourseManager::GetTopicPosters(DiscourseManager::TopicSlug(log->eveId, log->serverId))
        ->Then([self, log](const RestReply& reply) {
            auto* v = self.get();
            if (!v || reply.status != 200 || !v->MatchLifelog(log->eveId, log->serverId)) return;
            // Parsing without exceptions turns a malformed body into a value that is no object,
            // and the reply is then ignored.
            const auto j = nlohmann::json::parse(reply.body, nullptr, false);
            if (!j.is_object() || !j.contains("playerIds") || !j["playerIds"].is_array()) return;
            // Values that are not integers and ids already in the list are passed over, so
            // repeated replies for one family do not add duplicates.
            for (const auto& id : j["playerIds"])
                if (id.is_number_integer() &&
                    std::find(v->m_postingPlayerIds.begin(), v->m_postingPlayerIds.end(), id.get<int32_t>()) ==
                        v->m_postingPlayerIds.end())
                    v->m_postingPlayerIds.push_back(id.get<int32_t>());
            // Raised once per accepted reply, even when it brought no new id.
            v->gotPostingPlayerIds.Raise(v->m_lobby);
        });
}

}  // namespace game
