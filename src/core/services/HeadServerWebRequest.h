#pragma once
// The client of the head server: one HTTPS GET with an action query to one of the head base addresses, its
// JSON reply parsed on arrival. The base addresses are settings ("HeadServer1", "HeadServer2"; --set overrides
// them); which head is in use is shared by every head-server user of the process.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BaseWebRequest.h"
#include "core/GameConfig.h"
#include "core/services/GameServerInfo.h"

namespace game {

// The head server's reply to the account request.
struct AccountReply {
    int result = -1;
    std::optional<std::string> passwd;
    std::optional<GameConfig> config;
    std::vector<std::string> entitlements;
};

class HeadServerWebRequest : public BaseWebRequest {
public:
    enum class ERequestType { GetGameServers = 1, GetServerTime = 2, GetAccount = 3 };
    static constexpr int kLongTimeout = 30000;
    // A setting that shortens the time-out (tests of a head that never answers); kLongTimeout by default.
    static constexpr const char* kTimeoutSetting = "HeadServerTimeoutMs";
    static constexpr const char* kHeadSettings[2] = {"HeadServer1", "HeadServer2"};
    static constexpr const char* kDefaultHeads[2] = {"https://head-1.hearthgrid.invalid:7601/",
                                                    "https://head-2.hearthgrid.invalid:7601/"};

    // The base address of the head in use (chosen at random on first use).
    static std::string serverUrl();
    static int headCount() { return 2; }
    static void SwitchToNextHead();
    static int index() { return s_index; }
    // Forgets the head choice (a new engine).
    static void ResetHeadChoice() { s_index = -1; }

    static std::shared_ptr<HeadServerWebRequest> GetGameServers(const std::string& userId);
    static std::shared_ptr<HeadServerWebRequest> GetServerTime();
    // Our account action: ?action=get_account&user_id=U&version=V (see docs/protocol.md).
    static std::shared_ptr<HeadServerWebRequest> GetAccount(const std::string& userId);

    ERequestType type() const { return m_type; }
    const std::optional<GetGameServersResponse>& gameServers() const { return m_gameServers; }
    int64_t serverUtcTime() const { return m_serverUtcTime; }
    const std::optional<AccountReply>& accountReply() const { return m_account; }

    static bool FilterAfterDeserialize(const GameServerInfo* record);

protected:
    void OnRecvResponse(const std::string& response) override;
    void SetType(ERequestType type) { m_type = type; }

private:
    static std::shared_ptr<HeadServerWebRequest> Start(ERequestType type, const std::string& query);
    static inline int s_index = -1;
    ERequestType m_type = ERequestType::GetGameServers;
    std::optional<GetGameServersResponse> m_gameServers;
    int64_t m_serverUtcTime = 0;
    int64_t m_deviceUtcAtStart = 0;
    std::optional<AccountReply> m_account;
};

}  // namespace game
