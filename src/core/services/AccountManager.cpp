/*
 * Obtains the player's account at start: Start loads the stored user id and runs ObtainAccount as
 * a routine spread over frames. The routine waits for the publisher login, settles the user id,
 * then sends account requests until ProcessRequestResult clears m_processing. That flag falls on
 * success, on refusal and when the head servers are used up, so its end alone does not mean that a
 * password is there.
 */
#include "core/services/AccountManager.h"

#include "core/Guid.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "core/services/HeadServerWebRequest.h"
#include "core/publisher/SdkManager.h"

namespace game {

// None clears only the id in memory; the stored one stays and is read again by the next Start.
void AccountManager::SetUserUid(const std::optional<std::string>& uid) {
    m_userUid = uid;
    if (!uid) return;
    auto& prefs = engine::Engine::Current().prefs();
    prefs.SetString(kUserUidTag, *uid);
    prefs.Save();
}

void AccountManager::Start() {
    if (!isInstance()) return;
    auto& prefs = engine::Engine::Current().prefs();
    m_userUid = prefs.HasKey(kUserUidTag) ? std::optional<std::string>(prefs.GetString(kUserUidTag)) : std::nullopt;
    m_triedHead = 0;
    StartRoutine(ObtainAccount());
}

// Changing the prefix, the joining order or the digest would give the same login a different id,
// which ObtainAccount would then store over the old one.
std::string AccountManager::DeriveUserUid(const std::string& channelName, const std::string& loginId) {
    return "specialAndroid-" + Md5UpperHex(channelName + loginId);
}

engine::Routine AccountManager::ObtainAccount() {
    m_processing = true;
    // The first frame is drawn first: the account's digest starts the crypto library, and the request loads
    // the HTTP library.
    co_await engine::NextFrame();
    std::string channel, loginId;
    auto* sdk = SdkManager::Instance();
    while (!sdk->IsPlayerLoggedIn(channel, loginId)) {
        // The callback owns a share of the flag, so a late call still finds it alive. Its argument
        // is ignored: success is judged by IsPlayerLoggedIn, and a failed login is simply asked
        // for again.
        auto finished = std::make_shared<bool>(false);
        sdk->ForcePlayerLogin([finished](bool) { *finished = true; });
        while (!*finished) co_await engine::NextFrame();
    }
    engine::LogInfo("Player logged in:");
    engine::LogInfo("  Channel: " + channel);
    // The raw login id holds the device's identifier: it is never logged.
    engine::LogInfo(loginId.empty() ? "  RawUUID: (none)" : "  RawUUID: (present)");
    if (loginId.empty()) {
        engine::LogError("  RawUUID is empty. Use fallback solution.");
        if (!m_userUid) SetUserUid("specialAndroid" + NewGuid());
    } else {
        const std::string uid = DeriveUserUid(channel, loginId);
        if (m_userUid && *m_userUid != uid) {
            engine::LogWarning("UserUID changed.");
            engine::LogWarning("  Old UUID is " + *m_userUid);
            engine::LogWarning("  New UUID is " + uid);
        }
        SetUserUid(uid);
    }
    while (m_processing) {
        auto request = HeadServerWebRequest::GetAccount(m_userUid.value_or(""));
        while (request->keepWaiting()) co_await engine::NextFrame();
        ProcessRequestResult(*request);
    }
}

void AccountManager::ProcessRequestResult(const HeadServerWebRequest& request) {
    if (request.anyException()) {
        engine::LogError("head server request failed: " + request.exceptionMsg());
        ++m_triedHead;
        // With three head servers, the first and second failures switch and the third ends the
        // loop. A refusal, below, ends it without trying another server.
        if (m_triedHead < HeadServerWebRequest::headCount())
            HeadServerWebRequest::SwitchToNextHead();
        else
            m_processing = false;
        return;
    }
    const auto& reply = request.accountReply();
    if (reply && reply->result == 0 && reply->passwd) {
        m_userPwd = reply->passwd;
        m_gameConfig = reply->config;
        m_entitlements = reply->entitlements;
    } else {
        engine::LogError("head server refused the account request: result " +
                         std::to_string(reply ? reply->result : -1) + (reply && !reply->passwd ? ", no password" : ""));
    }
    m_processing = false;
}

}  // namespace game
