#pragma once
// The one way to cut a text into pieces: at every occurrence of any of the separator characters. The pieces
// are views into the text, valid as long as it is.
#include <string>
#include <string_view>
#include <vector>

namespace game {

enum class EmptyPieces {
    Keep,  // two separators in a row give an empty piece; an empty text gives one empty piece
    Drop,  // empty pieces are left out; an empty text gives none
};

std::vector<std::string_view> SplitText(std::string_view text, std::string_view separators,
                                        EmptyPieces empty = EmptyPieces::Keep);
// The same pieces as texts of their own.
std::vector<std::string> SplitTextCopies(std::string_view text, std::string_view separators,
                                         EmptyPieces empty = EmptyPieces::Keep);

}  // namespace game
