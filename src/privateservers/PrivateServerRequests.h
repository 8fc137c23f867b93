#pragma once
// The seven requests of the private-server root service: a GET whose parameters are in the query (every value
// percent-encoded) and whose JSON reply is parsed on arrival into the request's reply record. The address and
// its query carry the account password, so neither is ever logged, and a failure's message is given without
// them (`safeExceptionMsg`).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/BaseWebRequest.h"
#include "core/services/GameServerInfo.h"
#include "privateservers/PrivateServerInfo.h"
#include "privateservers/PrivateServerRequestContext.h"

namespace game {

class RootServiceRequest : public BaseWebRequest {
public:
    static constexpr int kTimeoutMs = 10000;

    // The class name the logs give ("GetPrivateServerInfoRequest").
    virtual const char* className() const = 0;
    // The reply arrived but was not the reply record.
    bool unparsable() const { return m_unparsable; }
    // The body with the values of loginHash and loginCode masked, at most 512 characters.
    std::string redactedBody() const;
    // The failure's message with the address, the query and the password taken out.
    std::string safeExceptionMsg() const;

    // The percent-encoded query value.
    static std::string Escape(const std::string& value);

protected:
    // Starts the GET of baseUrl + path + query (https only, also a redirect).
    void Send(const PrivateServerRequestContext& context, const std::string& pathAndQuery);
    // Parses the body as a JSON object for ReadReply; a body that is not one marks the request unparsable.
    void OnRecvResponse(const std::string& response) final;
    virtual void ReadReply(const nlohmann::json& j) = 0;

private:
    std::string m_url;
    std::string m_passwd;
    bool m_unparsable = false;
};

struct GetPrivateServerInfoResponse {
    int32_t online = 0;
    GameServerInfo status;
};
struct ActivatePrivateServerResponse {
    int32_t online = 0;
    GameServerInfo status;
    std::string loginHash;
};
struct GuestActivateServerResponse {
    int32_t online = 0;
    GameServerInfo status;
};
struct GetOrRegisterLoginInfoResponse {
    int32_t code = 0;
    int32_t players = 0;
    std::string loginHash;
};
struct ShutdownPrivateServerResponse {
    bool success = false;
};
struct GetUserProfileResponse {
    bool found = false;
    std::string uuid;
    UserProfile profile;
};
struct GetSystemSummaryResponse {
    int32_t players = 0;
};

class GetPrivateServerInfoRequest : public RootServiceRequest {
public:
    static std::shared_ptr<GetPrivateServerInfoRequest> Make(const PrivateServerRequestContext& c);
    const char* className() const override { return "GetPrivateServerInfoRequest"; }
    const GetPrivateServerInfoResponse& response() const { return m_response; }

protected:
    void ReadReply(const nlohmann::json& j) override;

private:
    GetPrivateServerInfoResponse m_response;
};

class ActivatePrivateServerRequest : public RootServiceRequest {
public:
    static std::shared_ptr<ActivatePrivateServerRequest> Make(const PrivateServerRequestContext& c);
    const char* className() const override { return "ActivatePrivateServerRequest"; }
    const ActivatePrivateServerResponse& response() const { return m_response; }

protected:
    void ReadReply(const nlohmann::json& j) override;

private:
    ActivatePrivateServerResponse m_response;
};

class GuestActivateServerRequest : public RootServiceRequest {
public:
    static std::shared_ptr<GuestActivateServerRequest> Make(const PrivateServerRequestContext& c,
                                                            const std::string& ownerUID);
    const char* className() const override { return "GuestActivateServerRequest"; }
    const GuestActivateServerResponse& response() const { return m_response; }
    const std::string& ownerUID() const { return m_ownerUID; }

protected:
    void ReadReply(const nlohmann::json& j) override;

private:
    std::string m_ownerUID;
    GuestActivateServerResponse m_response;
};

class GetOrRegisterLoginInfoRequest : public RootServiceRequest {
public:
    static std::shared_ptr<GetOrRegisterLoginInfoRequest> Make(const PrivateServerRequestContext& c,
                                                               const std::string& ownerUID);
    const char* className() const override { return "GetOrRegisterLoginInfoRequest"; }
    const GetOrRegisterLoginInfoResponse& response() const { return m_response; }

protected:
    void ReadReply(const nlohmann::json& j) override;

private:
    GetOrRegisterLoginInfoResponse m_response;
};

class ShutdownPrivateServerRequest : public RootServiceRequest {
public:
    static std::shared_ptr<ShutdownPrivateServerRequest> Make(const PrivateServerRequestContext& c);
    const char* className() const override { return "ShutdownPrivateServerRequest"; }
    const ShutdownPrivateServerResponse& response() const { return m_response; }

protected:
    void ReadReply(const nlohmann::json& j) override;

private:
    ShutdownPrivateServerResponse m_response;
};

class GetUserProfileRequest : public RootServiceRequest {
public:
    static std::shared_ptr<GetUserProfileRequest> Make(const PrivateServerRequestContext& c);
    const char* className() const override { return "GetUserProfileRequest"; }
    const GetUserProfileResponse& response() const { return m_response; }

protected:
    void ReadReply(const nlohmann::json& j) override;

private:
    GetUserProfileResponse m_response;
};

class GetSystemSummaryRequest : public RootServiceRequest {
public:
    static std::shared_ptr<GetSystemSummaryRequest> Make(const PrivateServerRequestContext& c);
    const char* className() const override { return "GetSystemSummaryRequest"; }
    const GetSystemSummaryResponse& response() const { return m_response; }

protected:
    void ReadReply(const nlohmann::json& j) override;

private:
    GetSystemSummaryResponse m_response;
};

}  // namespace game
