/*
 * Fits the object's rectangle to its text: Awake resolves both, keeping a text already assigned,
 * and Update does nothing while either is missing.
 */
#include "core/ui/UpdatePreferredHeight.h"

namespace game {

void UpdatePreferredHeight::Awake() {
    rectTransform = engine::ui::RectOf(&gameObject());
    if (!text) text = engine::Ref<engine::ui::Text>(GetComponent<engine::ui::Text>());
}

void UpdatePreferredHeight::Update() {
    auto* t = text.get();
    if (!t || !rectTransform) return;
    rectTransform->SetSizeWithCurrentAnchors(false, t->preferredHeight());
}

}  // namespace game
