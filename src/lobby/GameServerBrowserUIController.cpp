/*
 * Shows the public servers held by GameServerManager as rows grouped by tier; the selection lives
 * in the manager, not here. While enabled, one routine keeps asking the manager for a new list,
 * and its refreshed event leads to Refresh, which matches rows to records, settles the selection,
 * then sums, sorts and prunes in a fixed order. A second routine waits for the tier descriptions
 * from ConfigManager. Play and rebirth hide the browser and pass control to the lobby controller.
 */
#include "lobby/GameServerBrowserUIController.h"

#include <algorithm>
#include <cctype>

#include "core/GlobalSettingsManager.h"
#include "core/TypeName.h"
#include "core/services/GameServerInfo.h"
#include "core/ui/UiTemplate.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Templates.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "lobby/ConfigManager.h"
#include "lobby/GameServerInfoRowController.h"
#include "lobby/GameServerManager.h"
#include "lobby/LobbyUIController.h"
#include "core/perks/FeatureManager.h"
#include "platform/GameStatisticsManager.h"

namespace game {

namespace {

// Play statistics of a user who has not played yet (before the statistics keeper exists).
class NoStatistics : public IGameStatisticsProvider {
public:
    double totalSessionTime() const override { return 0; }
    float longestLivedAge() const override { return 0; }
    int32_t totalSessions() const override { return 0; }
};

}  // namespace

// ---- tier group

void GameServerGroupUIController::Awake() {
    if (tierDescriptionGO) tierDescriptionGO->SetActive(false);
}

// An absent text counts as empty, and an empty text hides the description object instead of
// showing a blank one.
void GameServerGroupUIController::SetTierDescription(const LanguageVariedText& text) {
    const std::string t = text.text().value_or("");
    if (tierDescriptionText) tierDescriptionText->text = t;
    if (tierDescriptionGO) tierDescriptionGO->SetActive(!t.empty());
}

engine::Color GameServerGroupUIController::ConvertTierToColor(int32_t) {
    return ParseHexColor("#ffffff").value_or(engine::Color::White());
}

// ---- browser

int GameServerBrowserUIController::LanguageAffinity(const std::string& first, const std::string& major) {
    if (first == major) return 100;
    if (major.empty()) return 50;
    if (major == "en") return 4;
    if (major == "ja") return 3;
    if (major == "ko") return 2;
    if (major == "zh") return 1;
    return 0;
}

// Orders ids by letters without case, then by length, and by case only when all else is equal.
// "abc" comes before "ABD", "B" before "b1", and "abc" before "Abc". It returns 0 only for
// identical ids, so differently written ids keep a fixed order.
int GameServerBrowserUIController::CompareIds(const std::string& a, const std::string& b) {
    // The unsigned parameter matters: tolower is undefined for negative values, which a plain char
    // above 127 can have.
    auto fold = [](unsigned char c) { return std::tolower(c); };
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int fa = fold(a[i]), fb = fold(b[i]);
        if (fa != fb) return fa < fb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Same letters: lower case sorts before upper case at the first difference.
    for (size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        const bool la = std::islower(static_cast<unsigned char>(a[i])) != 0;
        const bool lb = std::islower(static_cast<unsigned char>(b[i])) != 0;
        if (la != lb) return la ? -1 : 1;
        return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    }
    return 0;
}

void GameServerBrowserUIController::Awake() {
    if (playButton) m_buttonSubscriptions += playButton->onClick().Subscribe([this] { OnPlay(); });
    if (rebirthButton) m_buttonSubscriptions += rebirthButton->onClick().Subscribe([this] { OnRebirth(); });
    if (cancelButton) m_buttonSubscriptions += cancelButton->onClick().Subscribe([this] { Hide(); });
    m_toggleGroup = engine::Ref<engine::ui::ToggleGroup>(GetComponent<engine::ui::ToggleGroup>());
    // The toggle group may sit on this object or on a child; the first one found is used.
    if (!m_toggleGroup) {
        auto groups = gameObject().GetComponentsInChildren<engine::ui::ToggleGroup>(true);
        if (!groups.empty()) m_toggleGroup = engine::Ref<engine::ui::ToggleGroup>(groups.front());
    }
    if (observeButton) {
        observeButton->interactable = false;
        observeButton->gameObject().SetActive(false);
    }
    // This comes after the search for the toggle group, because switching the buttons off also
    // clears the toggles of that group.
    SetButtons(false);
}

void GameServerBrowserUIController::Display() {
    gameObject().SetActive(true);
    // Fills the list from what the manager already holds, without waiting for its next refreshed
    // event.
    Refresh();
}

void GameServerBrowserUIController::Hide() { gameObject().SetActive(false); }

bool GameServerBrowserUIController::shown() const { return gameObject().activeInHierarchy(); }

// Escape (or the back key) cancels; Enter plays on the selected server.
void GameServerBrowserUIController::Update() {
    auto& in = engine::Input::Get();
    if (in.UseKeyDown(engine::Key::Escape) || in.UseKeyDown(engine::Key::Back)) {
        Hide();
        return;
    }
    // The key is only looked at here and used up once a server is selected; otherwise Enter stays
    // available to others.
    if (in.GetKeyDown(engine::Key::Return) && GameServerManager::singleton() && GameServerManager::singleton()->selected()) {
        in.UseKeyDown(engine::Key::Return);
        OnPlay();
    }
}

void GameServerBrowserUIController::OnEnable() {
    if (auto* mgr = GameServerManager::singleton())
        m_refreshSubscription = mgr->refreshedEvent().Subscribe([this] { Refresh(); });
    else
        engine::LogError("GameServerBrowserUIController: no GameServerManager");
    // Both routines are kept so that OnDisable can stop them; each enabling starts a fresh pair.
    m_routines.push_back(StartRoutine(PullRoutine()));
    m_routines.push_back(StartRoutine(DescriptionRoutine()));
}

void GameServerBrowserUIController::OnDisable() {
    m_refreshSubscription.Reset();
    for (auto& r : m_routines) StopRoutine(r);
    m_routines.clear();
}

// The first refresh is asked for at once, later ones every kRefreshSeconds. The manager is looked
// up in each round, so one that appears later is still used.
engine::Routine GameServerBrowserUIController::PullRoutine() {
    for (;;) {
        if (auto* mgr = GameServerManager::singleton()) mgr->StartRefreshing();
        co_await engine::Seconds(kRefreshSeconds);
    }
}

engine::Routine GameServerBrowserUIController::DescriptionRoutine() {
    // Waits for the descriptions themselves and not just for a configuration; if the configuration
    // has none, this waits until the browser is disabled.
    co_await engine::Until([] {
        auto* config = ConfigManager::singleton();
        return config && config->tierDescriptions().has_value();
    });
    const auto arrived = ConfigManager::singleton()->tierDescriptions();
    std::vector<TierText> list;
    for (const auto& d : *arrived) list.push_back({d.tier, d.description});
    m_tierDescriptions = std::move(list);
    // This serves the groups that exist when the texts arrive; groups made later take theirs in
    // GetOrAddGroupForTier. If a tier is listed twice, the first entry wins in both places.
    for (auto* group : groups())
        for (const auto& d : *m_tierDescriptions)
            if (d.tier == group->tier()) {
                group->SetTierDescription(d.description);
                break;
            }
}

// A provider set on the browser comes first, then the statistics manager, then one that reports
// zeros. The result is never null, which MoveGameServerToGroup relies on when it dereferences it.
const IGameStatisticsProvider* GameServerBrowserUIController::statistics() const {
    static const NoStatistics kNone;
    if (m_statistics) return m_statistics;
    if (auto* s = GameStatisticsManager::singleton()) return s;
    return &kNone;
}

std::vector<GameServerGroupUIController*> GameServerBrowserUIController::groups() const {
    std::vector<GameServerGroupUIController*> out;
    for (const auto& g : m_groups)
        if (g) out.push_back(g.get());
    return out;
}

template <typename T>
T* GameServerBrowserUIController::Instantiate(const std::string& templateName) {
    auto* o = engine::ui::InstantiateUnder(templateName, listRoot ? listRoot.get() : &gameObject());
    auto* c = o ? o->GetComponent<T>() : nullptr;
    // An object without the wanted component is destroyed again, so a wrong template leaves
    // nothing behind in the list.
    if (!c) {
        engine::LogError("GameServerBrowserUIController: the template \"" + templateName + "\" has no " + TypeName<T>());
        if (o) engine::GameObject::Destroy(o);
    }
    return c;
}

GameServerInfoRowController* GameServerBrowserUIController::MakeRow() {
    auto* row = Instantiate<GameServerInfoRowController>(gameServerRowPrefab);
    if (row) row->SetParent(this);
    return row;
}

void GameServerBrowserUIController::Refresh() {
    auto* mgr = GameServerManager::singleton();
    const GameServerManager::ServerList empty;
    const auto& list = mgr && mgr->serverList() ? *mgr->serverList() : empty;

    std::vector<engine::Ref<GameServerInfoRowController>> newRows;
    for (const auto& record : list) {
        if (!record) continue;
        const std::string id = record->serverId.value_or("");
        GameServerInfoRowController* row = nullptr;
        // A matched row leaves m_rows, so two records with the same id cannot share one row, and
        // what remains in m_rows afterwards are rows whose server is gone.
        for (auto it = m_rows.begin(); it != m_rows.end(); ++it)
            if (*it && (*it)->serverId() == id) {
                row = it->get();
                m_rows.erase(it);
                break;
            }
        if (!row) {
            row = MakeRow();
            if (!row) continue;
            // Subscribed only when the row is made; a reused row already has its handler, and a
            // second one would sort twice for each change.
            row->priorityChangedEvent()
                .Subscribe([this](GameServerInfoRowController* r, int p) { OnRowPriorityChanged(r, p); })
                .Release();
        }
        row->Display(record);
        newRows.emplace_back(row);
        // A record without a classifier goes to tier 0. A reused row is moved too if its server's
        // tier has changed.
        MoveGameServerToGroup(row, *record, 0);
    }

    // The selection survives a refresh only if its server is still listed and its row still
    // reports that it may be selected; otherwise it is cleared in the manager and the buttons go
    // off.
    GameServerInfoRowController* keep = nullptr;
    if (mgr && mgr->selected())
        for (const auto& row : newRows)
            if (row && row->serverId() == mgr->selected()->serverId.value_or("") && row->MaybeSelected()) {
                keep = row.get();
                break;
            }
    if (keep) {
        // The manager's selection takes the fresh record (the toggle raises nothing when it is on already).
        mgr->SelectServer(keep->serverId());
        keep->Select();
        SetButtons(true);
    } else {
        SetSelected(nullptr);
    }

    for (auto& row : m_rows)
        if (row) {
            // Detached before it is destroyed, so that its group's child count, which
            // DropEmptyGroups reads below, no longer includes it.
            row->gameObject().SetParent(nullptr, false);
            engine::GameObject::Destroy(&row->gameObject());
        }
    m_rows = std::move(newRows);

    // The order counts: the sum row must be in its group before empty groups are dropped, and
    // groups are sorted only once the empty ones are gone.
    CalculateSum();
    SortRows();
    DropEmptyGroups();
    SortGroups();
}

void GameServerBrowserUIController::MoveGameServerToGroup(GameServerInfoRowController* row, const GameServerInfo& info,
                                                          int32_t defaultTier) {
    int32_t tier = defaultTier;
    if (info.classifier) {
        tier = info.classifier->tier;
        std::optional<std::string> error;
        // A server whose conditions the user's statistics and features do not meet stays in the
        // list but cannot be selected.
        if (!info.classifier->CanUserPlay(*statistics(), error, FeatureManager::singleton())) row->SetSelectable(false);
    }
    engine::GameObject* parent = listRoot ? listRoot.get() : &gameObject();
    // Without a group, or with one that has no children root, the row hangs directly under the
    // list root, or under this object if there is no list root.
    if (auto* group = GetOrAddGroupForTier(tier); group && group->childrenRoot) parent = group->childrenRoot.get();
    if (row->gameObject().parent() != parent) row->gameObject().SetParent(parent, false);
}

GameServerGroupUIController* GameServerBrowserUIController::GetOrAddGroupForTier(int32_t tier) {
    // An empty template name turns grouping off, and the rows form one flat list.
    if (gameServerGroupPrefab.empty()) return nullptr;
    for (const auto& g : m_groups)
        if (g && g->tier() == tier) return g.get();
    auto* group = Instantiate<GameServerGroupUIController>(gameServerGroupPrefab);
    if (!group) return nullptr;
    group->setTier(tier);
    m_groups.emplace_back(group);
    if (m_tierDescriptions)
        for (const auto& d : *m_tierDescriptions)
            if (d.tier == tier) {
                group->SetTierDescription(d.description);
                break;
            }
    return group;
}

void GameServerBrowserUIController::CalculateSum() {
    // The sum row is made once and kept outside m_rows, so Refresh neither matches it to a server
    // nor destroys it, and SortRows does not move it.
    if (!m_sumRow) {
        auto* row = MakeRow();
        if (!row) return;
        m_sumRow = engine::Ref<GameServerInfoRowController>(row);
        auto first = std::make_shared<GameServerInfo>();
        first->serverId = "";
        first->type = static_cast<int32_t>(GameServerInfo::EOnline::Dummy) << 5;
        MoveGameServerToGroup(row, *first, GameServerInfo::kSumTier);
        row->Display(first);
    }
    auto sum = std::make_shared<GameServerInfo>();
    sum->serverId = "";
    sum->type = static_cast<int32_t>(GameServerInfo::EOnline::Dummy) << 5;
    if (auto* mgr = GameServerManager::singleton(); mgr && mgr->serverList())
        for (const auto& r : *mgr->serverList()) {
            if (!r) continue;
            sum->currPlayers += r->currPlayers;
            sum->maxPlayers += r->maxPlayers;
            // Observer counts are added only when positive, so a negative one cannot lower the
            // sum.
            if (r->currObservers > 0) sum->currObservers += r->currObservers;
            if (r->maxObservers > 0) sum->maxObservers += r->maxObservers;
        }
    // Observers are counted as players in the sum. Servers with 10 of 40 players and 2 observers,
    // and 5 of 20 with -1 observers, give 17 of 60 players and 0 observers.
    sum->currPlayers += sum->currObservers;
    sum->currObservers = 0;
    GameServerClassifier c;
    c.language = "none";
    c.expression = "true";
    c.observe_expression = "true";
    sum->classifier = c;
    m_sumRow->Display(sum);
}

void GameServerBrowserUIController::SortRows() {
    const std::string first = GlobalSettingsManager::instance().firstLanguage();
    // Language affinity comes first, then the lower priority value, then the id. The sort is
    // stable, so rows equal in all three keep their order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&first](const auto& a, const auto& b) {
        const int la = LanguageAffinity(first, a->majorLanguage()), lb = LanguageAffinity(first, b->majorLanguage());
        if (la != lb) return la > lb;
        if (a->priority() != b->priority()) return a->priority() < b->priority();
        return CompareIds(a->serverId(), b->serverId()) < 0;
    });
    // Moving each row to the end of its parent in this order leaves every group's rows in the order.
    for (const auto& row : m_rows) {
        auto& o = row->gameObject();
        if (o.parent()) o.SetSiblingIndex(static_cast<int>(o.parent()->childCount()) - 1);
    }
}

