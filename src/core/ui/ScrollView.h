#pragma once
// A scroll view that reports the end of each drag to its listeners.
#include <functional>

#include "engine/ui/ScrollRect.h"

namespace game {

class ScrollView : public engine::ui::PointerHandler {
public:
    using DragDelegate = std::function<void()>;
    engine::Event<> OnEndDragEvent;
    engine::ui::ScrollRect* scrollRect = nullptr;

    void Start() override { scrollRect = GetComponent<engine::ui::ScrollRect>(); }
    uint32_t pointerEvents() const override { return engine::ui::kEndDrag; }
    void OnEndDrag(engine::ui::PointerEventData&) override {
        if (!OnEndDragEvent.empty()) OnEndDragEvent.Raise();
    }
};

}  // namespace game
