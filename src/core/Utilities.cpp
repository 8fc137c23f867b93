/*
 * Gathers helpers for waiting, blinking a graphic, grid vectors and enciphered preference values.
 * Waits and blinking are coroutines started on one shared runner component, and a table remembers
 * which graphics blink. A preference value becomes tagged bytes through its codec, then base64,
 * then enciphered text in the preferences; loading undoes these steps in reverse and answers none
 * when the text cannot be read.
 */
#include "core/Utilities.h"

#include <cmath>
#include <cstring>
#include <map>
#include <random>

#include "core/StringCipher.h"
#include "engine/Base64.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Graphic.h"

namespace game {

// ---- promise

void Promise::Resolve() {
    if (m_resolved) return;
    m_resolved = true;
    // Taking the steps out first lets a step call Then on this promise without disturbing the
    // loop; as the flag is already set, the added step runs at once.
    auto steps = std::move(m_steps);
    for (auto& s : steps) s();
}

Promise& Promise::Then(std::function<void()> step) {
    if (m_resolved)
        step();
    else
        m_steps.push_back(std::move(step));
    return *this;
}

// ---- runner

namespace {

class StaticRoutineRunner : public engine::Component {};

engine::Ref<StaticRoutineRunner>& RunnerSlot() {
    static engine::Ref<StaticRoutineRunner> s;
    return s;
}

engine::Routine TimerRoutine(float time, std::function<void()> done) {
    float acc = 0;
    while (acc <= time) {
        acc += engine::GetTime().deltaTime();
        co_await engine::NextFrame();
    }
    done();
}

// The condition is tested before the first wait and then once per frame, so it should be cheap.
engine::Routine UntilRoutine(std::function<bool()> condition, std::function<void()> done) {
    while (!condition()) co_await engine::NextFrame();
    done();
}

engine::Routine SkipOneRoutine(std::function<void()> done) {
    co_await engine::NextFrame();
    done();
}

std::mt19937& Rng() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

int16_t ToInt16(float v) {
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    // The negated range test also catches NaN, for which both comparisons are false.
    const double r = std::nearbyint(double(v));
    if (!(r >= -32768.0 && r <= 32767.0)) throw std::overflow_error("Value was either too large or too small for an Int16.");
    return int16_t(r);
}

}  // namespace

engine::Component* Utilities::StaticRoutines::runner() {
    auto& slot = RunnerSlot();
    // Covers the first use as well as a runner that no longer exists.
    if (!slot) {
        auto* obj = engine::GameObject::Create("Utilities.StaticRoutines");
        engine::GameObject::DontDestroyOnLoad(obj);
        slot = engine::Ref<StaticRoutineRunner>(obj->AddComponent<StaticRoutineRunner>());
    }
    return slot.get();
}

std::shared_ptr<engine::RoutineState> Utilities::StaticRoutines::StartRoutine(engine::Routine routine) {
    return runner()->StartRoutine(std::move(routine));
}

void Utilities::StaticRoutines::StopRoutine(const std::shared_ptr<engine::RoutineState>& routine) {
    runner()->StopRoutine(routine);
}

std::shared_ptr<Promise> Utilities::Timer::In(float seconds) {
    auto p = Promise::Make();
    // The captured pointer keeps the promise alive for the length of the wait, whether or not the
    // caller holds on to it.
    StaticRoutines::StartRoutine(TimerRoutine(seconds, [p] { p->Resolve(); }));
    return p;
}

void Utilities::Timer::In(float seconds, std::function<void()> callback) {
    StaticRoutines::StartRoutine(TimerRoutine(seconds, std::move(callback)));
}

std::shared_ptr<Promise> Utilities::Wait::Until(std::function<bool()> condition) {
    auto p = Promise::Make();
    StaticRoutines::StartRoutine(UntilRoutine(std::move(condition), [p] { p->Resolve(); }));
    return p;
}

void Utilities::Wait::Until(std::function<bool()> condition, std::function<void()> callback) {
    StaticRoutines::StartRoutine(UntilRoutine(std::move(condition), std::move(callback)));
}

std::shared_ptr<Promise> Utilities::Frames::SkipOne() {
    auto p = Promise::Make();
    StaticRoutines::StartRoutine(SkipOneRoutine([p] { p->Resolve(); }));
    return p;
}

// ---- blinking

namespace {

// Keyed by address for lookup, with a Ref beside it that tells whether the graphic still exists.
// An address can be used again by a later graphic, so an entry counts only while its Ref holds.
std::map<engine::ui::Graphic*, std::pair<engine::Ref<engine::ui::Graphic>, std::shared_ptr<engine::RoutineState>>>& Blinks() {
    static std::map<engine::ui::Graphic*, std::pair<engine::Ref<engine::ui::Graphic>, std::shared_ptr<engine::RoutineState>>> m;
    return m;
}

// Alpha follows a triangle two seconds long: 0.5 at 0.5 s, 1 at 1 s, 0.5 at 1.5 s. The phase comes
// from the engine's time and not from the start of the blink, so blinking graphics keep step with
// each other. The loop ends once the graphic is gone.
engine::Routine BlinkRoutine(engine::Ref<engine::ui::Graphic> image) {
    while (auto* g = image.get()) {
        const double t = std::fmod(engine::GetTime().time(), 2.0);
        g->color.a = float(t <= 1.0 ? t : 2.0 - t);
        co_await engine::NextFrame();
    }
}

}  // namespace

void Utilities::Color::Blink(engine::ui::Graphic* image) {
    if (!image) return;
    auto& m = Blinks();
    // An entry left by a graphic that is gone does not block the call; it is overwritten below.
    if (auto it = m.find(image); it != m.end() && it->second.first) {
        engine::LogError("Utilities.Color.Blink: the image already blinks.");
        return;
    }
    engine::Ref<engine::ui::Graphic> ref(image);
    m[image] = {ref, StaticRoutines::StartRoutine(BlinkRoutine(ref))};
}

void Utilities::Color::StopBlink(engine::ui::Graphic* image) {
    auto& m = Blinks();
    auto it = m.find(image);
    if (it == m.end()) {
        engine::LogError("Utilities.Color.StopBlink: the image does not blink.");
        return;
    }
    // When the graphic is gone its routine ends by itself and only the entry needs removing. Alpha
    // is not restored here: it stays where the last step left it.
    if (it->second.first && it->second.second) StaticRoutines::StopRoutine(it->second.second);
    m.erase(it);
}

bool Utilities::Color::IsBlinking(engine::ui::Graphic* image) {
    auto it = Blinks().find(image);
    return it != Blinks().end() && it->second.first;
}

// ---- grid conversions and directions

engine::Vec2Int Utilities::Vector::FromFloatToInt(engine::Vec2 position) {
    return {ToInt16(position.x), ToInt16(position.y)};
}

// Picks one of the four unit steps along an axis with equal chance, never a diagonal.
engine::Vec2 Utilities::Vector::Random2() {
    static const engine::Vec2 dirs[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    return dirs[std::uniform_int_distribution<int>(0, 3)(Rng())];
}

engine::Vec3 Utilities::Vector::Random3() {
    auto d = Random2();
    return {d.x, d.y, 0};
}

// ---- enciphered preference values

namespace {

// These four bytes and a type tag open each encoded value, so bytes written for one type are not
// read as another.
constexpr char kMagic[4] = {'G', 'S', 'V', '1'};
constexpr char kTagInt = 'I';
constexpr char kTagTimedIds = 'P';

// Shifting writes the lowest byte first whatever the machine's byte order: 258 becomes 2, 1, 0, 0.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}
uint32_t GetU32(const std::string& s, size_t at) {
    uint32_t v = 0;
    // Without the step through uint8_t a negative char would be sign-extended and set the higher
    // bits as well.
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(s[at + i])) << (8 * i);
    return v;
}
void PutF64(std::string& out, double d) {
    uint64_t bits;
    // Copies the bit pattern, which a pointer cast could not do without breaking the aliasing
    // rules.
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i) out += char((bits >> (8 * i)) & 0xff);
}
double GetF64(const std::string& s, size_t at) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(uint8_t(s[at + i])) << (8 * i);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}
std::string Header(char tag) { return std::string(kMagic, 4) + tag; }
bool HasHeader(const std::string& b, char tag) { return b.size() >= 5 && b.compare(0, 4, kMagic, 4) == 0 && b[4] == tag; }

}  // namespace

