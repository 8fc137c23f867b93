#pragma once
// zlib-format (RFC 1950) compression, with a cap on the inflated size.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Inflates a zlib stream. Nothing when the data is not valid zlib, is truncated, or would inflate to more
// than maxSize bytes (the stream is not inflated past the cap).
std::optional<std::string> ZlibInflate(std::string_view data, size_t maxSize = 64u << 20);
std::string ZlibDeflate(std::string_view data, int level = 6);

}  // namespace engine
