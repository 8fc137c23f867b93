/*
 * Turns a request context into a call to the root service, and the JSON reply into typed fields.
 * Each kind's Make builds a path with an escaped query from the context and passes it to Send,
 * which puts the base address in front and keeps the address and password for later masking. A
 * reply enters through OnRecvResponse, which accepts only a JSON object and passes it to the
 * kind's ReadReply to fill m_response. Queries carry the user's password and replies can carry
 * login values, so redactedBody and safeExceptionMsg produce masked text.
 */
#include "privateservers/PrivateServerRequests.h"

#include <regex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/JsonFields.h"
#include "core/VersionManager.h"
#include "engine/web/HttpClient.h"

namespace game {

namespace {

std::string Text(const nlohmann::json& j, const char* record, const char* key) {
    // Reading into an optional lets a field that yields no value come back as an empty string, so
    // callers can't tell the two apart.
    std::optional<std::string> v;
    json_fields::Read(j, record, key, v);
    return v.value_or("");
}

int32_t Int(const nlohmann::json& j, const char* record, const char* key) {
    int32_t v = 0;
    json_fields::Read(j, record, key, v);
    return v;
}

// A reply's status record: defaults when absent; post-processed when it is a real one.
GameServerInfo Status(const nlohmann::json& j, const char* record) {
    GameServerInfo s;
    // The inner s is the JSON object's pointer holder's result: FromJson builds a whole new
    // record, replacing the defaults. A record still counted as dummy skips ProcessExtra.
    if (auto* o = json_fields::Object(j, record, "status")) s = GameServerInfo::FromJson(*o);
    if (!s.isDummy()) s.ProcessExtra();
    return s;
}

std::string Flag(bool b) { return b ? "1" : "0"; }

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    // An empty search text matches at every position, so without this return the loop would not
    // end.
    if (what.empty()) return;
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again: "a" to "aa" turns "aba" into "aabaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

std::string RootServiceRequest::Escape(const std::string& value) { return engine::UrlEscape(value); }

void RootServiceRequest::Send(const PrivateServerRequestContext& context, const std::string& pathAndQuery) {
    // Both members are set before Initialize because safeExceptionMsg needs them to mask a failure
    // message.
    m_url = context.baseUrl + pathAndQuery;
    m_passwd = context.passwd;
    Initialize(m_url, kTimeoutMs, {}, true);
}

void RootServiceRequest::OnRecvResponse(const std::string& response) {
    // With exceptions turned off, malformed text gives a discarded value, so it shares one path
    // with valid JSON that is not an object, such as an array or null.
    auto j = nlohmann::json::parse(response, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        // Set before the throw, so the flag still tells an unreadable reply from other failures
        // once the exception has left this method.
        m_unparsable = true;
        throw std::runtime_error("The reply is not a JSON object.");
    }
    ReadReply(j);
}

std::string RootServiceRequest::redactedBody() const {
    // The value pattern steps over backslash escapes, so an escaped quote inside a value does not
    // end the match early. The regex is static and thus built once.
    static const std::regex secret(R"re("(loginHash|loginCode)"\s*:\s*"(?:[^"\\]|\\.)*")re");
    std::string body = std::regex_replace(responseText(), secret, "\"$1\":\"***\"");
    // Cutting comes after masking: a cut through a login value would remove its closing quote and
    // the pattern would no longer match. A masked body of 600 bytes comes out as 512 plus the
    // three dots.
    if (body.size() > 512) body = body.substr(0, 512) + "...";
    return body;
}

std::string RootServiceRequest::safeExceptionMsg() const {
    std::string msg = exceptionMsg();
    // The full address goes first. Removing the query first would leave a shortened address that
    // no longer matches m_url. The second pass catches messages that quote the query without the
    // rest.
    ReplaceAll(msg, m_url, "<address>");
    const auto q = m_url.find('?');
    if (q != std::string::npos) ReplaceAll(msg, m_url.substr(q), "");
    // Passwords under four characters are not searched for, as they could match ordinary parts of
    // the message. Longer ones are replaced both raw and in the escaped form used in the query.
    if (m_passwd.size() >= 4) {
        ReplaceAll(msg, m_passwd, "***");
        ReplaceAll(msg, Escape(m_passwd), "***");
    }
    return msg;
}

// ---- the seven kinds

std::shared_ptr<GetPrivateServerInfoRequest> GetPrivateServerInfoRequest::Make(const PrivateServerRequestContext& c) {
    auto r = std::make_shared<GetPrivateServerInfoRequest>();
    r->Send(c, "/GetPrivateServerStatus/?serverId=" + Escape(c.serverId) + "&loginCode=" + Escape(c.loginCode) +
                   "&loginHash=" + Escape(c.loginHash) + "&userId=" + Escape(c.uuid) + "&userPass=" + Escape(c.passwd));
    return r;
}

void GetPrivateServerInfoRequest::ReadReply(const nlohmann::json& j) {
    m_response.online = Int(j, className(), "online");
    m_response.status = Status(j, className());
}

std::shared_ptr<ActivatePrivateServerRequest> ActivatePrivateServerRequest::Make(const PrivateServerRequestContext& c) {
    auto r = std::make_shared<ActivatePrivateServerRequest>();
    // The server is identified by type, index, expiry and signature, not by serverId. The name is
    // Base64, whose '+', '/' and '=' need escaping to survive in a query.
    std::string q = "/ActivatePrivateServer/?privateType=" + Escape(c.privateType) + "&index=" + std::to_string(c.index) +
                    "&expireTime=" + std::to_string(c.expireTime) + "&signature=" + Escape(c.signature) +
                    "&reset=" + Flag(c.reset) + "&serverName=" + Escape(c.serverName) + "&userId=" + Escape(c.uuid) +
                    "&userPass=" + Escape(c.passwd) + "&version=" + Escape(VersionManager::instance().fullVersion()) +
                    "&cleanMap=" + Flag(c.cleanMap);
    // Without settings the parameter is left out altogether, rather than sent empty.
    if (c.settings) q += "&settingsJson=" + Escape(c.settings->ToJson());
    r->Send(c, q);
    return r;
}

void ActivatePrivateServerRequest::ReadReply(const nlohmann::json& j) {
    m_response.online = Int(j, className(), "online");
    m_response.status = Status(j, className());
    m_response.loginHash = Text(j, className(), "loginHash");
}

std::shared_ptr<GuestActivateServerRequest> GuestActivateServerRequest::Make(const PrivateServerRequestContext& c,
                                                                             const std::string& ownerUID) {
    auto r = std::make_shared<GuestActivateServerRequest>();
    // Kept on the request because ReadReply takes no owner from the reply; the same value goes out
    // as oriUUID.
    r->m_ownerUID = ownerUID;
    r->Send(c, "/GuestActivateServer/?serverId=" + Escape(c.serverId) + "&oriUUID=" + Escape(ownerUID) +
                   "&loginCode=" + Escape(c.loginCode) + "&loginHash=" + Escape(c.loginHash) + "&userId=" +
                   Escape(c.uuid) + "&userPass=" + Escape(c.passwd) +
                   "&version=" + Escape(VersionManager::instance().fullVersion()));
    return r;
}

void GuestActivateServerRequest::ReadReply(const nlohmann::json& j) {
    m_response.online = Int(j, className(), "online");
    m_response.status = Status(j, className());
}

std::shared_ptr<GetOrRegisterLoginInfoRequest> GetOrRegisterLoginInfoRequest::Make(const PrivateServerRequestContext& c,
                                                                                   const std::string& ownerUID) {
    auto r = std::make_shared<GetOrRegisterLoginInfoRequest>();
    r->Send(c, "/GetOrRegisterLoginInfo/?serverId=" + Escape(c.serverId) + "&privateType=" + Escape(c.privateType) +
                   "&loginCode=" + Escape(c.loginCode) + "&userId=" + Escape(c.uuid) + "&userPass=" + Escape(c.passwd) +
                   "&oriUUID=" + Escape(ownerUID));
    return r;
}

void GetOrRegisterLoginInfoRequest::ReadReply(const nlohmann::json& j) {
    m_response.code = Int(j, className(), "code");
    m_response.players = Int(j, className(), "players");
    m_response.loginHash = Text(j, className(), "loginHash");
}

std::shared_ptr<ShutdownPrivateServerRequest> ShutdownPrivateServerRequest::Make(const PrivateServerRequestContext& c) {
    auto r = std::make_shared<ShutdownPrivateServerRequest>();
    // Uses the same four identifying values as activation, so the context must hold them for the
    // server to be stopped.
    r->Send(c, "/ShutdownPrivateServer/?privateType=" + Escape(c.privateType) + "&index=" + std::to_string(c.index) +
                   "&userId=" + Escape(c.uuid) + "&userPass=" + Escape(c.passwd) +
                   "&expireTime=" + std::to_string(c.expireTime) + "&signature=" + Escape(c.signature));
    return r;
}

void ShutdownPrivateServerRequest::ReadReply(const nlohmann::json& j) {
    json_fields::Read(j, className(), "success", m_response.success);
}

std::shared_ptr<GetUserProfileRequest> GetUserProfileRequest::Make(const PrivateServerRequestContext& c) {
    auto r = std::make_shared<GetUserProfileRequest>();
    r->Send(c, "/GetUserProfile/?userId=" + Escape(c.uuid) + "&userPass=" + Escape(c.passwd));
    return r;
}

void GetUserProfileRequest::ReadReply(const nlohmann::json& j) {
    json_fields::Read(j, className(), "found", m_response.found);
    m_response.uuid = Text(j, className(), "uuid");
    // The server list is assigned only when the profile holds a "servers" array. An empty array
    // therefore assigns an empty list, while a missing one leaves the field untouched.
    if (auto* p = json_fields::Object(j, className(), "profile")) {
        const auto it = p->find("servers");
        if (it != p->end() && it->is_array()) {
            std::vector<PrivateServerSpecs> servers;
            for (const auto& e : *it) {
                // Entries that are not objects are dropped without failing the reply: an array of
                // one object, null and 5 gives one server.
                if (!e.is_object()) continue;
                PrivateServerSpecs s;
                s.privateType = Text(e, "PrivateServerSpecs", "privateType");
                s.index = Int(e, "PrivateServerSpecs", "index");
                // Read straight into the field, since Int returns only 32 bits.
                json_fields::Read(e, "PrivateServerSpecs", "expireTime", s.expireTime);
                s.signature = Text(e, "PrivateServerSpecs", "signature");
                s.loginCode = Text(e, "PrivateServerSpecs", "loginCode");
                servers.push_back(std::move(s));
            }
            m_response.profile.servers = std::move(servers);
        }
    }
    // The id comes from the reply's top-level uuid, so it is set even when there is no profile
    // object, and must follow the read of uuid above.
    m_response.profile.id = m_response.uuid;
}

std::shared_ptr<GetSystemSummaryRequest> GetSystemSummaryRequest::Make(const PrivateServerRequestContext& c) {
    auto r = std::make_shared<GetSystemSummaryRequest>();
    r->Send(c, "/GetSystemSummary/?userId=" + Escape(c.uuid) + "&userPass=" + Escape(c.passwd));
    return r;
}

void GetSystemSummaryRequest::ReadReply(const nlohmann::json& j) {
    m_response.players = Int(j, className(), "players");
}

}  // namespace game
