#pragma once
// One row of the private-server panel: an own server or a friend's server, kept current by its own requests
// to the root service (every 5 seconds while enabled, one at a time), drawn from the record after every answer,
// with the start, shut-down, join, game-option and invitation actions.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/services/PrivateServerSettings.h"
#include "engine/Event.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "privateservers/PrivateServerInfo.h"
#include "privateservers/PrivateServerRequestContext.h"
#include "privateservers/PrivateServerSettingsUIController.h"

namespace engine::ui {
class Button;
class Image;
class Text;
struct UiMaterial;
}  // namespace engine::ui

namespace game {

class PrivateServerBrowserUIController;
class PrivateServerManager;

class PrivateServerInfoRowController : public engine::Component {
public:
    enum class EButtonState { ERemoved = 0, EPressable = 1, EPressed = 2, EDisabled = 3 };
    static constexpr float kDisplayPeriod = 5;
    static constexpr float kRetryDelay = 1;
    static constexpr int kMaxRetries = 5;
    static constexpr float kShutdownWait = 30;

    engine::Ref<engine::ui::Button> activateButton, joinGameButton, shutdownButton, getLinkButton, settingsButton;
    engine::Ref<engine::ui::Text> serverNameText, expireTimeText, serverLoadText, pingTimeText, versionText;
    engine::Ref<engine::ui::Image> serverTypeImage;
    std::optional<engine::Sprite> soloTypeIcon, normalFriendTypeIcon;
    engine::Ref<engine::GameObject> busyIndicator;
    engine::Ref<engine::GameObject> serverFetchingIconGO, serverOfflineIconGO, serverPreparingIconGO,
        serverRunningIconGO, serverShuttingdownIconGO, serverRecalledIconGO;
    std::shared_ptr<engine::ui::UiMaterial> grayButtonMaterial;
    std::string setServerNamePanelPrefab;

    void Initialize(bool isOwnServer, PrivateServerBrowserUIController* parent);
    void Display(const std::shared_ptr<PrivateServerInfo>& info);
    const std::shared_ptr<PrivateServerInfo>& serverInfo() const { return m_info; }
    bool busy() const;
    void set_busy(bool on);
    bool isDeprecateFriend() const { return m_isDeprecateFriend; }
    bool isOwnServer() const { return m_isOwnServer; }

    void OnActivateServerClicked(bool cleanOwnMap, bool resetOwnLink);
    void ActivateOwnPrivateServer(bool cleanMap, bool resetLoginCode, const std::string& nameOverride, float delaySeconds,
                                  int retryCount);
    void ActivateFriendPrivateServer(float delaySeconds, int retryCount);
    void OnShutdownPrivateServerClicked();
    void OnJoinPrivateServer();
    void OnSettingsButtonClicked();
    void OnSettingsPanelClosed(const PrivateServerSettings& settings, PrivateServerSettingsUIController::EStartAction start);
    void OnGetInvitationLinkClicked();

    void RefreshStatus();
    void SetServerNameText(const std::string& nameStr, bool encoded);
    void SetExpireTimeText(int64_t expireTime);
    void SetServerLoadText(int currPlayers, int maxPlayers);
    // Whether the versions match.
    bool SetVersionText(const std::optional<std::string>& version);
    void SetPingTimeText(int ms);
    void SetServerStatus(const std::shared_ptr<PrivateServerInfo>& info);
    void SetServerStatusIcon(engine::GameObject* icon);
    void SetButtonState(engine::ui::Button* button, EButtonState state);
    void SetButtonState(const engine::Ref<engine::ui::Button>& button, EButtonState state) { SetButtonState(button.get(), state); }
    EButtonState GetButtonState(const engine::ui::Button* button) const;
    EButtonState GetButtonState(const engine::Ref<engine::ui::Button>& button) const { return GetButtonState(button.get()); }

    // Strict: a server is still valid at its expiry instant.
    static bool HasExpired(int64_t expireTime);
    // The name decoded from base64 of UTF-8, or the text unchanged when it is not that.
    static std::string getServerName(const PrivateServerStatic& stat1c);
    bool IsThisObjectDead() const { return destroyed(); }

    void Awake() override;
    void OnEnable() override;

private:
    void DisplayOwnServer(const std::shared_ptr<PrivateServerInfo>& info);
    void DisplayFriendServer(const std::shared_ptr<PrivateServerInfo>& info);
    void RequestLoginOrStatus();
    void RefreshOwn();
    void RefreshFriend();
    void EmptyLiveTexts();
    void ShowOnlineTexts(const GameServerInfo& status, bool* versionsMatch);
    void Redraw();
    void Recall(const char* warning);
    void OnStatusResult(EPrivateServerRequestResult result);
    void OnLoginInfoResult(EPrivateServerRequestResult result);
    void OnOwnStartResult(EPrivateServerRequestResult result, bool cleanMap, bool resetLoginCode,
                          const std::string& nameOverride, int retryCount);
    void OnFriendStartResult(EPrivateServerRequestResult result, int retryCount);
    bool TooManyRetries(int retryCount);
    // The first steps of a start, own or friend: the registry with the busy indicator on, or none (nothing to
    // send) for the other kind of row, a request still running, too many retries or no record.
    PrivateServerManager* BeginStart(bool ownStart, int retryCount);
    // The reactions both kinds of start share (the busy indicator off, then a redraw and a poll while the
    // server is prepared, a retry after an exception, the refusal and expiry toasts); false for a result the
    // caller handles itself. again(poll) starts once more: a poll, or else a retry.
    bool OnAnyStartResult(EPrivateServerRequestResult result, const std::function<void(bool poll)>& again);
    void LogError(EPrivateServerRequestResult result);
    std::string Name() const;
    engine::Routine DisplayLoop();
    engine::Routine BusyUntilServerShutdownOrTimeout(float timeout);
    engine::Routine PingRoutine(std::string address);

    std::shared_ptr<PrivateServerInfo> m_info;
    std::shared_ptr<PrivateServerRequestContext> m_context;
    engine::Ref<PrivateServerBrowserUIController> m_parent;
    bool m_isOwnServer = false;
    bool m_isDeprecateFriend = false;
    engine::SubscriptionSet m_subscriptions;
};

}  // namespace game
