/*
 * Cuts a byte stream into messages, whatever the boundaries of the receives. Consume calls
 * ReadChunk until the input is used up; ReadChunk gathers bytes in partial, while rawCount and
 * expected carry the framing state from one receive to the next. Complete moves a finished message
 * into a list whose strings are reused, and ForgetDelivered frees the places for the next round.
 * The masking helpers produce the text form of a message and keep its length.
 */
#include "net/RecvState.h"

#include <algorithm>
#include <cstring>

#include "core/LoggedText.h"
#include "core/NumberText.h"
#include "net/IRemoteIOHandle.h"

namespace game {

namespace {

// The result is an index from the start of data, not from off; npos means there is no mark in the
// range.
size_t FindHash(const uint8_t* data, size_t off, size_t len) {
    const void* p = std::memchr(data + off, '#', len);
    return p ? static_cast<size_t>(static_cast<const uint8_t*>(p) - data) : std::string::npos;
}

void Append(std::string& to, const uint8_t* data, size_t off, size_t count) {
    to.append(reinterpret_cast<const char*>(data + off), count);
}

}  // namespace

bool RecvState::HasHighBytes(std::string_view bytes) {
    const char* p = bytes.data();
    size_t n = bytes.size();
    uint64_t any = 0;
    for (; n >= 8; p += 8, n -= 8) {
        // Copied with memcpy because the text need not be aligned for a 64-bit read.
        uint64_t w;
        std::memcpy(&w, p, 8);
        any |= w;
    }
    for (; n > 0; ++p, --n) any |= static_cast<unsigned char>(*p);
    return (any & 0x8080808080808080ull) != 0;
}

// Replaces byte for byte, so positions match the original: a two-byte UTF-8 letter becomes two
// question marks.
void RecvState::MaskInPlace(std::string& bytes) {
    // Thirty-two bytes, then eight at a time: most words have no byte above 127.
    char* p = bytes.data();
    const size_t n = bytes.size();
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        uint64_t w[4];
        std::memcpy(w, p + i, 32);
        if (!((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ull)) continue;
        for (size_t k = i; k < i + 32; ++k) p[k] = static_cast<unsigned char>(p[k]) > 127 ? '?' : p[k];
    }
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (!(w & 0x8080808080808080ull)) continue;
        for (size_t k = i; k < i + 8; ++k) p[k] = static_cast<unsigned char>(p[k]) > 127 ? '?' : p[k];
    }
    for (; i < n; ++i) p[i] = static_cast<unsigned char>(p[i]) > 127 ? '?' : p[i];
}

std::string RecvState::MaskedText(std::string_view bytes) {
    std::string text;
    MaskInto(bytes, text);
    return text;
}

void RecvState::MaskInto(std::string_view bytes, std::string& to) {
    to.assign(bytes);
    MaskInPlace(to);
}

bool RecvState::Consume(const uint8_t* data, size_t n) {
    bool any = false;
    size_t offset = 0;
    while (offset < n) {
        bool done = false;
        offset += ReadChunk(data, offset, n - offset, done);
        if (done) {
            Complete();
            // Zero tells ReadChunk that the next byte begins a message. If a later chunk throws,
            // messages already completed stay in the list.
            rawCount = 0;
            any = true;
        }
    }
    return any;
}

void RecvState::Complete() {
    if (m_completedCount == m_completed.size()) m_completed.emplace_back();
    std::string& place = m_completed[m_completedCount++];
    // The swap avoids copying the message and gives partial the storage of an earlier one; clear
    // then drops the old text but keeps that storage.
    place.swap(partial);
    partial.clear();
}

void RecvState::ForgetDelivered() {
    // What a delivered message leaves in its place is cleared when the place is taken again.
    for (size_t i = 0; i < m_completedCount; ++i)
        if (m_completed[i].capacity() > kKeptCapacity) std::string().swap(m_completed[i]);
    m_completedCount = 0;
}

size_t RecvState::keptCapacity() const {
    size_t n = partial.capacity() + m_masked.capacity();
    for (const std::string& text : m_completed) n += text.capacity();
    return n;
}

// The field expected selects the mode: -1 reads up to the end mark, 0 reads a length header, and a
// positive value is the rawCount at which the payload ends.
size_t RecvState::ReadChunk(const uint8_t* data, size_t off, size_t len, bool& done) {
    done = false;
    size_t consumed = 0;
    // Taken before a leading backslash shortens len, so that a receive holding just the backslash
    // still makes rawCount nonzero and the next byte is not taken for a message start.
    const size_t unread = len;
    if (rawCount == 0) {
        if (data[off] == '$') {
            expected = 0;
        } else {
            expected = -1;
            if (data[off] == '\\') {
                ++off;
                --len;
                consumed = 1;
            }
        }
    }
    rawCount += static_cast<long long>(unread);

    if (expected == -1) {
        const size_t p = len ? FindHash(data, off, len) : std::string::npos;
        if (p != std::string::npos) {
            Append(partial, data, off, p - off);
            consumed += (p - off) + 1;
            done = true;
        } else {
            if (rawCount > m_maxMessageLength)
                throw MalformedStreamException("Message longer than " + std::to_string(m_maxMessageLength) + " bytes");
            Append(partial, data, off, len);
            consumed += len;
        }
        return consumed;
    }

    if (expected == 0) {
        const size_t p = FindHash(data, off, len);
        if (p == std::string::npos) {
            // A header is a sign and at most a few digits with blanks; a longer one is not a header.
            if (rawCount > 64) throw MalformedStreamException("Length header too long");
            Append(partial, data, off, len);
            consumed += len;
            return consumed;
        }
        Append(partial, data, off, p - off);
        consumed += (p - off) + 1;
        // The header is read where it was gathered, whose storage then holds the payload.
        const auto length = ParseLongText(std::string_view(partial).substr(1));
        if (!length) throw MalformedStreamException("Malformed length header: " + LoggedPiece(partial));
        if (*length < 0 || *length > m_maxMessageLength)
            throw MalformedStreamException("Length header out of range: " + LoggedPiece(partial));
        partial.clear();
        const long long L = *length;
        const long long rest = static_cast<long long>(off + len - p - 1);
        // A length of 0 also ends here, giving an empty message. The payload is counted, not
        // searched, so it may contain the end mark.
        if (L <= rest) {
            Append(partial, data, p + 1, static_cast<size_t>(L));
            consumed += static_cast<size_t>(L);
            done = true;
        } else {
            // The length has passed the cap check, so this reserves no more than the cap asks for
            // and later receives append without reallocating.
            partial.reserve(static_cast<size_t>(L));
            Append(partial, data, p + 1, static_cast<size_t>(rest));
            consumed += static_cast<size_t>(rest);
            // For "$5#hello" received first as "$5#he", rawCount is 5, L is 5 and rest is 2, so
            // expected is 8, the full framed length.
            expected = rawCount + L - rest;
        }
        return consumed;
    }

    // Inside a length-first payload.
    size_t k = len;
    // The chunk may run into the next message. Continuing that example with four more bytes,
    // rawCount is 9, so k is 3 and the last byte is left for the next call.
    if (rawCount > expected) k = len - static_cast<size_t>(rawCount - expected);
    Append(partial, data, off, k);
    consumed += k;
    if (rawCount >= expected) done = true;
    return consumed;
}

}  // namespace game
