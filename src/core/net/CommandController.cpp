/*
 * Builds the login line for the game server and hands it to the connection. Login first checks
 * that there is a connection and a password, then gathers the parameters from its arguments and
 * from several managers; LoginLine turns them into JSON, then base64, then a signed line. The
 * password itself is not put in the line and serves only as the key of the signature. The building
 * steps are static, so they need no connection.
 */
#include "core/net/CommandController.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "core/AccountManager.h"
#include "core/GlobalSettingsManager.h"
#include "engine/Base64.h"
#include "engine/Log.h"
#include "lobby/GameServerManager.h"
#include "core/services/VersionManager.h"
#include "platform/IFeatureCombo.h"
#include "core/services/LifeScoreManager.h"

namespace game {

// The ordered JSON type keeps insertion order, so the order of these assignments is the wire
// order; moving one changes the text sent.
std::string LoginExtraParams::ToJson() const {
    nlohmann::ordered_json j;
    j["firstLanguage"] = firstLanguage;
    j["secondLanguage"] = secondLanguage;
    j["entitlements"] = entitlements;
    j["version"] = version;
    j["eventId"] = eventId;
    j["ticketId"] = ticketId;
    j["signature"] = signature;
    j["mode"] = mode;
    j["targetId"] = targetId;
    j["loginCode"] = loginCode;
    j["loginHash"] = loginHash;
    j["powerUser"] = powerUser;
    j["ownAnyPrivateServer"] = ownAnyPrivateServer;
    j["features"] = features;
    j["freeUser"] = freeUser;
    j["desiresRebirth"] = desiresRebirth;
    j["lifeScore"] = lifeScore;
    // Here -1 gives one line without white space, true escapes non-ASCII characters, and replace
    // turns invalid UTF-8 into U+FFFD where the default handler would throw.
    return j.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

LoginExtraParams CommandController::MakeLoginParams(const std::optional<EventTicket>& ticket, bool observerMode,
                                                    int observerTarget, const std::string& loginCode,
                                                    const std::string& loginHash, bool powerUser,
                                                    bool ownAnyPrivateServer, const IFeatureCombo& featureComb) {
    LoginExtraParams p;
    p.firstLanguage = GlobalSettingsManager::instance().firstLanguage();
    p.secondLanguage = "";
    // Without an account object the entitlements stay an empty list.
    if (auto* account = AccountManager::singleton()) p.entitlements = account->entitlements();
    p.version = VersionManager::instance().fullVersion();
    if (ticket) {
        p.eventId = ticket->eventId.value_or("");
        p.ticketId = ticket->ticketId.value_or("");
        p.signature = ticket->signature.value_or("");
    }
    p.mode = observerMode ? 1 : 0;
    // Outside observer mode the target is -1 whatever observerTarget holds.
    p.targetId = observerMode ? observerTarget : -1;
    p.loginCode = loginCode;
    p.loginHash = loginHash;
    p.powerUser = powerUser;
    p.ownAnyPrivateServer = ownAnyPrivateServer;
    p.features = featureComb.features();
    p.freeUser = false;
    auto* servers = GameServerManager::singleton();
    p.desiresRebirth = servers && servers->isRebirthDesired;
    auto* scores = LifeScoreManager::singleton();
    p.lifeScore = scores ? scores->LifeScore() : 0;
    return p;
}

std::string CommandController::Sign(const std::string& password, int sequenceNumber, const std::string& params) {
    // No separator stands between the two: number 7 and params "abc" are signed as "7abc".
    const std::string data = std::to_string(sequenceNumber) + params;
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // SHA-1 yields 20 bytes, so n becomes 20 and the result has 40 digits.
    HMAC(EVP_sha1(), password.data(), int(password.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), md, &n);
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned int i = 0; i < n; ++i) {
        // High half first: the byte 0xAF becomes "AF".
        hex += digits[md[i] >> 4];
        hex += digits[md[i] & 15];
    }
    return hex;
}

std::string CommandController::LoginLine(const std::string& userUid, const std::string& password, int sequenceNumber,
                                         bool tutorialMode, const LoginExtraParams& params) {
    // The signature covers this base64 text, not the JSON, so the very same string must go into
    // the line.
    const std::string encoded = engine::Base64Encode(params.ToJson());
    return "LOGIN " + userUid + " " + Sign(password, sequenceNumber, encoded) + " dummy " + (tutorialMode ? "1" : "0") +
           "  " + encoded;
}

bool CommandController::Login(int sequenceNumber, bool tutorialMode, const std::optional<EventTicket>& ticket,
                              bool observerMode, int observerTarget, const std::string& loginCode,
                              const std::string& loginHash, bool powerUser, bool ownAnyPrivateServer,
                              const IFeatureCombo& featureComb) {
    if (!m_sender) {
        engine::LogWarning("Login not sent: no connection.");
        return false;
    }
    auto* account = AccountManager::singleton();
    // Must come before the line is built, because the password is dereferenced there.
    if (!account || !account->userPwd() || account->userPwd()->empty()) {
        engine::LogWarning("Login not sent: the account has no password to sign it with.");
        return false;
    }
    const std::string uid = account->userUid().value_or("");
    auto params = MakeLoginParams(ticket, observerMode, observerTarget, loginCode, loginHash, powerUser,
                                  ownAnyPrivateServer, featureComb);
    m_sender->OutputString(LoginLine(uid, *account->userPwd(), sequenceNumber, tutorialMode, params));
    engine::LogInfo("login as " + uid);
    // True means the line was handed to the connection, not that the server accepted the login.
    return true;
}

}  // namespace game
