/*
 * Finds the scroll view once, in Awake, and then hands the same event object to it and to
 * passToHandler in turn; either may be absent.
 */
#include "core/ui/PassOnDragInScrollController.h"

namespace game {

void PassOnDragInScrollController::Awake() {
    // The walk starts at the parent, so a ScrollRect on this very object is not taken.
    for (engine::GameObject* o = gameObject().parent(); o && !m_scrollRect; o = o->parent())
        m_scrollRect = o->GetComponent<engine::ui::ScrollRect>();
}

void PassOnDragInScrollController::OnBeginDrag(engine::ui::PointerEventData& e) {
    if (m_scrollRect) m_scrollRect->OnBeginDrag(e);
    if (auto* h = passToHandler.get()) h->OnBeginDrag(e);
}

void PassOnDragInScrollController::OnDrag(engine::ui::PointerEventData& e) {
    if (m_scrollRect) m_scrollRect->OnDrag(e);
    if (auto* h = passToHandler.get()) h->OnDrag(e);
}

void PassOnDragInScrollController::OnEndDrag(engine::ui::PointerEventData& e) {
    if (m_scrollRect) m_scrollRect->OnEndDrag(e);
    if (auto* h = passToHandler.get()) h->OnEndDrag(e);
}

}  // namespace game
