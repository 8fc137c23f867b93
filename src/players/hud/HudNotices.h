#pragma once
// The HUD's notices: the popup with the server's notifications and the HUD's own (a coming shutdown, the
// powerless mode), the top message line and the apocalypse cover.
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Image.h"

namespace game {

class InGameNotificationController;
class TopMessageController;

class HudNotices {
public:
    explicit HudNotices(engine::Component& hud);
    ~HudNotices();

    // ---- set in the template
    std::string inGameNotificationTemplate;
    engine::Ref<engine::GameObject> notificationRoot;
    engine::Ref<engine::ui::Image> apocalypseCoverImage;
    engine::Ref<engine::GameObject> topInfoMessageGO;

    // ---- the HUD's hooks
    void Awake();
    void Initialize();
    void Start();
    void OnDestroy();
    // Forgets the game: the top line stops, its messages dropped (its controller, made at the first
    // Initialize, is kept with the objects it found and started again by the next Initialize; till then the
    // HUD has no line); the popup, kept by a HUD kept across games, is reset (its look is the HUD's to put
    // back), else dropped (removed with what was made on demand).
    void Reset();

    void ApocalypseTriggered();
    void NotificationReceived(const std::string& message, const std::string& language, float minShowSeconds,
                              float maxShowSeconds);
    void ServerSoftShutdownReceived(int forceShutdownInSeconds);
    void ServerPowerlessModeUpdated(bool powerlessOn, int shutdownInSeconds);
    InGameNotificationController* notificationController() const;
    // The popup's object, made at the first start (none before, or without its template).
    engine::GameObject* popup() const { return m_popup.get(); }
    // A HUD kept across games keeps the popup: the next start shows it again rather than making another.
    void KeepPopup() { m_popupKept = static_cast<bool>(m_popup); }
    // The top line, from Initialize to the end of the game (none before, and none after a reset).
    TopMessageController* topMessages() const { return m_lineOn ? m_topMsgController.get() : nullptr; }
    // The texts of the shutdown and powerless messages.
    static std::string SoftShutdownText(int seconds);
    static std::string PowerlessText(bool on, int seconds);

private:
    engine::Routine PlayApocalypseEffect();
    void QueueOwnNotice(const std::string& text);

    engine::Component& m_hud;
    engine::Ref<InGameNotificationController> m_notificationController;
    engine::Ref<engine::GameObject> m_popup;
    bool m_popupKept = false;
    std::unique_ptr<TopMessageController> m_topMsgController;
    bool m_lineOn = false;
};

}  // namespace game
