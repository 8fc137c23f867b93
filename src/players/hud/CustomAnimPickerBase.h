#pragma once
// The HUD's view of the in-game clip picker, which the custom-animation screens provide: the HUD initialises it
// once per game, toggles it with its animation-list button and hears when a clip was picked.
#include "engine/Event.h"
#include "engine/Object.h"

namespace game {

class CustomAnimPickerBase : public engine::Component {
public:
    engine::Event<> animPlayedEvent;

    virtual void Initialize() = 0;
    bool open() const { return gameObject().activeSelf(); }
    void SetOpen(bool open) { gameObject().SetActive(open); }
};

}  // namespace game
