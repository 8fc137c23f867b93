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
    // Forgets the session: the top line and the popup (removed with what was made on demand) are dropped.
    void Reset();

    void ApocalypseTriggered();
    void NotificationReceived(const std::string& message, const std::string& language, float minShowSeconds,
                              float maxShowSeconds);
    void ServerSoftShutdownReceived(int forceShutdownInSeconds);
    void ServerPowerlessModeUpdated(bool powerlessOn, int shutdownInSeconds);
    InGameNotificationController* notificationController() const;
    TopMessageController* topMessages() const { return m_topMsgController.get(); }
    // The texts of the shutdown and powerless messages.
    static std::string SoftShutdownText(int seconds);
    static std::string PowerlessText(bool on, int seconds);

private:
    engine::Routine PlayApocalypseEffect();
    void QueueOwnNotice(const std::string& text);

    engine::Component& m_hud;
    engine::Ref<InGameNotificationController> m_notificationController;
    std::unique_ptr<TopMessageController> m_topMsgController;
};

}  // namespace game
