/*
 * Sorts an address text into numeric, host name or invalid, and pings it from a coroutine. Numeric
 * addresses go straight to the pinger; a host name is first resolved on a detached thread, which
 * the coroutine polls through keepWaiting, so the blocking lookup does not hold up the caller.
 */
#include "lobby/NetworkUtils.h"

#include <arpa/inet.h>

#include <cctype>
#include <thread>

#include "core/TextSplit.h"
#include "engine/net/Ping.h"
#include "engine/net/Socket.h"

namespace game {

NetworkUtils::EAddressKind NetworkUtils::Classify(const std::string& address) {
    unsigned char buf[16];
    if (::inet_pton(AF_INET, address.c_str(), buf) == 1) return EAddressKind::IPv4;
    if (::inet_pton(AF_INET6, address.c_str(), buf) == 1) return EAddressKind::IPv6;
    // A host name: dot-separated labels of letters, digits and hyphens (not at a label's ends), at most 253
    // characters, not all digits.
    if (address.empty() || address.size() > 253) return EAddressKind::Invalid;
    const std::string_view name = address.back() == '.' ? std::string_view(address).substr(0, address.size() - 1)
                                                         : std::string_view(address);
    bool anyLetter = false;
    for (std::string_view label : SplitText(name, ".")) {
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return EAddressKind::Invalid;
        for (char c : label) {
            if (!std::isalnum(uint8_t(c)) && c != '-') return EAddressKind::Invalid;
            if (!std::isdigit(uint8_t(c))) anyLetter = true;
        }
    }
    return anyLetter ? EAddressKind::HostName : EAddressKind::Invalid;
}

NetworkUtils::DnsLookupRequest::DnsLookupRequest(const std::string& address) {
    auto& factory = engine::GetSocketFactory();
    // The thread holds its own shares of the flag and the state, so both outlive a request
    // destroyed early. The results are written before the flag is set, and readers must wait for
    // the flag.
    std::thread([&factory, address, finished = m_finished, state = m_state] {
        try {
            std::vector<std::string> out;
            for (auto& e : factory.Resolve(address, 0)) out.push_back(e.address);
            state->results = std::move(out);
        } catch (...) {
            state->results.reset();
        }
        finished->Assign(true);
    }).detach();
}

engine::Routine NetworkUtils::Ping(std::string address, Report report) {
    std::string target;
    int error = 0;
    switch (Classify(address)) {
        case EAddressKind::HostName: {
            DnsLookupRequest lookup(address);
            co_await engine::While([&lookup] { return lookup.keepWaiting(); });
            // Covers both failures: no list after an exception, and an empty list from a lookup
            // that succeeded.
            if (lookup.results() && !lookup.results()->empty())
                target = lookup.results()->front();
            else
                error = 2;
            break;
        }
        case EAddressKind::IPv4:
        case EAddressKind::IPv6:
            target = address;
            break;
        case EAddressKind::Invalid:
            error = 1;
            break;
    }
    if (error != 0) {
        if (report) report(error, 0);
        co_return;
    }
    auto result = engine::GetPinger().Ping(target, kPingTimeoutMs);
    // This wait has no limit of its own; it relies on the pinger setting done, with the timeout
    // passed above.
    co_await engine::While([r = result.get()] { return !r->done.load(); });
    if (report) report(0, result->timeMs.load());
}

}  // namespace game
