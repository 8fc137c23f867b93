#pragma once
// Ping of a game server by host name or address, as the server rows show it, and the asynchronous host-name
// lookup it uses (through the engine's resolver, on a worker thread).
//
// Ping reports exactly once (error code, milliseconds): 0 success; 1 the text is neither a host name nor an
// IPv4 or IPv6 address; 2 the host name resolved to no address. A host that does not answer within
// kPingTimeoutMs reports success with a negative time (engine::IPinger::kNoAnswer).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/SyncedBool.h"
#include "engine/Routine.h"

namespace game {

class NetworkUtils {
public:
    static constexpr int kPingTimeoutMs = 3000;
    enum class EAddressKind { Invalid, HostName, IPv4, IPv6 };
    using Report = std::function<void(int error, int milliseconds)>;

    static EAddressKind Classify(const std::string& address);
    // A routine the caller awaits as part of its own (co_await NetworkUtils::Ping(...)).
    static engine::Routine Ping(std::string address, Report report);

    class DnsLookupRequest {
    public:
        // Starts the lookup at once.
        explicit DnsLookupRequest(const std::string& address);
        bool keepWaiting() const { return !*m_finished; }
        // The resolved numeric addresses (none when the lookup failed); read once finished.
        const std::optional<std::vector<std::string>>& results() const { return m_state->results; }

    private:
        struct State {
            std::optional<std::vector<std::string>> results;
        };
        std::shared_ptr<SyncedBool> m_finished = std::make_shared<SyncedBool>();
        std::shared_ptr<State> m_state = std::make_shared<State>();
    };
};

}  // namespace game
