// The clip byte forms against hand-made vectors, the span operations (trims, curve conversions) and the readers'
// answers to damaged or hostile bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "customanim/AnimationCurve.h"
#include "customanim/AnimSpans.h"
#include "customanim/ClipBytes.h"
#include "customanim/ClipTime.h"
#include "customanim/CustomAnimData.h"
#include "customanim/TrackPayloads.h"

using namespace game;

namespace {

// Writes each byte as two lowercase digits with single spaces between them. The loop reads
// unsigned chars, because a signed byte above 7f would give a negative index into the digits.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Unhex(const std::string& text) {
    std::string out;
    // Comparing i + 1 with the size avoids the unsigned wrap that size() - 1 would have on an
    // empty text, which simply gives no bytes. A single digit left at the end is ignored.
    for (size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
        i += 2;
    }
    return out;
}

// The arguments follow the encoded order: divisor, length, offset, keys. Length, offset and
// trimStart are all in ticks of the divisor and are narrowed to 16 bits.
AngleAnimData Span(int d, int l, int o, std::vector<KeyData> keys, int trimStart = 0) {
    AngleAnimData s;
    s.SetTimeDivident(d);
    s.l = static_cast<int16_t>(l);
    s.o = static_cast<int16_t>(o);
    s.k = std::move(keys);
    s.trimStart = static_cast<int16_t>(trimStart);
    return s;
}

std::vector<int> KeyTimes(const AngleAnimData& s) {
    std::vector<int> out;
    for (const auto& k : s.k) out.push_back(k.t);
    return out;
}

}  // namespace

// The bytes are MessagePack, and the key order is part of the expected form. In the first vector,
// 84 opens a map of four, a1 64 is the key d, and 3c is 60. The value 200 does not fit the
// one-byte form and becomes d1 00 c8.
TEST(ClipBytes, GoldenVectors) {
    EXPECT_EQ(Hex(ClipBytes::EncodeSpan(Span(60, 30, 12, {{0, 10}, {30, 200}}))),
              "84 a1 64 3c a1 6c 1e a1 6f 0c a1 6b 92 82 a1 74 00 a1 76 0a 82 a1 74 1e a1 76 d1 00 c8");
    // A default pack still writes both keys, with an empty array (90) for the tracks and 0 for the
    // kind.
    EXPECT_EQ(Hex(AnimDataPack().SerializeToBytes()), "82 a6 74 72 61 63 6b 73 90 a4 6b 69 6e 64 00");

    FlipAnimData flip;
    flip.SetTimeDivident(60);
    flip.l = 60;
    flip.f = true;
    EXPECT_EQ(Hex(TrackPayloads::EncodeFlip({flip})), "91 84 a1 64 3c a1 6c 3c a1 6f 00 a1 66 c3");

    // The text is left unset and is written as nil (c0), so its key is still present. Colour
    // channels from 128 up take three bytes each, since they are written as signed 16-bit numbers.
    SpeechAnimData speech;
    speech.SetTimeDivident(60);
    speech.l = 6;
    speech.c = {255, 0, 128, 255};
    speech.s = 1;
    EXPECT_EQ(Hex(ClipBytes::EncodeSpan(speech)),
              "86 a1 64 3c a1 6c 06 a1 6f 00 a1 74 c0 a1 63 84 a1 72 d1 00 ff a1 67 00 a1 62 d1 00 80 a1 61 d1 00 ff "
              "a1 73 01");
}

// The writer uses signed forms only: 128 becomes d1 00 80, although an unsigned byte could hold
// it. The cases sit on both sides of each change of form, such as -32 in one byte and -33 in two.
TEST(ClipBytes, IntegersTakeTheSmallestSignedForm) {
    struct Case {
        int value;
        const char* bytes;  // the key's value bytes
    } cases[] = {{0, "00"},          {127, "7f"},       {128, "d1 00 80"},   {255, "d1 00 ff"}, {-1, "ff"},
                 {-32, "e0"},        {-33, "d0 df"},    {-128, "d0 80"},     {-129, "d1 ff 7f"},
                 {32767, "d1 7f ff"}, {-32768, "d1 80 00"}};
    for (const auto& c : cases) {
        const auto bytes = ClipBytes::EncodeSpan(Span(60, 0, 0, {{0, static_cast<int16_t>(c.value)}}));
        // The span has one key and its value is written last, so everything after the final v name
        // is the encoded number. The 2 skips the name's length byte and its letter.
        const auto tail = Hex(bytes.substr(bytes.rfind("\xa1v") + 2));
        EXPECT_EQ(tail, c.bytes) << c.value;
        AngleAnimData back;
        ASSERT_TRUE(ClipBytes::DecodeSpan(bytes, back));
        EXPECT_EQ(back.k.at(0).v, c.value);
    }
}

