#include "core/TextSplit.h"

namespace game {

namespace {

// The first separator at or after `from`: one separator is searched for directly (a byte search over the
// text), several by one pass comparing each character with them (not a search of the separators per
// character).
size_t FindSeparator(std::string_view text, std::string_view separators, size_t from) {
    if (separators.size() == 1) return text.find(separators.front(), from);
    for (size_t i = from; i < text.size(); ++i)
        for (const char s : separators)
            if (text[i] == s) return i;
    return std::string_view::npos;
}

}  // namespace

std::vector<std::string_view> SplitText(std::string_view text, std::string_view separators, EmptyPieces empty) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t end = FindSeparator(text, separators, start);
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
