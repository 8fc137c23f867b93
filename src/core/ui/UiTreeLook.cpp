#include "core/ui/UiTreeLook.h"

#include <cstdio>
#include <optional>
#include <typeinfo>
#include <unordered_map>

#include "engine/Animator.h"
#include "engine/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace game {

namespace ui = engine::ui;

struct UiTreeLook::ComponentLook {
    engine::Ref<engine::Component> ref;
    const void* address = nullptr;
    bool enabled = true;
    // Rectangle
    engine::Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    // Graphic, Text, Image
    engine::Color color, tint;
    bool raycastTarget = true;
    std::string text;
    int fontSize = 0;
    std::optional<engine::Sprite> sprite;
    float fillAmount = 1;
    // Selectable, Toggle, CanvasGroup
    bool interactable = true, isOn = false, blocksRaycasts = true;
    float alpha = 1;
};

struct UiTreeLook::ObjectLook {
    engine::Ref<engine::GameObject> ref;
    const void* address = nullptr;
    bool active = true;
    engine::Vec3 position, scale;
    float rotation = 0;
    std::vector<engine::Ref<engine::GameObject>> children;
    std::vector<ComponentLook> components;
};

UiTreeLook::UiTreeLook() = default;
UiTreeLook::~UiTreeLook() = default;
UiTreeLook::UiTreeLook(UiTreeLook&&) noexcept = default;
UiTreeLook& UiTreeLook::operator=(UiTreeLook&&) noexcept = default;

namespace {

template <typename F>
void Walk(engine::GameObject& o, F&& f) {
    f(o);
    for (const auto& child : o.children()) Walk(*child, f);
}

}  // namespace

void UiTreeLook::Record(engine::GameObject& root) {
    m_objects.clear();
    m_kept.clear();
    Walk(root, [this](engine::GameObject& o) {
        ObjectLook look;
        look.ref = engine::Ref<engine::GameObject>(&o);
        look.address = &o;
        m_kept.insert(&o);
        look.active = o.activeSelf();
        look.position = o.localPosition();
        look.rotation = o.localRotation();
        look.scale = o.localScale();
        for (const auto& child : o.children()) look.children.emplace_back(child.get());
        for (const auto& c : o.components()) {
            ComponentLook cl;
            cl.ref = engine::Ref<engine::Component>(c.get());
            cl.address = c.get();
            m_kept.insert(c.get());
            cl.enabled = c->enabled();
            if (auto* r = dynamic_cast<ui::RectTransform*>(c.get())) {
                cl.anchorMin = r->anchorMin;
                cl.anchorMax = r->anchorMax;
                cl.pivot = r->pivot;
                cl.anchoredPosition = r->anchoredPosition;
                cl.sizeDelta = r->sizeDelta;
            }
            if (auto* g = dynamic_cast<ui::Graphic*>(c.get())) {
                cl.color = g->color;
                cl.tint = g->tint;
                cl.raycastTarget = g->raycastTarget;
            }
            if (auto* t = dynamic_cast<ui::Text*>(c.get())) {
                cl.text = t->text;
                cl.fontSize = t->fontSize;
            }
            if (auto* i = dynamic_cast<ui::Image*>(c.get())) {
                cl.sprite = i->sprite;
                cl.fillAmount = i->fillAmount;
            }
            if (auto* s = dynamic_cast<ui::Selectable*>(c.get())) cl.interactable = s->interactable;
            if (auto* t = dynamic_cast<ui::Toggle*>(c.get())) cl.isOn = t->isOn();
            if (auto* g = dynamic_cast<ui::CanvasGroup*>(c.get())) {
                cl.alpha = g->alpha;
                cl.interactable = g->interactable;
                cl.blocksRaycasts = g->blocksRaycasts;
            }
            look.components.push_back(std::move(cl));
        }
        m_objects.push_back(std::move(look));
    });
}

// Addresses of recorded objects and components that went are forgotten before a restore (Restore), so an
// address found is the recorded object still.
bool UiTreeLook::Kept(const engine::GameObject& o) const { return m_kept.count(&o) != 0; }

bool UiTreeLook::Kept(const engine::Component& c) const { return m_kept.count(&c) != 0; }

void UiTreeLook::RemoveAdded(engine::GameObject& o) const {
    std::vector<engine::GameObject*> added;
    for (const auto& child : o.children())
        if (!Kept(*child)) added.push_back(child.get());
    for (auto* child : added) engine::GameObject::DestroyImmediate(child);
    for (const auto& c : o.components())
        if (!c->destroyed() && !Kept(*c)) engine::GameObject::DestroyComponent(c.get());
    for (const auto& child : o.children()) RemoveAdded(*child);
}

