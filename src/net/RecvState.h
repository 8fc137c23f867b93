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

    explicit RecvState(int maxMessageLength = kDefaultMaxMessageLength) : m_maxMessageLength(maxMessageLength) {
        m_completed.reserve(kPlaces);
    }

    // Runs the chunk reader over the first n bytes of data (the receive loop's inner loop); completed
    // messages are kept until the next Deliver. True when at least one message completed. Throws
    // MalformedStreamException for a length header that is not a number, is negative or beyond the cap,
    // and for a "#"-ended message that grows beyond the cap.
    bool Consume(const uint8_t* data, size_t n);
    bool ConsumeBuffer(size_t n) { return Consume(buffer.data(), n); }

    // One step of the chunk reader over data[off, off + len): the count of bytes consumed; `done` is set
    // when the message read so far (`partial`) is complete.
    size_t ReadChunk(const uint8_t* data, size_t off, size_t len, bool& done);

    // The messages completed and not yet delivered, in order.
    size_t completedCount() const { return m_completedCount; }
    std::vector<std::string> CompletedMessages() const {
        return {m_completed.begin(), m_completed.begin() + static_cast<std::ptrdiff_t>(m_completedCount)};
    }
    // The bytes held for the next messages: the storage of the message being read and of the places of
    // delivered ones, kept so that the next messages of the stream are read into it.
    size_t keptCapacity() const;

    int maxMessageLength() const { return m_maxMessageLength; }

    // Hands every completed message to fn(text, bytes) and forgets it: text is the message with the bytes
    // above 127 replaced by "?" (the same string as bytes when there are none, so that only such messages
    // are copied).
    template <typename Fn>
    void Deliver(Fn&& fn) {
        for (size_t i = 0; i < m_completedCount; ++i) {
            const std::string& bytes = m_completed[i];
            if (!HasHighBytes(bytes)) {
                fn(bytes, bytes);
                continue;
            }
            MaskInto(bytes, m_masked);
            fn(m_masked, bytes);
        }
        ForgetDelivered();
        if (m_masked.capacity() > kKeptCapacity) std::string().swap(m_masked);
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

    // Written by the worker before it sets `failed`; read by the main thread only after.
    std::exception_ptr exception;
    SyncedBool failed;

private:
    // What a kept text may hold past its message; a larger one is let go once delivered.
    static constexpr size_t kKeptCapacity = 64 << 10;
    // Places for the messages of one receive made at once (a receive completes a few as a rule).
    static constexpr size_t kPlaces = 4;

    // The completed message (in `partial`) into the next place of the list, `partial` left empty with the
    // storage of a message delivered before.
    void Complete();
    void ForgetDelivered();

    // The completed messages are the first m_completedCount; the places after them hold the storage (and
    // the text) of messages delivered before.
    std::vector<std::string> m_completed;
    size_t m_completedCount = 0;
    int m_maxMessageLength;
    std::string m_masked;  // the text handed on for a message with bytes above 127 (main thread only)
};

}  // namespace game