TEST(ClipBytes, BinForms) {
    struct Case {
        size_t size;
        // The largest length a field could hold already moves to the next wider form: 255 is
        // written with c5, not c4 ff, and 65535 with c6.
        const char* head;
    } cases[] = {{0, "c4 00"}, {254, "c4 fe"}, {255, "c5 00 ff"}, {65534, "c5 ff fe"}, {65535, "c6 00 00 ff ff"}};
    for (const auto& c : cases) {
        AnimDataPack pack;
        pack.tracks.push_back({ECustomAnimatable::Body, std::string(c.size, 'x')});
        const auto bytes = pack.SerializeToBytes();
        // The literal is split because a hex escape takes in every hex digit that follows, and d
        // is one of them.
        const auto at = bytes.find("\xa1" "d") + 2;
        // Each byte takes three characters of the expected text, except the last, which takes two.
        // For "c5 00 ff", 8 / 3 + 1 gives 3 bytes to compare.
        const std::string head = Hex(bytes.substr(at, std::string(c.head).size() / 3 + 1));
        EXPECT_EQ(head, c.head) << c.size;
        AnimDataPack back;
        ASSERT_TRUE(back.DeserializeFromBytes(bytes, "v2"));
        EXPECT_EQ(back.tracks, pack.tracks);
    }
}

TEST(ClipBytes, PackVersions) {
    AnimDataPack pack;
    pack.kind = ECustomAnimKind::Jump;
    // Each payload is one byte, an empty array. The pack carries it as plain bytes and compares it
    // unchanged.
    pack.tracks = {{ECustomAnimatable::Head, "\x90"}, {ECustomAnimatable::Speech, "\x90"}};
    const auto v2 = pack.SerializeToBytes();

    AnimDataPack read;
    ASSERT_TRUE(read.DeserializeFromBytes(v2, "v2"));
    EXPECT_EQ(read.tracks, pack.tracks);
    EXPECT_EQ(read.kind, ECustomAnimKind::Jump);

    // v1: a bare array of the same tracks reads as a Normal clip, and writes back as v2.
    const std::string v1 = v2.substr(v2.find('\x92'), v2.find("\xa4kind") - v2.find('\x92'));
    AnimDataPack old;
    // The kind starts as Jump so that reading Normal afterwards shows that the v1 reader sets it,
    // not that it was left alone.
    old.kind = ECustomAnimKind::Jump;
    ASSERT_TRUE(old.DeserializeFromBytes(v1, "v1"));
    EXPECT_EQ(old.tracks, pack.tracks);
    EXPECT_EQ(old.kind, ECustomAnimKind::Normal);
    old.kind = ECustomAnimKind::Jump;
    EXPECT_EQ(old.SerializeToBytes(), v2);

    // The version must match exactly, including case. A refused read leaves the pack's earlier
    // tracks in place.
    for (const char* version : {"", "v3", "V2"}) {
        AnimDataPack kept = pack;
        EXPECT_FALSE(kept.DeserializeFromBytes(v2, version));
        EXPECT_EQ(kept.tracks, pack.tracks);
    }
    AnimDataPack kept = pack;
    EXPECT_FALSE(kept.DeserializeFromBytes(v1, "v2"));  // an array is not a pack map
    EXPECT_EQ(kept.tracks, pack.tracks);
}