std::string SecurePrefsCodec<int32_t>::Write(int32_t v) {
    std::string out = Header(kTagInt);
    PutU32(out, uint32_t(v));
    return out;
}

std::optional<int32_t> SecurePrefsCodec<int32_t>::Read(const std::string& b) {
    // Five header bytes and four value bytes: any other length is refused.
    if (!HasHeader(b, kTagInt) || b.size() != 9) return std::nullopt;
    return int32_t(GetU32(b, 5));
}

// The count follows the header, then 12 bytes per entry, 4 for the id and 8 for the double: two
// entries take 9 + 24 = 33 bytes.
std::string SecurePrefsCodec<TimedIdList>::Write(const TimedIdList& v) {
    std::string out = Header(kTagTimedIds);
    PutU32(out, uint32_t(v.size()));
    for (auto& [id, ms] : v) {
        PutU32(out, uint32_t(id));
        PutF64(out, ms);
    }
    return out;
}

std::optional<TimedIdList> SecurePrefsCodec<TimedIdList>::Read(const std::string& b) {
    if (!HasHeader(b, kTagTimedIds) || b.size() < 9) return std::nullopt;
    // Held in 64 bits so that n * 12 cannot wrap. The exact length test then comes before the
    // reserve, so a damaged count cannot request memory the data does not account for.
    const uint64_t n = GetU32(b, 5);
    if (b.size() != 9 + n * 12) return std::nullopt;
    TimedIdList out;
    out.reserve(size_t(n));
    for (uint64_t i = 0; i < n; ++i) {
        const size_t at = size_t(9 + i * 12);
        const double ms = GetF64(b, at + 4);
        // One infinite or NaN value rejects the whole list, not just its entry.
        if (!std::isfinite(ms)) return std::nullopt;
        out.emplace_back(int32_t(GetU32(b, at)), ms);
    }
    return out;
}

void Utilities::StoreSecure(const std::string& bytes, const std::string& key, const std::string& passPhrase) {
    // The cipher works on text and Decrypt passes its result through SanitizeUtf8, so raw bytes
    // are turned into base64 first.
    const std::string text = Utils::StringCipher::Encrypt(engine::Base64Encode(bytes), passPhrase);
    auto& prefs = engine::Engine::Current().prefs();
    prefs.SetString(key, text);
    prefs.Save();
}

// Both a missing value and an unreadable one answer none; absent tells them apart. An empty stored
// text counts as absent, while a wrong phrase, damaged text or a cipher library that cannot be
// loaded leaves absent false.
std::optional<std::string> Utilities::LoadSecure(const std::string& key, const std::string& passPhrase, bool& absent) {
    const std::string text = engine::Engine::Current().prefs().GetString(key, "");
    absent = text.empty();
    if (absent) return std::nullopt;
    try {
        return engine::Base64Decode(Utils::StringCipher::Decrypt(text, passPhrase));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void Utilities::WarnUnreadable() { engine::LogWarning("Error occurred when deserializing features."); }

}  // namespace game
