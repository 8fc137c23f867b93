#pragma once
// Blinking images: the alpha of each follows one shared ping-pong of the game time.
namespace engine::ui {
class Graphic;
}

namespace game::Utilities {

class Color {
public:
    // Every frame the image's alpha follows the ping-pong of the game time over one second (all blinking
    // images share the phase); an image blinks at most once at a time (a second Blink is logged and ignored).
    static void Blink(engine::ui::Graphic* image);
    // Stops the blinking; the image keeps the alpha it had. An image that does not blink is logged.
    static void StopBlink(engine::ui::Graphic* image);
    static bool IsBlinking(engine::ui::Graphic* image);
};

}  // namespace game::Utilities
