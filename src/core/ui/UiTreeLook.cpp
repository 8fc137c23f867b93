#include "core/ui/UiTreeLook.h"

#include <algorithm>
#include <cstdint>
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
    uint32_t kinds = 0;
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
    // The object as its handle read at the start of a restore (none if it went by then).
    engine::GameObject* live = nullptr;
    bool active = true;
    engine::Vec3 position, scale;
    float rotation = 0;
    std::vector<engine::Ref<engine::GameObject>> children;
    std::vector<const void*> childAddresses;
    std::vector<ComponentLook> components;
};

UiTreeLook::UiTreeLook() = default;
UiTreeLook::~UiTreeLook() = default;
UiTreeLook::UiTreeLook(UiTreeLook&&) noexcept = default;
UiTreeLook& UiTreeLook::operator=(UiTreeLook&&) noexcept = default;

namespace {

// What a component is among the kinds a look keeps, found once per class (by the address of its type's
// record, so that a component's next look-up compares no type names).
enum Kind : uint32_t { kRect = 1, kGraphic = 2, kText = 4, kImage = 8, kSelectable = 16, kButton = 32, kToggle = 64,
                       kCanvasGroup = 128, kAnimator = 256 };

uint32_t KindOf(const engine::Component& c) {
    // The classes met last, one a slot by their record's address, in front of the table of all.
    struct Slot {
        const std::type_info* type = nullptr;
        uint32_t kinds = 0;
    };
    static Slot slots[64];
    static std::unordered_map<const std::type_info*, uint32_t> kinds;
    const std::type_info* type = &typeid(c);
    Slot& slot = slots[(reinterpret_cast<uintptr_t>(type) >> 4) & 63];
    if (slot.type == type) return slot.kinds;
    if (auto it = kinds.find(type); it != kinds.end()) {
        slot = {type, it->second};
        return it->second;
    }
    uint32_t k = 0;
    if (dynamic_cast<const ui::RectTransform*>(&c)) k |= kRect;
    if (dynamic_cast<const ui::Graphic*>(&c)) k |= kGraphic;
    if (dynamic_cast<const ui::Text*>(&c)) k |= kText;
    if (dynamic_cast<const ui::Image*>(&c)) k |= kImage;
    if (dynamic_cast<const ui::Selectable*>(&c)) k |= kSelectable;
    if (dynamic_cast<const ui::Button*>(&c)) k |= kButton;
    if (dynamic_cast<const ui::Toggle*>(&c)) k |= kToggle;
    if (dynamic_cast<const ui::CanvasGroup*>(&c)) k |= kCanvasGroup;
    if (dynamic_cast<const engine::Animator*>(&c)) k |= kAnimator;
    kinds.emplace(type, k);
    slot = {type, k};
    return k;
}

// The component as one of its kinds (none when it is not of that kind).
template <typename T>
T* As(engine::Component* c, uint32_t kinds, Kind kind) {
    return kinds & kind ? static_cast<T*>(c) : nullptr;
}
template <typename T>
const T* As(const engine::Component* c, uint32_t kinds, Kind kind) {
    return kinds & kind ? static_cast<const T*>(c) : nullptr;
}

template <typename F>
void Walk(engine::GameObject& o, F&& f) {
    f(o);
    for (const auto& child : o.children()) Walk(*child, f);
}

}  // namespace

void UiTreeLook::Record(engine::GameObject& root) {
    m_objects.clear();
    m_kept.clear();
    m_toggles.clear();
    RecordTree(root);
}

bool UiTreeLook::Adopt(engine::GameObject& object) {
    auto* parent = object.parent();
    if (!parent || Kept(object) || !Kept(*parent)) return false;
    auto look = std::find_if(m_objects.begin(), m_objects.end(), [parent](const ObjectLook& l) { return l.address == parent; });
    if (look == m_objects.end() || look->ref.get() != parent) return false;
    // Among the parent's recorded children after those that come before it now.
    size_t at = 0;
    for (const auto& child : parent->children()) {
        if (child.get() == &object) break;
        if (std::find(look->childAddresses.begin(), look->childAddresses.end(), child.get()) != look->childAddresses.end())
            ++at;
    }
    at = std::min(at, look->childAddresses.size());
    look->children.insert(look->children.begin() + std::ptrdiff_t(at), engine::Ref<engine::GameObject>(&object));
    look->childAddresses.insert(look->childAddresses.begin() + std::ptrdiff_t(at), &object);
    RecordTree(object);
    return true;
}

