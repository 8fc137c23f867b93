// The SDL_mixer back end of the audio: one mixer channel a voice. SDL_mixer (with its decoders and synthesiser,
// a dozen libraries) is loaded when the first window's sound opens, not with the program: a run without sound
// (headless) never loads it, and the first frame does not wait for it.
#include <SDL.h>
#include <SDL_mixer.h>

#include <map>

#include "engine/Audio.h"
#include "engine/LoadedLibrary.h"
#include "engine/Log.h"

namespace engine {

namespace {

// The SDL_mixer functions the back end calls, from the library loaded at run time.
struct MixerLibrary {
    decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&::Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_Playing) Playing = nullptr;
    decltype(&::Mix_GetChunk) GetChunk = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
    decltype(&::Mix_SetPanning) SetPanning = nullptr;

    // Loaded once and kept for the run (null when the library or one of its functions is missing).
    static const MixerLibrary* Get() {
        static const MixerLibrary* lib = Load();
        return lib;
    }

private:
    static const MixerLibrary* Load() {
        LoadedLibrary mixer("libSDL2_mixer-2.0.so.0", "audio: SDL_mixer", false);
        static MixerLibrary lib;
        auto find = [&](auto& fn, const char* name) { mixer.Find(fn, name); };
        find(lib.OpenAudio, "Mix_OpenAudio");
        find(lib.CloseAudio, "Mix_CloseAudio");
        find(lib.AllocateChannels, "Mix_AllocateChannels");
        find(lib.QuerySpec, "Mix_QuerySpec");
        find(lib.LoadWAV_RW, "Mix_LoadWAV_RW");
        find(lib.FreeChunk, "Mix_FreeChunk");
        find(lib.PlayChannelTimed, "Mix_PlayChannelTimed");
        find(lib.HaltChannel, "Mix_HaltChannel");
        find(lib.Playing, "Mix_Playing");
        find(lib.GetChunk, "Mix_GetChunk");
        find(lib.Volume, "Mix_Volume");
        find(lib.SetPanning, "Mix_SetPanning");
        if (!mixer.Complete()) return nullptr;
        return &lib;  // the library stays loaded: its chunks and channels live until the run ends
    }
};

class SdlMixerAudio : public IAudioBackend {
public:
    explicit SdlMixerAudio(const MixerLibrary& mix) : m_mix(mix) {}
    bool Open() {
        if (!(SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            LogWarning(std::string("audio: no audio device: ") + SDL_GetError());
            return false;
        }
        if (m_mix.OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            LogWarning(std::string("audio: cannot open the mixer: ") + SDL_GetError());
            return false;
        }
        m_mix.AllocateChannels(32);
        m_mix.QuerySpec(&m_freq, &m_format, &m_channels);
        m_open = true;
        return true;
    }
    ~SdlMixerAudio() override {
        if (m_open) {
            m_mix.HaltChannel(-1);
            m_mix.CloseAudio();
        }
    }

    std::shared_ptr<AudioClip> Load(const std::string& file, const std::string& name) override {
        Mix_Chunk* chunk = m_mix.LoadWAV_RW(SDL_RWFromFile(file.c_str(), "rb"), 1);
        if (!chunk) {
            LogError("audio: cannot load " + file + ": " + SDL_GetError());
            return nullptr;
        }
        auto c = std::make_shared<AudioClip>();
        c->name = name;
        const int bytes = (SDL_AUDIO_BITSIZE(m_format) / 8) * m_channels;
        c->length = bytes > 0 && m_freq > 0 ? static_cast<float>(chunk->alen) / (bytes * m_freq) : 0;
        c->data = std::shared_ptr<void>(chunk, [free = m_mix.FreeChunk](void* p) { free(static_cast<Mix_Chunk*>(p)); });
        return c;
    }

    int Play(const AudioClip& clip, float volume, float pan, bool loop) override {
        auto* chunk = static_cast<Mix_Chunk*>(clip.data.get());
        if (!chunk) return 0;
        const int ch = m_mix.PlayChannelTimed(-1, chunk, loop ? -1 : 0, -1);
        if (ch < 0) return 0;
        // A voice that played on this channel before has ended: forget it (one-shots are never asked about).
        std::erase_if(m_voices, [ch](const auto& v) { return v.second.channel == ch; });
        const int voice = ++m_next;
        m_voices[voice] = {ch, chunk};
        Apply(ch, volume, pan);
        return voice;
    }

    bool IsPlaying(int voice) override {
        auto it = m_voices.find(voice);
        if (it == m_voices.end()) return false;
        // The channel may have been taken by another voice since.
        const bool on = m_mix.Playing(it->second.channel) && m_mix.GetChunk(it->second.channel) == it->second.chunk;
        if (!on) m_voices.erase(it);
        return on;
    }

    void Stop(int voice) override {
        if (IsPlaying(voice)) m_mix.HaltChannel(m_voices[voice].channel);
        m_voices.erase(voice);
    }

    void SetVolume(int voice, float volume, float pan) override {
        if (IsPlaying(voice)) Apply(m_voices[voice].channel, volume, pan);
    }

    void SetMuted(bool muted) override {
        m_muted = muted;
        m_mix.Volume(-1, muted ? 0 : MIX_MAX_VOLUME);
    }
    const char* name() const override { return "SDL_mixer"; }

private:
    void Apply(int ch, float volume, float pan) {
        m_mix.Volume(ch, m_muted ? 0 : static_cast<int>(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
        const float p = std::clamp(pan, -1.f, 1.f);
        m_mix.SetPanning(ch, static_cast<Uint8>(255 * std::min(1.f, 1 - p)), static_cast<Uint8>(255 * std::min(1.f, 1 + p)));
    }
    struct Voice {
        int channel;
        Mix_Chunk* chunk;
    };
    const MixerLibrary& m_mix;
    bool m_open = false;
    bool m_muted = false;
    int m_freq = 44100, m_channels = 2;
    Uint16 m_format = MIX_DEFAULT_FORMAT;
    std::map<int, Voice> m_voices;
    int m_next = 0;
};

}  // namespace

std::unique_ptr<IAudioBackend> CreateSdlMixerAudio() {
    const MixerLibrary* mix = MixerLibrary::Get();
    if (!mix) return nullptr;
    auto a = std::make_unique<SdlMixerAudio>(*mix);
    if (!a->Open()) return nullptr;
    return a;
}

}  // namespace engine
