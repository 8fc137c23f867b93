/*
 * Keeps two lists of server rows in step with the records of PrivateServerManager, shows a count
 * of players, and passes a joined server on to the host screen. Opening the panel or switching its
 * tab leads through RefreshView to RefreshRoutine, which waits behind a waiting screen until the
 * manager's first sync is done or the wait runs out, and then has UpdateServerView match rows to
 * records. Initialize must run before a row can join or ping, because both go through host(). A
 * separate loop, started in OnEnable, asks for the player count.
 */
#include "privateservers/PrivateServerBrowserUIController.h"

#include <algorithm>

#include "core/CultureManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Templates.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "privateservers/IPrivateServerHost.h"
#include "privateservers/PrivateServerInfoRowController.h"
#include "privateservers/PrivateServerManager.h"
#include "privateservers/PrivateServerSettingsUIController.h"

namespace game {

void PrivateServerBrowserUIController::Awake() {
    if (cancelButton) m_subscriptions += cancelButton->onClick().Subscribe([this] { OnCancelClicked(); });
    if (observeButton) observeButton->gameObject().SetActive(false);
    // Both toggles end in one handler whose argument means "show the own servers", so the friend
    // toggle passes its value inverted: friend on gives false, the same as own off.
    if (ownPrivateServerToggle)
        m_subscriptions += ownPrivateServerToggle->onValueChanged().Subscribe([this](bool on) { OnServerViewChanged(on); });
    if (friendPrivateServerToggle)
        m_subscriptions +=
            friendPrivateServerToggle->onValueChanged().Subscribe([this](bool on) { OnServerViewChanged(!on); });
}

void PrivateServerBrowserUIController::Start() {
    // Set before the call below, because OnServerViewChanged refreshes the lists only once this
    // flag is on. Without an own-servers toggle the panel starts on the own tab.
    m_started = true;
    OnServerViewChanged(!ownPrivateServerToggle || ownPrivateServerToggle->isOn());
    OnTotalPlayersUpdated(-1);
}

void PrivateServerBrowserUIController::OnEnable() { StartRoutine(PlayerCountLoop()); }

void PrivateServerBrowserUIController::Initialize(IPrivateServerHost* parent) {
    m_parent = parent;
    // The raw pointer cannot tell whether the screen still lives, so host() tests this Ref to the
    // same object instead. A host that is not a component leaves the Ref empty, and host() then
    // returns null.
    m_parentComponent = engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(parent));
}

// Activation comes first, since RefreshRoutine skips a list root that is not active in the
// hierarchy.
void PrivateServerBrowserUIController::Display() {
    gameObject().SetActive(true);
    gameObject().SetAsLastSibling();
    RefreshView();
}

// The panel closes even when the host is gone and nothing was joined.
void PrivateServerBrowserUIController::JointPrivateServer(const std::shared_ptr<PrivateServerInfo>& info) {
    if (auto* lobby = host()) lobby->JoinPrivateServer(info);
    gameObject().SetActive(false);
}

// Made on the first call, and again if the earlier panel no longer lives. Callers must handle
// null, which means the template gave no settings controller.
PrivateServerSettingsUIController* PrivateServerBrowserUIController::serverSettingsController() {
    if (!m_settingsController) {
        auto* o = engine::ui::InstantiateUnder(settingsPanelPrefab, &gameObject());
        auto* c = o ? o->GetComponent<PrivateServerSettingsUIController>() : nullptr;
        if (!c) {
            engine::LogError("The private-server settings panel is not available.");
            return nullptr;
        }
        m_settingsController = engine::Ref<PrivateServerSettingsUIController>(c);
    }
    m_settingsController->gameObject().SetAsLastSibling();
    return m_settingsController.get();
}

bool PrivateServerBrowserUIController::waitingScreen() const { return m_waitingScreen && m_waitingScreen->activeSelf(); }

void PrivateServerBrowserUIController::set_waitingScreen(bool on) {
    // Created on the first showing only; switching off a screen that was never made does nothing.
    if (on && !m_waitingScreen) {
        if (auto* o = engine::ui::InstantiateUnder(waitingScreenPrefab, &gameObject()))
            m_waitingScreen = engine::Ref<engine::GameObject>(o);
    }
    if (!m_waitingScreen) return;
    m_waitingScreen->SetActive(on);
    if (on) m_waitingScreen->SetAsLastSibling();
}

void PrivateServerBrowserUIController::RefreshView() {
    // A visible waiting screen means a RefreshRoutine is already waiting and will fill the lists
    // itself, so no second one is started.
    if (waitingScreen()) return;
    StartRoutine(RefreshRoutine());
}

