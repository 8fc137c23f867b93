#pragma once
// What a log line may carry of bytes that came from outside (a server's message, a token of it): the first
// few hundred bytes, with line breaks, control characters, bytes above 127 and the backslash written as
// escapes, and the full length named when the piece was cut. So a peer can neither forge log lines nor grow
// the log by more than a few hundred bytes a message.
#include <cstddef>
#include <string>
#include <string_view>

namespace game {

inline constexpr size_t kLoggedPieceBytes = 240;

// `bytes` as a log line may show it: "\n", "\r", "\t", "\\" and "\xHH" for the other bytes outside 32-126;
// longer than `limit`, the first `limit` bytes followed by "... (N bytes)".
std::string LoggedPiece(std::string_view bytes, size_t limit = kLoggedPieceBytes);

}  // namespace game