void UiTreeLook::RecordTree(engine::GameObject& root) {
    Walk(root, [this](engine::GameObject& o) {
        ObjectLook look;
        look.ref = engine::Ref<engine::GameObject>(&o);
        look.address = &o;
        m_kept.insert(&o);
        look.active = o.activeSelf();
        look.position = o.localPosition();
        look.rotation = o.localRotation();
        look.scale = o.localScale();
        for (const auto& child : o.children()) {
            look.children.emplace_back(child.get());
            look.childAddresses.push_back(child.get());
        }
        for (const auto& c : o.components()) {
            ComponentLook cl;
            cl.ref = engine::Ref<engine::Component>(c.get());
            cl.address = c.get();
            m_kept.insert(c.get());
            cl.enabled = c->enabled();
            const uint32_t k = cl.kinds = KindOf(*c);
            if (auto* r = As<ui::RectTransform>(c.get(), k, kRect)) {
                cl.anchorMin = r->anchorMin;
                cl.anchorMax = r->anchorMax;
                cl.pivot = r->pivot;
                cl.anchoredPosition = r->anchoredPosition;
                cl.sizeDelta = r->sizeDelta;
            }
            if (auto* g = As<ui::Graphic>(c.get(), k, kGraphic)) {
                cl.color = g->color;
                cl.tint = g->tint;
                cl.raycastTarget = g->raycastTarget;
            }
            if (auto* t = As<ui::Text>(c.get(), k, kText)) {
                cl.text = t->text;
                cl.fontSize = t->fontSize;
            }
            if (auto* i = As<ui::Image>(c.get(), k, kImage)) {
                cl.sprite = i->sprite;
                cl.fillAmount = i->fillAmount;
            }
            if (auto* s = As<ui::Selectable>(c.get(), k, kSelectable)) cl.interactable = s->interactable;
            if (auto* t = As<ui::Toggle>(c.get(), k, kToggle)) {
                cl.isOn = t->isOn();
                m_toggles.emplace_back(m_objects.size(), look.components.size());
            }
            if (auto* g = As<ui::CanvasGroup>(c.get(), k, kCanvasGroup)) {
                cl.alpha = g->alpha;
                cl.interactable = g->interactable;
                cl.blocksRaycasts = g->blocksRaycasts;
            }
            look.components.push_back(std::move(cl));
        }
        m_objects.push_back(std::move(look));
    });
}

// An address found is the recorded object or component still, live or gone: each look's handle keeps its
// target's memory, so no other object or component can have taken it, and a restore reads no handle to know.
bool UiTreeLook::Kept(const engine::GameObject& o) const { return m_kept.count(&o) != 0; }

bool UiTreeLook::Kept(const engine::Component& c) const { return m_kept.count(&c) != 0; }

// Whether the object has just the recorded children and components, in their recorded order: compared by address,
// which no other object or component can have taken (each look's handle keeps its target's memory).
bool UiTreeLook::AsRecorded(const engine::GameObject& o, const ObjectLook& look) {
    const auto& children = o.children();
    const auto& components = o.components();
    const size_t childCount = children.size(), componentCount = components.size();
    if (childCount != look.childAddresses.size() || componentCount != look.components.size()) return false;
    const auto* child = children.data();
    const void* const* childAddress = look.childAddresses.data();
    for (size_t i = 0; i < childCount; ++i)
        if (child[i].get() != childAddress[i]) return false;
    const auto* component = components.begin();
    const ComponentLook* componentLook = look.components.data();
    for (size_t i = 0; i < componentCount; ++i)
        if (component[i].get() != componentLook[i].address) return false;
    return true;
}

