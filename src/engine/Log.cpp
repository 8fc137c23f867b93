/*
 * Sends each line to one shared spdlog logger and then copies it to every living LogCapture. The
 * logger is built on first use with the console as its first sink, and log files are added behind
 * it. Functions that add a sink or change a sink's level finish with FollowSinks, which brings the
 * logger's own level back in step. Captures do not depend on these levels.
 */
#include "engine/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>

namespace engine {
namespace {

std::mutex& CaptureMutex() {
    static std::mutex m;
    return m;
}

std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> c;
    return c;
}

// The console sink must stay first in the list: SilenceConsole and SetConsoleLevel reach it
// through front().
std::shared_ptr<spdlog::logger>& Logger() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        auto l = std::make_shared<spdlog::logger>("game", console);
        l->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        l->set_level(spdlog::level::info);
        l->flush_on(spdlog::level::warn);
        return l;
    }();
    return logger;
}

// The logger passes on what the most talkative of its sinks writes, so that a line no sink writes (the console
// silenced or set to errors, no log file) is not formatted and stamped only to be dropped.
void FollowSinks() {
    // Starting from off leaves the logger off when no sink wants anything. A new sink's own level
    // is trace, so the result is held at info or above. Console at error with a file at info gives
    // info; a silenced console alone gives off.
    auto lowest = spdlog::level::off;
    for (const auto& sink : Logger()->sinks()) lowest = std::min(lowest, sink->level());
    Logger()->set_level(std::max(lowest, spdlog::level::info));
}

}  // namespace

void WriteLog(LogLevel level, std::string_view text) {
    switch (level) {
        // The text goes in as an argument and not as the format, so braces within it are printed
        // as they are.
        case LogLevel::Info: Logger()->info("{}", text); break;
        case LogLevel::Warning: Logger()->warn("{}", text); break;
        case LogLevel::Error: Logger()->error("{}", text); break;
    }
    // The lock guards the list of captures against one being made or destroyed on another thread
    // meanwhile.
    std::lock_guard lock(CaptureMutex());
    for (auto* c : Captures()) c->m_lines.push_back({level, std::string(text)});
}

void LogInfo(std::string_view text) { WriteLog(LogLevel::Info, text); }
void LogWarning(std::string_view text) { WriteLog(LogLevel::Warning, text); }
void LogError(std::string_view text) { WriteLog(LogLevel::Error, text); }

bool LogToFile(const std::string& path) {
    try {
        // The second argument empties an existing file. A path that cannot be opened throws here,
        // before the sinks are touched, so logging goes on as it was.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
        sink->set_level(spdlog::level::info);
        Logger()->sinks().push_back(sink);
        // From now on each info line is flushed too, not just warnings and errors, so the file is
        // current if the program dies.
        Logger()->flush_on(spdlog::level::info);
        FollowSinks();
        return true;
    } catch (const std::exception& e) {
        Logger()->error("cannot open log file {}: {}", path, e.what());
        return false;
    }
}

void SilenceConsole() {
    auto& sinks = Logger()->sinks();
    if (!sinks.empty()) sinks.front()->set_level(spdlog::level::off);
    FollowSinks();
}

void SetConsoleLevel(LogLevel level) {
    auto& sinks = Logger()->sinks();
    if (sinks.empty()) return;
    spdlog::level::level_enum l = level == LogLevel::Info ? spdlog::level::info
                                  : level == LogLevel::Warning ? spdlog::level::warn
                                                               : spdlog::level::err;
    sinks.front()->set_level(l);
    FollowSinks();
}

LogCapture::LogCapture() {
    std::lock_guard lock(CaptureMutex());
    Captures().push_back(this);
}

// Leaves the list under the same lock WriteLog holds, so no line is written to a capture that is
// gone.
LogCapture::~LogCapture() {
    std::lock_guard lock(CaptureMutex());
    auto& c = Captures();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

bool LogCapture::Contains(std::string_view fragment) const {
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    return std::any_of(m_lines.begin(), m_lines.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(fragment) != std::string::npos;
    });
}

size_t LogCapture::Count(LogLevel level) const {
    return std::count_if(m_lines.begin(), m_lines.end(), [&](const LogLine& l) { return l.level == level; });
}

}  // namespace engine
