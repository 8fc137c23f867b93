#pragma once
// Shares a drag between the list it is in and another handler: each drag step goes first to the nearest
// scroll view above, then to passToHandler.
#include "engine/ui/ScrollRect.h"

namespace game {

class PassOnDragInScrollController : public engine::ui::PointerHandler {
public:
    engine::Ref<engine::ui::PointerHandler> passToHandler;
    engine::ui::ScrollRect* m_scrollRect = nullptr;

    void Awake() override;
    uint32_t pointerEvents() const override {
        using namespace engine::ui;
        return kBeginDrag | kDrag | kEndDrag;
    }
    void OnBeginDrag(engine::ui::PointerEventData& e) override;
    void OnDrag(engine::ui::PointerEventData& e) override;
    void OnEndDrag(engine::ui::PointerEventData& e) override;
};

}  // namespace game
