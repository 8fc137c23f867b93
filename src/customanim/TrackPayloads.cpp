/*
 * Packs span lists into MessagePack bytes and reads them back, leaving the layout of a single span
 * to ClipRecordCodec. Hinge, facing and speech lists share one array form, while a limb wraps two
 * such arrays in a map. Decoding fills local lists and moves them to the caller only after the
 * whole input has been accepted.
 */
#include "customanim/TrackPayloads.h"

#include "customanim/ClipMsgPack.h"
#include "customanim/ClipRecordCodec.h"

namespace game::TrackPayloads {

using namespace ClipMsgPack;

namespace {

template <typename Span>
void WriteSpans(Writer& w, const std::vector<Span>& spans) {
    w.Array(spans.size());
    for (const auto& s : spans) ClipRecordCodec::Write(w, s);
}

template <typename Span>
bool ReadSpans(const msgpack::object& o, std::vector<Span>& out) {
    // Clearing first means that a key repeated in a limb's map replaces the earlier list instead
    // of adding to it.
    out.clear();
    return ForEachElement(o, [&](const msgpack::object& e) {
        Span span;
        // One unreadable span makes the whole list fail; it is not skipped.
        if (!ClipRecordCodec::Read(e, span)) return false;
        out.push_back(std::move(span));
        return true;
    });
}

template <typename Span>
bool DecodeArray(std::string_view bytes, std::vector<Span>& out) {
    Document doc;
    if (!doc.Parse(bytes)) return false;
    std::vector<Span> spans;
    if (!ReadSpans(doc.root(), spans)) return false;
    out = std::move(spans);
    return true;
}

// Must run before writing, since the writers take the spans as they stand. It alters the caller's
// list, so the angle encoders take non-const references.
void ApplyTrims(std::vector<AngleAnimData>& spans) {
    for (auto& s : spans) s.TrimData();
}

}  // namespace

std::string EncodeHinge(std::vector<AngleAnimData>& spans) {
    ApplyTrims(spans);
    Writer w;
    WriteSpans(w, spans);
    return w.Take();
}

bool DecodeHinge(std::string_view bytes, std::vector<AngleAnimData>& out) { return DecodeArray(bytes, out); }

std::string EncodeLimb(std::vector<AngleAnimData>& upper, std::vector<AngleAnimData>& lower) {
    ApplyTrims(upper);
    ApplyTrims(lower);
    Writer w;
    // The map header announces two entries, so exactly two key and value pairs must follow; adding
    // a part means raising this count.
    w.Map(2);
    w.Str("u");
    WriteSpans(w, upper);
    w.Str("l");
    WriteSpans(w, lower);
    return w.Take();
}

bool DecodeLimb(std::string_view bytes, std::vector<AngleAnimData>& upper, std::vector<AngleAnimData>& lower) {
    Document doc;
    if (!doc.Parse(bytes)) return false;
    std::vector<AngleAnimData> u, l;
    const bool ok = ForEachEntry(doc.root(), [&](std::string_view key, const msgpack::object& v) {
        if (key == "u") return ReadSpans(v, u);
        if (key == "l") return ReadSpans(v, l);
        // Unknown keys are passed over, so extra entries do not fail the decode. A missing "u" or
        // "l" is no fault either and leaves that list empty.
        return true;
    });
    if (!ok) return false;
    // Both lists are replaced together, after the map has been read without a fault.
    upper = std::move(u);
    lower = std::move(l);
    return true;
}

std::string EncodeFlip(const std::vector<FlipAnimData>& spans) {
    Writer w;
    WriteSpans(w, spans);
    return w.Take();
}

bool DecodeFlip(std::string_view bytes, std::vector<FlipAnimData>& out) { return DecodeArray(bytes, out); }

std::string EncodeSpeech(const std::vector<SpeechAnimData>& spans) {
    Writer w;
    WriteSpans(w, spans);
    return w.Take();
}

bool DecodeSpeech(std::string_view bytes, std::vector<SpeechAnimData>& out) { return DecodeArray(bytes, out); }

}  // namespace game::TrackPayloads
