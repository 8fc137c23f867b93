#pragma once
// The HUD's view of the in-game clip picker, which the custom-animation screens provide: the HUD initialises it
// once per game, toggles it with its animation-list button and hears when a clip was picked. A HUD kept across
// games keeps its picker too, reset between them.
#include <cstddef>

#include "engine/Event.h"
#include "engine/Object.h"

namespace game {

class CustomAnimPickerBase : public engine::Component {
public:
    engine::Event<> animPlayedEvent;

    virtual void Initialize() = 0;
    // Back to the picker as Initialize found it, for the next game: what Initialize wired and listed goes, the
    // panel closes (what it made it may keep, for the next Initialize to use again).
    virtual void Reset() = 0;
    // What Initialize gave it: the clips it lists and its own listeners.
    virtual size_t listedClips() const = 0;
    virtual size_t ownListeners() const = 0;
    bool open() const { return gameObject().activeSelf(); }
    void SetOpen(bool open) { gameObject().SetActive(open); }
};

}  // namespace game
