/*
 * Shows queued messages one at a time in a popup. EnqueueMessage() stores a message and switches
 * the object on, and OnEnable() starts Process(), the routine that shows each message, waits out
 * its times and slides it out. When the queue is empty the routine switches the object off and
 * ends, so the next message starts it afresh. CloseClicked() and a waiting message both end a
 * showing by moving m_playMaxTime to now.
 */
#include "players/hud/InGameNotificationController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "world/SoundDelegationManager.h"

namespace game {

double InGameNotificationController::Now() { return engine::Engine::Current().time().time(); }

void InGameNotificationController::Awake() {
    m_animator = GetComponent<engine::Animator>();
    m_isPlaying = false;
    if (m_animator)
        m_subs += m_animator->OnStateEnd("SlideOut", [this] { OnSlideUpAnimDone(); });
    if (auto* b = closeButton.get()) m_subs += b->onClick().Subscribe([this] { CloseClicked(); });
    // Taken before AdjustSize() overwrites it, so that Reset() can put the authored sizing back.
    if (auto* t = contentText.get()) m_sizingAsMade = {t->resizeTextForBestFit, t->lineSpacing, t->resizeTextMaxSize};
}

void InGameNotificationController::Reset() {
    StopAllRoutines();
    m_msgQueue.clear();
    m_isPlaying = false;
    m_soundEnabled = true;
    m_playMaxTime = m_playMinTime = 0;
    if (auto* t = contentText.get()) {
        t->resizeTextForBestFit = m_sizingAsMade.bestFit;
        t->lineSpacing = m_sizingAsMade.lineSpacing;
        t->resizeTextMaxSize = m_sizingAsMade.maxSize;
    }
}

void InGameNotificationController::OnEnable() { StartRoutine(Process()); }

void InGameNotificationController::EnqueueMessage(const std::string& message, const std::string& language,
                                                  float minShowSeconds, float maxShowSeconds,
                                                  engine::Vec3 soundPos) {
    m_msgQueue.push_back({message, language, soundPos, minShowSeconds, maxShowSeconds});
    if (!gameObject().activeSelf()) gameObject().SetActive(true);
}

void InGameNotificationController::CloseClicked() { m_playMaxTime = Now(); }

void InGameNotificationController::AdjustSize(const std::string& language) {
    auto* t = contentText.get();
    if (!t) return;
    // Every branch below sets both values, so nothing of the previous message's sizing is left.
    t->resizeTextForBestFit = true;
    if (language == "ru" || language == "pt") {
        t->lineSpacing = 0.8f;
        t->resizeTextMaxSize = 60;
    } else if (language == "zh" || language == "ja") {
        t->lineSpacing = 1;
        t->resizeTextMaxSize = 80;
    } else {
        t->lineSpacing = 1;
        t->resizeTextMaxSize = 60;
    }
}

engine::Routine InGameNotificationController::Process() {
    for (;;) {
        if (m_isPlaying) {
            // Tested before the minimum, so the maximum wins if it is the smaller. With 3 and 10
            // seconds, a message shown at 100 leaves at 110, or from 103 on if another one waits.
            if (Now() >= m_playMaxTime) {
                if (m_animator) m_animator->SetBool("play", false);
                else m_isPlaying = false;
                co_await engine::Until([this] { return !m_isPlaying; });
            } else if (Now() >= m_playMinTime && !m_msgQueue.empty()) {
                // Only moves the end to now; the slide-out begins on the next pass, in the branch
                // above.
                m_playMaxTime = Now();
            }
        } else {
            if (m_msgQueue.empty()) {
                gameObject().SetActive(false);
                co_return;
            }
            // A copy, because pop_front() destroys the queued message.
            const Message msg = m_msgQueue.front();
            m_msgQueue.pop_front();
            // An empty message is taken off the queue and skipped, its sound included.
            if (!msg.message.empty()) {
                AdjustSize(msg.language);
                if (auto* t = contentText.get()) t->text = msg.message;
                if (m_animator) {
                    m_animator->SetBool("play", true);
                    m_animator->SetBool("stay", true);
                }
                m_isPlaying = true;
                // Only a message with a minimum of 600 seconds or more gets the button; the others
                // leave by their times.
                if (auto* b = closeButton.get()) b->gameObject().SetActive(msg.minShowSeconds >= 600);
                m_playMinTime = Now() + std::max(0.f, msg.minShowSeconds);
                m_playMaxTime = Now() + std::max(0.f, msg.maxShowSeconds);
                const auto p = msg.soundPos;
                // A position with all three coordinates at the same infinity means no sound; one
                // that is infinite in part still counts as a place.
                const bool none = (p.x == kInf && p.y == kInf && p.z == kInf) ||
                                  (p.x == -kInf && p.y == -kInf && p.z == -kInf);
                if (soundEnabled() && !none)
                    if (auto* sounds = SoundDelegationManager::singleton())
                        sounds->PlaySoundClip(p, soundClip, 1);
            }
        }
        co_await engine::NextFrame();
    }
}

}  // namespace game
