#pragma once
// The popup that slides into the game screen with server notices and the HUD's own messages: a queue shown one
// message at a time, each for at least its minimum and at most its maximum time; a waiting message cuts the
// shown one short once its minimum has passed. Long-staying messages get a close button; a message with a world
// position plays the popup's sound there when it is shown.
#include <deque>
#include <limits>
#include <memory>
#include <string>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace game {

class InGameNotificationController : public engine::Component {
public:
    struct Message {
        std::string message;
        std::string language;  // two letters, for the text's size
        engine::Vec3 soundPos;  // all +infinity or all -infinity: no sound
        float minShowSeconds = 0;
        float maxShowSeconds = 0;
    };
    static constexpr float kInf = std::numeric_limits<float>::infinity();
    static constexpr engine::Vec3 kNoSound{kInf, kInf, kInf};

    // Set in the template.
    std::shared_ptr<engine::AudioClip> soundClip;
    engine::Ref<engine::ui::Text> contentText;
    engine::Ref<engine::ui::Button> closeButton;

    void Awake() override;
    void OnEnable() override;

    void EnqueueMessage(const std::string& message, const std::string& language, float minShowSeconds,
                        float maxShowSeconds, engine::Vec3 soundPos = kNoSound);
    bool soundEnabled() const { return m_soundEnabled && soundClip; }
    void SetSoundEnabled(bool on) { m_soundEnabled = on; }
    void CloseClicked();
    // The end of the slide-out.
    void OnSlideUpAnimDone() { m_isPlaying = false; }
    void AdjustSize(const std::string& language);

    // Back to the popup as made, for the next game of a HUD kept across games: the queue and the shown message
    // go, the routine stops, the sound is on and the text's sizing is the template's (the look of its objects
    // is the HUD's to put back).
    void Reset();

    bool isPlaying() const { return m_isPlaying; }
    size_t queued() const { return m_msgQueue.size(); }
    const std::deque<Message>& messageQueue() const { return m_msgQueue; }
    double playMinTime() const { return m_playMinTime; }
    double playMaxTime() const { return m_playMaxTime; }

private:
    engine::Routine Process();
    static double Now();

    engine::Animator* m_animator = nullptr;
    bool m_isPlaying = false;
    bool m_soundEnabled = true;
    double m_playMaxTime = 0, m_playMinTime = 0;
    std::deque<Message> m_msgQueue;
    engine::SubscriptionSet m_subs;
    // The text's sizing as made (AdjustSize changes it for each message's language).
    struct TextSizing {
        bool bestFit = false;
        float lineSpacing = 1;
        int maxSize = 0;
    } m_sizingAsMade;
};

}  // namespace game
