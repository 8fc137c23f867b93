#include "support/PeerProcess.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace testsupport {

PeerProcess::PeerProcess(const std::string& script, const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return;
    const std::string path = std::string(GAME_PEERS_DIR) + "/" + script;
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // A peer never outlives the test that started it: a test process that dies without running its
        // destructors (a crash, a kill) would otherwise leave the peer holding its port and inherited files.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>("python3"));
        argv.push_back(const_cast<char*>(path.c_str()));
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp("python3", argv.data());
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
