#pragma once
// The lobby's private-server panel: a tab of the user's own servers and a tab of friends' servers, one row per
// record of the registry (kept in step with it), the count of players on all private servers, and the hand-off
// of a joined server to the lobby. It waits for the first profile sync before it lists anything, and owns the
// game-options panel its rows share.
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "privateservers/PrivateServerInfo.h"
#include "privateservers/PrivateServerRequestContext.h"

namespace engine::ui {
class Button;
class Text;
class Toggle;
}  // namespace engine::ui

namespace game {

class IPrivateServerHost;
class PrivateServerInfoRowController;
class PrivateServerSettingsUIController;

class PrivateServerBrowserUIController : public engine::Component {
public:
    static constexpr float kFirstSyncWait = 5;
    static constexpr float kPlayerCountPeriod = 5;

    std::string ownPrivateServerRowPrefab, friendPrivateServerRowPrefab, settingsPanelPrefab, waitingScreenPrefab;
    engine::Ref<engine::ui::Button> cancelButton, observeButton;
    engine::Ref<engine::GameObject> ownPrivateServerView, friendPrivateServerView, ownPrivateServerListRoot,
        friendPrivateServerListRoot;
    engine::Ref<engine::ui::Toggle> ownPrivateServerToggle, friendPrivateServerToggle;
    engine::Ref<engine::ui::Text> totalPlayersText;

    using RowList = std::vector<engine::Ref<PrivateServerInfoRowController>>;

    // The screen that opened the panel (a scene component that implements the host interface).
    void Initialize(IPrivateServerHost* parent);
    // The host while its component lives; none otherwise.
    IPrivateServerHost* host() const { return m_parentComponent ? m_parent : nullptr; }
    void Display();
    void JointPrivateServer(const std::shared_ptr<PrivateServerInfo>& info);
    PrivateServerSettingsUIController* serverSettingsController();
    bool waitingScreen() const;
    void set_waitingScreen(bool on);
    void RefreshView();
    void OnServerViewChanged(bool ownServers);
    void OnTotalPlayersUpdated(int players);
    void OnCancelClicked();
    const RowList& ownRows() const { return m_ownRows; }
    const RowList& friendRows() const { return m_friendRows; }

    static void UpdateServerView(const std::vector<std::shared_ptr<PrivateServerInfo>>& records, RowList& rows,
                                 const std::string& rowPrefab, engine::GameObject* listRoot,
                                 const std::function<void(PrivateServerInfoRowController*)>& setUp);

    void Awake() override;
    void Start() override;
    void OnEnable() override;

private:
    engine::Routine RefreshRoutine();
    engine::Routine PlayerCountLoop();

    RowList m_ownRows, m_friendRows;
    IPrivateServerHost* m_parent = nullptr;
    engine::Ref<engine::Component> m_parentComponent;
    engine::Ref<PrivateServerSettingsUIController> m_settingsController;
    std::shared_ptr<PrivateServerRequestContext> m_context;
    engine::Ref<engine::GameObject> m_waitingScreen;
    engine::SubscriptionSet m_subscriptions;
    bool m_started = false;
};

}  // namespace game
