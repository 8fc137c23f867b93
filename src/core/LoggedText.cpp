/*
 * Renders outside bytes as one line of printable ASCII, cut at a limit.
 */
#include "core/LoggedText.h"

namespace game {

std::string LoggedPiece(std::string_view bytes, size_t limit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The limit counts input bytes; escaped as \xHH, each can take four characters in the result.
    const std::string_view shown = bytes.substr(0, limit);
    std::string out;
    out.reserve(shown.size() + 24);
    for (const char c : shown) {
        // Where char is signed, a byte above 127 is negative, and c >> 4 would index kHex below
        // its start.
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            case '\\': out += "\\\\"; continue;
            default: break;
        }
        if (b >= 32 && b < 127) {
            out += c;
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    if (shown.size() < bytes.size()) out += "... (" + std::to_string(bytes.size()) + " bytes)";
    return out;
}

}  // namespace game
