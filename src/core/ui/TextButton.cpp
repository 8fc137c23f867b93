/*
 * Adds pressedOffset to the label on pointer down and subtracts it on pointer up, so the label
 * returns only if the calls pair up and the offset stays unchanged between them.
 */
#include "core/ui/TextButton.h"

namespace game {

void TextButton::OnPointerDown(engine::ui::PointerEventData& e) {
    Button::OnPointerDown(e);
    if (auto* t = label.get()) t->rectTransform()->anchoredPosition += pressedOffset;
}

void TextButton::OnPointerUp(engine::ui::PointerEventData& e) {
    Button::OnPointerUp(e);
    if (auto* t = label.get()) t->rectTransform()->anchoredPosition -= pressedOffset;
}

}  // namespace game
