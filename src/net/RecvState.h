#pragma once
// The receive side of one connection: assembles messages from the bytes of successive receives. A message
// ends with "#" (a backslash that begins it is dropped), or comes length-first as "$", the decimal payload
// length, "#" and the payload; the completed message is delivered without its framing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/SyncedBool.h"

namespace game {

// A job handed between the worker thread and the main thread: the main thread acts on it once finished.
struct IOJob {
    SyncedBool finished;
};

class RecvState : public IOJob {
public:
    static constexpr int kBufferSize = 1024;
    static constexpr int kDefaultMaxMessageLength = 16 << 20;

    explicit RecvState(int maxMessageLength = kDefaultMaxMessageLength) : m_maxMessageLength(maxMessageLength) {}

    // Runs the chunk reader over the first n bytes of data (the receive loop's inner loop); completed
    // messages are appended to `completed`. True when at least one message completed. Throws
    // MalformedStreamException for a length header that is not a number, is negative or beyond the cap,
    // and for a "#"-ended message that grows beyond the cap.
    bool Consume(const uint8_t* data, size_t n);
    bool ConsumeBuffer(size_t n) { return Consume(buffer.data(), n); }

    // One step of the chunk reader over data[off, off + len): the count of bytes consumed; a completed
    // message is moved into message and `done` is set.
    size_t ReadChunk(const uint8_t* data, size_t off, size_t len, std::string& message, bool& done);

    int maxMessageLength() const { return m_maxMessageLength; }

    // Hands every completed message to fn(text, bytes) and forgets it: text is the message with the bytes
    // above 127 replaced by "?" (the same string as bytes when there are none, so that only such messages
    // are copied).
    template <typename Fn>
    void Deliver(Fn&& fn) {
        for (const std::string& bytes : completed) {
            if (!HasHighBytes(bytes)) {
                fn(bytes, bytes);
                continue;
            }
            MaskInto(bytes, m_masked);
            fn(m_masked, bytes);
        }
        completed.clear();
        if (m_masked.capacity() > kKeptMaskedCapacity) std::string().swap(m_masked);
    }
    // Whether any byte is above 127; the text with such bytes replaced by "?".
    static bool HasHighBytes(std::string_view bytes);
    static std::string MaskedText(std::string_view bytes);
    static void MaskInPlace(std::string& bytes);
    // The masked text of bytes into `to` (its storage reused).
    static void MaskInto(std::string_view bytes, std::string& to);

    std::array<uint8_t, kBufferSize> buffer{};
    std::string partial;  // the message read so far (its length header while that is read)
    long long rawCount = 0;
    long long expected = -1;
    std::vector<std::string> completed;

    // Written by the worker before it sets `failed`; read by the main thread only after.
    std::exception_ptr exception;
    SyncedBool failed;

private:
    static constexpr size_t kKeptMaskedCapacity = 64 << 10;

    int m_maxMessageLength;
    std::string m_masked;  // the text handed on for a message with bytes above 127 (main thread only)
};

}  // namespace game
