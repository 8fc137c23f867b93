#pragma once
// Sound: clips loaded from the resources, played by audio sources (looping or not, after a delay, or once
// over what they play), one-shot clips at a world position (panned and faded by the distance from the
// listener, the main camera), and a mute switch over everything. Two back ends: SDL_mixer, and a silent one
// (headless runs and tests) that still keeps time, so that "is it playing" answers as it would.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

class Engine;

struct AudioClip {
    std::string name;
    float length = 0;  // seconds
    std::shared_ptr<void> data;  // the back end's sample data
};

class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;
    virtual std::shared_ptr<AudioClip> Load(const std::string& file, const std::string& name) = 0;
    // Starts a clip; returns a voice id (0: not started).
    virtual int Play(const AudioClip& clip, float volume, float pan, bool loop) = 0;
    virtual bool IsPlaying(int voice) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetVolume(int voice, float volume, float pan) = 0;
    virtual void SetMuted(bool muted) = 0;
    virtual const char* name() const = 0;
};

std::unique_ptr<IAudioBackend> CreateSilentAudio();
// SDL_mixer; null when the audio device cannot be opened.
std::unique_ptr<IAudioBackend> CreateSdlMixerAudio();

class AudioSystem {
public:
    // The engine's audio (the silent back end unless one was installed).
    static AudioSystem& Get();
    static AudioSystem& Install(Engine& engine, std::unique_ptr<IAudioBackend> backend);

    explicit AudioSystem(std::unique_ptr<IAudioBackend> backend) : m_backend(std::move(backend)) {}
    IAudioBackend& backend() { return *m_backend; }

    // A clip of the resources by path (cached); null, with a log line, when missing or undecodable.
    std::shared_ptr<AudioClip> LoadClip(const std::string& resourcePath);

    bool muted() const { return m_muted; }
    void SetMuted(bool m);
    float masterVolume = 1;

    // A clip once at a world position; returns the voice.
    int PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, Vec3 position, float volume = 1);
    // Volume and pan of a sound at a world position, heard from the listener (the main camera).
    void Attenuate(Vec3 position, float& volume, float& pan) const;
    float hearingDistance = 12;  // world units at which a positioned sound fades out

    // The voices started lately, in order (tests read what was played): the last kPlayedKept at least; older
    // ones are dropped, so that a long session does not keep a record of every sound. playedCount() counts
    // every voice ever started.
    struct Played {
        std::string clip;
        float volume, pan;
        bool loop;
    };
    static constexpr size_t kPlayedKept = 1024;
    const std::vector<Played>& played() const { return m_played; }
    uint64_t playedCount() const { return m_playedCount; }
    int Play(const AudioClip& clip, float volume, float pan, bool loop);

private:
    std::unique_ptr<IAudioBackend> m_backend;
    std::vector<std::pair<std::string, std::shared_ptr<AudioClip>>> m_clips;
    std::vector<Played> m_played;
    uint64_t m_playedCount = 0;
    bool m_muted = false;
};

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;
    bool spatial = false;  // positioned at its object, heard from the listener

    void Play();
    void PlayDelayed(float seconds);
    // The clip once over what the source plays.
    void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1);
    void Stop();
    bool isPlaying() const;
    bool pendingStart() const { return m_startAt >= 0; }

    void Start() override;
    void Update() override;
    void OnDisable() override { Stop(); }

private:
    int m_voice = 0;
    std::vector<int> m_oneShots;
    double m_startAt = -1;
};

}  // namespace engine
