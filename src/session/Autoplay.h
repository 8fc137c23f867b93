#pragma once
// Plays the new user's road by itself, as a user would with the mouse, and keeps a screenshot of each screen:
// the lobby, the server browser with its pings, the world of the chosen server, the death screen, the lobby
// again (with the life's reward alert, if any, written down and closed) and its perk panel (a line per row).
// An alert that the join shows instead of the world (the play cooldown's video offer) is written down and taken. It runs on a persistent object across the scene loads, clicks by injecting pointer events at
// the centres of the buttons and rows it finds, paces the frames to the wall clock (so that a headless run
// keeps the peers' time), and ends the run when the road is done or a step waited too long. What it did is
// written, one line a step, to road.txt beside the screenshots.
#include <fstream>
#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
}

namespace game {

class Autoplay : public engine::Component {
public:
    // The setting naming the server to join (its shown name); the first selectable row without it.
    static constexpr const char* kServerSetting = "AutoplayServer";
    // The longest wait (seconds of wall clock) for one step.
    static constexpr double kStepTimeout = 90;

    std::string outputDir;

    // Makes the player on a persistent object (once the first scene has loaded).
    static Autoplay* Create(const std::string& outputDir);

    void Start() override;
    void Update() override;

    // The first object of this name in the active scene, at any depth (active ones only).
    static engine::GameObject* FindInScene(const std::string& name);

private:
    engine::Routine Road();
    engine::Routine WaitFor(std::string what, std::function<bool()> done);
    engine::Routine ClickOn(engine::GameObject* target);
    // Writes down an alert's title and message and presses its first button.
    engine::Routine NoteAndClose(engine::GameObject* alert);
    bool Shot(const std::string& name);
    void Note(const std::string& line);

    bool m_failed = false;
    std::ofstream m_log;
    double m_paceStart = -1;
    long m_pacedFrames = 0;
};

}  // namespace game
