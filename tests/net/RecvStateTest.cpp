/*
 * Checks how a byte stream is cut into messages. A message either runs up to a '#', or starts with
 * "$<length>#" and then takes exactly that many bytes, where a '#' is ordinary content. Consume
 * accepts the stream in pieces of any size and keeps unfinished parts for the next call; Deliver
 * then hands over the completed messages, each as masked text and as raw bytes. The tests also
 * cover the size cap given to the constructor, the errors for bad headers and the storage kept
 * after delivery.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/IRemoteIOHandle.h"
#include "net/RecvState.h"

using namespace game;

namespace {

// Feeds each receive in turn, delivering after each; returns the messages each receive completed (one list
// per receive).
std::vector<std::vector<std::string>> Feed(RecvState& state, const std::vector<std::string>& receives) {
    // A receive that completes nothing still adds an empty list, so the result shows in which
    // receive a message became complete, not just that it did.
    std::vector<std::vector<std::string>> out;
    for (const auto& r : receives) {
        state.Consume(reinterpret_cast<const uint8_t*>(r.data()), r.size());
        // The reference stays valid only until the next emplace_back moves the lists, so it is
        // taken anew for each receive and used within that turn.
        auto& delivered = out.emplace_back();
        state.Deliver([&](const std::string&, const std::string& bytes) { delivered.push_back(bytes); });
    }
    return out;
}

// Receives and deliveries must have the same number of entries, since Feed returns one list per
// receive.
struct FramingCase {
    const char* name;
    std::vector<std::string> receives;
    std::vector<std::vector<std::string>> deliveries;
};

TEST(RecvStateTest, ReceiveSequencesAndTheirDeliveries) {
    const std::string twelve = "0123456789ab";
    // In "length-first then #-ended", "$5#" asks for five bytes: "ab" gives two and "cde" the
    // other three. The '#' after them is not part of the payload, so it ends a message of its own,
    // which is empty, and "Q" follows. The binary case passes its length because the text has a
    // zero byte, where a plain literal would stop.
    const FramingCase cases[] = {
        {"two messages in one receive", {"A#B#"}, {{"A", "B"}}},
        {"split over two receives", {"AB", "D#"}, {{}, {"ABD"}}},
        {"leading backslash dropped", {"\\X#"}, {{"X"}}},
        {"inner backslash kept", {"Y\\Z#"}, {{"Y\\Z"}}},
        {"backslash alone in a receive", {"\\", "Q#"}, {{}, {"Q"}}},
        {"backslash of a later message", {"A#\\B#"}, {{"A", "B"}}},
        {"length-first with # inside", {"$3#a#b"}, {{"a#b"}}},
        {"length-first then #-ended", {"$5#ab", "cde#Q#"}, {{}, {"abcde", "", "Q"}}},
        {"length header split", {"$1", "2#", twelve}, {{}, {}, {twelve}}},
        {"header with blanks", {"$ 2 #hi"}, {{"hi"}}},
        {"zero length", {"$0#K#"}, {{"", "K"}}},
        {"lone end mark", {"#"}, {{""}}},
        {"payload byte by byte", {"$", "3", "#", "x", "y", "z"}, {{}, {}, {}, {}, {}, {"xyz"}}},
        {"binary payload", {std::string("$3#\0\xff#", 6)}, {{std::string("\0\xff#", 3)}}},
        {"message after payload in same receive", {"$2#abMX\n1#"}, {{"ab", "MX\n1"}}},
        // The storage of delivered messages is read into again: nothing of them shows in the next ones.
        {"shorter after longer, delivered between", {"PU\n1 2 3 4 5 6 7 8 9#", "ab#", "c", "d#"}, {{"PU\n1 2 3 4 5 6 7 8 9"}, {"ab"}, {}, {"cd"}}},
        {"more messages than kept places, then fewer", {"aaaaaaaaaaaaaaaaaaaa#bbbbbbbbbbbbbbbbbbbb#c#d#e#f#", "g#h#"}, {{"aaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbb", "c", "d", "e", "f"}, {"g", "h"}}},
        {"length-first after a longer one", {"0123456789abcdefghij#", "$2#xy"}, {{"0123456789abcdefghij"}, {"xy"}}},
        {"header after a longer length-first payload", {"$20#0123456789abcdefghij", "$", "1#z"}, {{"0123456789abcdefghij"}, {}, {"z"}}},
        {"empty after a longer one", {"0123456789abcdefghij#", "#"}, {{"0123456789abcdefghij"}, {""}}},
    };
    for (const auto& c : cases) {
        // A new state for each case, so nothing unfinished runs over into the next.
        RecvState state;
        EXPECT_EQ(Feed(state, c.receives), c.deliveries) << c.name;
    }
}

TEST(RecvStateTest, SameMessagesWhateverTheSplit) {
    // Four messages that mix the framings. The "$6#" payload is M, C, a line break, '#' and two
    // more bytes, so its '#' must not end it. The backslash after it opens the next message and is
    // dropped.
    const std::string stream = "SN\n1\n2\n3\nS\nL\n#$6#MC\n#\xff\x01\\PU\n1 2#FM\n#";
    const std::vector<std::string> whole = [&] {
        RecvState s;
        s.Consume(reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
        return s.CompletedMessages();
    }();
    ASSERT_EQ(whole.size(), 4u);
    // Each cut leaves both parts non-empty, and between them the cuts fall inside the length
    // header, inside the payload and right after the backslash.
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        RecvState s;
        s.Consume(reinterpret_cast<const uint8_t*>(stream.data()), cut);
        s.Consume(reinterpret_cast<const uint8_t*>(stream.data()) + cut, stream.size() - cut);
        EXPECT_EQ(s.CompletedMessages(), whole) << "cut at " << cut;
    }
    RecvState bytewise;
    // The byte is read from a loop variable that is gone in the next turn, so the state has to
    // store it and cannot keep the pointer.
    for (char c : stream) bytewise.Consume(reinterpret_cast<const uint8_t*>(&c), 1);
    EXPECT_EQ(bytewise.CompletedMessages(), whole);
}

// A long message's storage is not kept once it is delivered: the stream holds about what its usual
// messages need, whatever the longest one was.
TEST(RecvStateTest, StorageOfALongMessageIsLetGo) {
    RecvState state;
    const std::string small = "PU\n1 2 3#";
    // Both lengths, 204800 and 3145728 bytes, are above the 131072 bytes allowed to remain, so
    // keeping either buffer would fail the check.
    for (size_t length : {size_t(200) << 10, size_t(3) << 20}) {
        const std::string big = "$" + std::to_string(length) + "#" + std::string(length, 'x');
        for (const std::string* receive : {&big, &small}) {
            state.Consume(reinterpret_cast<const uint8_t*>(receive->data()), receive->size());
            size_t got = 0;
            state.Deliver([&](const std::string&, const std::string& bytes) { got = bytes.size(); });
            // The end mark is not delivered, so the small message arrives one byte shorter than it
            // was sent.
            EXPECT_EQ(got, receive == &big ? length : small.size() - 1);
            EXPECT_LE(state.keptCapacity(), size_t(128) << 10) << "after a message of " << got << " bytes";
        }
    }
    // Masked texts too.
    const std::string high = "$" + std::to_string(300 << 10) + "#" + std::string(300 << 10, '\xff');
    state.Consume(reinterpret_cast<const uint8_t*>(high.data()), high.size());
    state.Deliver([](const std::string& text, const std::string&) { EXPECT_EQ(text.find('\xff'), std::string::npos); });
    EXPECT_LE(state.keptCapacity(), size_t(128) << 10);
}

TEST(RecvStateTest, MalformedHeadersAreErrors) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"not a number", "$x#"},
        {"negative", "$-5#abc"},
        {"two gigabytes", "$2147483648#"},
        {"beyond the cap", "$1025#"},
        {"beyond 64 bits", "$99999999999999999999999#"},
        {"header that never ends", "$" + std::string(100, '1')},
        {"#-ended message beyond the cap", std::string(2000, 'A')},
    };
    for (const auto& c : cases) {
        // With a cap of 1024, "$1025#" is refused on its header alone, before any payload arrives.
        // The two cases without an end mark have to fail while still incomplete, or a stream
        // without a '#' could grow the buffer without limit.
        RecvState state(1024);
        EXPECT_THROW(state.Consume(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
                     MalformedStreamException)
            << c.name;
    }
    // A header's text reaches the log (through the error) escaped.
    RecvState forged(1024);
    const std::string header = "$1\n[error] x\x1b#";
    try {
        forged.Consume(reinterpret_cast<const uint8_t*>(header.data()), header.size());
        // Reached only if Consume did not throw, which would otherwise let the test pass with
        // nothing checked.
        ADD_FAILURE() << "a header with a line break is malformed";
    } catch (const MalformedStreamException& e) {
        // The line break and the escape byte come out as visible characters, so header text cannot
        // start a log line of its own. The closing '#' is not part of the message.
        EXPECT_STREQ(e.what(), "Malformed length header: $1\\n[error] x\\x1B");
    }
    RecvState atCap(1024);
    // Exactly the cap is still accepted; the first refused length is 1025.
    const std::string ok = "$1024#" + std::string(1024, 'z');
    EXPECT_TRUE(atCap.Consume(reinterpret_cast<const uint8_t*>(ok.data()), ok.size()));
}

}  // namespace

namespace {

TEST(RecvStateTest, DeliveredTextHasBytesAbove127Masked) {
    RecvState state;
    const std::string plain = "PU\n1 2 3\n#";
    const std::string high = "PS\n5/0 h\xc3\xa9llo\n#";
    const std::string stream = plain + high + "$6#MC\n\xff\x80#";
    state.Consume(reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
    std::vector<std::pair<std::string, std::string>> got;
    std::vector<bool> shared;
    state.Deliver([&](const std::string& text, const std::string& bytes) {
        got.emplace_back(text, bytes);
        // Equal addresses mean that both arguments are one string. That is expected where nothing
        // needs masking; otherwise the text has to be a separate string so that the bytes stay as
        // received.
        shared.push_back(&text == &bytes);
    });
    // Masking goes byte by byte: the two bytes of one accented letter become two question marks,
    // so text and bytes have the same length and positions match between them.
    const std::vector<std::pair<std::string, std::string>> want = {
        {"PU\n1 2 3\n", "PU\n1 2 3\n"},
        {"PS\n5/0 h??llo\n", "PS\n5/0 h\xc3\xa9llo\n"},
        {"MC\n??#", "MC\n\xff\x80#"},
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(shared, (std::vector<bool>{true, false, false})) << "a plain message is not copied";
    EXPECT_EQ(state.completedCount(), 0u);
    // A later, shorter message with such bytes gets its own text, not what is left of the longer one.
    const std::string shorter = "PS\n\xe9\n#";
    state.Consume(reinterpret_cast<const uint8_t*>(shorter.data()), shorter.size());
    std::string text;
    state.Deliver([&](const std::string& t, const std::string&) { text = t; });
    EXPECT_EQ(text, "PS\n?\n");
    // Words with several such bytes, every value of them, beside plain ones.
    std::string mixed, mixedWant;
    // In each pair exactly one of b and 255 - b is above 127. The high byte comes second in the
    // first half of the loop and first in the second half, so both alternating patterns within a
    // word are tried.
    for (int b = 0; b < 256; ++b) {
        mixed += static_cast<char>(b);
        mixed += static_cast<char>(255 - b);
        mixedWant += b > 127 ? '?' : static_cast<char>(b);
        mixedWant += 255 - b > 127 ? '?' : static_cast<char>(255 - b);
    }
    EXPECT_EQ(RecvState::MaskedText(mixed), mixedWant);
    // Every length around the eight-byte steps of the mask.
    for (size_t n = 0; n < 20; ++n)
        for (size_t at = 0; at < n; ++at) {
            std::string bytes(n, 'a');
            // One high byte at every position of every length from 1 to 19 covers full eight-byte
            // steps as well as the shorter rest after them. The value changes with the position,
            // from 0x80 to 0x92.
            bytes[at] = static_cast<char>(0x80 + at);
            std::string want(n, 'a');
            want[at] = '?';
            EXPECT_TRUE(RecvState::HasHighBytes(bytes));
            EXPECT_EQ(RecvState::MaskedText(bytes), want) << n << " " << at;
            // The question mark is itself below 128, so a masked text has no high bytes left to
            // find.
            EXPECT_FALSE(RecvState::HasHighBytes(want));
        }
}

}  // namespace
