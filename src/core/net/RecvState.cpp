/*
 * Cuts a byte stream into messages, however the bytes are split between calls. Consume calls
 * ReadChunk until the input is used up; ReadChunk takes bytes for one message and keeps its
 * partial text in chunks, its raw byte count in rawCount and its reading mode in expected. A
 * message either runs to a '#', or starts with '$', a length and '#', followed by that many bytes.
 * A bad or too large length header raises MalformedStreamException.
 */
#include "core/net/RecvState.h"

#include <algorithm>
#include <cstring>

#include "core/NumberText.h"
#include "core/net/IRemoteIOHandle.h"

namespace game {

namespace {

// The result counts from data, not from off; npos means no '#' within len bytes.
size_t FindHash(const uint8_t* data, size_t off, size_t len) {
    const void* p = std::memchr(data + off, '#', len);
    return p ? static_cast<size_t>(static_cast<const uint8_t*>(p) - data) : std::string::npos;
}

std::string Bytes(const uint8_t* data, size_t off, size_t count) {
    return std::string(reinterpret_cast<const char*>(data + off), count);
}

}  // namespace

std::string RecvState::JoinChunks() {
    // Moving leaves a spent string in chunks, so the list must be cleared after joining.
    if (chunks.size() == 1) return std::move(chunks.front());
    size_t total = 0;
    for (auto& c : chunks) total += c.size();
    std::string out;
    out.reserve(total);
    for (auto& c : chunks) out += c;
    return out;
}

bool RecvState::Consume(const uint8_t* data, size_t n) {
    bool any = false;
    size_t offset = 0;
    while (offset < n) {
        std::string message;
        bool done = false;
        offset += ReadChunk(data, offset, n - offset, message, done);
        if (done) {
            completed.push_back(std::move(message));
            chunks.clear();
            // A zero count makes the next byte be read as the start of a new message.
            rawCount = 0;
            any = true;
        }
    }
    return any;
}

size_t RecvState::ReadChunk(const uint8_t* data, size_t off, size_t len, std::string& message, bool& done) {
    done = false;
    size_t consumed = 0;
    const size_t unread = len;
    if (rawCount == 0) {
        if (data[off] == '$') {
            expected = 0;
        } else {
            expected = -1;
            // A leading backslash is dropped and lets a text begin with '$': "\$5#" gives "$5".
            if (data[off] == '\\') {
                ++off;
                --len;
                consumed = 1;
            }
        }
    }
    // Counts the skipped backslash too, so a piece holding only that byte leaves the count
    // non-zero and the next byte is not taken for a start.
    rawCount += static_cast<long long>(unread);

    if (expected == -1) {
        const size_t p = len ? FindHash(data, off, len) : std::string::npos;
        if (p != std::string::npos) {
            chunks.push_back(Bytes(data, off, p - off));
            consumed += (p - off) + 1;
            message = JoinChunks();
            done = true;
        } else {
            if (rawCount > m_maxMessageLength)
                throw MalformedStreamException("Message longer than " + std::to_string(m_maxMessageLength) + " bytes");
            chunks.push_back(Bytes(data, off, len));
            consumed += len;
        }
        return consumed;
    }

    if (expected == 0) {
        const size_t p = FindHash(data, off, len);
        if (p == std::string::npos) {
            // A header is a sign and at most a few digits with blanks; a longer one is not a header.
            if (rawCount > 64) throw MalformedStreamException("Length header too long");
            chunks.push_back(Bytes(data, off, len));
            consumed += len;
            return consumed;
        }
        chunks.push_back(Bytes(data, off, p - off));
        consumed += (p - off) + 1;
        const std::string header = JoinChunks();
        // Keeps the header text out of the payload.
        chunks.clear();
        const auto length = ParseLongText(std::string_view(header).substr(1));
        if (!length) throw MalformedStreamException("Malformed length header: " + header);
        if (*length < 0 || *length > m_maxMessageLength)
            throw MalformedStreamException("Length header out of range: " + header);
        const long long L = *length;
        const long long rest = static_cast<long long>(off + len - p - 1);
        if (L <= rest) {
            chunks.push_back(Bytes(data, p + 1, static_cast<size_t>(L)));
            consumed += static_cast<size_t>(L);
            message = JoinChunks();
            done = true;
        } else {
            chunks.push_back(Bytes(data, p + 1, static_cast<size_t>(rest)));
            consumed += static_cast<size_t>(rest);
            // The raw count at which the payload ends: after "$5#ab" it is 5 + 5 - 2 = 8.
            expected = rawCount + L - rest;
        }
        return consumed;
    }

    // Inside a length-first payload.
    size_t k = len;
    // Bytes past the end belong to the next message: if "cde$" follows that example, the count is
    // 9 and k = 4 - 1 = 3.
    if (rawCount > expected) k = len - static_cast<size_t>(rawCount - expected);
    chunks.push_back(Bytes(data, off, k));
    consumed += k;
    if (rawCount >= expected) {
        message = JoinChunks();
        done = true;
    }
    return consumed;
}

}  // namespace game
