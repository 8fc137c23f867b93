/*
 * Passes a row's clicks, delete button and drags on to the panel, and changes only the row's own
 * look and position itself. A drag goes through start, dragging and stop, and the last two do
 * nothing unless the panel agreed to the start. When the list reorders, Snap holds the visible
 * content under the panel's overlay for a frame while the row takes its slot, then slides the
 * content back to zero offset.
 */
#include "customanim/AnimationFileRowController.h"

#include <algorithm>
#include <cmath>

#include "core/ui/PointerEventDetector.h"
#include "customanim/CustomAnimSelectionUIController.h"
#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace game {

void AnimationFileRowController::Awake() {
    if (auto* b = deleteButton.get())
        m_subs += b->onClick().Subscribe([this] {
            // The panel is looked up at the click, so Initialize may run before or after this
            // subscription.
            if (auto* panel = m_parentUI.get()) panel->DeleteAnimation(this);
        });
    if (auto* h = dragHandle.get()) {
        m_subs += h->dragStartEvent.Subscribe([this](engine::Vec2 p) { OnDragStart(p); });
        m_subs += h->draggingEvent.Subscribe([this](engine::Vec2 p) { OnDragging(p); });
        m_subs += h->dragStopEvent.Subscribe([this](engine::Vec2 p) { OnDragStop(p); });
    }
    SetSelected(m_selected);  // a row made while the list was hidden may be selected already
}

void AnimationFileRowController::OnDestroy() {
    // Content left sliding above the list goes with its row.
    auto* visual = visualRoot.get();
    if (visual && !visual->IsChildOf(gameObjectPtr()))
        engine::GameObject::Destroy(visual);
}

void AnimationFileRowController::Initialize(CustomAnimSelectionUIController* panel, const std::string& g,
                                            const std::string& name) {
    m_parentUI = engine::Ref<CustomAnimSelectionUIController>(panel);
    guid = g;
    SetFileName(name);
}

// The label is the only store of the name; a row without one answers an empty string.
std::string AnimationFileRowController::fileName() const {
    auto* label = nameLabel.get();
    return label ? label->text : std::string();
}

void AnimationFileRowController::SetFileName(const std::string& name) {
    if (auto* label = nameLabel.get()) label->text = name;
}

void AnimationFileRowController::SetSelected(bool value) {
    m_selected = value;
    if (auto* label = nameLabel.get()) label->color = value ? kSelectedColor : kPlainColor;
}

void AnimationFileRowController::OnPointerClick(engine::ui::PointerEventData&) {
    // A click on the row already selected never reaches the panel.
    if (m_selected) return;
    if (auto* panel = m_parentUI.get()) panel->TrySelectAnimation(this);
}

void AnimationFileRowController::OnDragStart(engine::Vec2) {
    auto* panel = m_parentUI.get();
    // Keeps the panel's answer, so a refused drag moves nothing and sends no stop.
    m_dragged = panel && panel->TryStartShuffle(this);
}

void AnimationFileRowController::OnDragging(engine::Vec2 screen) {
    if (!m_dragged) return;
    auto* rt = engine::ui::RectOf(gameObjectPtr());
    if (const auto* canvas = engine::ui::CanvasOf(gameObjectPtr())) {
        const engine::Vec2 here = engine::ui::CanvasPosition(*rt);
        // Only the height follows the pointer; x stays, which keeps the row in its column.
        engine::ui::SetCanvasPosition(*rt, {here.x, canvas->ScreenToCanvas(screen).y});
    }
    // Comes after the move, so the panel finds the row at its new height.
    if (auto* panel = m_parentUI.get()) panel->ShuffleAround(this);
}

void AnimationFileRowController::OnDragStop(engine::Vec2) {
    if (!m_dragged) return;
    // The panel is told first, so dragged() is still true during StopShuffle.
    if (auto* panel = m_parentUI.get()) panel->StopShuffle(this);
    m_dragged = false;
}

float AnimationFileRowController::handleHeight() const {
    const auto* handle = dragHandle.get();
    // Without a handle the row's own rectangle is measured instead.
    const engine::GameObject* at = handle ? &handle->gameObject() : gameObjectPtr();
    const auto* rt = at->GetComponent<engine::ui::RectTransform>();
    if (!rt) return 0;
    const engine::Rect r = rt->rect();
    return rt->LocalToCanvas().Apply({r.x + r.width * 0.5f, r.y + r.height * 0.5f}).y;
}

int AnimationFileRowController::CompareVerticlePos(const AnimationFileRowController& other) const {
    const float a = handleHeight(), b = other.handleHeight();
    return a > b ? 1 : (a < b ? -1 : 0);
}

void AnimationFileRowController::SnapVisuals(float duration) {
    if (!visualRoot.get()) return;
    // Two slides at once would both write the content's position, so the earlier one is stopped.
    if (m_snap) StopRoutine(m_snap);
    m_snap = StartRoutine(Snap(duration));
}

engine::Routine AnimationFileRowController::Snap(float duration) {
    auto* panel = m_parentUI.get();
    auto* overlay = panel ? panel->overlayRoot.get() : nullptr;
    engine::GameObject* visual = visualRoot.get();
    if (!visual) co_return;
    // The content may be under the overlay already, when a snap was stopped during its first
    // frame.
    if (overlay && visual->parent() != overlay) {
        CustomAnimSelectionUIController::MoveKeepingPlace(visual, overlay, false);
        visual->SetAsFirstSibling();  // below the dragged row
    }
    co_await engine::NextFrame();  // the list has laid this row out in its new slot
    // Read again because the content may have been destroyed during the wait.
    visual = visualRoot.get();
    if (!visual) co_return;
    if (visual->parent() != gameObjectPtr()) CustomAnimSelectionUIController::MoveKeepingPlace(visual, gameObjectPtr(), true);
    auto* rt = engine::ui::RectOf(visual);
    // The speed is fixed once from the starting offset: 60 units over 0.2 seconds is 300 per
    // second, so a frame of 0.02 seconds moves 6. A duration of 0 gives speed 0, which the loop
    // takes as a jump straight to the slot.
    const float speed = duration > 0 ? std::fabs(rt->anchoredPosition.y) / duration : 0;
    while (rt->anchoredPosition.y != 0) {
        const float step = speed * engine::Engine::Current().time().deltaTime();
        const float y = rt->anchoredPosition.y;
        // The last step lands on exactly 0 instead of passing it, which is what ends the loop.
        if (speed <= 0 || std::fabs(y) <= step)
            rt->anchoredPosition.y = 0;
        else
            rt->anchoredPosition.y = y > 0 ? y - step : y + step;
        if (rt->anchoredPosition.y == 0) break;
        co_await engine::NextFrame();
    }
    rt->anchoredPosition = {0, 0};
}

}  // namespace game
