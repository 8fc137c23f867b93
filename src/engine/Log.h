#pragma once
// The engine's log: info, warning and error lines, on spdlog. Tests can capture what was logged.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

void LogInfo(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);

// Also write the log to this file (the --log launch option).
bool LogToFile(const std::string& path);
// Only warnings and errors reach the console (tests keep their output short).
void SetConsoleLevel(LogLevel level);
// Nothing reaches the console (fuzzing and benchmarks); captures and the log file still get every line.
void SilenceConsole();

// Collects every line logged while it lives (for tests). Nested captures each see every line.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return m_lines; }
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    size_t Count(LogLevel level) const;
    void Clear() { m_lines.clear(); }

private:
    friend void WriteLog(LogLevel, std::string_view);
    std::vector<LogLine> m_lines;
};

void WriteLog(LogLevel level, std::string_view text);

}  // namespace engine
