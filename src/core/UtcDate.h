#pragma once
// Dates as the client keeps them: milliseconds since 1970-01-01 00:00 UTC, and ticks (units of 100 ns since
// 0001-01-01 00:00 UTC) where a stored record counts in those.
#include <cstdint>
#include <optional>
#include <string>

namespace game::UtcDate {

constexpr int64_t kEpochTicks = 621355968000000000LL;  // 1970-01-01 in ticks
constexpr int64_t kMaxTicks = 3155378975999999999LL;   // 9999-12-31 23:59:59.9999999

// Now, by the engine's clock.
int64_t NowMillis();
int64_t NowTicks();
constexpr int64_t MillisToTicks(int64_t utcMillis) { return utcMillis * 10000 + kEpochTicks; }
constexpr int64_t TicksToMillis(int64_t ticks) { return (ticks - kEpochTicks) / 10000; }

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d);
// A date and time text: "YYYY-MM-DD", optionally followed by "T" or a blank and "hh:mm[:ss[.fff]]", optionally
// followed by "Z" or an offset "+hh:mm" / "-hh:mm"; "/" may separate the date's parts. A text without offset
// is read as UTC. Milliseconds since 1970, rounded to the nearest; nothing for any other text.
std::optional<int64_t> ParseDateTime(const std::string& text);

}  // namespace game::UtcDate
