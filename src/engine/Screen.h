#pragma once
// The screen orientation the application asks for (a desktop window keeps its shape; the request is recorded).
namespace engine {

enum class ScreenOrientation { Portrait = 0, LandscapeLeft = 1, AutoRotation = 2 };

class Screen {
public:
    static ScreenOrientation orientation() { return s_orientation; }
    static void SetOrientation(ScreenOrientation o) { s_orientation = o; }

private:
    static inline ScreenOrientation s_orientation = ScreenOrientation::AutoRotation;
};

}  // namespace engine
