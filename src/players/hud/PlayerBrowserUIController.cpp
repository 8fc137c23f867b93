/*
 * Builds a two-level list from the player registry: the browser makes the family groups, and each
 * expanded group makes its own rows, both in routines that wait a frame before each item. Player
 * events only set m_dirty, and Update turns it into one Rebuild, which notes the open groups,
 * recycles them all and starts a new fill. A row's click goes back to the browser, which switches
 * the observed player and closes. Groups and rows are pooled, so their state must be cleared
 * before reuse, and a fill must be stopped before its items are returned.
 */
#include "players/hud/PlayerBrowserUIController.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <map>
#include <set>

#include "core/CultureManager.h"
#include "core/GameEventManager.h"
#include "engine/Log.h"
#include "engine/ui/Templates.h"
#include "players/InteractionManager.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "world/PoolManager.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Ref;

// Looked up once and kept, including a null result when the environment's locale can't be made.
// The locale is static because the facet pointer is valid only while a locale holding it lives.
const std::collate<char>* CultureCollate() {
    static const std::collate<char>* collate = [] () -> const std::collate<char>* {
        try {
            static const std::locale loc("");
            return &std::use_facet<std::collate<char>>(loc);
        } catch (const std::exception&) {
            return nullptr;
        }
    }();
    return collate;
}

// Keeps one template object per name, so repeated requests hand the pool manager the same pointer.
// The creator copies the name because it outlives this call.
std::shared_ptr<const PoolTemplate> PoolTemplateOf(const std::string& name) {
    static std::map<std::string, std::shared_ptr<const PoolTemplate>> templates;
    auto& t = templates[name];
    if (!t)
        t = std::make_shared<PoolTemplate>(
            name, [name](GameObject* parent) { return engine::ui::InstantiateUnder(name, parent); });
    return t;
}

// Inactive children are left out, so callers see only the items in use under root.
template <typename T>
std::vector<T*> ChildrenWith(GameObject* root) {
    std::vector<T*> out;
    if (!root) return out;
    for (auto& ch : root->children())
        if (auto* c = ch->GetComponent<T>(); c && ch->activeSelf()) out.push_back(c);
    return out;
}

// Returns the children of root that carry T to their pools.
template <typename T>
void RecycleChildrenWith(GameObject* root) {
    // Collects first and recycles afterwards, since recycling may move an object out of root and
    // upset a loop over its children.
    if (!root) return;
    std::vector<GameObject*> found;
    for (auto& ch : root->children())
        if (ch->GetComponent<T>()) found.push_back(ch.get());
    for (auto* o : found) PoolManager::instance().RecycleInstance(o);
}

}  // namespace

int CompareCultureTexts(const std::string& a, const std::string& b) {
    if (a == b) return 0;
    if (a.empty()) return 1;
    if (b.empty()) return -1;
    // Without a usable locale the order falls back to comparing bytes, which still gives sorting
    // and the family map a consistent order.
    if (auto* c = CultureCollate()) return c->compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
    return a < b ? -1 : 1;
}

GameObject* GetPooledUi(const std::string& templateName, GameObject* parent) {
    auto* o = PoolManager::instance().GetInstance(PoolTemplateOf(templateName));
    if (!o) {
        engine::LogError("Living-people browser: no template " + templateName);
        return nullptr;
    }
    o->SetParent(parent, false);
    // A reused object may come back at any place among its siblings; moving it last makes the
    // display order follow the order of the calls.
    o->SetAsLastSibling();
    return o;
}


// ---------------------------------------------------------------- row

void IndividualPlayerRowController::Awake() {
    // Subscribed once per object, not per use: the handler reads the row's fields at the time of
    // the click, so a reused row selects its new player and a reset one does nothing.
    if (auto* b = selectButton.get())
        m_click = b->onClick().Subscribe([this] {
            if (m_browser) m_browser->SelectPlayer(m_playerId, m_watched);
        });
}

void IndividualPlayerRowController::ResetInstance() {
    m_browser = nullptr;
    m_playerId = -1;
    m_watched = false;
}

// For name "Ann", id 7, age 20.9 and a severity below the threshold, the English text is "Ann ID7
// (20 years old)": the age is rounded down. A negative age leaves the brackets out, and a severity
// at or above the threshold puts a red "B" and the number in front.
std::string IndividualPlayerRowController::RowText(int playerId, const std::string& playerName, float playerAge,
                                                   int severity) {
    std::string text;
    if (severity >= PlayerManager::GetSeverityTreshhold())
        text += "<color=red>B" + std::to_string(severity) + "</color> ";
    text += playerName + " ID" + std::to_string(playerId);
    if (playerAge >= 0)
        text += " (" +
                CultureManager::Format(Tr::ui("{0} years old"), {std::to_string(int(std::floor(playerAge)))}) + ")";
    return text;
}

