/*
 * Writes MessagePack values into a growing string and reads typed values out of parsed objects.
 * Document::Parse turns the library's exceptions into false, and the Read functions check type and
 * range before they store anything, so callers only have to pass false upwards. Nil is accepted
 * for texts and bytes, but not for numbers or booleans.
 */
#include "customanim/ClipMsgPack.h"

#include <limits>

namespace game::ClipMsgPack {

// Picks the smallest signed form that holds v and never an unsigned one. So 127 takes one byte,
// while 200 goes past the int8 range and becomes d1 00 c8, three bytes.
void Writer::Int(int64_t v) {
    auto pk = Packer();
    if (v >= -128 && v <= 127)
        pk.pack_int8(static_cast<int8_t>(v));  // fixint, negative fixint or int8
    else if (v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max())
        pk.pack_fix_int16(static_cast<int16_t>(v));
    else if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        pk.pack_fix_int32(static_cast<int32_t>(v));
    else
        pk.pack_fix_int64(v);
}

void Writer::Bool(bool b) {
    auto pk = Packer();
    if (b)
        pk.pack_true();
    else
        pk.pack_false();
}

void Writer::Nil() { Packer().pack_nil(); }

void Writer::Str(std::string_view s) {
    auto pk = Packer();
    pk.pack_str(static_cast<uint32_t>(s.size()));
    pk.pack_str_body(s.data(), static_cast<uint32_t>(s.size()));
}

void Writer::OptStr(const std::optional<std::string>& s) {
    if (s)
        Str(*s);
    else
        Nil();
}

// Each header form stops one short of its limit: 254 bytes get a bin8 header, 255 get c5 00 ff,
// and 65535 get c6 00 00 ff ff. Lengths are written high byte first, as MessagePack requires.
void Writer::Bin(std::string_view b) {
    const size_t n = b.size();
    if (n <= 254) {
        Packer().pack_bin(static_cast<uint32_t>(n));
    } else if (n <= 65534) {
        m_out.push_back(static_cast<char>(0xc5));
        m_out.push_back(static_cast<char>((n >> 8) & 0xff));
        m_out.push_back(static_cast<char>(n & 0xff));
    } else {
        m_out.push_back(static_cast<char>(0xc6));
        for (int shift = 24; shift >= 0; shift -= 8) m_out.push_back(static_cast<char>((n >> shift) & 0xff));
    }
    m_out.append(b);
}

void Writer::Array(size_t n) { Packer().pack_array(static_cast<uint32_t>(n)); }
void Writer::Map(size_t n) { Packer().pack_map(static_cast<uint32_t>(n)); }

bool Document::Parse(std::string_view bytes) {
    // No element can take less than one byte, so no count may pass the input's size.
    const size_t n = bytes.size();
    // The limits are for array, map, text, binary and extension sizes, then for nesting depth. A
    // short input that announces a huge array is refused before its elements are allocated.
    const msgpack::unpack_limit limit(n, n, n, n, n, 32);
    try {
        size_t offset = 0;
        m_handle = msgpack::unpack(bytes.data(), n, offset, nullptr, nullptr, limit);
        return true;
    } catch (...) {
        // Drops the objects of an earlier parse, so that root() is nil after a failure.
        m_handle = msgpack::object_handle();
        return false;
    }
}

bool IsNil(const msgpack::object& o) { return o.type == msgpack::type::NIL; }

bool ReadInt(const msgpack::object& o, int64_t& out) {
    if (o.type == msgpack::type::POSITIVE_INTEGER) {
        // A larger value would turn negative in the cast below.
        if (o.via.u64 > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
        out = static_cast<int64_t>(o.via.u64);
        return true;
    }
    if (o.type == msgpack::type::NEGATIVE_INTEGER) {
        out = o.via.i64;
        return true;
    }
    return false;
}

// Tests the range before narrowing, so 300 for a byte is refused and not cut to 44. A refused
// value leaves out unchanged.
template <typename T>
static bool ReadRanged(const msgpack::object& o, T& out, int64_t lo, int64_t hi) {
    int64_t v = 0;
    if (!ReadInt(o, v) || v < lo || v > hi) return false;
    out = static_cast<T>(v);
    return true;
}

bool ReadInt16(const msgpack::object& o, int16_t& out) { return ReadRanged(o, out, -32768, 32767); }
bool ReadInt32(const msgpack::object& o, int32_t& out) {
    return ReadRanged(o, out, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}
bool ReadByte(const msgpack::object& o, uint8_t& out) { return ReadRanged(o, out, 0, 255); }

bool ReadBool(const msgpack::object& o, bool& out) {
    if (o.type != msgpack::type::BOOLEAN) return false;
    out = o.via.boolean;
    return true;
}

bool ReadOptStr(const msgpack::object& o, std::optional<std::string>& out) {
    if (IsNil(o)) {
        out.reset();
        return true;
    }
    if (o.type != msgpack::type::STR) return false;
    out = std::string(o.via.str.ptr, o.via.str.size);
    return true;
}

bool ReadStr(const msgpack::object& o, std::string& out) {
    std::optional<std::string> s;
    if (!ReadOptStr(o, s)) return false;
    out = s.value_or("");
    return true;
}

// Copies the bytes, so out stays valid after the Document is gone.
bool ReadBin(const msgpack::object& o, std::string& out) {
    if (IsNil(o)) {
        out.clear();
        return true;
    }
    if (o.type != msgpack::type::BIN) return false;
    out.assign(o.via.bin.ptr, o.via.bin.size);
    return true;
}

}  // namespace game::ClipMsgPack
