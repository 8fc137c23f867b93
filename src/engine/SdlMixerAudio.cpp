// The SDL_mixer back end of the audio: one mixer channel a voice.
#include <SDL.h>
#include <SDL_mixer.h>

#include <map>

#include "engine/Audio.h"
#include "engine/Log.h"

namespace engine {

namespace {

class SdlMixerAudio : public IAudioBackend {
public:
    bool Open() {
        if (!(SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            LogWarning(std::string("audio: no audio device: ") + SDL_GetError());
            return false;
        }
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            LogWarning(std::string("audio: cannot open the mixer: ") + Mix_GetError());
            return false;
        }
        Mix_AllocateChannels(32);
        Mix_QuerySpec(&m_freq, &m_format, &m_channels);
        m_open = true;
        return true;
    }
    ~SdlMixerAudio() override {
        if (m_open) {
            Mix_HaltChannel(-1);
            Mix_CloseAudio();
        }
    }

    std::shared_ptr<AudioClip> Load(const std::string& file, const std::string& name) override {
        Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
        if (!chunk) {
            LogError("audio: cannot load " + file + ": " + Mix_GetError());
            return nullptr;
        }
        auto c = std::make_shared<AudioClip>();
        c->name = name;
        const int bytes = (SDL_AUDIO_BITSIZE(m_format) / 8) * m_channels;
        c->length = bytes > 0 && m_freq > 0 ? static_cast<float>(chunk->alen) / (bytes * m_freq) : 0;
        c->data = std::shared_ptr<void>(chunk, [](void* p) { Mix_FreeChunk(static_cast<Mix_Chunk*>(p)); });
        return c;
    }

    int Play(const AudioClip& clip, float volume, float pan, bool loop) override {
        auto* chunk = static_cast<Mix_Chunk*>(clip.data.get());
        if (!chunk) return 0;
        const int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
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
        const bool on = Mix_Playing(it->second.channel) && Mix_GetChunk(it->second.channel) == it->second.chunk;
        if (!on) m_voices.erase(it);
        return on;
    }

    void Stop(int voice) override {
        if (IsPlaying(voice)) Mix_HaltChannel(m_voices[voice].channel);
        m_voices.erase(voice);
    }

    void SetVolume(int voice, float volume, float pan) override {
        if (IsPlaying(voice)) Apply(m_voices[voice].channel, volume, pan);
    }

    void SetMuted(bool muted) override {
        m_muted = muted;
        Mix_Volume(-1, muted ? 0 : MIX_MAX_VOLUME);
    }
    const char* name() const override { return "SDL_mixer"; }

private:
    void Apply(int ch, float volume, float pan) {
        Mix_Volume(ch, m_muted ? 0 : static_cast<int>(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
        const float p = std::clamp(pan, -1.f, 1.f);
        Mix_SetPanning(ch, static_cast<Uint8>(255 * std::min(1.f, 1 - p)), static_cast<Uint8>(255 * std::min(1.f, 1 + p)));
    }
    struct Voice {
        int channel;
        Mix_Chunk* chunk;
    };
    bool m_open = false;
    bool m_muted = false;
    int m_freq = 44100, m_channels = 2;
    Uint16 m_format = MIX_DEFAULT_FORMAT;
    std::map<int, Voice> m_voices;
    int m_next = 0;
};

}  // namespace

std::unique_ptr<IAudioBackend> CreateSdlMixerAudio() {
    auto a = std::make_unique<SdlMixerAudio>();
    if (!a->Open()) return nullptr;
    return a;
}

}  // namespace engine