TEST(ClipBytes, ReadersTakeDefaultsAndSkipUnknownKeys) {
    // {d: 60, k: [{t: 3, v: -5}], zz: [1, 2]}: no l, no o, an unknown key.
    AngleAnimData s;
    // The missing length reads as -1 and the missing offset as 0, the defaults of a new span. The
    // value of zz is an array, and the reader has to step over all of it.
    ASSERT_TRUE(ClipBytes::DecodeSpan(Unhex("83 a1 64 3c a1 6b 91 82 a1 74 03 a1 76 fb a2 7a 7a 92 01 02"), s));
    EXPECT_EQ(s.d, 60);
    EXPECT_EQ(s.l, -1);
    EXPECT_EQ(s.o, 0);
    ASSERT_EQ(s.k.size(), 1u);
    EXPECT_EQ(s.k[0].t, 3);
    EXPECT_EQ(s.k[0].v, -5);
    // Unsigned and wide integer forms are read too: {d: cc 3c, l: cd 00 10}.
    ASSERT_TRUE(ClipBytes::DecodeSpan(Unhex("82 a1 64 cc 3c a1 6c cd 00 10"), s));
    EXPECT_EQ(s.d, 60);
    EXPECT_EQ(s.l, 16);
    // A nil key list is empty; a nil text is absent.
    ASSERT_TRUE(ClipBytes::DecodeSpan(Unhex("82 a1 64 3c a1 6b c0"), s));
    EXPECT_TRUE(s.k.empty());
    SpeechAnimData sp;
    // The text is filled first, so the check can tell that nil clears an old value.
    sp.t = "x";
    ASSERT_TRUE(ClipBytes::DecodeSpan(Unhex("82 a1 64 3c a1 74 c0"), sp));
    EXPECT_FALSE(sp.t.has_value());
    // With no colour key the result is opaque black: the alpha default is 255, not 0.
    EXPECT_EQ(sp.c, (Color32{0, 0, 0, 255}));
    // nil tracks, u and l are empty lists.
    AnimDataPack pack;
    ASSERT_TRUE(pack.DeserializeFromBytes(Unhex("82 a6 74 72 61 63 6b 73 c0 a4 6b 69 6e 64 01"), "v2"));
    EXPECT_TRUE(pack.tracks.empty());
    // Both lists start with one span, so ending empty shows that a nil list replaces the old
    // content.
    std::vector<AngleAnimData> u{s}, l{s};
    ASSERT_TRUE(TrackPayloads::DecodeLimb(Unhex("82 a1 75 c0 a1 6c c0"), u, l));
    EXPECT_TRUE(u.empty());
    EXPECT_TRUE(l.empty());
}

TEST(ClipBytes, HostileBytesAreRefused) {
    const char* bad[] = {
        "",                                   // nothing
        "84 a1 64 3c a1 6c 1e a1 6f",         // truncated
        "81 a1 64 00",                        // d 0
        "81 a1 64 ff",                        // d -1
        "81 a1 6c d2 00 01 00 00",            // l beyond 16 bits
        "81 a1 6f cd 80 00",                  // o 32768
        "82 a1 64 3c a1 6b 91 82 a1 74 00 a1 76 d2 7f ff ff ff",  // key value beyond 16 bits
        "82 a1 64 3c a1 6b dd ff ff ff ff",   // array count far past the input
        "82 a1 64 3c a1 6b 91 c0",            // a nil key
        "82 a1 64 3c a1 6b a3 61 62 63",      // keys that are a text
        "92 01 02",                           // not a map
    };
    for (const char* hex : bad) {
        // The offset of 7 is a marker: it must still be there after each refusal, so a failed
        // decode may not leave a half-read span behind.
        AngleAnimData s = Span(60, 5, 7, {{1, 2}});
        EXPECT_FALSE(ClipBytes::DecodeSpan(Unhex(hex), s)) << hex;
        EXPECT_EQ(s.o, 7) << hex;
    }
    std::vector<FlipAnimData> flips;
    // A divisor of zero is refused inside a list too, since every conversion to seconds divides by
    // it.
    EXPECT_FALSE(TrackPayloads::DecodeFlip(Unhex("91 82 a1 64 00 a1 66 c3"), flips));
    SpeechAnimData sp;
    // Narrower fields have their own limits: 256 fits 16 bits but not the one-byte size, and a
    // colour channel cannot be negative.
    EXPECT_FALSE(ClipBytes::DecodeSpan(Unhex("82 a1 64 3c a1 73 d1 01 00"), sp));  // size 256
    EXPECT_FALSE(ClipBytes::DecodeSpan(Unhex("82 a1 64 3c a1 63 81 a1 72 ff"), sp));  // channel -1
    AnimDataPack pack;
    EXPECT_FALSE(pack.DeserializeFromBytes(Unhex("81 a6 74 72 61 63 6b 73 91 81 a1 74 cf ff ff ff ff ff ff ff ff"),
                                           "v2"));  // track kind beyond 32 bits
    // Deep nesting is refused, not recursed into.
    std::string deep(100000, '\x91');
    // The input is 100000 one-element arrays inside each other. It is read as v1 because that form
    // accepts an array at the top, so the nesting itself is what gets refused.
    EXPECT_FALSE(pack.DeserializeFromBytes(deep, "v1"));
}

