/*
 * Supplies the handle, highlight and press behaviour that the puppet's parts build on. MakeHandle
 * creates a live handle at a marker's place and FollowRest keeps it there between drags.
 * RememberVisuals records images with their colours for Highlight to paint and restore, so it has
 * to run first. InParentFrame gives the derived controllers positions in which they can measure
 * angles.
 */
#include "customanim/RagdollPart.h"

#include <algorithm>

#include "customanim/DragFollower.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Templates.h"

namespace game {

DragFollower* RagdollPart::MakeHandle(engine::GameObject* restMarker) {
    if (!restMarker) return nullptr;
    engine::GameObject* live = engine::ui::InstantiateUnder(kHandleTemplate, &gameObject(), 0);
    if (!live) return nullptr;
    live->SetName(restMarker->name() + " (live)");
    auto* handle = live->GetComponent<DragFollower>();
    if (!handle) handle = live->AddComponent<DragFollower>();
    // Hiding the marker does not end its use: FollowRest goes on reading its position.
    restMarker->SetActive(false);
    FollowRest(handle, restMarker);
    return handle;
}

void RagdollPart::FollowRest(DragFollower* handle, engine::GameObject* restMarker) {
    if (!handle || !restMarker || handle->dragged()) return;
    auto* marker = engine::ui::RectOf(restMarker);
    engine::ui::SetCanvasPosition(*engine::ui::RectOf(&handle->gameObject()), engine::ui::CanvasPosition(*marker));
}

void RagdollPart::RememberVisuals(engine::GameObject* root, const std::vector<engine::GameObject*>& handles) {
    m_visuals.clear();
    m_initColors.clear();
    if (!root) return;
    const auto images = root->GetComponentsInChildren<engine::ui::Image>(true);
    for (auto* image : images) {
        const bool inHandle = std::any_of(handles.begin(), handles.end(), [&](engine::GameObject* h) {
            return h && (&image->gameObject() == h || image->gameObject().IsChildOf(h));
        });
        // Handles keep their own colours, so images in a marker's subtree or on a live handle are
        // left out.
        if (inHandle || image->GetComponent<DragFollower>()) continue;
        m_visuals.push_back(image);
        m_initColors.push_back(image->color);
    }
}

void RagdollPart::Highlight(bool on) {
    // Restores the colour recorded by RememberVisuals, not the one shown just before highlighting.
    for (size_t i = 0; i < m_visuals.size(); ++i) m_visuals[i]->color = on ? engine::Color{1, 0, 0, 1} : m_initColors[i];
}

void RagdollPart::SetPressed(bool value) {
    if (value == m_pressed) return;
    // Stored before the event, so a subscriber that calls pressed() gets the new value.
    m_pressed = value;
    pressChangeEvent.Raise(value);
}

engine::Vec2 RagdollPart::InParentFrame(const engine::GameObject& joint, const engine::GameObject& obj) {
    auto* jointRect = joint.GetComponent<engine::ui::RectTransform>();
    auto* objRect = obj.GetComponent<engine::ui::RectTransform>();
    // Without a rectangle on both objects the result is the zero vector.
    if (!jointRect || !objRect) return {};
    return engine::ui::CanvasToParent(*jointRect).Apply(engine::ui::CanvasPosition(*objRect));
}

}  // namespace game
