// The log's lines reach every listener whatever the console shows: the captures, and the log file once one is
// open, at every console level (silenced, errors only, warnings and up, everything).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "support/EngineFixture.h"

namespace {

using engine::LogLevel;

struct ConsoleCase {
    const char* name;
    bool silenced;
    LogLevel level;  // when not silenced
};

void SetConsole(const ConsoleCase& c) {
    if (c.silenced)
        engine::SilenceConsole();
    else
        engine::SetConsoleLevel(c.level);
}

const ConsoleCase kConsoles[] = {
    {"silenced", true, LogLevel::Error},
    {"errors only", false, LogLevel::Error},
    {"warnings and up", false, LogLevel::Warning},
    {"everything", false, LogLevel::Info},
    {"silenced again", true, LogLevel::Error},
};

void LogAllLevels(const std::string& tag) {
    engine::LogInfo("info " + tag);
    engine::LogWarning("warning " + tag);
    engine::LogError("error " + tag);
}

TEST(LogTest, EveryLineReachesTheCapturesAndTheFileWhateverTheConsoleShows) {
    // Before any file: the captures alone.
    for (const auto& c : kConsoles) {
        SetConsole(c);
        engine::LogCapture capture;
        LogAllLevels(std::string("before the file, console ") + c.name);
        EXPECT_EQ(capture.Count(LogLevel::Info), 1u) << c.name;
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1u) << c.name;
        EXPECT_EQ(capture.Count(LogLevel::Error), 1u) << c.name;
    }
    // The file opened while the console is silenced, then every console level in turn.
    engine::SilenceConsole();
    const std::string path = testsupport::TestOutputFile("log", "every-line.log");
    ASSERT_TRUE(engine::LogToFile(path));
    // A line logged before the console changes again.
    LogAllLevels("right after the file was opened");
    std::vector<std::string> expected = {"info right after the file was opened", "warning right after the file was opened",
                                         "error right after the file was opened"};
    for (const auto& c : kConsoles) {
        SetConsole(c);
        engine::LogCapture capture;
        const std::string tag = std::string("with the file, console ") + c.name;
        LogAllLevels(tag);
        EXPECT_EQ(capture.lines().size(), 3u) << c.name;
        for (const char* level : {"info ", "warning ", "error "}) expected.push_back(level + tag);
    }
    engine::SetConsoleLevel(LogLevel::Error);
    const std::string text = testsupport::ReadFile(path);
    for (const auto& line : expected) EXPECT_NE(text.find(line), std::string::npos) << "missing from the file: " << line;
}

}  // namespace
