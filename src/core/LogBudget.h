#pragma once
// A budget of log bytes for lines that a peer can cause at will (errors of a server's messages, pieces of
// them): while it lasts the lines are written; past it one line says that further ones are left out, and
// they are only counted; when the budget goes (with the session or connection that owns it) one line tells
// how many were left out. So a server that floods the client with faulty messages adds kilobytes to the
// log, not megabytes. Main thread only.
#include <cstddef>
#include <string_view>

#include "engine/Log.h"

namespace game {

class LogBudget {
public:
    static constexpr size_t kDefaultBytes = 64 << 10;

    explicit LogBudget(std::string_view what, size_t bytes = kDefaultBytes);
    ~LogBudget();
    LogBudget(const LogBudget&) = delete;
    LogBudget& operator=(const LogBudget&) = delete;

    void Log(engine::LogLevel level, std::string_view text);
    void Info(std::string_view text) { Log(engine::LogLevel::Info, text); }
    void Warning(std::string_view text) { Log(engine::LogLevel::Warning, text); }
    void Error(std::string_view text) { Log(engine::LogLevel::Error, text); }

    size_t leftOut() const { return m_leftOut; }

private:
    std::string_view m_what;  // a literal naming whose lines these are, for the notices
    size_t m_left;
    size_t m_leftOut = 0;
};

}  // namespace game
