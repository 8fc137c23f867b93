#pragma once
// A developer panel that sends a server status and a server start to a root service at a typed address and
// writes what comes back to the log. It stands apart from the registry: its own two requests, its own values,
// no stored data. It sends the account password, so it sends to https addresses only (pinned like every
// request), and only developer builds reach it (the scene "privateServerTest").
#include <memory>
#include <optional>
#include <string>

#include "core/BaseWebRequest.h"
#include "core/services/GameServerInfo.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine::ui {
class Button;
class InputField;
}  // namespace engine::ui

namespace game {

class PrivateServerTestController : public engine::Component {
public:
    static constexpr const char* kSceneName = "privateServerTest";
    static constexpr const char* kEndpointSetting = "PrivateServerTestEndpoint";
    static constexpr const char* kDefaultEndpoint = "https://root-dev.hearthgrid.invalid:7600";

    struct GetStatusRespond {
        int online = 0;
        GameServerInfo status;
    };
    struct ActivateServerRespond : GetStatusRespond {
        std::string loginHash;
    };

    class TestRequest : public BaseWebRequest {
    public:
        // The address as logged: without the values of userPass, loginCode and loginHash.
        const std::string& loggedUrl() const { return m_loggedUrl; }
        bool unparsable() const { return m_unparsable; }
        // The reply's live state, or none when no reply was read.
        virtual const GetStatusRespond* reply() const = 0;

    protected:
        void Send(const std::string& base, const std::string& path, const std::string& query, const std::string& logged);
        bool m_unparsable = false;

    private:
        std::string m_loggedUrl;
    };
    class GetStatusRequest : public TestRequest {
    public:
        static std::shared_ptr<GetStatusRequest> Make(const std::string& base, const PrivateServerTestController& c);
        const std::optional<GetStatusRespond>& respond() const { return m_respond; }
        const GetStatusRespond* reply() const override { return m_respond ? &*m_respond : nullptr; }

    protected:
        void OnRecvResponse(const std::string& response) override;

    private:
        std::optional<GetStatusRespond> m_respond;
    };
    class ActivateServerRequest : public TestRequest {
    public:
        static std::shared_ptr<ActivateServerRequest> Make(const std::string& base, const PrivateServerTestController& c);
        const std::optional<ActivateServerRespond>& respond() const { return m_respond; }
        const GetStatusRespond* reply() const override { return m_respond ? &*m_respond : nullptr; }

    protected:
        void OnRecvResponse(const std::string& response) override;

    private:
        std::optional<ActivateServerRespond> m_respond;
    };

    engine::Ref<engine::ui::InputField> addrField;
    engine::Ref<engine::ui::Button> closeButton, GetStatusButton, ActiveServerButton;
    std::string serverId, privateType = "independent_1", serverName;
    bool reset = false;
    std::optional<GameServerInfo> serverStatus;
    std::string loginHash, loginCode;

    void Start() override;
    void OnGetStatusClicked();
    void OnActivateServerClicked();

private:
    // The typed address when it is https; none (and a logged error) otherwise.
    std::optional<std::string> Address() const;
    // Waits for the request and logs the live state its reply tells; a running server's status is kept, and
    // after a start also its login hash and code.
    engine::Routine ReplyRoutine(std::shared_ptr<TestRequest> request);
    engine::SubscriptionSet m_subscriptions;
};

// The developer scene that holds the panel.
void BuildPrivateServerTestScene(engine::Scene& scene);

}  // namespace game