void UiTreeLook::Restore() {
    if (m_objects.empty()) return;
    for (auto& look : m_objects) {
        if (!look.ref) m_kept.erase(look.address);
        for (auto& cl : look.components)
            if (!cl.ref) m_kept.erase(cl.address);
    }
    if (auto* root = m_objects.front().ref.get()) RemoveAdded(*root);
    for (auto& look : m_objects) {
        auto* o = look.ref.get();
        if (!o) continue;
        for (size_t i = 0; i < look.children.size(); ++i)
            if (auto* child = look.children[i].get(); child && child->parent() == o) child->SetSiblingIndex(int(i));
        o->SetLocalPositionAndRotation(look.position, look.rotation);
        o->SetLocalScale(look.scale);
        for (auto& cl : look.components) {
            auto* c = cl.ref.get();
            if (!c) continue;
            if (auto* r = dynamic_cast<ui::RectTransform*>(c)) {
                r->anchorMin = cl.anchorMin;
                r->anchorMax = cl.anchorMax;
                r->pivot = cl.pivot;
                r->anchoredPosition = cl.anchoredPosition;
                r->sizeDelta = cl.sizeDelta;
            }
            if (auto* g = dynamic_cast<ui::Graphic*>(c)) {
                g->color = cl.color;
                g->tint = cl.tint;
                g->raycastTarget = cl.raycastTarget;
            }
            if (auto* t = dynamic_cast<ui::Text*>(c)) {
                t->text = cl.text;
                t->fontSize = cl.fontSize;
            }
            if (auto* i = dynamic_cast<ui::Image*>(c)) {
                i->sprite = cl.sprite;
                i->fillAmount = cl.fillAmount;
            }
            if (auto* s = dynamic_cast<ui::Selectable*>(c)) s->interactable = cl.interactable;
            if (auto* t = dynamic_cast<ui::Toggle*>(c); t && t->isOn() != cl.isOn) t->SetIsOn(cl.isOn, false);
            if (auto* g = dynamic_cast<ui::CanvasGroup*>(c)) {
                g->alpha = cl.alpha;
                g->interactable = cl.interactable;
                g->blocksRaycasts = cl.blocksRaycasts;
            }
            if (auto* a = dynamic_cast<engine::Animator*>(c)) a->Rebind();
            if (c->enabled() != cl.enabled) c->SetEnabled(cl.enabled);
        }
    }
    // A toggle's mark shows as its state says, as from its start.
    for (auto& look : m_objects)
        for (auto& cl : look.components)
            if (auto* t = dynamic_cast<ui::Toggle*>(cl.ref.get()))
                if (auto* mark = t->graphic.get(); mark && mark->enabled() != t->isOn()) mark->SetEnabled(t->isOn());
    // The active flags last, parents before children, so that each object is told once, as it ends.
    for (auto& look : m_objects)
        if (auto* o = look.ref.get(); o && o->activeSelf() != look.active) o->SetActive(look.active);
}

namespace {

void Line(std::string& out, const char* format, auto... values) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, values...);
    out += buffer;
}

void Describe(const engine::GameObject& o, int depth, std::string& out) {
    if (o.destroyed() || o.pendingDestroy()) return;
    const auto p = o.localPosition(), s = o.localScale();
    Line(out, "%*s%s active=%d pos=%g,%g,%g rot=%g scale=%g,%g\n", depth * 2, "", o.name().c_str(), int(o.activeSelf()),
         p.x, p.y, p.z, o.localRotation(), s.x, s.y);
    for (const auto& c : o.components()) {
        if (c->destroyed()) continue;
        Line(out, "%*s  [%s] enabled=%d", depth * 2, "", typeid(*c).name(), int(c->enabled()));
        if (auto* r = dynamic_cast<const ui::RectTransform*>(c.get()))
            Line(out, " rect=%g,%g %g,%g %g,%g at %g,%g size %g,%g", r->anchorMin.x, r->anchorMin.y, r->anchorMax.x,
                 r->anchorMax.y, r->pivot.x, r->pivot.y, r->anchoredPosition.x, r->anchoredPosition.y, r->sizeDelta.x,
                 r->sizeDelta.y);
        if (auto* g = dynamic_cast<const ui::Graphic*>(c.get()))
            Line(out, " color=%g,%g,%g,%g tint=%g,%g,%g,%g raycast=%d", g->color.r, g->color.g, g->color.b, g->color.a,
                 g->tint.r, g->tint.g, g->tint.b, g->tint.a, int(g->raycastTarget));
        if (auto* t = dynamic_cast<const ui::Text*>(c.get())) Line(out, " size=%d text=", t->fontSize), out += t->text;
        if (auto* i = dynamic_cast<const ui::Image*>(c.get()))
            Line(out, " fill=%g sprite=%s", i->fillAmount, i->sprite ? std::string(i->sprite->name).c_str() : "-");
        if (auto* s = dynamic_cast<const ui::Selectable*>(c.get())) Line(out, " interactable=%d", int(s->interactable));
        if (auto* b = dynamic_cast<ui::Button*>(c.get())) Line(out, " clickListeners=%zu", b->onClick().listenerCount());
        if (auto* t = dynamic_cast<ui::Toggle*>(c.get()))
            Line(out, " on=%d changeListeners=%zu", int(t->isOn()), t->onValueChanged().listenerCount());
        if (auto* g = dynamic_cast<const ui::CanvasGroup*>(c.get()))
            Line(out, " alpha=%g interactable=%d blocks=%d", g->alpha, int(g->interactable), int(g->blocksRaycasts));
        if (auto* a = dynamic_cast<const engine::Animator*>(c.get())) Line(out, " state=%s", a->currentState().c_str());
        out += '\n';
    }
    for (const auto& child : o.children()) Describe(*child, depth + 1, out);
}

}  // namespace

std::string UiTreeLook::Fingerprint(const engine::GameObject& root) {
    std::string out;
    Describe(root, 0, out);
    return out;
}

}  // namespace game