TEST(ClipSpans, TimeGrid) {
    DiscreteTimeSpan s;
    EXPECT_EQ(s.d, 1);
    EXPECT_EQ(s.l, -1);
    EXPECT_EQ(s.o, 0);
    s.SetTimeDivident(60);
    EXPECT_EQ(s.ToIntTime(0.5f), 30);
    // Times round down, not towards zero: -0.01 s is -0.6 ticks and becomes -1.
    EXPECT_EQ(s.ToIntTime(-0.01f), -1);
    EXPECT_EQ(s.ToIntTime(std::numeric_limits<float>::quiet_NaN()), 0);
    // Values out of range stop at the limits of 16 bits, where ticks are stored. NaN has no
    // nearest limit and becomes 0.
    EXPECT_EQ(s.ToIntTime(std::numeric_limits<float>::infinity()), 32767);
    EXPECT_EQ(s.ToIntTime(-std::numeric_limits<float>::infinity()), -32768);
    EXPECT_EQ(s.ToIntTime(1e9f), 32767);
    // Every tick survives the round trip through seconds.
    for (int t = 0; t <= 32767; ++t) ASSERT_EQ(s.ToIntTime(s.ToFloatTime(t)), t) << t;
    // A span read with a divisor that was never cached computes it on first use.
    AngleAnimData a;
    // Decoding fills in the divisor without a call to SetTimeDivident on the new span. The two
    // times must still come out as 12 / 60 and 30 / 60.
    ASSERT_TRUE(ClipBytes::DecodeSpan(ClipBytes::EncodeSpan(Span(60, 30, 12, {})), a));
    EXPECT_FLOAT_EQ(a.fTimeOffset(), 0.2f);
    EXPECT_FLOAT_EQ(a.fLength(), 0.5f);
}

TEST(ClipSpans, ApproximateEqualityUsesTheDenormalFloor) {
    EXPECT_TRUE(ApproximatelyEqual(0.0f, 0.0f));
    EXPECT_FALSE(ApproximatelyEqual(0.0f, 1e-40f));
    // The tolerance grows with the values: a difference of about 0.0005 passes near 1000, but
    // 0.00001 is too much near 1. Around zero only the tiny floor is left, so even 1e-40 counts as
    // different.
    EXPECT_TRUE(ApproximatelyEqual(1000.0f, 1000.0005f));
    EXPECT_FALSE(ApproximatelyEqual(1.0f, 1.00001f));
}

// Trimming is pending when the start has been cut or when a key lies beyond the length. A key
// exactly on the length, at 30 of 30, is still inside.
TEST(ClipSpans, PendingTrimming) {
    EXPECT_FALSE(Span(60, 30, 0, {}).hasPendingTrimming());
    EXPECT_TRUE(Span(60, 30, 0, {}, 1).hasPendingTrimming());
    EXPECT_FALSE(Span(60, 30, 0, {{0, 0}, {30, 5}}).hasPendingTrimming());
    EXPECT_TRUE(Span(60, 30, 0, {{0, 0}, {31, 5}}).hasPendingTrimming());
}

