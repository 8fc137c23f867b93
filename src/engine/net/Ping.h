#pragma once
// ICMP echo ("ping") of a numeric IPv4 or IPv6 address, on a worker thread and bounded in time. It uses an
// unprivileged datagram ICMP socket where the system allows one, else a raw ICMP socket.
#include <atomic>
#include <memory>
#include <string>

namespace engine {

struct PingResult {
    std::atomic<bool> done{false};
    // Round trip in milliseconds once done; negative when no answer came in time or the ping could not be sent.
    std::atomic<int> timeMs{-1};
    // Why it failed (read once done).
    std::string error;
};

class IPinger {
public:
    virtual ~IPinger() = default;
    static constexpr int kNoAnswer = -2;
    // Starts one echo; the result is done within timeoutMs (plus scheduling).
    virtual std::shared_ptr<const PingResult> Ping(const std::string& numericAddress, int timeoutMs) = 0;
};

// The engine's pinger: the registered service, else the built-in ICMP pinger.
IPinger& GetPinger();
std::shared_ptr<IPinger> MakeIcmpPinger();

// Which ICMP sockets this process may open (for tests and the log).
bool CanOpenIcmpSocket();

}  // namespace engine
