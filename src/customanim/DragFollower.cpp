/*
 * Moves a UI node under the pointer between the start and end of a drag, as long as it is
 * interactable.
 */
#include "customanim/DragFollower.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace game {

void DragFollower::Awake() { m_image = GetComponent<engine::ui::Image>(); }

void DragFollower::SetInteractable(bool value) {
    if (value == m_interactable) return;
    m_interactable = value;
    if (m_image) m_image->SetEnabled(value);
    // Ends a drag in progress: OnDrag tests only m_dragged, so without this the handle would keep
    // following after being disabled.
    if (!value) m_dragged = false;
}

void DragFollower::OnBeginDrag(engine::ui::PointerEventData& data) {
    if (!m_interactable) return;
    m_dragged = true;
    FollowPointer(data.position);
}

void DragFollower::OnDrag(engine::ui::PointerEventData& data) {
    if (m_dragged) FollowPointer(data.position);
}

void DragFollower::FollowPointer(engine::Vec2 screen) {
    auto* canvas = engine::ui::CanvasOf(&gameObject());
    auto* rt = engine::ui::RectOf(&gameObject());
    if (!canvas) return;
    engine::ui::SetCanvasPosition(*rt, canvas->ScreenToCanvas(screen));
}

}  // namespace game
