/*
 * Checks that LoggedPiece turns foreign bytes into one printable line of bounded length, so that a
 * piece of input cannot break up or flood the log.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/LoggedText.h"

using namespace game;

namespace {

TEST(LoggedText, EscapesLineBreaksControlsAndHighBytes) {
    // The row with a zero byte gives its length, 9, because a string built from the bare literal
    // would end at that byte.
    const struct {
        std::string bytes;
        std::string logged;
    } cases[] = {
        {"PU\n12 0 0", "PU\\n12 0 0"},
        {"a\r\n[error] forged line", "a\\r\\n[error] forged line"},
        {"tab\there", "tab\\there"},
        {"back\\slash", "back\\\\slash"},
        {std::string("nul\0bell\a", 9), "nul\\x00bell\\x07"},
        {"\x1b[31mred\x7f", "\\x1B[31mred\\x7F"},
        {"\xe4\xbd\xa0", "\\xE4\\xBD\\xA0"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LoggedPiece(c.bytes), c.logged);
}

TEST(LoggedText, CutsALongPieceAndNamesItsLength) {
    // 20 << 20 is 20971520, the byte count named in the cut text.
    const std::string junk(20 << 20, 'x');
    const std::string logged = LoggedPiece(junk);
    EXPECT_LT(logged.size(), 400u);
    EXPECT_EQ(logged, std::string(kLoggedPieceBytes, 'x') + "... (20971520 bytes)");
    // Exactly at the limit nothing is cut; the escapes of the kept bytes do not count against it.
    EXPECT_EQ(LoggedPiece(std::string(kLoggedPieceBytes, 'y')), std::string(kLoggedPieceBytes, 'y'));
    // The limit counts input bytes: "a" and the line break are kept, though they take three
    // characters once escaped.
    EXPECT_EQ(LoggedPiece("a\nbcd", 2), "a\\n... (5 bytes)");
}

}  // namespace