void UiTreeLook::RemoveAdded(engine::GameObject& o) const {
    std::vector<engine::GameObject*> added;
    for (const auto& child : o.children())
        if (!Kept(*child)) added.push_back(child.get());
    for (auto* child : added) engine::GameObject::DestroyImmediate(child);
    for (const auto& c : o.components())
        if (!c->destroyed() && !Kept(*c)) engine::GameObject::DestroyComponent(c.get());
}

void UiTreeLook::Restore() {
    if (m_objects.empty()) return;
    // What was made under the kept objects goes (with whatever it holds), parents before children; an object
    // with just its recorded children and components, in order, is passed at once.
    // Each handle is read once: what goes in a restore is destroyed at once or at the end of the frame, and either
    // way its memory is held till that end, so its own destroyed flag tells.
    for (auto& look : m_objects) {
        look.live = look.ref.get();
        if (look.live && !AsRecorded(*look.live, look)) RemoveAdded(*look.live);
    }
    const auto live = [](ObjectLook& look) {
        if (look.live && look.live->destroyed()) look.live = nullptr;
        return look.live;
    };
    for (auto& look : m_objects) {
        auto* o = live(look);
        if (!o) continue;
        const auto& now = o->children();
        for (size_t i = 0; i < look.children.size(); ++i) {
            if (i < now.size() && now[i].get() == look.childAddresses[i]) continue;  // in its place already
            if (auto* child = look.children[i].get(); child && child->parent() == o) child->SetSiblingIndex(int(i));
        }
        o->SetLocalPositionAndRotation(look.position, look.rotation);
        o->SetLocalScale(look.scale);
        // A component found at its recorded place in the object's list is the recorded one (no other can have
        // its address), live unless destroyed; one that is not there is read through its handle. (The list is
        // read again for each: what a component is told may change it.)
        const auto& components = o->components();
        for (size_t j = 0; j < look.components.size(); ++j) {
            auto& cl = look.components[j];
            engine::Component* c = nullptr;
            if (j < components.size() && components[j].get() == cl.address)
                c = components[j]->destroyed() ? nullptr : components[j].get();
            else
                c = cl.ref.get();
            if (!c) continue;
            const uint32_t k = cl.kinds;
            if (auto* r = As<ui::RectTransform>(c, k, kRect)) {
                r->anchorMin = cl.anchorMin;
                r->anchorMax = cl.anchorMax;
                r->pivot = cl.pivot;
                r->anchoredPosition = cl.anchoredPosition;
                r->sizeDelta = cl.sizeDelta;
            }
            if (auto* g = As<ui::Graphic>(c, k, kGraphic)) {
                g->color = cl.color;
                g->tint = cl.tint;
                g->raycastTarget = cl.raycastTarget;
            }
            if (auto* t = As<ui::Text>(c, k, kText)) {
                t->text = cl.text;
                t->fontSize = cl.fontSize;
            }
            if (auto* i = As<ui::Image>(c, k, kImage)) {
                i->sprite = cl.sprite;
                i->fillAmount = cl.fillAmount;
            }
            if (auto* s = As<ui::Selectable>(c, k, kSelectable)) s->interactable = cl.interactable;
            if (auto* t = As<ui::Toggle>(c, k, kToggle); t && t->isOn() != cl.isOn) t->SetIsOn(cl.isOn, false);
            if (auto* g = As<ui::CanvasGroup>(c, k, kCanvasGroup)) {
                g->alpha = cl.alpha;
                g->interactable = cl.interactable;
                g->blocksRaycasts = cl.blocksRaycasts;
            }
            if (auto* a = As<engine::Animator>(c, k, kAnimator)) a->Rebind();
            if (c->enabled() != cl.enabled) c->SetEnabled(cl.enabled);
        }
    }
    // A toggle's mark shows as its state says, as from its start.
    for (const auto& [object, component] : m_toggles)
        if (auto* t = static_cast<ui::Toggle*>(m_objects[object].components[component].ref.get()))
            if (auto* mark = t->graphic.get(); mark && mark->enabled() != t->isOn()) mark->SetEnabled(t->isOn());
    // The active flags last, parents before children, so that each object is told once, as it ends.
    for (auto& look : m_objects)
        if (auto* o = live(look); o && o->activeSelf() != look.active) o->SetActive(look.active);
    for (auto& look : m_objects) look.live = nullptr;
}

