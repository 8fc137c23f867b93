/*
 * Plays sounds through an exchangeable back end. An AudioSource works out volume and pan and calls
 * AudioSystem::Play, which applies the master volume, records the sound and hands it to the back
 * end; the voice id that comes back is what the source later uses to ask about or stop it. The
 * AudioSystem lives as a service of the current engine and is shared by its sources. The silent
 * back end here produces no sound but times its voices by the engine's clock.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <map>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Keeps time in place of sound: a voice plays for its clip's length.
class SilentAudio : public IAudioBackend {
public:
    // Accepts any file. One that is not a RIFF WAVE gets length 0, so its voice ends at once
    // unless it loops.
    std::shared_ptr<AudioClip> Load(const std::string& file, const std::string& name) override {
        auto c = std::make_shared<AudioClip>();
        c->name = name;
        c->length = WavLength(file);
        return c;
    }
    int Play(const AudioClip& clip, float, float, bool loop) override {
        // Voices that ended are forgotten now and then (nobody need ask about a one-shot), so that the list
        // holds about what plays.
        if (m_voices.size() >= m_sweepAt) {
            const double now = Now();
            std::erase_if(m_voices, [now](const auto& v) { return !Playing(v.second, now); });
            // Waiting for twice the survivors keeps the sweeps rare: 100 voices left means the
            // next sweep at 200, while 10 left falls back to 64.
            m_sweepAt = std::max<size_t>(kFirstSweep, 2 * m_voices.size());
        }
        // Ids start at 1, because 0 means "no voice" to the callers.
        const int id = ++m_next;
        m_voices[id] = {Now(), clip.length, loop};
        return id;
    }
    // A voice that was stopped or swept is no longer in the map and counts as ended.
    bool IsPlaying(int voice) override {
        auto it = m_voices.find(voice);
        return it != m_voices.end() && Playing(it->second, Now());
    }
    void Stop(int voice) override { m_voices.erase(voice); }
    void SetVolume(int, float, float) override {}
    void SetMuted(bool) override {}
    const char* name() const override { return "silent"; }

private:
    struct Voice {
        double start;
        float length;
        bool loop;
    };
    static double Now() { return Engine::HasCurrent() ? Engine::Current().time().unscaledTime() : 0; }
    // A voice started at 10 with length 2 plays until just before 12; a looping one plays until it
    // is stopped.
    static bool Playing(const Voice& v, double now) { return v.loop || now < v.start + v.length; }
    // The length of a RIFF WAVE file from its header (0 when it is not one).
    static float WavLength(const std::string& file) {
        FILE* f = std::fopen(file.c_str(), "rb");
        if (!f) return 0;
        unsigned char h[44];
        const size_t n = std::fread(h, 1, sizeof h, f);
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fclose(f);
        if (n < 44 || std::string(reinterpret_cast<char*>(h), 4) != "RIFF") return 0;
        // The byte rate is little-endian at offset 28. The top byte is widened to unsigned before
        // its shift, which could otherwise reach the sign bit of an int. With a rate of 88200, a
        // file of 176444 bytes has 176400 after the header and lasts 2 seconds.
        const uint32_t byteRate = h[28] | (h[29] << 8) | (h[30] << 16) | (static_cast<uint32_t>(h[31]) << 24);
        return byteRate ? static_cast<float>(size - 44) / byteRate : 0;
    }
    static constexpr size_t kFirstSweep = 64;
    std::map<int, Voice> m_voices;
    size_t m_sweepAt = kFirstSweep;
    int m_next = 0;
};

}  // namespace

std::unique_ptr<IAudioBackend> CreateSilentAudio() { return std::make_unique<SilentAudio>(); }

// Needs a current engine. Installs the silent back end on first use, so callers never have to
// check for a missing service.
AudioSystem& AudioSystem::Get() {
    auto& eng = Engine::Current();
    if (auto* a = eng.GetService<AudioSystem>()) return *a;
    return Install(eng, CreateSilentAudio());
}

AudioSystem& AudioSystem::Install(Engine& engine, std::unique_ptr<IAudioBackend> backend) {
    auto a = std::make_shared<AudioSystem>(std::move(backend));
    engine.SetService<AudioSystem>(a);
    // The reference stays valid only as long as the engine keeps the service.
    return *a;
}

// The cache is keyed by the path as asked for, so "hit" and "hit.wav" are separate entries.
// Failures are not cached: asking again searches and logs again.
std::shared_ptr<AudioClip> AudioSystem::LoadClip(const std::string& path) {
    for (auto& [p, c] : m_clips)
        if (p == path) return c;
    auto& res = Engine::Current().resources();
    std::optional<std::string> file;
    // The path is tried as given, then with each extension; the first file found wins.
    for (const char* ext : {"", ".wav", ".ogg"})
        if (!file) file = res.FindFileQuiet(path + ext);
    if (!file) {
        LogError("resource not found: " + path);
        return nullptr;
    }
    auto clip = m_backend->Load(*file, path);
    if (!clip) {
        LogError("audio: cannot decode " + path);
        return nullptr;
    }
    m_clips.emplace_back(path, clip);
    return clip;
}

void AudioSystem::SetMuted(bool m) {
    m_muted = m;
    m_backend->SetMuted(m);
}

int AudioSystem::Play(const AudioClip& clip, float volume, float pan, bool loop) {
    volume = std::clamp(volume * masterVolume, 0.f, 1.f);
    // Trimmed only at 2048 entries, down to the newest 1024, so that the cost of moving them is
    // spread over many sounds.
    if (m_played.size() >= 2 * kPlayedKept) m_played.erase(m_played.begin(), m_played.end() - kPlayedKept);
    m_played.push_back({clip.name, volume, pan, loop});
    ++m_playedCount;
    return m_backend->Play(clip, volume, pan, loop);
}

// Scales the volume passed in, but overwrites pan. Without an active camera the volume is left
// alone and the sound is centred.
void AudioSystem::Attenuate(Vec3 position, float& volume, float& pan) const {
    pan = 0;
    Camera* listener = nullptr;
    // The listener is the active camera with the greatest depth; on a tie the first one visited
    // stays.
    Engine::Current().ForEachActive<Camera>([&](Camera* c) {
        if (!listener || c->depth > listener->depth) listener = c;
    });
    if (!listener) return;
    const Vec3 l = listener->gameObject().position();
    const Vec2 d = position.xy() - l.xy();
    const float dist = d.Length();
    // Fades linearly, ignoring z. With a hearing distance of 12, a sound 3 units to the right
    // keeps 0.75 of its volume and gets pan 0.25. The floor of 0.01 prevents a division by zero.
    volume *= std::clamp(1 - dist / std::max(0.01f, hearingDistance), 0.f, 1.f);
    pan = std::clamp(d.x / std::max(0.01f, hearingDistance), -1.f, 1.f);
}

int AudioSystem::PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, Vec3 position, float volume) {
    if (!clip) return 0;
    float pan = 0;
    Attenuate(position, volume, pan);
    return Play(*clip, volume, pan, false);
}

void AudioSource::Start() {
    if (playOnAwake) Play();
}

// Cancels a pending delayed start, even without a clip, and replaces the source's own voice while
// one-shots go on. Position is taken into account only here, at the start: a source that moves
// later keeps its volume and pan.
void AudioSource::Play() {
    m_startAt = -1;
    if (!clip) return;
    auto& a = AudioSystem::Get();
    if (m_voice) a.backend().Stop(m_voice);
    float v = volume, pan = 0;
    if (spatial) a.Attenuate(gameObject().position(), v, pan);
    m_voice = a.Play(*clip, v, pan, loop);
}

void AudioSource::PlayDelayed(float seconds) {
    if (seconds <= 0) {
        Play();
        return;
    }
    // What plays now goes on until Update reaches this time; a second call replaces the first.
    m_startAt = Engine::Current().time().time() + seconds;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (!c) return;
    auto& a = AudioSystem::Get();
    float v = volume * volumeScale, pan = 0;
    if (spatial) a.Attenuate(gameObject().position(), v, pan);
    // The voice is kept so that Stop can end it and isPlaying can count it.
    m_oneShots.push_back(a.Play(*c, v, pan, false));
}

void AudioSource::Stop() {
    m_startAt = -1;
    if (m_voice == 0 && m_oneShots.empty()) return;  // nothing playing (a disabled part's source, mostly)
    if (!Engine::HasCurrent()) return;
    // Asks for the service directly, since AudioSystem::Get would install one just to stop
    // nothing. OnDisable also comes here, possibly when no engine is current.
    auto* a = Engine::Current().GetService<AudioSystem>();
    if (!a) return;
    if (m_voice) a->backend().Stop(m_voice);
    for (int v : m_oneShots) a->backend().Stop(v);
    m_voice = 0;
    m_oneShots.clear();
}

bool AudioSource::isPlaying() const {
    auto* a = Engine::Current().GetService<AudioSystem>();
    if (!a) return false;
    if (m_voice && a->backend().IsPlaying(m_voice)) return true;
    return std::any_of(m_oneShots.begin(), m_oneShots.end(), [a](int v) { return a->backend().IsPlaying(v); });
}

void AudioSource::Update() {
    // The small tolerance absorbs rounding in the summed time. Play resets m_startAt, so a delayed
    // start happens once.
    if (m_startAt >= 0 && Engine::Current().time().time() >= m_startAt - 1e-9) Play();
    if (!m_oneShots.empty()) {
        auto& a = AudioSystem::Get();
        // Drops the one-shots that have ended, so the list does not grow with each sound.
        m_oneShots.erase(std::remove_if(m_oneShots.begin(), m_oneShots.end(),
                                        [&a](int v) { return !a.backend().IsPlaying(v); }),
                         m_oneShots.end());
    }
}

}  // namespace engine
