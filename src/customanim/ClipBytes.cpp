/*
 * Turns spans, track packs and clip file records into MessagePack bytes and back. The encoders
 * fill one Writer and hand over its buffer with Take; the decoders parse the bytes into a Document
 * and copy the fields out of its objects. Span fields are left to ClipRecordCodec, while packs and
 * file records are walked here. Each decoder fills a local record and moves it to the caller's
 * only after the whole read succeeded, so a refused input leaves out as it was.
 */
#include "customanim/ClipBytes.h"

#include "customanim/ClipMsgPack.h"
#include "customanim/ClipRecordCodec.h"

namespace game::ClipBytes {

using namespace ClipMsgPack;

namespace {

template <typename Span>
std::string EncodeOne(const Span& span) {
    Writer w;
    ClipRecordCodec::Write(w, span);
    return w.Take();
}

template <typename Span>
bool DecodeOne(std::string_view bytes, Span& out) {
    // The objects being read belong to doc, so it has to stay alive until the span is filled.
    Document doc;
    if (!doc.Parse(bytes)) return false;
    Span span;
    if (!ClipRecordCodec::Read(doc.root(), span)) return false;
    out = std::move(span);
    return true;
}

void WriteTrack(Writer& w, const TrackData& track) {
    w.Map(2);
    w.Str("t");
    w.Int(static_cast<int32_t>(track.t));
    w.Str("d");
    // The payload goes in as opaque bytes, so a pack can be read without knowing the form of each
    // track's data.
    w.Bin(track.d);
}

bool ReadTrack(const msgpack::object& o, TrackData& out) {
    return ForEachEntry(o, [&](std::string_view key, const msgpack::object& v) {
        if (key == "t") {
            int32_t t = 0;
            if (!ReadInt32(v, t)) return false;
            out.t = static_cast<ECustomAnimatable>(t);
            return true;
        }
        if (key == "d") return ReadBin(v, out.d);
        // An unknown key must answer true, since false ends the walk and refuses the whole pack.
        return true;
    });
}

bool ReadTracks(const msgpack::object& o, std::vector<TrackData>& out) {
    return ForEachElement(o, [&](const msgpack::object& e) {
        TrackData track;
        if (!ReadTrack(e, track)) return false;
        out.push_back(std::move(track));
        return true;
    });
}

}  // namespace

std::string EncodeSpan(const AngleAnimData& span) { return EncodeOne(span); }
std::string EncodeSpan(const FlipAnimData& span) { return EncodeOne(span); }
std::string EncodeSpan(const SpeechAnimData& span) { return EncodeOne(span); }
bool DecodeSpan(std::string_view bytes, AngleAnimData& out) { return DecodeOne(bytes, out); }
bool DecodeSpan(std::string_view bytes, FlipAnimData& out) { return DecodeOne(bytes, out); }
bool DecodeSpan(std::string_view bytes, SpeechAnimData& out) { return DecodeOne(bytes, out); }

std::string EncodePack(const AnimDataPack& pack) {
    Writer w;
    // The count must equal the key and value pairs written below, because the Writer does not
    // check it.
    w.Map(2);
    w.Str("tracks");
    w.Array(pack.tracks.size());
    for (const auto& t : pack.tracks) WriteTrack(w, t);
    w.Str("kind");
    w.Int(static_cast<int32_t>(pack.kind));
    return w.Take();
}

bool DecodePackV2(std::string_view bytes, AnimDataPack& out) {
    Document doc;
    if (!doc.Parse(bytes)) return false;
    AnimDataPack pack;
    const bool ok = ForEachEntry(doc.root(), [&](std::string_view key, const msgpack::object& v) {
        if (key == "tracks") {
            // ReadTracks appends, so a repeated "tracks" key would add up without this; now the
            // last one counts.
            pack.tracks.clear();
            return ReadTracks(v, pack.tracks);
        }
        if (key == "kind") {
            int32_t kind = 0;
            if (!ReadInt32(v, kind)) return false;
            pack.kind = static_cast<ECustomAnimKind>(kind);
        }
        return true;
    });
    if (!ok) return false;
    out = std::move(pack);
    return true;
}

bool DecodePackV1(std::string_view bytes, std::vector<TrackData>& out) {
    Document doc;
    if (!doc.Parse(bytes)) return false;
    // ReadTracks takes nil for an empty list, so this test is what keeps a lone nil from passing
    // as a pack.
    if (doc.root().type != msgpack::type::ARRAY) return false;
    std::vector<TrackData> tracks;
    if (!ReadTracks(doc.root(), tracks)) return false;
    out = std::move(tracks);
    return true;
}

std::string EncodeContents(const AnimContents& c) {
    Writer w;
    w.Map(4);
    w.Str("guid");
    w.Str(c.guid);
    w.Str("name");
    w.Str(c.name);
    w.Str("rawData");
    w.Bin(c.rawData);
    w.Str("version");
    w.Str(c.version);
    return w.Take();
}

bool DecodeContents(std::string_view bytes, AnimContents& out) {
    Document doc;
    if (!doc.Parse(bytes)) return false;
    AnimContents c;
    // A key that is absent leaves its field as AnimContents starts it.
    const bool ok = ForEachEntry(doc.root(), [&](std::string_view key, const msgpack::object& v) {
        if (key == "guid") return ReadStr(v, c.guid);
        if (key == "name") return ReadStr(v, c.name);
        if (key == "rawData") return ReadBin(v, c.rawData);
        if (key == "version") return ReadStr(v, c.version);
        return true;
    });
    if (!ok) return false;
    out = std::move(c);
    return true;
}

}  // namespace game::ClipBytes