namespace {

template <typename Sink>
void Describe(const engine::GameObject& o, int depth, Sink& out) {
    if (o.destroyed() || o.pendingDestroy()) return;
    const auto p = o.localPosition(), s = o.localScale();
    out.Indent(depth);
    out.Text(o.name());
    out.Line(" active=%d pos=%g,%g,%g rot=%g scale=%g,%g\n", int(o.activeSelf()), p.x, p.y, p.z, o.localRotation(),
             s.x, s.y);
    for (const auto& c : o.components()) {
        if (c->destroyed()) continue;
        const uint32_t k = KindOf(*c);
        const engine::Component& component = *c;
        out.Indent(depth);
        out.Line("  [");
        out.Type(typeid(component));
        out.Line("] enabled=%d", int(c->enabled()));
        if (auto* r = As<ui::RectTransform>(c.get(), k, kRect))
            out.Line(" rect=%g,%g %g,%g %g,%g at %g,%g size %g,%g", r->anchorMin.x, r->anchorMin.y, r->anchorMax.x,
                     r->anchorMax.y, r->pivot.x, r->pivot.y, r->anchoredPosition.x, r->anchoredPosition.y,
                     r->sizeDelta.x, r->sizeDelta.y);
        if (auto* g = As<ui::Graphic>(c.get(), k, kGraphic))
            out.Line(" color=%g,%g,%g,%g tint=%g,%g,%g,%g raycast=%d", g->color.r, g->color.g, g->color.b,
                     g->color.a, g->tint.r, g->tint.g, g->tint.b, g->tint.a, int(g->raycastTarget));
        if (auto* t = As<ui::Text>(c.get(), k, kText)) out.Line(" size=%d text=", t->fontSize), out.Text(t->text);
        if (auto* i = As<ui::Image>(c.get(), k, kImage)) {
            out.Line(" fill=%g sprite=", i->fillAmount);
            out.Text(i->sprite ? std::string_view(i->sprite->name.str()) : std::string_view("-"));
        }
        if (auto* s = As<ui::Selectable>(c.get(), k, kSelectable)) out.Line(" interactable=%d", int(s->interactable));
        if (auto* b = As<ui::Button>(c.get(), k, kButton)) out.Line(" clickListeners=%zu", b->onClick().listenerCount());
        if (auto* t = As<ui::Toggle>(c.get(), k, kToggle))
            out.Line(" on=%d changeListeners=%zu", int(t->isOn()), t->onValueChanged().listenerCount());
        if (auto* g = As<ui::CanvasGroup>(c.get(), k, kCanvasGroup))
            out.Line(" alpha=%g interactable=%d blocks=%d", g->alpha, int(g->interactable), int(g->blocksRaycasts));
        if (auto* a = As<engine::Animator>(c.get(), k, kAnimator)) {
            out.Text(" state=");
            out.Text(a->currentState());
        }
        out.Char('\n');
    }
    for (const auto& child : o.children()) Describe(*child, depth + 1, out);
}

}  // namespace

template <typename Sink>
void UiTreeLook::Describe(const engine::GameObject& root, Sink& sink) {
    game::Describe(root, 0, sink);
}
template void UiTreeLook::Describe(const engine::GameObject&, FingerprintText&);
template void UiTreeLook::Describe(const engine::GameObject&, FingerprintKey&);

std::string UiTreeLook::Fingerprint(const engine::GameObject& root) {
    std::string out;
    FingerprintText text(out);
    Describe(root, text);
    return out;
}

FingerprintKey::Value UiTreeLook::FingerprintKeyOf(const engine::GameObject& root) {
    FingerprintKey key;
    Describe(root, key);
    return key.value();
}

}  // namespace game
