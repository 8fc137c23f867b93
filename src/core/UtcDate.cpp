/*
 * Reads the engine's clock and parses date texts. Parsing moves one index through the date, an
 * optional time and an optional zone, and accepts the text only if the index ends exactly at its
 * end.
 */
#include "core/UtcDate.h"

#include <cmath>
#include <cstdio>

#include "engine/Engine.h"

namespace game::UtcDate {

int64_t NowMillis() { return engine::Engine::Current().time().UtcNowMillis(); }

int64_t NowTicks() { return MillisToTicks(NowMillis()); }

// Years are counted from March, which puts the leap day last, in eras of 400 years or 146097 days.
// For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468
// gives 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

std::optional<int64_t> ParseDateTime(const std::string& text) {
    int y = 0, mo = 0, d = 0, n = 0;
    char s1 = 0, s2 = 0;
    if (std::sscanf(text.c_str(), "%4d%c%2d%c%2d%n", &y, &s1, &mo, &s2, &d, &n) != 5) return std::nullopt;
    if (s1 != s2 || (s1 != '-' && s1 != '/') || n < 8) return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
    double seconds = 0;
    size_t i = size_t(n);
    if (i < text.size() && (text[i] == 'T' || text[i] == ' ')) {
        int h = 0, mi = 0, m = 0;
        if (std::sscanf(text.c_str() + i + 1, "%2d:%2d%n", &h, &mi, &m) != 2) return std::nullopt;
        if (h > 23 || mi > 59 || h < 0 || mi < 0) return std::nullopt;
        i += 1 + size_t(m);
        double sec = 0;
        if (i < text.size() && text[i] == ':') {
            int k = 0;
            // Seconds just under 61 pass, so 23:59:60 is read as midnight of the next day.
            if (std::sscanf(text.c_str() + i + 1, "%lf%n", &sec, &k) != 1 || sec < 0 || sec >= 61) return std::nullopt;
            i += 1 + size_t(k);
        }
        seconds = h * 3600.0 + mi * 60.0 + sec;
    }
    if (i < text.size() && text[i] == 'Z') {
        ++i;
    } else if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        int oh = 0, om = 0, k = 0;
        if (std::sscanf(text.c_str() + i + 1, "%2d:%2d%n", &oh, &om, &k) != 2) return std::nullopt;
        // Local time ahead of UTC is moved back: 01:00+02:00 gives -3600 seconds, which lands at
        // 23:00 of the previous day.
        const double offset = (oh * 3600.0 + om * 60.0) * (text[i] == '+' ? 1 : -1);
        seconds -= offset;
        i += 1 + size_t(k);
    }
    if (i != text.size()) return std::nullopt;
    const double ms = double(DaysFromCivil(y, unsigned(mo), unsigned(d))) * 86400000.0 + seconds * 1000.0;
    return int64_t(std::llround(ms));
}

}  // namespace game::UtcDate
