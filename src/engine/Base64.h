#pragma once
// Base64 (standard alphabet, with padding) of bytes, and strict decoding.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::string Base64Encode(std::string_view bytes);
// Nothing when the text is not valid base64 (wrong length, foreign characters, misplaced padding).
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace engine
