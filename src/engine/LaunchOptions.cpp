/*
 * Turns the command line into a LaunchOptions value and holds the matching help text. Parsing
 * walks the arguments once from left to right and stops at the first bad one, leaving a message in
 * error and returning nothing, so a caller never gets half-read options. A new option needs both a
 * branch in the parser and a line in the usage text, as nothing ties the two together.
 */
#include "engine/LaunchOptions.h"

#include <charconv>
#include <sstream>

namespace engine {

std::string LaunchOptions::Usage(const std::string& program) {
    std::ostringstream o;
    o << "Usage: " << program << " [options]\n"
      << "  --data-dir DIR        per-user data folder (preferences and files); default under XDG_DATA_HOME\n"
      << "  --resources DIR       built-in resources (default: the build's data folder)\n"
      << "  --headless            no window: SDL's dummy video driver and silent audio\n"
      << "  --frames N            run N frames, then quit (a fixed 1/60 s frame clock when headless)\n"
      << "  --screenshot FILE     write the last drawn frame as PNG on exit\n"
      << "  --fps                 log the frames shown each second and the work time of a frame\n"
      << "  --set KEY=VALUE       override a setting for this run without storing it (repeatable)\n"
      << "  --log FILE            also write the log to FILE\n"
      << "  --size WxH            window or headless surface size in pixels (default 1280x720)\n"
      << "  --scene NAME          start in the named scene\n"
      << "  --gallery             start in the interface gallery (developer tool)\n"
      << "  --catalogue           start in the object catalogue (developer tool)\n"
      << "  --connect HOST:PORT   play on the game server at HOST:PORT directly\n"
      << "  --server NAME         play on the server the head servers list under NAME (* for the first)\n"
      << "  --autoplay DIR        play the road by itself (lobby, server list, the world, death, the lobby again),\n"
      << "                        keeping a screenshot of each screen and a log of the steps in DIR\n"
      << "  --help                this text\n";
    return o.str();
}

// Accepts a string only if all of it is a decimal int. "12x" fails because reading stops before
// the end, and an empty text, a leading space, a plus sign or an overflow fails too. After a
// failure out may already hold the leading digits, so callers must look at the result first.
static bool ParseInt(const std::string& s, int& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::optional<LaunchOptions> LaunchOptions::Parse(int argc, const char* const* argv, std::string& error) {
    LaunchOptions o;
    // Fetches an option's value and moves the loop's own index onto it through the reference, so
    // the next round starts after the value.
    auto need = [&](int& i, const std::string& name, std::string& out) {
        if (i + 1 >= argc) {
            error = "option " + name + " needs a value";
            return false;
        }
        // The next argument is taken whatever it looks like: "--log --fps" makes "--fps" the log
        // file.
        out = argv[++i];
        if (out.empty()) {
            error = "option " + name + " needs a non-empty value";
            return false;
        }
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string v;
        if (a == "--help" || a == "-h") {
            // Only sets a flag; parsing goes on, so a bad argument after --help still fails.
            o.help = true;
        } else if (a == "--data-dir") {
            if (!need(i, a, o.dataDir)) return std::nullopt;
        } else if (a == "--resources") {
            if (!need(i, a, o.resourcesDir)) return std::nullopt;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            if (!need(i, a, v)) return std::nullopt;
            if (!ParseInt(v, o.frames) || o.frames < 1) {
                error = "option --frames needs a whole number of at least 1, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--fps") {
            o.fps = true;
        } else if (a == "--screenshot") {
            if (!need(i, a, o.screenshot)) return std::nullopt;
        } else if (a == "--set") {
            if (!need(i, a, v)) return std::nullopt;
            // Splits at the first equals sign, so "a=b=c" gives key "a" and value "b=c". An empty
            // key is refused, but "a=" is a valid empty value.
            auto eq = v.find('=');
            if (eq == std::string::npos || eq == 0) {
                error = "option --set needs KEY=VALUE, not '" + v + "'";
                return std::nullopt;
            }
            o.settings.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--log") {
            if (!need(i, a, o.logFile)) return std::nullopt;
        } else if (a == "--size") {
            if (!need(i, a, v)) return std::nullopt;
            // For "1280x720" the x is at 4, giving "1280" and "720". A second x, as in
            // "1280x720x2", fails because ParseInt refuses "720x2".
            auto x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) || w < 64 ||
                h < 64 || w > 8192 || h > 8192) {
                error = "option --size needs WIDTHxHEIGHT (64 to 8192), not '" + v + "'";
                return std::nullopt;
            }
            o.width = w;
            o.height = h;
        } else if (a == "--scene") {
            // Assigned unconditionally, so it wins over the scene that --connect or --server fills
            // in, whichever comes first. Among --scene, --gallery and --catalogue the last one
            // given stands.
            if (!need(i, a, o.startScene)) return std::nullopt;
        } else if (a == "--gallery") {
            o.startScene = "gallery";
        } else if (a == "--catalogue") {
            o.startScene = "catalogue";
        } else if (a == "--connect") {
            if (!need(i, a, o.connect)) return std::nullopt;
            // The last colon is used, so a host may contain colons itself: "::1:7000" has port
            // 7000. The port is parsed here only to check it; o.connect keeps the whole text.
            auto c = o.connect.rfind(':');
            int port = 0;
            if (c == std::string::npos || c == 0 || !ParseInt(o.connect.substr(c + 1), port) || port < 1 ||
                port > 65535) {
                error = "option --connect needs HOST:PORT, not '" + o.connect + "'";
                return std::nullopt;
            }
            // Straight into the game (through the small "connect" scene), unless another scene was named.
            if (o.startScene.empty()) o.startScene = "connect";
        } else if (a == "--server") {
            if (!need(i, a, o.server)) return std::nullopt;
            if (o.server.empty()) {
                error = "option --server needs a server name";
                return std::nullopt;
            }
            // Shares the "connect" scene with --connect, and likewise gives way to a scene already
            // named.
            if (o.startScene.empty()) o.startScene = "connect";
        } else if (a == "--autoplay") {
            if (!need(i, a, o.autoplay)) return std::nullopt;
            if (o.autoplay.empty()) {
                error = "option --autoplay needs a folder";
                return std::nullopt;
            }
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace engine
