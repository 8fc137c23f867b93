/*
 * Sends one ICMP echo request per ping and times the matching reply. Ping starts a detached thread
 * that runs Echo and publishes into a shared PingResult, which the caller polls through its done
 * flag. Echo opens its own socket for each call, so concurrent pings share only the sequence
 * counter.
 */
#include "engine/net/Ping.h"

#include <arpa/inet.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "engine/Engine.h"

namespace engine {

namespace {

// Ones' complement sum of big-endian 16-bit words, with carries folded back in. The bytes 08 00 ff
// ff add up to 0x107ff, fold to 0x0800 and give 0xf7ff. An odd last byte counts as the high half
// of a word.
uint16_t Checksum(const uint8_t* data, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < n; i += 2) sum += uint32_t(data[i]) << 8 | data[i + 1];
    if (n & 1) sum += uint32_t(data[n - 1]) << 8;
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    return uint16_t(~sum);
}

struct Socket {
    int fd = -1;
    // Tells Echo that replies may be other processes' too, and that IPv4 ones begin with an IP
    // header.
    bool raw = false;
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
};

// On failure fd stays negative and errno is that of the raw attempt, which Echo reports.
Socket OpenIcmp(bool v6) {
    Socket s;
    const int family = v6 ? AF_INET6 : AF_INET;
    const int proto = v6 ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP);
    s.fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, proto);
    if (s.fd < 0) {
        s.fd = ::socket(family, SOCK_RAW | SOCK_CLOEXEC, proto);
        s.raw = s.fd >= 0;
    }
    return s;
}

// Atomic because each ping has its own thread. The identifier is the same throughout the process,
// so the sequence number is what tells concurrent pings apart; it wraps from 65535 to 0.
std::atomic<uint16_t> g_sequence{1};

// One echo: sends the request and waits for its reply until the deadline. Returns the round trip in ms or a
// negative value, with the reason in error.
int Echo(const std::string& address, int timeoutMs, std::string& error) {
    sockaddr_storage to{};
    socklen_t toLen = 0;
    bool v6 = false;
    auto* a4 = reinterpret_cast<sockaddr_in*>(&to);
    auto* a6 = reinterpret_cast<sockaddr_in6*>(&to);
    if (::inet_pton(AF_INET, address.c_str(), &a4->sin_addr) == 1) {
        a4->sin_family = AF_INET;
        toLen = sizeof(sockaddr_in);
    } else if (::inet_pton(AF_INET6, address.c_str(), &a6->sin6_addr) == 1) {
        a6->sin6_family = AF_INET6;
        toLen = sizeof(sockaddr_in6);
        v6 = true;
    } else {
        error = "not a numeric address: " + address;
        return -1;
    }
    Socket s = OpenIcmp(v6);
    if (s.fd < 0) {
        error = std::string("no ICMP socket may be opened: ") + std::strerror(errno);
        return -1;
    }
    const uint16_t id = uint16_t(::getpid() & 0xffff);
    const uint16_t seq = g_sequence.fetch_add(1);
    uint8_t packet[64] = {};
    packet[0] = v6 ? ICMP6_ECHO_REQUEST : ICMP_ECHO;
    packet[4] = uint8_t(id >> 8);
    packet[5] = uint8_t(id);
    packet[6] = uint8_t(seq >> 8);
    packet[7] = uint8_t(seq);
    for (size_t i = 8; i < sizeof packet; ++i) packet[i] = uint8_t(i);
    // Summed while bytes 2 and 3 are still zero, as the checksum requires, then stored high byte
    // first to match Checksum's word order.
    if (!v6) {
        const uint16_t sum = Checksum(packet, sizeof packet);
        packet[2] = uint8_t(sum >> 8);
        packet[3] = uint8_t(sum);
    }  // the kernel fills the ICMPv6 checksum
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds(timeoutMs);
    if (::sendto(s.fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), toLen) < 0) {
        error = std::string("the echo request could not be sent: ") + std::strerror(errno);
        return -1;
    }
    uint8_t buffer[1500];
    while (true) {
        // Worked out afresh on each pass, so unrelated packets and interrupted waits do not extend
        // the deadline. Less than a whole millisecond left truncates to 0 and ends the wait.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p{s.fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        sockaddr_storage from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = ::recvfrom(s.fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n <= 0) continue;
        const uint8_t* icmp = buffer;
        size_t len = size_t(n);
        if (s.raw && !v6) {  // raw IPv4 sockets deliver the IP header too
            // The low four bits count 32-bit words: a first byte of 0x45 gives 5 * 4 = 20, so an
            // 84-byte packet holds 64 bytes of ICMP from offset 20.
            const size_t ihl = size_t(buffer[0] & 0x0f) * 4;
            if (len < ihl + 8) continue;
            icmp += ihl;
            len -= ihl;
        }
        if (len < 8) continue;
        const uint8_t reply = v6 ? ICMP6_ECHO_REPLY : ICMP_ECHOREPLY;
        if (icmp[0] != reply) continue;
        const uint16_t gotSeq = uint16_t(icmp[6] << 8 | icmp[7]);
        const uint16_t gotId = uint16_t(icmp[4] << 8 | icmp[5]);
        // Datagram sockets get their own identifier from the kernel and only their own replies.
        if (gotSeq != seq || (s.raw && gotId != id)) continue;
        const auto rtt =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        // Rounds to the nearest millisecond: 1499 µs gives 1 and 1500 µs gives 2. A reply under
        // 500 µs gives 0, which is a success, as only negative values mean failure.
        return int((rtt + 500) / 1000);
    }
    error = "no answer within " + std::to_string(timeoutMs) + " ms";
    return IPinger::kNoAnswer;
}

class IcmpPinger : public IPinger {
public:
    std::shared_ptr<const PingResult> Ping(const std::string& address, int timeoutMs) override {
        auto result = std::make_shared<PingResult>();
        // The thread holds its own reference to the result, so the caller may drop theirs before
        // the echo ends.
        std::thread([result, address, timeoutMs] {
            std::string error;
            const int ms = Echo(address, timeoutMs, error);
            result->error = error;
            result->timeMs.store(ms);
            // Must stay the last store: error is a plain string, and a reader that sees done as
            // true is thereby sure to see it fully written.
            result->done.store(true);
        }).detach();
        return result;
    }
};

}  // namespace

std::shared_ptr<IPinger> MakeIcmpPinger() { return std::make_shared<IcmpPinger>(); }

IPinger& GetPinger() {
    if (Engine::HasCurrent()) {
        auto& e = Engine::Current();
        if (auto* p = e.GetService<IPinger>()) return *p;
        e.SetService<IPinger>(MakeIcmpPinger());
        return *e.GetService<IPinger>();
    }
    // Without a current engine there is nowhere to register a service, so one pinger is made on
    // first use and kept for the process.
    static std::shared_ptr<IPinger> s_pinger = MakeIcmpPinger();
    return *s_pinger;
}

bool CanOpenIcmpSocket() {
    Socket s = OpenIcmp(false);
    return s.fd >= 0;
}

}  // namespace engine
