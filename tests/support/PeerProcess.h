#pragma once
// Runs one of the local peers of tools/peers/ as a child process for the length of a test: starts it,
// reads its first output line - "PORT <n>", or a JSON object with "port" and whatever else the peer tells
// (the head peer gives its public key) - and ends it when dropped.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

class PeerProcess {
public:
    // script: a file under tools/peers/ (for example "game_peer.py"); args are passed on.
    PeerProcess(const std::string& script, const std::vector<std::string>& args);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    int port() const { return m_port; }
    bool running() const { return m_port > 0; }
    // The first line when it was a JSON object (else an empty object).
    const nlohmann::json& info() const { return m_info; }
    // Waits (at most timeoutSeconds) for the peer to exit by itself; true when it did.
    bool WaitExit(double timeoutSeconds);
    void Kill();

private:
    int m_pid = -1;
    int m_port = 0;
    nlohmann::json m_info = nlohmann::json::object();
};

// The lines of a record file written by a peer, each parsed as JSON (a missing file gives none).
std::vector<nlohmann::json> ReadJsonLines(const std::string& path);

}  // namespace testsupport
