#pragma once
// One caller's conversation with the private-server root service: where its next request goes, the values of
// its last request, whether a request of it is under way (one at a time), and the account it speaks for.
// Nothing of it is stored.
#include <cstdint>
#include <optional>
#include <string>

#include "core/services/PrivateServerSettings.h"

namespace game {

struct PrivateServerRequestContext {
    std::string baseUrl;
    std::string serverId;
    std::string privateType;
    int32_t index = 0;
    int64_t expireTime = 0;
    std::string signature;
    std::string loginCode;
    std::string loginHash;
    bool reset = false;
    bool cleanMap = false;
    // Base64 of the UTF-8 name, or empty.
    std::string serverName;
    bool inProgress = false;
    std::string uuid;
    std::string passwd;
    std::optional<PrivateServerSettings> settings;
};

}  // namespace game