engine::Routine PrivateServerBrowserUIController::RefreshRoutine() {
    auto synced = [] {
        auto* m = PrivateServerManager::singleton();
        return m && m->firstSyncWithServerDone();
    };
    if (!synced()) {
        set_waitingScreen(true);
        const double start = engine::Engine::Current().time().unscaledTime();
        // Ends on the sync or after kFirstSyncWait (5 seconds) of unscaled time, whichever comes
        // first. The synced() test further down tells the two apart.
        co_await engine::Until([&synced, start] {
            return synced() || engine::Engine::Current().time().unscaledTime() - start > kFirstSyncWait;
        });
        // Needed on the timeout path too: while this screen stays up, RefreshView returns early.
        set_waitingScreen(false);
    }
    auto* m = PrivateServerManager::singleton();
    if (!synced() || !m) {
        engine::ui::Dialogs::ShowAlert("", Tr::ui("Could not retrieve server information. Please try again later."),
                                       {{Tr::ui("OK"), nullptr}}, false);
        co_return;
    }
    if (ownPrivateServerListRoot && ownPrivateServerListRoot->activeInHierarchy())
        UpdateServerView(m->ownServers(), m_ownRows, ownPrivateServerRowPrefab, ownPrivateServerListRoot.get(),
                         [this](PrivateServerInfoRowController* row) { row->Initialize(true, this); });
    if (friendPrivateServerListRoot && friendPrivateServerListRoot->activeInHierarchy())
        UpdateServerView(m->friendServers(), m_friendRows, friendPrivateServerRowPrefab, friendPrivateServerListRoot.get(),
                         [this](PrivateServerInfoRowController* row) { row->Initialize(false, this); });
}

// Rebuilds the row list in the order of the records. A record that already has a row keeps it, a
// new one gets a fresh row, and a row whose record is gone is destroyed. With records B, C and
// rows A, B, the row of B is reused, C gets a new one and A's is destroyed.
void PrivateServerBrowserUIController::UpdateServerView(
    const std::vector<std::shared_ptr<PrivateServerInfo>>& records, RowList& rows, const std::string& rowPrefab,
    engine::GameObject* listRoot, const std::function<void(PrivateServerInfoRowController*)>& setUp) {
    RowList kept;
    for (const auto& record : records) {
        auto it = std::find_if(rows.begin(), rows.end(), [&](const engine::Ref<PrivateServerInfoRowController>& r) {
            return r && r->serverInfo() == record;
        });
        if (it != rows.end()) {
            (*it)->Display(record);
            kept.push_back(*it);
            // Taken out so that whatever is left in rows after the loop is exactly what must be
            // destroyed.
            rows.erase(it);
            continue;
        }
        auto* o = engine::ui::InstantiateUnder(rowPrefab, listRoot);
        auto* row = o ? o->GetComponent<PrivateServerInfoRowController>() : nullptr;
        if (!row) {
            engine::LogError("The private-server row template has no row.");
            continue;
        }
        // Must precede Display, which chooses the own or friend path by what Initialize stored.
        if (setUp) setUp(row);
        row->Display(record);
        kept.emplace_back(row);
    }
    for (auto& gone : rows)
        if (gone) engine::GameObject::Destroy(&gone->gameObject());
    rows = std::move(kept);
}

void PrivateServerBrowserUIController::OnServerViewChanged(bool ownServers) {
    // The views are switched before the refresh, as only lists active at that moment are updated.
    if (ownPrivateServerView) ownPrivateServerView->SetActive(ownServers);
    if (friendPrivateServerView) friendPrivateServerView->SetActive(!ownServers);
    if (m_started) RefreshView();
}

// A negative count means not known yet and shows "...".
void PrivateServerBrowserUIController::OnTotalPlayersUpdated(int players) {
    if (!totalPlayersText) return;
    totalPlayersText->text = CultureManager::Format(Tr::ui("Private players: {0: number of players}"),
                                                    {players < 0 ? std::string("...") : std::to_string(players)});
}

void PrivateServerBrowserUIController::OnCancelClicked() { gameObject().SetActive(false); }

engine::Routine PrivateServerBrowserUIController::PlayerCountLoop() {
    co_await engine::Until([] {
        auto* m = PrivateServerManager::singleton();
        return m && m->firstSyncWithServerDone();
    });
    // The answer may arrive after the panel is destroyed, so the callback holds a Ref and not
    // this.
    engine::Ref<PrivateServerBrowserUIController> self(this);
    for (;;) {
        if (auto* m = PrivateServerManager::singleton())
            m->RetrieveTotalOnlinePlayers(m_context, [self](EPrivateServerRequestResult r, int players) {
                // A failed request leaves the last count on screen until a later round succeeds.
                if (auto* panel = self.get(); panel && r == EPrivateServerRequestResult::Success)
                    panel->OnTotalPlayersUpdated(players);
            });
        co_await engine::UnscaledSeconds(kPlayerCountPeriod);
    }
}

}  // namespace game
