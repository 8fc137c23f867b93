/*
 * Converts span lists to JSON text and back through nlohmann::json. Writers build an object per
 * span on top of the shared time fields. Readers use at() and typed get(), which throw on a
 * missing key or wrong type; the outermost reader catches that and answers false. Results are
 * collected in local lists and moved out only once everything has parsed.
 */
#include "customanim/TrackJson.h"

#include <nlohmann/json.hpp>

namespace game::TrackJson {

using nlohmann::json;

namespace {

void WriteBase(json& j, const DiscreteTimeSpan& s) {
    j["d"] = s.d;
    j["l"] = s.l;
    j["o"] = s.o;
}

// The counterpart of WriteBase: the three keys are required, and a missing one throws and fails
// the whole read.
void ReadBase(const json& j, DiscreteTimeSpan& s) {
    s.SetTimeDivident(j.at("d").get<int16_t>());
    s.l = j.at("l").get<int16_t>();
    s.o = j.at("o").get<int16_t>();
}

json ToJson(const AngleAnimData& s) {
    json j;
    WriteBase(j, s);
    j["k"] = json::array();
    for (const auto& k : s.k) j["k"].push_back({{"t", k.t}, {"v", k.v}});
    return j;
}

json ToJson(const FlipAnimData& s) {
    json j;
    WriteBase(j, s);
    j["f"] = s.f;
    return j;
}

json ToJson(const SpeechAnimData& s) {
    json j;
    WriteBase(j, s);
    // A span without text is written as null, which keeps it distinct from one with an empty
    // string; the reader leaves the text unset for null.
    j["t"] = s.t ? json(*s.t) : json(nullptr);
    j["c"] = {{"r", s.c.r}, {"g", s.c.g}, {"b", s.c.b}, {"a", s.c.a}};
    j["s"] = s.s;
    return j;
}

void FromJson(const json& j, AngleAnimData& s) {
    ReadBase(j, s);
    // Appends to the key list, so the span passed in must be fresh, as it is in ListFromJson.
    for (const auto& k : j.at("k")) s.k.push_back({k.at("t").get<int16_t>(), k.at("v").get<int16_t>()});
}

void FromJson(const json& j, FlipAnimData& s) {
    ReadBase(j, s);
    s.f = j.at("f").get<bool>();
}

void FromJson(const json& j, SpeechAnimData& s) {
    ReadBase(j, s);
    if (const auto& t = j.at("t"); !t.is_null()) s.t = t.get<std::string>();
    const auto& c = j.at("c");
    s.c = {c.at("r").get<uint8_t>(), c.at("g").get<uint8_t>(), c.at("b").get<uint8_t>(), c.at("a").get<uint8_t>()};
    s.s = j.at("s").get<uint8_t>();
}

template <typename Span>
json ListToJson(const std::vector<Span>& spans) {
    json a = json::array();
    for (const auto& s : spans) a.push_back(ToJson(s));
    return a;
}

template <typename Span>
std::vector<Span> ListFromJson(const json& a) {
    // Iterating a JSON object would visit its values and null would pass as an empty list, so
    // other types are refused explicitly. The exception type is one the callers catch.
    if (!a.is_array()) throw json::type_error::create(302, "spans must be an array", nullptr);
    std::vector<Span> out;
    for (const auto& e : a) {
        Span s;
        FromJson(e, s);
        out.push_back(std::move(s));
    }
    return out;
}

template <typename Span>
bool ReadOne(const std::string& text, std::vector<Span>& out) {
    try {
        // The assignment happens after the full list is built, so a fault in the last span still
        // leaves out unchanged.
        out = ListFromJson<Span>(json::parse(text).at("d"));
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

}  // namespace

std::string WriteAngles(const AngleMembers& members) {
    // Starts as an object so that an empty member list gives {} and not null.
    json j = json::object();
    for (const auto& [name, spans] : members) {
        // Trimming changes the caller's spans themselves, which is why the members hold non-const
        // pointers.
        for (auto& s : *spans) s.TrimData();
        j[name] = ListToJson(*spans);
    }
    return j.dump();
}

bool ReadAngles(const std::string& text, const AngleMembers& members) {
    try {
        const json j = json::parse(text);
        // Two passes: the first parses each member and may throw, the second only moves. A limb
        // with a good "u" and a broken "l" therefore keeps both old lists.
        std::vector<std::vector<AngleAnimData>> lists;
        for (const auto& member : members) lists.push_back(ListFromJson<AngleAnimData>(j.at(member.first)));
        for (size_t i = 0; i < members.size(); ++i) *members[i].second = std::move(lists[i]);
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

// The inner braces form a key and value pair, so the result is an object with the single member
// "d", which ReadOne looks up.
std::string WriteFlips(const std::vector<FlipAnimData>& spans) { return json{{"d", ListToJson(spans)}}.dump(); }
bool ReadFlips(const std::string& text, std::vector<FlipAnimData>& out) { return ReadOne(text, out); }

std::string WriteSpeeches(const std::vector<SpeechAnimData>& spans) { return json{{"d", ListToJson(spans)}}.dump(); }
bool ReadSpeeches(const std::string& text, std::vector<SpeechAnimData>& out) { return ReadOne(text, out); }

}  // namespace game::TrackJson
