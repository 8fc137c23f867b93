/*
 * Answers the client's static calls locally, using preferences and dialogs in place of an SDK.
 * Results that come later are queued in the outbox and leave only through TakeMessages, so the
 * client is not called back from inside CallStatic. The SDK class's Init must come first, because
 * it names the object that messages are addressed to.
 */
#include "core/publisher/DesktopPublisherBridge.h"

#include <sys/utsname.h>

#include "core/CultureManager.h"
#include "core/Guid.h"
#include "engine/Engine.h"
#include "engine/ui/Dialogs.h"

namespace game {

namespace {
engine::Preferences& Prefs() { return engine::Engine::Current().prefs(); }
const std::string& Arg(const BridgeCall& c, size_t i) {
    // A static empty text lets a missing argument be returned by reference without dangling.
    static const std::string none;
    return i < c.args.size() ? c.args[i] : none;
}
}  // namespace

std::string DesktopPublisherBridge::deviceUniqueIdentifier() {
    auto& prefs = Prefs();
    std::string id = prefs.GetString(kDeviceIdTag, "");
    if (id.empty()) {
        id = NewGuid();
        prefs.SetString(kDeviceIdTag, id);
        // Saved at once, so that the next start finds the same identifier.
        prefs.Save();
    }
    return id;
}

std::string DesktopPublisherBridge::operatingSystem() {
    utsname u{};
    if (uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release;
}

void DesktopPublisherBridge::Send(const std::string& method, const std::string& argument) {
    m_outbox.push_back({m_receiver, method, argument});
}

std::vector<BridgeMessage> DesktopPublisherBridge::TakeMessages() {
    std::vector<BridgeMessage> out(m_outbox.begin(), m_outbox.end());
    m_outbox.clear();
    return out;
}

std::optional<std::string> DesktopPublisherBridge::CallStatic(const BridgeCall& call) {
    const std::string& m = call.method;
    // Tested before the class name, so parameters are answered for any class. Asking for Video
    // reads the preference PublisherParam.Video.
    if (m == "GetParamOf") {
        if (Arg(call, 0) == "KWVersion") return std::string("desktop");
        return Prefs().GetString(kParamPrefix + Arg(call, 0), "");
    }
    const bool sdk = call.className == kPublisherSdkClass;
    if (call.className == kAnalyticsStartClass) return std::nullopt;  // the client's own sink takes the events
    if (m == "Init" && sdk) {  // its receiver, the app key, the platform
        m_receiver = Arg(call, 0);
        Send("GetParamBack", "");
    } else if (m == "Init" && call.args.empty()) {  // the advertisement class
        if (Prefs().GetString(std::string(kParamPrefix) + "Video", "") == "1") Send("OnVideoInitSucc", "1");
    } else if (m == "AppQuit") {
        // Confirming only queues OnAppQuit; quitting is left to the client.
        engine::ui::Dialogs::ShowAlert(Arg(call, 0), Tr::ui("Do you want to quit the game?"),
                                       {{Arg(call, 1), [this] { Send("OnAppQuit", ""); }}, {Arg(call, 2), nullptr}});
    } else if (m == "ShowVideo") {
        PlayVideo();
    } else if (m == "ShowToast") {
        engine::ui::Dialogs::ShowToast(Arg(call, 0));
    } else if (m == "IsCanRate" && sdk) {
        return std::string("false");
    }
    return std::nullopt;
}

void DesktopPublisherBridge::PlayVideo() {
    // While a video dialog is open a further request is dropped and gets no finish message of its
    // own.
    if (m_videoShown) return;
    const std::string outcome = Prefs().GetString(kVideoOutcomeSetting, "");
    // Any other value, including an absent setting, leads to the dialog.
    if (outcome == "1" || outcome == "0") {
        FinishVideo(outcome == "1");
        return;
    }
    m_videoShown = true;
    engine::ui::Dialogs::ShowAlert(Tr::ui("Rewarded video"), Tr::ui("This stands in for a rewarded video."),
                                   {{Tr::ui("Watched to the end"), [this] { FinishVideo(true); }},
                                    {Tr::ui("Close"), [this] { FinishVideo(false); }}},
                                   true, [this] { FinishVideo(false); });
}

void DesktopPublisherBridge::FinishVideo(bool watched) {
    m_videoShown = false;
    // The finish message is queued before the one that reports the next video, so the client
    // learns the result first.
    Send("OnVideoShowFinish", watched ? "1" : "0");
    // the next video is ready at once
    if (Prefs().GetString(std::string(kParamPrefix) + "Video", "") == "1") Send("OnVideoInitSucc", "1");
}

}  // namespace game
