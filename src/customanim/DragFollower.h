#pragma once
// A drag handle of the editor's puppet: follows the pointer while it is dragged, tells whether it is pressed,
// and shows its image (and takes the pointer) only while it may be used.
#include "engine/ui/EventSystem.h"

namespace engine::ui {
class Image;
}

namespace game {

class DragFollower : public engine::ui::PointerHandler {
public:
    uint32_t pointerEvents() const override {
        using namespace engine::ui;
        return kPointerDown | kPointerUp | kInitializePotentialDrag | kBeginDrag | kDrag | kEndDrag;
    }
    void Awake() override;

    bool interactable() const { return m_interactable; }
    void SetInteractable(bool value);
    bool dragged() const { return m_dragged; }
    bool pressed() const { return m_pressed; }

    void OnPointerDown(engine::ui::PointerEventData&) override { m_pressed = true; }
    void OnPointerUp(engine::ui::PointerEventData&) override { m_pressed = false; }
    void OnInitializePotentialDrag(engine::ui::PointerEventData& data) override { data.useDragThreshold = false; }
    void OnBeginDrag(engine::ui::PointerEventData& data) override;
    void OnDrag(engine::ui::PointerEventData& data) override;
    void OnEndDrag(engine::ui::PointerEventData&) override { m_dragged = false; }

private:
    void FollowPointer(engine::Vec2 screen);
    engine::ui::Image* m_image = nullptr;
    bool m_dragged = false;
    bool m_pressed = false;
    bool m_interactable = true;
};

}  // namespace game
