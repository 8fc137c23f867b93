#pragma once
// Showing and hiding the HUD's widgets by their weak handles (an empty handle is left alone).
#include "engine/Object.h"

namespace game {

inline void Show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (auto* g = o.get(); g && g->activeSelf() != on) g->SetActive(on);
}
template <typename T>
void Show(const engine::Ref<T>& c, bool on) {
    if (auto* p = c.get(); p && p->gameObject().activeSelf() != on) p->gameObject().SetActive(on);
}
template <typename T>
bool Shown(const engine::Ref<T>& c) {
    auto* p = c.get();
    return p && p->gameObject().activeSelf();
}

}  // namespace game
