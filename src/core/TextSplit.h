#pragma once
// The one way to cut a text into pieces: at every occurrence of any of the separator characters. The pieces
// are views into the text, valid as long as it is.
#include <cstddef>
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

// The pieces of a text cut at every occurrence of one separator character, empty pieces kept (the pieces
// SplitText gives for that separator), without allocating for up to N pieces: for parsers that cut every
// line of a message. Past N the pieces move to the heap, sized once from the separators still ahead.
// Holds views into the text; neither copied nor moved (the views may point into the object itself).
template <size_t N>
class TextPieces {
public:
    TextPieces() = default;
    TextPieces(std::string_view text, char separator) { Cut(text, separator); }
    TextPieces(const TextPieces&) = delete;
    TextPieces& operator=(const TextPieces&) = delete;

    // Replaces the pieces with those of text.
    void Cut(std::string_view text, char separator) {
        m_size = 0;
        m_spilled.clear();
        m_data = m_inline;
        size_t start = 0;
        for (;;) {
            const size_t end = text.find(separator, start);
            Add(text.substr(start, end == std::string_view::npos ? end : end - start), text, end, separator);
            if (end == std::string_view::npos) return;
            start = end + 1;
        }
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::string_view operator[](size_t i) const { return m_data[i]; }
    const std::string_view* begin() const { return m_data; }
    const std::string_view* end() const { return m_data + m_size; }

private:
    void Add(std::string_view piece, std::string_view text, size_t at, char separator) {
        if (m_size == N) {
            size_t ahead = 0;
            for (size_t i = at; i < text.size(); ++i) ahead += text[i] == separator;
            m_spilled.reserve(N + 1 + ahead);
            m_spilled.assign(m_inline, m_inline + N);
            m_data = m_spilled.data();
        }
        if (m_size >= N) {
            m_spilled.push_back(piece);
            m_data = m_spilled.data();
        } else {
            m_inline[m_size] = piece;
        }
        ++m_size;
    }

    std::string_view m_inline[N];
    std::vector<std::string_view> m_spilled;
    const std::string_view* m_data = m_inline;
    size_t m_size = 0;
};

}  // namespace game
