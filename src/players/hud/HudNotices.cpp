/*
 * Shows the HUD's notices in three ways: a popup fed with queued messages, a top line run by
 * TopMessageController, and a cover that fades in for the apocalypse. Server events are turned
 * into text here and go through QueueOwnNotice and NotificationReceived to the popup's controller.
 * Initialize readies the top line and Start the popup; Reset drops the popup or, if KeepPopup was
 * called, keeps it for the next Start.
 */
#include "players/hud/HudNotices.h"

#include <algorithm>
#include <cmath>

#include "core/CultureManager.h"
#include "core/GlobalSettingsManager.h"
#include "engine/Engine.h"
#include "engine/ui/Templates.h"
#include "players/hud/HudWidgets.h"
#include "players/hud/InGameNotificationController.h"
#include "players/hud/TopMessageController.h"

namespace game {

HudNotices::HudNotices(engine::Component& hud) : m_hud(hud) {}
// Defined here because the header only declares TopMessageController, and the unique_ptr needs the
// full type to delete it.
HudNotices::~HudNotices() = default;

InGameNotificationController* HudNotices::notificationController() const { return m_notificationController.get(); }

void HudNotices::Awake() { Show(topInfoMessageGO, false); }

void HudNotices::Initialize() {
    if (m_topMsgController)
        m_topMsgController->Reset();
    else
        m_topMsgController = std::make_unique<TopMessageController>(m_hud, topInfoMessageGO.get());
    m_lineOn = true;
}

void HudNotices::Start() {
    Show(apocalypseCoverImage, false);
    // A kept popup is used again, and returning here prevents a second one. It is moved last among
    // its siblings, as a new one would be, and hidden.
    if (auto* kept = m_popup.get(); kept && m_popupKept) {
        kept->SetAsLastSibling();
        kept->SetActive(false);
        return;
    }
    if (auto* root = notificationRoot.get(); root && !inGameNotificationTemplate.empty()) {
        auto* popup = engine::ui::InstantiateUnder(inGameNotificationTemplate, root);
        if (popup) {
            popup->SetAsLastSibling();
            m_popup = engine::Ref<engine::GameObject>(popup);
            m_notificationController =
                engine::Ref<InGameNotificationController>(popup->GetComponentInChildren<InGameNotificationController>(true));
            popup->SetActive(false);
        }
    }
}

// Unlike Reset, which stops the top line's controller and keeps it, this destroys it, so a later
// Initialize makes a new one.
void HudNotices::OnDestroy() {
    m_topMsgController.reset();
    m_lineOn = false;
}

void HudNotices::Reset() {
    if (m_topMsgController) m_topMsgController->Stop();
    m_lineOn = false;
    // The kept flag stays set along with the references, so the popup also lasts through further
    // resets.
    if (m_popupKept && m_popup) {
        if (auto* n = m_notificationController.get()) n->Reset();
        return;
    }
    m_popupKept = false;
    m_popup.reset();
    m_notificationController.reset();
}

void HudNotices::ApocalypseTriggered() {
    // The visible cover marks a running or finished fade, so a repeated trigger doesn't start it
    // over.
    if (Shown(apocalypseCoverImage)) return;
    Show(apocalypseCoverImage, true);
    m_hud.StartRoutine(PlayApocalypseEffect());
}

engine::Routine HudNotices::PlayApocalypseEffect() {
    auto set = [this](float a) {
        if (auto* img = apocalypseCoverImage.get()) img->color.a = a;
    };
    float a = 0;
    set(a);
    while (a < 1) {
        co_await engine::NextFrame();
        // Full cover takes 6 seconds: a frame of 0.03 seconds adds 0.005. The cap makes the last
        // value exactly 1, which ends the loop.
        a = std::min(1.f, a + engine::Engine::Current().time().deltaTime() / 6);
        set(a);
    }
}

// Messages that come before Start has made the popup are dropped, not stored.
void HudNotices::NotificationReceived(const std::string& message, const std::string& language, float minShowSeconds,
                                      float maxShowSeconds) {
    if (auto* n = m_notificationController.get())
        n->EnqueueMessage(message, language, minShowSeconds, maxShowSeconds, InGameNotificationController::kNoSound);
}

// From 3600 seconds up no time is named. Below that the minutes are rounded down: 3599 gives 59,
// and anything under 60 gives 0.
std::string HudNotices::SoftShutdownText(int seconds) {
    if (seconds >= 3600) return Tr::ui("This server will shut down for system maintenance. No new players may join.");
    return CultureManager::Format(
        Tr::ui("This server will shut down for system maintenance in about {0} minutes. No new players may join."),
        {std::to_string(int(std::floor(seconds / 60.0)))});
}

// The seconds count only when the mode is on.
std::string HudNotices::PowerlessText(bool on, int seconds) {
    if (!on) return Tr::ui("Server shutdown aborted, at least one premium user has returned to the server.");
    return CultureManager::Format(
        Tr::ui("All premium players have left and the server will shut down in about {0} minutes."),
        {std::to_string(int(std::floor(seconds / 60.0)))});
}

void HudNotices::QueueOwnNotice(const std::string& text) {
    NotificationReceived(text, GlobalSettingsManager::instance().firstLanguage(), 5, 10);
}

void HudNotices::ServerSoftShutdownReceived(int seconds) { QueueOwnNotice(SoftShutdownText(seconds)); }

void HudNotices::ServerPowerlessModeUpdated(bool on, int seconds) { QueueOwnNotice(PowerlessText(on, seconds)); }

}  // namespace game
