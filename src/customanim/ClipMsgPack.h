#pragma once
// The MessagePack writer and reader helpers of the clip byte forms (used by ClipBytes and TrackPayloads only).
// The writer takes msgpack-cxx's packer where its choice of form is the clip form's (fixint, int8, the fixed
// int16/int32 forms, texts, arrays, maps) and writes the bin header itself, since bin8 stops at 254 bytes here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <msgpack.hpp>

namespace game::ClipMsgPack {

class Writer {
public:
    void Int(int64_t v);
    void Bool(bool b);
    void Nil();
    void Str(std::string_view s);
    void OptStr(const std::optional<std::string>& s);
    void Bin(std::string_view b);
    void Array(size_t n);
    void Map(size_t n);
    void Raw(std::string_view bytes) { m_out.append(bytes); }
    std::string Take() { return std::move(m_out); }

private:
    struct Sink {
        std::string* out;
        void write(const char* p, size_t n) { out->append(p, n); }
    };
    msgpack::packer<Sink> Packer() { return msgpack::packer<Sink>(m_sink); }

    std::string m_out;
    Sink m_sink{&m_out};
};

// One parsed input. Every length in it is bounded by the input's size and the nesting by a fixed depth.
class Document {
public:
    bool Parse(std::string_view bytes);
    const msgpack::object& root() const { return m_handle.get(); }

private:
    msgpack::object_handle m_handle;
};

bool IsNil(const msgpack::object& o);
bool ReadInt(const msgpack::object& o, int64_t& out);
bool ReadInt16(const msgpack::object& o, int16_t& out);
bool ReadInt32(const msgpack::object& o, int32_t& out);
bool ReadByte(const msgpack::object& o, uint8_t& out);
bool ReadBool(const msgpack::object& o, bool& out);
// A text; nil gives absent.
bool ReadOptStr(const msgpack::object& o, std::optional<std::string>& out);
// A text; nil gives the empty text.
bool ReadStr(const msgpack::object& o, std::string& out);
// Bytes; nil gives none.
bool ReadBin(const msgpack::object& o, std::string& out);

// Calls fn(key, value) for every entry of a map whose key is a text (other keys are skipped); false when o is not
// a map or fn answers false.
template <typename Fn>
bool ForEachEntry(const msgpack::object& o, Fn&& fn) {
    if (o.type != msgpack::type::MAP) return false;
    for (uint32_t i = 0; i < o.via.map.size; ++i) {
        const auto& kv = o.via.map.ptr[i];
        if (kv.key.type != msgpack::type::STR) continue;
        if (!fn(std::string_view(kv.key.via.str.ptr, kv.key.via.str.size), kv.val)) return false;
    }
    return true;
}

// Calls fn(element) for every element of an array; nil is an empty array; false for anything else.
template <typename Fn>
bool ForEachElement(const msgpack::object& o, Fn&& fn) {
    if (IsNil(o)) return true;
    if (o.type != msgpack::type::ARRAY) return false;
    for (uint32_t i = 0; i < o.via.array.size; ++i)
        if (!fn(o.via.array.ptr[i])) return false;
    return true;
}

}  // namespace game::ClipMsgPack
