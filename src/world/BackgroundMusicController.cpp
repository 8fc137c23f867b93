/*
 * Plays the pieces one after another from a coroutine, delaying each so that it ends with its
 * section.
 */
#include "world/BackgroundMusicController.h"

#include <algorithm>

namespace game {

double BackgroundMusicController::StartDelay(double section, double clipLength) {
    return std::max(0.0, section - clipLength);
}

void BackgroundMusicController::Start() {
    m_audioSrc = GetComponent<engine::AudioSource>();
    if (m_audioSrc && !musicPieces.empty()) StartRoutine(Play());
}

engine::Routine BackgroundMusicController::Play() {
    // Start has ruled out an empty list, so this never divides by zero. Five pieces give 721
    // seconds each; a clip of 180 seconds then waits 541.
    const double section = kTotalSeconds / double(musicPieces.size());
    for (const auto& piece : musicPieces) {
        if (auto* src = m_audioSrc) {
            src->clip = engine::AudioSystem::Get().LoadClip(piece);
            if (src->clip) src->PlayDelayed(float(StartDelay(section, src->clip->length)));
        }
        co_await engine::Seconds(section);
    }
    if (auto* src = m_audioSrc) src->Stop();
}

}  // namespace game
