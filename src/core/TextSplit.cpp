#include "core/TextSplit.h"

namespace game {

std::vector<std::string_view> SplitText(std::string_view text, std::string_view separators, EmptyPieces empty) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find_first_of(separators, start);
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (empty == EmptyPieces::Keep || !piece.empty()) out.push_back(piece);
        if (end == std::string_view::npos) return out;
        start = end + 1;
    }
}

std::vector<std::string> SplitTextCopies(std::string_view text, std::string_view separators, EmptyPieces empty) {
    std::vector<std::string> out;
    for (auto piece : SplitText(text, separators, empty)) out.emplace_back(piece);
    return out;
}

}  // namespace game