void GameServerBrowserUIController::DropEmptyGroups() {
    for (auto it = m_groups.begin(); it != m_groups.end();) {
        GameServerGroupUIController* g = it->get();
        // A group without a children root counts as empty, since its rows went to the list root.
        // References that no longer hold an object are erased too.
        if (g && g->childrenRoot && g->childrenRoot->childCount() > 0) {
            ++it;
            continue;
        }
        if (g) {
            g->gameObject().SetParent(nullptr, false);
            engine::GameObject::Destroy(&g->gameObject());
        }
        it = m_groups.erase(it);
    }
}

void GameServerBrowserUIController::SortGroups() {
    // The comparison dereferences every entry, so DropEmptyGroups must have removed the null ones
    // first.
    std::stable_sort(m_groups.begin(), m_groups.end(), [](const auto& a, const auto& b) { return a->tier() < b->tier(); });
    for (const auto& g : m_groups) {
        auto& o = g->gameObject();
        if (o.parent()) o.SetSiblingIndex(static_cast<int>(o.parent()->childCount()) - 1);
    }
    // The sum row is moved last, which puts it at the end of its parent, below the groups when it
    // shares the list root with them.
    if (m_sumRow) {
        auto& o = m_sumRow->gameObject();
        if (o.parent()) o.SetSiblingIndex(static_cast<int>(o.parent()->childCount()) - 1);
    }
}

