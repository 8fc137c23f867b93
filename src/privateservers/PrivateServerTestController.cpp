/*
 * Builds a status query and a start query from the panel's values and the account pair, sends them
 * to the typed address, and writes the outcome to the log. A click goes through Address, then the
 * request's Make, then ReplyRoutine, which waits for the request to end and reads its result
 * through reply(), the view both kinds of request share. Each query is composed twice, once to be
 * sent and once to be logged without its secrets. A start that finds the server online stores the
 * login hash and code that the next status query sends.
 */
#include "privateservers/PrivateServerTestController.h"

#include <regex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/JsonFields.h"
#include "core/ui/UiTemplate.h"
#include "engine/Base64.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/web/HttpClient.h"
#include "privateservers/PrivateServerManager.h"

namespace game {

namespace {

using Esc = std::string (*)(const std::string&);
// Applied to each free-text value put into a query, so that a character such as & inside a value
// cannot begin another field.
const Esc E = &engine::UrlEscape;

std::pair<std::string, std::string> Account() { return PrivateServerManager::Account(); }

// The body with the values of loginHash and loginCode masked.
std::string Redacted(const std::string& body) {
    // Works on the raw text, so it also masks a body that is not valid JSON. The value part steps
    // over backslash pairs, so an escaped quote inside a value does not end the match early.
    static const std::regex secret(R"re("(loginHash|loginCode)"\s*:\s*"(?:[^"\\]|\\.)*")re");
    std::string out = std::regex_replace(body, secret, "\"$1\":\"***\"");
    // The cut comes after the masking: cutting first could remove the closing quote that the
    // pattern needs and leave part of a value readable. A masked body of 600 bytes is logged as
    // 512 bytes and three dots.
    return out.size() > 512 ? out.substr(0, 512) + "..." : out;
}

// The reply as JSON, or none (the failure logged with the body).
std::optional<nlohmann::json> Parse(const std::string& response) {
    // With exceptions turned off, bad input gives a discarded value instead of a throw. Arrays and
    // bare values are refused as well, because the callers look fields up by name.
    auto j = nlohmann::json::parse(response, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// Without a "status" object the result stays a default GameServerInfo. The extra data is processed
// only for a record that is not a dummy.
GameServerInfo Status(const nlohmann::json& j) {
    GameServerInfo s;
    if (auto* o = json_fields::Object(j, "PrivateServerTestController", "status")) s = GameServerInfo::FromJson(*o);
    if (!s.isDummy()) s.ProcessExtra();
    return s;
}

}  // namespace

// The base must come without a trailing slash, since each path starts with one; Address sees to
// that. The caller must leave the secrets out of the logged text, as nothing is masked here.
void PrivateServerTestController::TestRequest::Send(const std::string& base, const std::string& path,
                                                    const std::string& query, const std::string& logged) {
    m_loggedUrl = base + path + logged;
    Initialize(base + path + query, 10000, {}, true);
}

std::shared_ptr<PrivateServerTestController::GetStatusRequest> PrivateServerTestController::GetStatusRequest::Make(
    const std::string& base, const PrivateServerTestController& c) {
    auto r = std::make_shared<GetStatusRequest>();
    const auto [uid, pwd] = Account();
    const std::string head = "serverId=" + E(c.serverId);
    r->Send(base, "/GetPrivateServerStatus/?",
            head + "&loginCode=" + E(c.loginCode) + "&loginHash=" + E(c.loginHash) + "&userId=" + E(uid) + "&userPass=" + E(pwd),
            head + "&loginCode=&loginHash=&userId=" + E(uid) + "&userPass=");
    return r;
}

// The flag is set before the throw, because the throw ends the method and ReplyRoutine uses the
// flag to decide whether to log the body. The result is stored last, so reply() stays null if an
// earlier step throws.
void PrivateServerTestController::GetStatusRequest::OnRecvResponse(const std::string& response) {
    auto j = Parse(response);
    if (!j) {
        m_unparsable = true;
        throw std::runtime_error("The reply is not a JSON object.");
    }
    GetStatusRespond r;
    json_fields::Read(*j, "GetStatusRespond", "online", r.online);
    r.status = Status(*j);
    m_respond = std::move(r);
}

std::shared_ptr<PrivateServerTestController::ActivateServerRequest> PrivateServerTestController::ActivateServerRequest::Make(
    const std::string& base, const PrivateServerTestController& c) {
    auto r = std::make_shared<ActivateServerRequest>();
    const auto [uid, pwd] = Account();
    // The name is turned into Base64 first and escaped afterwards, as Base64 text may hold +, /
    // and =, which have their own meaning in a query. The shared part ends at "userPass=", so the
    // logged form shows that field empty and the sent form appends the value.
    const std::string head = "privateType=" + E(c.privateType) + "&reset=" + (c.reset ? "1" : "0") +
                             "&serverName=" + E(engine::Base64Encode(c.serverName)) + "&userId=" + E(uid) + "&userPass=";
    r->Send(base, "/ActivatePrivateServer/?", head + E(pwd), head);
    return r;
}

void PrivateServerTestController::ActivateServerRequest::OnRecvResponse(const std::string& response) {
    auto j = Parse(response);
    if (!j) {
        m_unparsable = true;
        throw std::runtime_error("The reply is not a JSON object.");
    }
    ActivateServerRespond r;
    json_fields::Read(*j, "ActivateServerRespond", "online", r.online);
    r.status = Status(*j);
    // Read through an optional, so that a hash left unset becomes an empty string.
    std::optional<std::string> hash;
    json_fields::Read(*j, "ActivateServerRespond", "loginHash", hash);
    r.loginHash = hash.value_or("");
    m_respond = std::move(r);
}

void PrivateServerTestController::Start() {
    if (auto* f = addrField.get())
        f->SetTextWithoutNotify(engine::Engine::Current().prefs().GetString(kEndpointSetting, kDefaultEndpoint));
    if (closeButton) m_subscriptions += closeButton->onClick().Subscribe([this] { engine::GameObject::Destroy(&gameObject()); });
    if (GetStatusButton) m_subscriptions += GetStatusButton->onClick().Subscribe([this] { OnGetStatusClicked(); });
    if (ActiveServerButton) m_subscriptions += ActiveServerButton->onClick().Subscribe([this] { OnActivateServerClicked(); });
}

std::optional<std::string> PrivateServerTestController::Address() const {
    std::string a = addrField ? addrField->text() : std::string();
    while (!a.empty() && a.back() == '/') a.pop_back();
    if (a.rfind("https://", 0) != 0) {
        engine::LogError("The test panel sends requests to https addresses only.");
        return std::nullopt;
    }
    return a;
}

void PrivateServerTestController::OnGetStatusClicked() {
    engine::LogInfo("Start GetStatusWebRequest...");
    if (auto base = Address()) StartRoutine(ReplyRoutine(GetStatusRequest::Make(*base, *this)));
}

void PrivateServerTestController::OnActivateServerClicked() {
    engine::LogInfo("Start OnActivateServer...");
    if (auto base = Address()) StartRoutine(ReplyRoutine(ActivateServerRequest::Make(*base, *this)));
}

// The routine holds the shared pointer for its whole run, which keeps the request alive while the
// wait below uses a raw pointer to it, and later while the reply inside it is read.
engine::Routine PrivateServerTestController::ReplyRoutine(std::shared_ptr<TestRequest> request) {
    engine::LogInfo(request->loggedUrl());
    co_await engine::While([r = request.get()] { return r->keepWaiting(); });
    if (request->unparsable()) engine::LogError("Exception caught. response string is: " + Redacted(request->responseText()));
    const auto* respond = request->reply();
    if (!respond) {
        engine::LogError("request.respond is null");
        co_return;
    }
    // Only state 2 changes the panel's stored values; 1 and 0 are logged and leave the earlier
    // status and login values as they were.
    switch (respond->online) {
        case 2:
            engine::LogInfo("Server " + serverId + " is online");
            serverStatus = respond->status;
            // The shared view has no login hash, so the request is cast back to its own type. Its
            // respond() holds a value here, because reply() was not null. The code comes from the
            // status record instead.
            if (auto start = std::dynamic_pointer_cast<ActivateServerRequest>(request)) {
                loginHash = start->respond()->loginHash;
                loginCode = respond->status.loginCode.value_or("");
            }
            break;
        case 1: engine::LogInfo("Server " + serverId + " is preparing"); break;
        case 0: engine::LogInfo("Server " + serverId + " is offline"); break;
        default: break;
    }
}

void BuildPrivateServerTestScene(engine::Scene&) {
    RegisterUiComponent("PrivateServerTestController", [](engine::GameObject& node, const UiRefs& r) {
        auto* c = node.AddComponent<PrivateServerTestController>();
        // The input field is added in code and tied to the child named "Text". Without this node
        // addrField stays empty, and Address then refuses every request.
        if (auto* o = r.Object("addrField")) {
            auto* field = o->AddComponent<engine::ui::InputField>();
            if (auto* t = o->FindChild("Text")) field->textComponent = engine::Ref<engine::ui::Text>(t->GetComponent<engine::ui::Text>());
            c->addrField = engine::Ref<engine::ui::InputField>(field);
        }
        c->closeButton = r.RefOf<engine::ui::Button>("closeButton");
        c->GetStatusButton = r.RefOf<engine::ui::Button>("GetStatusButton");
        c->ActiveServerButton = r.RefOf<engine::ui::Button>("ActiveServerButton");
    });
    RegisterUiTemplate("UI/PrivateServerTest");
    if (!engine::Engine::Current().scenes().Instantiate("PrivateServerTest"))
        engine::LogError("The private-server test panel has no template.");
}

}  // namespace game
