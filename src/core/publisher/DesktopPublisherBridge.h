#pragma once
// The publisher side of the desktop build, which has no publisher SDK:
// - the installation's identifier is a GUID made on the first start and kept in the preference
//   "DesktopLoginId" (so the user id derived from it stays the same on every start);
// - the online parameters are settings "PublisherParam.<name>" (--set PublisherParam.Video=1 offers rewarded
//   videos; absent ones answer the empty text, which keeps the client's defaults) and are reported as delivered
//   once the SDK is initialised;
// - a rewarded video is a local stand-in: a dialog that stands for the video, whose first button counts as
//   watched to the end and whose second (or the back key) as closed early; the setting
//   "PublisherVideoOutcome" ("1" or "0") answers at once without a dialog. A video is reported loaded after the
//   advertisement class starts, and again right after each video;
// - the quit key asks with our own confirm dialog and quits on its confirm button;
// - toasts are our own; the login class answers nothing (the channel logs in at once); no device identifier
//   is collected, and the analytics SDK is the client's local sink.
#include <deque>

#include "core/publisher/IPublisherBridge.h"

namespace game {

class DesktopPublisherBridge : public IPublisherBridge {
public:
    static constexpr const char* kDeviceIdTag = "DesktopLoginId";
    static constexpr const char* kParamPrefix = "PublisherParam.";
    static constexpr const char* kVideoOutcomeSetting = "PublisherVideoOutcome";

    bool available() const override { return true; }
    std::optional<std::string> CallStatic(const BridgeCall& call) override;
    std::vector<BridgeMessage> TakeMessages() override;
    std::string deviceUniqueIdentifier() override;
    std::string operatingSystem() override;
    std::string deviceType() override { return "Desktop"; }
    bool collectsDeviceIdentifiers() const override { return false; }

private:
    void Send(const std::string& method, const std::string& argument);
    void PlayVideo();
    void FinishVideo(bool watched);
    std::string m_receiver;
    std::deque<BridgeMessage> m_outbox;
    bool m_videoShown = false;
};

}  // namespace game
