#pragma once
// The other side of the publisher bridge: what the publisher's SDK, the channel's advertisement and login
// classes and the analytics SDK do for the client. The client makes static calls on named classes with text
// arguments; the other side answers later with messages, a method name and one text, addressed to a named
// object of the client, which the client takes once per frame on the main thread.
//
// On a phone this is the platform's Java side. The desktop has its own stand-in (DesktopPublisherBridge); tests
// give a scripted one that records every call and injects messages.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

struct BridgeCall {
    std::string className, method;
    std::vector<std::string> args;
};

struct BridgeMessage {
    std::string objectName, method, argument;
};

// The classes of the publisher side that the client calls besides the channel's own (SDK::GetADSdkPackageName).
constexpr const char* kPublisherSdkClass = "com.dromvel.kwsdk.KWSDK";
constexpr const char* kAnalyticsStartClass = "com.dromvel.analytics.StartUp";
constexpr const char* kSystemToolsClass = "com.dromvel.system.SystemTools";

class IPublisherBridge {
public:
    virtual ~IPublisherBridge() = default;
    // False where there is no publisher side at all: calls then do nothing and GetParamOf answers "".
    virtual bool available() const = 0;
    // One static call. The answer of calls that have one (GetParamOf, IsCanRate); none for the others, and for
    // a call the other side does not know. A failure of the platform call is thrown as std::exception.
    virtual std::optional<std::string> CallStatic(const BridgeCall& call) = 0;
    // The messages sent to the client since the last take, oldest first.
    virtual std::vector<BridgeMessage> TakeMessages() = 0;
    // The platform's device record: an identifier of this installation that stays the same on every start, the
    // operating system's text and the device type's name.
    virtual std::string deviceUniqueIdentifier() = 0;
    virtual std::string operatingSystem() = 0;
    virtual std::string deviceType() = 0;
    // Whether the side may collect device identifiers (imei, phone number, android id) for the login report.
    virtual bool collectsDeviceIdentifiers() const = 0;

    // The bridge the process uses: the one installed, else the desktop stand-in (made on first use).
    static IPublisherBridge& Current();
    // Installs a bridge (a test's); none goes back to the desktop stand-in.
    static void Install(std::shared_ptr<IPublisherBridge> bridge);
};

}  // namespace game
