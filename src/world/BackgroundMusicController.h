#pragma once
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace game {

// Spreads the music pieces over one hour of play: each piece owns an equal section and ends with it; after the
// last section the music stops.
class BackgroundMusicController : public engine::Component {
public:
    static constexpr double kTotalSeconds = 3605;
    std::vector<std::string> musicPieces;  // clip resource paths

    void Start() override;
    // The delay of a piece of this length in a section (never negative: a piece longer than its section starts
    // with it).
    static double StartDelay(double section, double clipLength);

private:
    engine::Routine Play();
    engine::AudioSource* m_audioSrc = nullptr;
};

}  // namespace game