// In the third case 10 ticks are cut from the start and the length is 20, so old ticks 10 to 30
// remain. The key at 15 moves to 5, and new keys are made at 0 and 20 for the cut edges. In the
// first case only the end is cut, and the key at 40 gives way to one at 30.
TEST(ClipSpans, TrimData) {
    struct Case {
        AngleAnimData span;
        std::vector<int> keys;
    } cases[] = {
        {Span(60, 30, 0, {{0, 0}, {20, 40}, {40, 80}}), {0, 20, 30}},
        {Span(60, 30, 0, {{0, 0}, {20, 40}, {30, 60}, {40, 80}}), {0, 20, 30}},
        {Span(60, 20, 10, {{0, 0}, {15, 30}, {40, 80}}, 10), {0, 5, 20}},
        {Span(60, 30, 0, {{0, 0}, {30, 60}}), {0, 30}},  // nothing pending
    };
    for (auto& c : cases) {
        auto s = c.span;
        // The curve and the start trim are saved first, because TrimData rewrites the keys and
        // sets trimStart to 0.
        const auto before = s.ToCurve();
        const int trim = s.trimStart;
        s.TrimData();
        EXPECT_EQ(KeyTimes(s), c.keys);
        EXPECT_EQ(s.trimStart, 0);
        EXPECT_FALSE(s.hasPendingTrimming());
        // The cut keys lie on the curve (floored to whole degrees).
        for (const auto& k : s.k) {
            // New key times count from the trimmed start, so the old trim is added back before the
            // lookup in the old curve. Dividing by 60 turns ticks into seconds.
            const float was = before.Evaluate((k.t + trim) / 60.0f);
            EXPECT_NEAR(k.v, std::floor(was), 1.0) << k.t;
        }
    }
    // The key at 30 that already sits there stays with its own value.
    auto s = Span(60, 30, 0, {{0, 0}, {20, 40}, {30, 61}, {40, 80}});
    s.TrimData();
    // A straight line between the neighbours at 20 and 40 would give 60 here, so 61 shows that the
    // existing key was kept.
    EXPECT_EQ(s.k.back().v, 61);
}

TEST(ClipSpans, CurveConversions) {
    auto s = Span(60, 60, 0, {{0, 10}, {30, 20}, {30, 99}, {60, -1}});
    const auto curve = s.ToCurve();
    ASSERT_EQ(curve.length(), 3);  // the second key at 30 is not added
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 20);
    // Outside its keys the curve holds the first or last value, and does not continue the slope.
    EXPECT_FLOAT_EQ(curve.Evaluate(-1), 10);
    EXPECT_FLOAT_EQ(curve.Evaluate(5), -1);
    AnimationCurve c;
    c.AddKey(0.1f, -0.2f);
    c.AddKey(0.25f, 7.9f);
    // The span's own divisor puts the times back on ticks: 0.1 s becomes 6 and 0.25 s becomes 15.
    // Values round down, so -0.2 becomes -1 and 7.9 becomes 7. The four old keys are replaced, and
    // a null curve leaves none.
    s.FromCurve(&c);
    ASSERT_EQ(s.k.size(), 2u);
    EXPECT_EQ(s.k[0].t, 6);
    EXPECT_EQ(s.k[0].v, -1);
    EXPECT_EQ(s.k[1].t, 15);
    EXPECT_EQ(s.k[1].v, 7);
    s.FromCurve(nullptr);
    EXPECT_TRUE(s.k.empty());
}

TEST(ClipSpans, PayloadsWriteTrimmedSpans) {
    // The upper span is cut at both ends, the lower one only at its end. The decoded keys must
    // show the trimmed times, although the spans passed in still have their trimming pending.
    std::vector<AngleAnimData> upper{Span(60, 20, 10, {{0, 0}, {15, 30}, {40, 80}}, 10)};
    std::vector<AngleAnimData> lower{Span(60, 20, 10, {{0, 0}, {40, 80}})};
    const auto bytes = TrackPayloads::EncodeLimb(upper, lower);
    std::vector<AngleAnimData> u, l;
    ASSERT_TRUE(TrackPayloads::DecodeLimb(bytes, u, l));
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(KeyTimes(u[0]), (std::vector<int>{0, 5, 20}));
    EXPECT_EQ(KeyTimes(l[0]), (std::vector<int>{0, 20}));
    // The assignment inside the call empties u, and the next line depends on that. An empty hinge
    // is a bare empty array, while an empty limb still writes both of its keys.
    EXPECT_EQ(Hex(TrackPayloads::EncodeHinge(u = {})), "90");
    EXPECT_EQ(Hex(TrackPayloads::EncodeLimb(u, l = {})), "82 a1 75 90 a1 6c 90");
}