void IndividualPlayerRowController::Display(PlayerBrowserUIController* browser, int playerId,
                                            const std::string& playerName, float playerAge, int severity,
                                            bool watched) {
    m_browser = browser;
    m_playerId = playerId;
    m_watched = watched;
    if (auto* t = playerNameText.get()) t->text = RowText(playerId, playerName, playerAge, severity);
    if (auto* img = indicatorImage.get()) {
        img->sprite = watched ? watchIcon : ignoreIcon;
        img->color = watched ? engine::Color::Green() : engine::Color::White();
    }
}

// ---------------------------------------------------------------- family group

void ExpandableFamilyGroupController::Awake() {
    if (auto* b = collapseButton.get()) m_click = b->onClick().Subscribe([this] { Expand(!m_expanded); });
}

void ExpandableFamilyGroupController::OnDisable() {
    // Deactivating collapses the group (its state stays).
    if (m_expandRoutine) StopRoutine(m_expandRoutine);
    m_expandRoutine = nullptr;
    ReturnRows();
    if (auto* i = collapseIndicator.get()) i->gameObject().SetLocalRotation(0);
}

// Clearing m_expanded matters for reuse: Expand returns early when the state is unchanged, so a
// group still holding true would be displayed as expanded without getting rows.
void ExpandableFamilyGroupController::ResetInstance() {
    m_players.clear();
    m_expanded = false;
    m_browser = nullptr;
}

void ExpandableFamilyGroupController::Display(PlayerBrowserUIController* browser, const std::string& familyName,
                                              const std::vector<int>& ids, bool expanded) {
    const std::string family = familyName.empty() ? Tr::lineage("Nameless") : familyName;
    if (auto* t = titleText.get()) t->text = family + " (" + std::to_string(ids.size()) + ")";
    // The ids and the browser must be in place before Expand, whose routine reads both.
    m_players = ids;
    m_browser = browser;
    Expand(expanded);
}

void ExpandableFamilyGroupController::Expand(bool e) {
    if (e == m_expanded) return;
    m_expanded = e;
    if (e) {
        if (m_expandRoutine) StopRoutine(m_expandRoutine);
        m_expandRoutine = StartRoutine(ExpandAll());
    } else {
        Collapse();
    }
}

void ExpandableFamilyGroupController::ReturnRows() { RecycleChildrenWith<IndividualPlayerRowController>(listRoot.get()); }

void ExpandableFamilyGroupController::Collapse() {
    // The routine is stopped before the rows go back, or it would go on adding rows to a collapsed
    // group.
    if (m_expandRoutine) StopRoutine(m_expandRoutine);
    m_expandRoutine = nullptr;
    ReturnRows();
    if (auto* i = collapseIndicator.get()) i->gameObject().SetLocalRotation(0);
}

std::vector<IndividualPlayerRowController*> ExpandableFamilyGroupController::rows() const {
    return ChildrenWith<IndividualPlayerRowController>(listRoot.get());
}

// Sorts the players by given name up front, then adds a row per frame. The order is fixed at that
// point, while each row's name, age and severity are read when the row is made.
engine::Routine ExpandableFamilyGroupController::ExpandAll() {
    if (auto* i = collapseIndicator.get()) i->gameObject().SetLocalRotation(-90);
    auto* players = PlayerManager::singleton();
    if (!players) co_return;
    std::vector<std::pair<std::string, int>> named;
    for (int id : m_players) {
        std::string given, family;
        players->GetPlayerName(id, given, family);
        named.emplace_back(given, id);
    }
    // Stable, so players with equal given names keep the order of m_players.
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return CompareGivenName{}(a.first, b.first); });
    auto* self = players->selfPlayer();
    const int watchedId = self ? self->playerId() : -1;
    for (const auto& entry : named) {
        const int id = entry.second;
        co_await engine::NextFrame();
        // The manager or the player may have gone during the wait, so both are looked up again and
        // a missing player is skipped.
        players = PlayerManager::singleton();
        if (!players || !players->FindIPlayer(id)) continue;
        std::string given, family;
        players->GetPlayerName(id, given, family);
        const std::string name =
            given.empty() ? Tr::lineage("Nameless")
                          : CultureManager::GetDisplayName(given, family, players->selfFamilyLanguage());
        auto* o = GetPooledUi(playerRowTemplate, listRoot.get());
        auto* row = o ? o->GetComponent<IndividualPlayerRowController>() : nullptr;
        if (!row) continue;
        row->Display(m_browser, id, name, players->GetPlayerAge(id), players->GetPlayerSeverity(id), id == watchedId);
    }
}

// ---------------------------------------------------------------- browser