void GameServerBrowserUIController::SetSelected(GameServerInfoRowController* row) {
    auto* mgr = GameServerManager::singleton();
    if (!mgr) {
        SetButtons(false);
        return;
    }
    if (!row) {
        mgr->SelectServer(std::nullopt);
        SetButtons(false);
        return;
    }
    // The buttons follow the manager's answer: if it does not take the server, they go off and the
    // toggles are cleared.
    SetButtons(mgr->SelectServer(row->serverId()));
}

void GameServerBrowserUIController::OnRowPriorityChanged(GameServerInfoRowController*, int) { SortRows(); }

void GameServerBrowserUIController::SetButtons(bool valid) {
    if (playButton) playButton->interactable = valid;
    if (rebirthButton) rebirthButton->interactable = valid;
    // Without a valid selection no toggle may stay on, or a row would look chosen while the
    // manager has none.
    if (!valid && m_toggleGroup) m_toggleGroup->SetAllTogglesOff();
}

void GameServerBrowserUIController::OnPlay() { HandOff(&LobbyUIController::JoinSelectedPublicServer); }

void GameServerBrowserUIController::OnRebirth() { HandOff(&LobbyUIController::RebirthOnSelectedPublicServer); }

// Shared by play and rebirth, which differ only in the lobby method passed in. Nothing happens
// without a selection. Hiding stops the refreshes but leaves the manager's selection in place, and
// the lobby method is called without arguments.
void GameServerBrowserUIController::HandOff(void (LobbyUIController::*entry)()) {
    auto* mgr = GameServerManager::singleton();
    if (!mgr || !mgr->selected()) return;
    Hide();
    if (m_parent) (m_parent->*entry)();
    else engine::LogError("GameServerBrowserUIController: no lobby to play from");
}

}  // namespace game
