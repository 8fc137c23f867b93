#pragma once
// The client's launch options.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct LaunchOptions {
    std::string dataDir;       // --data-dir DIR
    std::string resourcesDir;  // --resources DIR (the built data; default: the build's)
    bool headless = false;     // --headless
    int frames = -1;           // --frames N (-1: until the window closes)
    std::string screenshot;    // --screenshot FILE.png
    std::vector<std::pair<std::string, std::string>> settings;  // --set KEY=VALUE, in order
    std::string logFile;       // --log FILE
    std::string startScene;    // --scene NAME, or set by --gallery / --catalogue
    std::string connect;       // --connect HOST:PORT
    std::string server;        // --server NAME (a server the head servers list; "*": the first that can be joined)
    std::string autoplay;      // --autoplay DIR (plays the road by itself, screenshots into DIR)
    int width = 1280, height = 720;  // --size WxH
    bool fps = false;          // --fps (the frames shown each second and the frame's work time, in the log)
    bool help = false;

    // Parses argv. On a bad option: nothing, and error holds the message.
    static std::optional<LaunchOptions> Parse(int argc, const char* const* argv, std::string& error);
    static std::string Usage(const std::string& program);
};

}  // namespace engine
