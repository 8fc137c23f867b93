#pragma once
// Re-raises the pointer events of its element: press (true on down, false on up) and the three drag steps
// with the pointer's screen position.
#include "engine/ui/EventSystem.h"

namespace game {

class PointerEventDetector : public engine::ui::PointerHandler {
public:
    engine::Event<bool> pressEvent;
    engine::Event<engine::Vec2> dragStartEvent, draggingEvent, dragStopEvent;

    uint32_t pointerEvents() const override {
        using namespace engine::ui;
        return kPointerDown | kPointerUp | kBeginDrag | kDrag | kEndDrag;
    }
    void OnPointerDown(engine::ui::PointerEventData&) override { pressEvent.Raise(true); }
    void OnPointerUp(engine::ui::PointerEventData&) override { pressEvent.Raise(false); }
    void OnBeginDrag(engine::ui::PointerEventData& e) override { dragStartEvent.Raise(e.position); }
    void OnDrag(engine::ui::PointerEventData& e) override { draggingEvent.Raise(e.position); }
    void OnEndDrag(engine::ui::PointerEventData& e) override { dragStopEvent.Raise(e.position); }
};

}  // namespace game
