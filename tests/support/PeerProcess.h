#pragma once
// Runs one of the local peers of tools/peers/ as a child process for the length of a test: starts it,
// reads the port from its first output line ("PORT <n>"), and ends it when dropped.
#include <string>
#include <vector>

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
    // Waits (at most timeoutSeconds) for the peer to exit by itself; true when it did.
    bool WaitExit(double timeoutSeconds);
    void Kill();

private:
    int m_pid = -1;
    int m_port = 0;
};

}  // namespace testsupport
