#pragma once
// The records of a private server as the client holds it: the stored description (`PrivateServerStatic`), the
// live part that root-service replies fill (`PrivateServerDynamic`, never stored), the record that joins them
// (`PrivateServerInfo`), the profile the root service lists for the user (`UserProfile`, `PrivateServerSpecs`)
// and the enumerations they use.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/services/GameServerInfo.h"

namespace game {

// Travels and is stored as the value's name.
enum class EPrivateServerType { independent_1 = 0, independent_2 = 1, unknown = 2 };
enum class EPrivateServerOnline { Unknown = 0, Online = 1, Preparing = 2, Offline = 3 };
enum class EPrivateServerRequestResult {
    Success = 0,
    Failure_exception = 1,
    Failure_invalidLogin = 2,
    Failure_invalidTarget = 3,
    Failure_registerFull = 4,
    Failure_rejected = 5,
    Failure_expiration = 6
};
// The value's name ("Failure_rejected").
std::string ToString(EPrivateServerRequestResult result);

struct PrivateServerStatic {
    std::string serverId;
    std::string ownerUid;
    std::string privateType;
    std::string loginCode;
    // Base64 of the UTF-8 name.
    std::string serverName;
    int32_t index = 0;
    // Seconds since 1970-01-01 00:00:00 UTC.
    int64_t expireTime = 0;
    std::string signature;

    bool isInitialized() const { return !signature.empty(); }
    bool isComplete() const { return isInitialized() && !serverId.empty(); }
    // Case-sensitive; any other text is unknown.
    EPrivateServerType privateTypeEnum() const { return ParseType(privateType); }
    static EPrivateServerType ParseType(const std::string& name);
    bool Equals(const PrivateServerStatic& other) const { return *this == other; }
    bool operator==(const PrivateServerStatic&) const = default;
};

// One entry of the user's profile at the root service.
struct PrivateServerSpecs {
    std::string privateType;
    int32_t index = 0;
    int64_t expireTime = 0;
    std::string signature;
    std::string loginCode;
};

struct UserProfile {
    std::string id;
    std::optional<std::vector<PrivateServerSpecs>> servers;
};

struct PrivateServerDynamic {
    EPrivateServerOnline online = EPrivateServerOnline::Unknown;
    int32_t registered = 0;
    std::string loginHash;
    // Set only while online is Online.
    std::optional<GameServerInfo> status;
};

struct PrivateServerInfo {
    PrivateServerStatic stat1c;
    std::shared_ptr<PrivateServerDynamic> dynamic = std::make_shared<PrivateServerDynamic>();

    EPrivateServerType privateType() const { return stat1c.privateTypeEnum(); }
    bool isComplete() const { return stat1c.isComplete(); }
    // Clears the stored part and gives the record a new live part.
    void Invalidate() {
        stat1c = PrivateServerStatic{};
        dynamic = std::make_shared<PrivateServerDynamic>();
    }
};

}  // namespace game
