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
    TextPieces() {}  // the inline pieces stay unwritten until cut
    TextPieces(std::string_view text, char separator) { Cut(text, separator); }
    TextPieces(const TextPieces&) = delete;
    TextPieces& operator=(const TextPieces&) = delete;

    // Replaces the pieces with those of text. A plain pass over the bytes: the pieces of a protocol line are
    // a few characters each, shorter than a call of a byte search.
    void Cut(std::string_view text, char separator) {
        m_size = 0;
        m_spilled.clear();
        m_data = m_inline;
        const char* const first = text.data();
        const char* const last = first + text.size();
        const char* start = first;
        for (const char* p = first; p != last; ++p) {
            if (*p != separator) continue;
            Add(std::string_view(start, static_cast<size_t>(p - start)), p, last, separator);
            start = p + 1;
        }
        Add(std::string_view(start, static_cast<size_t>(last - start)), last, last, separator);
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::string_view operator[](size_t i) const { return m_data[i]; }
    const std::string_view* begin() const { return m_data; }
    const std::string_view* end() const { return m_data + m_size; }

private:
    // Adds the piece that ends at `at` (a separator, or the end of the text at `last`).
    void Add(std::string_view piece, const char* at, const char* last, char separator) {
        if (m_size == N) {
            size_t ahead = 0;
            for (const char* p = at; p != last; ++p) ahead += *p == separator;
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

    union {
        std::string_view m_inline[N];  // written only up to m_size
    };
    std::vector<std::string_view> m_spilled;
    const std::string_view* m_data = m_inline;
    size_t m_size = 0;
};

}  // namespace game
