#include "support/PeerProcess.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace testsupport {

namespace {

// The full path of a program on PATH (empty when none is found).
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

}  // namespace

PeerProcess::PeerProcess(const std::string& script, const std::vector<std::string>& args) {
    // Everything the child needs is made before the fork: between fork and exec the child of a process with
    // threads may only make calls that take no lock (an allocation could wait for ever on a lock that another
    // thread held at the fork). The pipe is closed on exec, so that no other peer started meanwhile keeps it.
    const std::string python = FindOnPath("python3");
    const std::string path = std::string(GAME_PEERS_DIR) + "/" + script;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("python3"));
    argv.push_back(const_cast<char*>(path.c_str()));
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (python.empty()) return;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // A peer never outlives the test that started it: a test process that dies without running its
        // destructors (a crash, a kill) would otherwise leave the peer holding its port and inherited files.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        dup2(out[1], STDOUT_FILENO);  // the copy stays open across the exec
        execv(python.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    // The first line is "PORT <n>"; later output (recorded commands, when no file is given) is not read.
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    if (line.rfind("PORT ", 0) == 0) {
        m_port = std::atoi(line.c_str() + 5);
    } else if (auto j = nlohmann::json::parse(line, nullptr, false); j.is_object()) {
        m_info = j;
        if (j.contains("port") && j["port"].is_number_integer()) m_port = j["port"].get<int>();
    }
    // Keep draining the peer's output so that it never blocks on a full pipe.
    std::thread([fd = out[0]] {
        char buf[4096];
        while (read(fd, buf, sizeof buf) > 0) {
        }
        close(fd);
    }).detach();
}

PeerProcess::~PeerProcess() { Kill(); }

bool PeerProcess::WaitExit(double timeoutSeconds) {
    if (m_pid <= 0) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void PeerProcess::Kill() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    // A peer that does not stop when asked is stopped for good: a test never waits on it for ever.
    if (WaitExit(20)) return;
    kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}

std::vector<nlohmann::json> ReadJsonLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) out.push_back(j);
    }
    return out;
}

}  // namespace testsupport