void PlayerBrowserUIController::Awake() {
    if (auto* b = closeButton.get()) m_close = b->onClick().Subscribe([this] { Close(); });
    if (auto* events = GameEventManager::singleton())
        m_registry += events->playerBornEvent().Subscribe([this](PlayerController* p) {
            Listen(p);
            m_dirty = true;
        });
    // Players already known are listened to here; later ones come through the born event.
    if (auto* players = PlayerManager::singleton()) {
        m_registry += players->playerGoneEvent.Subscribe([this](PlayerController* p) { m_players.Drop(p); });
        for (int id : players->allPlayerIds()) Listen(players->GetRealPlayer(id));
    }
    gameObject().SetActive(false);
}

// Both subscriptions are filed under the player, so that dropping the player ends them together.
void PlayerBrowserUIController::Listen(PlayerController* p) {
    if (!p) return;
    // Rebuilt the next frame, when the registry has taken in the change.
    m_players.Add(p, p->nameChangeEvent().Subscribe([this](PlayerController*, const std::string&) { m_dirty = true; }));
    m_players.Add(p, p->deathEvent().Subscribe([this](PlayerController*, float, EDeathReason, int) { m_dirty = true; }));
}

void PlayerBrowserUIController::Start() {
    if (auto* t = titleText.get()) t->text = Tr::ui("Living People");
}

// Close only deactivates the object; the cleanup happens here. The fill stops first so that it
// can't add groups after they were returned.
void PlayerBrowserUIController::OnDisable() {
    if (m_fill) StopRoutine(m_fill);
    m_fill = nullptr;
    ReturnGroups();
}

void PlayerBrowserUIController::OnDestroy() {
    m_registry.Clear();
    m_players.Clear();
    ReturnGroups();
}

void PlayerBrowserUIController::ReturnGroups() { RecycleChildrenWith<ExpandableFamilyGroupController>(listRoot.get()); }

std::vector<ExpandableFamilyGroupController*> PlayerBrowserUIController::groups() const {
    return ChildrenWith<ExpandableFamilyGroupController>(listRoot.get());
}

void PlayerBrowserUIController::Display() {
    auto* players = PlayerManager::singleton();
    // The shown check keeps a second call from starting another fill beside the running one.
    if (!players || !players->selfPlayer() || shown()) return;
    gameObject().SetActive(true);
    m_fill = StartRoutine(DisplayInFamilyMode());
}

void PlayerBrowserUIController::Update() {
    if (m_dirty) Rebuild();
}

void PlayerBrowserUIController::Rebuild() {
    // One flag covers every change since the last update, so several births or deaths in a frame
    // cost one rebuild.
    m_dirty = false;
    if (!shown()) return;
    // Groups that the user opened stay open.
    std::set<std::string> open;
    // Must be read before ReturnGroups, as recycled groups no longer hold their state. The title
    // text serves as the key.
    for (auto* g : groups())
        if (g->expanded() && g->titleText) open.insert(g->titleText->text);
    if (m_fill) StopRoutine(m_fill);
    ReturnGroups();
    m_reopen = std::move(open);
    m_fill = StartRoutine(DisplayInFamilyMode());
}

void PlayerBrowserUIController::SelectPlayer(int playerId, bool watched) {
    // The row of the player already watched does nothing and leaves the browser open.
    if (watched) return;
    if (auto* im = InteractionManager::singleton()) im->SwitchObserveTarget(playerId);
    Close();
}

void PlayerBrowserUIController::Close() { gameObject().SetActive(false); }

// Takes a snapshot of the families before the first wait, so the later frames don't use the player
// manager. The map's comparison sorts the groups and puts the nameless family last.
engine::Routine PlayerBrowserUIController::DisplayInFamilyMode() {
    auto* players = PlayerManager::singleton();
    if (!players) co_return;
    std::map<std::string, std::vector<int>, CompareFamilyName> families;
    for (int id : players->allPlayerIds()) {
        std::string given, family;
        players->GetPlayerName(id, given, family);
        families[family].push_back(id);
    }
    std::string selfFamily;
    if (auto* self = players->selfPlayer()) {
        std::string given;
        players->GetPlayerName(self->playerId(), given, selfFamily);
    }
    // Moved into the routine's own variable, which lasts across its waits, so the titles apply to
    // this fill only. The clear is needed because a moved-from set has no guaranteed content.
    const std::set<std::string> reopen = std::move(m_reopen);
    m_reopen.clear();
    for (const auto& [family, ids] : families) {
        co_await engine::NextFrame();
        auto* o = GetPooledUi(familyGroupTemplate, listRoot.get());
        auto* group = o ? o->GetComponent<ExpandableFamilyGroupController>() : nullptr;
        if (!group) continue;
        // Must be built exactly as ExpandableFamilyGroupController::Display builds its title, for
        // example "Smith (3)", because the saved titles are compared with it.
        const std::string title =
            (family.empty() ? Tr::lineage("Nameless") : family) + " (" + std::to_string(ids.size()) + ")";
        group->Display(this, family, ids, family == selfFamily || reopen.count(title) != 0);
    }
}

}  // namespace game
