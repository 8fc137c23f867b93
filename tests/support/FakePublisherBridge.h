#pragma once
// A scripted publisher side for tests: records every static call (class, method, arguments), answers
// GetParamOf from a table, and sends the messages a test injects by name to the bridge's object at the next
// frame, as the publisher side would.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/publisher/IPublisherBridge.h"

namespace testsupport {

class FakePublisherBridge : public game::IPublisherBridge {
public:
    std::vector<game::BridgeCall> calls;
    std::map<std::string, std::string> params;  // GetParamOf answers; a name not held answers none
    std::string deviceId = "device-1", receiver = "SdkManager";
    bool identifiers = false;

    // Installs a fresh fake for the process and answers it.
    static std::shared_ptr<FakePublisherBridge> Install() {
        auto fake = std::make_shared<FakePublisherBridge>();
        game::IPublisherBridge::Install(fake);
        return fake;
    }

    void Inject(const std::string& method, const std::string& argument = "") {
        m_outbox.push_back({receiver, method, argument});
    }
    // The calls of one method, in order.
    std::vector<game::BridgeCall> CallsOf(const std::string& method) const {
        std::vector<game::BridgeCall> out;
        for (auto& c : calls)
            if (c.method == method) out.push_back(c);
        return out;
    }

    bool available() const override { return true; }
    std::optional<std::string> CallStatic(const game::BridgeCall& call) override {
        calls.push_back(call);
        if (call.method == "GetParamOf" && !call.args.empty()) {
            auto it = params.find(call.args[0]);
            if (it != params.end()) return it->second;
        }
        return std::nullopt;
    }
    std::vector<game::BridgeMessage> TakeMessages() override {
        auto out = std::move(m_outbox);
        m_outbox.clear();
        return out;
    }
    std::string deviceUniqueIdentifier() override { return deviceId; }
    std::string operatingSystem() override { return "TestOS 1"; }
    std::string deviceType() override { return "Desktop"; }
    bool collectsDeviceIdentifiers() const override { return identifiers; }

private:
    std::vector<game::BridgeMessage> m_outbox;
};

}  // namespace testsupport
