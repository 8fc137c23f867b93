#pragma once
// What the head, the body and the limbs of the editor's puppet share: live drag handles made from their
// templates, the part's images and their colours at creation (painted red while highlighted), the facing flag
// and the pressed state told through an event when it changes.
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::ui {
class Image;
}

namespace game {

class DragFollower;

class RagdollPart : public engine::Component {
public:
    engine::Event<bool> pressChangeEvent;

    bool flipped = false;
    bool pressed() const { return m_pressed; }
    void Highlight(bool on);

    // A live handle made from a template (a registered interface template) as the first child of this part's
    // object, at the rest marker's place; the marker is hidden.
    static constexpr const char* kHandleTemplate = "CustomAnimRagdollHandle";

protected:
    DragFollower* MakeHandle(engine::GameObject* restMarker);
    // Moves a live handle that is not dragged to its rest marker (which follows the segments).
    static void FollowRest(DragFollower* handle, engine::GameObject* restMarker);
    void RememberVisuals(engine::GameObject* root, const std::vector<engine::GameObject*>& handles);
    void SetPressed(bool value);

    // Positions in the frame of a joint's parent (canvas units through the parent's transform).
    static engine::Vec2 InParentFrame(const engine::GameObject& joint, const engine::GameObject& obj);

    std::vector<engine::ui::Image*> m_visuals;
    std::vector<engine::Color> m_initColors;

private:
    bool m_pressed = false;
};

}  // namespace game
