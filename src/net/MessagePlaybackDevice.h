#pragma once
// Replays a recording of game-server messages on their time stamps into any message consumer (for example
// a ServerMessageParser bound to a processor). A recording is the JSON object {"recs": [{"time": seconds,
// "bytes": [byte values], "action": text}, ...]}; a record whose action is "RECORD_PAUSE" stops the replay
// until ResumePause.
#include <functional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Object.h"

namespace game {

class MessagePlaybackDevice : public engine::Component {
public:
    static constexpr const char* kPauseAction = "RECORD_PAUSE";

    struct Records {
        float time = 0;
        std::string bytes;
        std::string action;
    };

    using PlaybackCB = std::function<void(const std::string& text, const std::string& bytes)>;

    // Replaces the records with those of the JSON text; false (and the log line) on any failure.
    bool LoadJsonRecording(const std::string& json);
    // The JSON text of a recording (the form LoadJsonRecording reads).
    static std::string SaveJsonRecording(const std::vector<Records>& records);

    const std::vector<Records>& records() const { return m_recs; }
    void SetPlaybackCallback(PlaybackCB cb) { m_playbackCB = std::move(cb); }
    void SetOnPauseCallback(std::function<void()> cb) { m_pauseCB = std::move(cb); }
    void PlaybackStart();
    void ResumePause();
    bool paused() const { return m_paused; }

    void Update() override;

private:
    float m_timeOffset = 0;
    std::vector<Records> m_recs;
    PlaybackCB m_playbackCB;
    std::function<void()> m_pauseCB;
    bool m_playback = false;
    bool m_paused = false;
};

// A holder for a playback device and a save path.
class MessageRecordController : public Singleton<MessageRecordController, SingletonRule::FirstAwake> {
public:
    MessagePlaybackDevice* device() const { return m_device.get(); }

private:
    engine::Ref<MessagePlaybackDevice> m_device;
    std::string m_savePath;
};

}  // namespace game
