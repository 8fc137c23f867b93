/*
 * Writes each kind of span as one map and reads it back. The three base fields come first and are
 * shared by all kinds through WriteBase and ReadSpan; each kind adds its own keys, on reading
 * through a callback. Keys may arrive in any order, and an absent one leaves the field's default.
 */
#include "customanim/ClipRecordCodec.h"

namespace game::ClipRecordCodec {

using namespace ClipMsgPack;

namespace {

// Opens the map for the base and own fields together, so the caller must write exactly ownFields
// more pairs. A speech span passes 3, which makes a map of 6.
void WriteBase(Writer& w, const DiscreteTimeSpan& s, size_t ownFields) {
    w.Map(3 + ownFields);
    w.Str("d");
    w.Int(s.d);
    w.Str("l");
    w.Int(s.l);
    w.Str("o");
    w.Int(s.o);
}

// Reads one of the base fields; answers whether the key was one of them (ok tells whether it read).
bool ReadBaseField(std::string_view key, const msgpack::object& v, DiscreteTimeSpan& s, bool& ok) {
    if (key == "d") {
        int16_t d = 1;
        ok = ReadInt16(v, d);
        if (ok) s.SetTimeDivident(d);
        return true;
    }
    // The comma keeps two answers apart: ok tells whether the value read, and the returned true
    // that the key was a base field.
    if (key == "l") return ok = ReadInt16(v, s.l), true;
    if (key == "o") return ok = ReadInt16(v, s.o), true;
    return false;
}

// Tries the base fields first, so own never sees "d", "l" or "o".
template <typename Span, typename Own>
bool ReadSpan(const msgpack::object& o, Span& out, Own&& own) {
    Span span;
    const bool ok = ForEachEntry(o, [&](std::string_view key, const msgpack::object& v) {
        bool read = true;
        if (ReadBaseField(key, v, span, read)) return read;
        return own(key, v, span);
    });
    // Tested after the whole map, so the final divisor counts whatever the order or repetition of
    // the keys, and a map without "d" is judged by the default.
    if (!ok || span.d <= 0) return false;
    out = std::move(span);
    return true;
}

bool ReadKey(const msgpack::object& o, KeyData& key) {
    return ForEachEntry(o, [&](std::string_view k, const msgpack::object& v) {
        if (k == "t") return ReadInt16(v, key.t);
        if (k == "v") return ReadInt16(v, key.v);
        return true;
    });
}

// Each channel must be an integer from 0 to 255; one bad channel refuses the colour and with it
// the span.
bool ReadColor(const msgpack::object& o, Color32& c) {
    return ForEachEntry(o, [&](std::string_view k, const msgpack::object& v) {
        if (k == "r") return ReadByte(v, c.r);
        if (k == "g") return ReadByte(v, c.g);
        if (k == "b") return ReadByte(v, c.b);
        if (k == "a") return ReadByte(v, c.a);
        return true;
    });
}

}  // namespace

void Write(Writer& w, const AngleAnimData& span) {
    WriteBase(w, span, 1);
    w.Str("k");
    w.Array(span.k.size());
    for (const auto& key : span.k) {
        w.Map(2);
        w.Str("t");
        w.Int(key.t);
        w.Str("v");
        w.Int(key.v);
    }
}

void Write(Writer& w, const FlipAnimData& span) {
    WriteBase(w, span, 1);
    w.Str("f");
    w.Bool(span.f);
}

void Write(Writer& w, const SpeechAnimData& span) {
    WriteBase(w, span, 3);
    w.Str("t");
    w.OptStr(span.t);
    w.Str("c");
    // The colour is a nested map and counts as a single entry of the span's own three.
    w.Map(4);
    w.Str("r");
    w.Int(span.c.r);
    w.Str("g");
    w.Int(span.c.g);
    w.Str("b");
    w.Int(span.c.b);
    w.Str("a");
    w.Int(span.c.a);
    w.Str("s");
    w.Int(span.s);
}

bool Read(const msgpack::object& o, AngleAnimData& out) {
    return ReadSpan(o, out, [](std::string_view key, const msgpack::object& v, AngleAnimData& s) {
        if (key != "k") return true;
        // Makes a repeated "k" replace the earlier keys instead of adding to them.
        s.k.clear();
        return ForEachElement(v, [&](const msgpack::object& e) {
            KeyData key;
            if (!ReadKey(e, key)) return false;
            s.k.push_back(key);
            return true;
        });
    });
}

bool Read(const msgpack::object& o, FlipAnimData& out) {
    return ReadSpan(o, out, [](std::string_view key, const msgpack::object& v, FlipAnimData& s) {
        return key == "f" ? ReadBool(v, s.f) : true;
    });
}

bool Read(const msgpack::object& o, SpeechAnimData& out) {
    return ReadSpan(o, out, [](std::string_view key, const msgpack::object& v, SpeechAnimData& s) {
        // Nil stays an absent text, distinct from an empty one, which matches what OptStr writes.
        if (key == "t") return ReadOptStr(v, s.t);
        if (key == "c") return ReadColor(v, s.c);
        if (key == "s") return ReadByte(v, s.s);
        return true;
    });
}

}  // namespace game::ClipRecordCodec
