/*
 * Turns each frame's touches and mouse into callbacks on UI objects, and lays out and draws the
 * canvases. Get creates the engine's single system and hooks it up: pointers are processed once
 * input is in, and drawing happens after the frame. Each pointer's state lives in m_pointers under
 * its id, and Hover, Press, DragStep and Release carry it from frame to frame. Hit tests and
 * drawing walk the canvases in the same order, so what is drawn last is hit first. Both need
 * current rects, so each pass starts with Layout.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <set>

#include "engine/ComponentCast.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

RectTransform* PointerHandler::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

// Returns the engine's system, creating it on the first call. Code that only wants to know whether
// there is one should ask Exists, which creates nothing.
UiSystem& UiSystem::Get() {
    auto& eng = Engine::Current();
    if (auto* s = eng.GetService<UiSystem>()) return *s;
    Input& input = Input::Get();
    auto sys = std::make_shared<UiSystem>();
    UiSystem* raw = sys.get();
    // The hooks capture a bare pointer because the system itself holds the subscriptions; a shared
    // pointer here could keep it alive through its own hook.
    raw->m_inputHook = input.processedEvent().Subscribe([raw] { raw->ProcessPointers(); });
    raw->m_drawHook = eng.afterFrameEvent().Subscribe([raw] {
        // The renderer is looked up each frame. Without one the layout still runs, so rects stay
        // current.
        if (auto* r = Engine::Current().renderer())
            raw->Render(*r);
        else
            raw->Layout();
    });
    input.overUiTest = [raw](Vec2 p) { return raw->IsPointerOverUI(p); };
    eng.SetService<UiSystem>(sys);
    return *raw;
}

bool UiSystem::Exists() { return Engine::HasCurrent() && Engine::Current().GetService<UiSystem>() != nullptr; }

std::vector<Canvas*> UiSystem::SortedCanvases() const {
    std::vector<Canvas*> out;
    Engine::Current().ForEachActive<Canvas>([&](Canvas* c) {
        // A canvas nested under another is left out, because the walk of the outer one reaches it;
        // listing it too would draw it twice.
        if (!CanvasOf(c->gameObject().parent())) out.push_back(c);
    });
    // The stable sort keeps canvases of equal order in the order they were visited, so ties are
    // settled the same way for hits and for drawing.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

namespace {

// No value means unclipped. Rects that don't meet give a size of zero, not a negative one: spans 0
// to 10 and 20 to 30 give x 20 and width 0.
std::optional<Rect> IntersectClip(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    const float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    const float x1 = std::min(a->xMax(), b.xMax()), y1 = std::min(a->yMax(), b.yMax());
    return Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
}

// Canvas y grows upwards and screen y downwards, hence the negative scale. With scale 2 and the
// origin at (400, 300), canvas point (10, 5) lands at (420, 290).
Affine CanvasToScreenMap(const Canvas& c) {
    const Vec2 o = c.CanvasToScreen({0, 0});
    const float k = c.scaleFactor();
    return {k, 0, 0, -k, o.x, o.y};
}

// Walks the elements of a canvas in drawing order, calling fn with each graphic, the clip above it and its
// object's frame. fn only reads (a hit test changes nothing), so the lists of components and children are
// walked where they lie, and each object's frame is worked out from its parent's.
template <typename Fn>
void WalkHits(GameObject* obj, std::optional<Rect> clip, bool blocks, const Affine& toScreen, Fn& fn,
              const RectFrame* parentFrame) {
    if (!obj->activeInHierarchy()) return;
    const RectFrame frame = RectFrame::Of(*obj, parentFrame);
    // A group can only narrow what its parents allow, unless it ignores them and uses its own
    // flag. For that reason the walk goes on into the children even when blocks is false.
    if (auto* g = obj->GetComponent<CanvasGroup>(); g && g->enabled()) blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
    if (blocks)
        for (const auto& c : obj->components())
            if (!c->destroyed())
                if (auto* gr = ComponentCast::To<Graphic>(c.get()); gr && gr->enabled()) fn(gr, clip, frame);
    // Applied after the object's own graphics, so a mask clips its descendants and not itself.
    // DrawObject keeps the same order; the two must match, or hits and picture would differ.
    if (auto* m = obj->GetComponent<RectMask2D>(); m && m->enabled()) {
        UiDrawContext ctx;
        ctx.toScreen = toScreen;
        ctx.frame = &frame;
        if (auto* rt = obj->GetComponent<RectTransform>()) clip = IntersectClip(clip, ctx.ScreenBounds(*rt));
    }
    for (const auto& ch : obj->children()) WalkHits(ch.get(), clip, blocks, toScreen, fn, &frame);
}

}  // namespace

// Walks everything without stopping early: each later hit replaces the one before, and the last in
// drawing order is on top. The clip is tested in screen space and the graphic in canvas space.
// Returns null when nothing is hit.
GameObject* UiSystem::Raycast(Vec2 screen) {
    GameObject* hit = nullptr;
    for (Canvas* c : SortedCanvases()) {
        const Vec2 cp = c->ScreenToCanvas(screen);
        auto fn = [&](Graphic* g, const std::optional<Rect>& clip, const RectFrame& frame) {
            if (!g->raycastTarget) return;
            if (clip && !clip->Contains(screen)) return;
            if (g->Raycast(cp, frame)) hit = g->gameObjectPtr();
        };
        WalkHits(&c->gameObject(), std::nullopt, true, CanvasToScreenMap(*c), fn, nullptr);
    }
    return hit;
}

GameObject* UiSystem::HoveredBy(int pointerId) const {
    auto it = m_pointers.find(pointerId);
    return it == m_pointers.end() ? nullptr : it->second.data.pointerEnter.get();
}

// Climbs from the object to the nearest one with an enabled handler for the event, so a hit on a
// button's child finds the button. With several bits in ev, one match is enough.
GameObject* UiSystem::FindHandler(GameObject* from, uint32_t ev) {
    for (GameObject* o = from; o; o = o->parent())
        for (auto* h : o->GetComponents<PointerHandler>())
            if (h->isActiveAndEnabled() && (h->pointerEvents() & ev)) return o;
    return nullptr;
}

// Calls each enabled handler on the target that wants the event, without climbing. Here ev must be
// a single bit, since the switch matches whole values. A handler that throws a standard exception
// is logged and the others still run.
void UiSystem::Send(GameObject* target, uint32_t ev, PointerEventData& data) {
    if (!target) return;
    for (auto* h : target->GetComponents<PointerHandler>()) {
        if (!h->isActiveAndEnabled() || !(h->pointerEvents() & ev)) continue;
        try {
            switch (ev) {
                case kPointerEnter: h->OnPointerEnter(data); break;
                case kPointerExit: h->OnPointerExit(data); break;
                case kPointerDown: h->OnPointerDown(data); break;
                case kPointerUp: h->OnPointerUp(data); break;
                case kPointerClick: h->OnPointerClick(data); break;
                case kInitializePotentialDrag: h->OnInitializePotentialDrag(data); break;
                case kBeginDrag: h->OnBeginDrag(data); break;
                case kDrag: h->OnDrag(data); break;
                case kEndDrag: h->OnEndDrag(data); break;
                case kScroll: h->OnScroll(data); break;
                default: break;
            }
        } catch (const std::exception& e) {
            LogError(std::string("pointer handler failed on '") + h->name() + "': " + e.what());
        }
    }
}

void UiSystem::SetSelected(GameObject* obj) {
    GameObject* old = m_selected.get();
    if (old == obj) return;
    // Stored before the callbacks, so they already see the new selection. Null clears it, as
    // happens on a press over nothing selectable.
    m_selected = Ref<GameObject>(obj);
    if (old)
        for (auto* h : old->GetComponents<PointerHandler>())
            if (h->pointerEvents() & kSelect) h->OnDeselect();
    if (obj)
        for (auto* h : obj->GetComponents<PointerHandler>())
            if (h->isActiveAndEnabled() && (h->pointerEvents() & kSelect)) h->OnSelect();
}

// Compares the hit object and all its parents with last time's chain and reports only the
// difference. Moving from child A to child B of one panel sends exit to A and enter to B, and
// nothing to the panel. Exits run from the inside out, enters from the outside in.
void UiSystem::Hover(PointerState& s, GameObject* hit) {
    std::vector<Ref<GameObject>> chain;
    for (GameObject* o = hit; o; o = o->parent()) chain.emplace_back(o);
    auto in = [](const std::vector<Ref<GameObject>>& list, GameObject* o) {
        return std::any_of(list.begin(), list.end(), [o](const Ref<GameObject>& r) { return r.get() == o; });
    };
    auto old = s.hovered;
    // The chain holds Refs and is stored before any event goes out, because a handler may destroy
    // objects that are still in it.
    s.hovered = chain;
    s.data.pointerEnter = Ref<GameObject>(hit);
    for (auto& o : old)
        if (GameObject* g = o.get(); g && !in(chain, g)) Send(g, kPointerExit, s.data);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (GameObject* g = it->get(); g && !in(old, g)) Send(g, kPointerEnter, s.data);
}

void UiSystem::Press(PointerState& s, GameObject* hit) {
    auto& d = s.data;
    d.eligibleForClick = true;
    d.dragging = false;
    d.pressPosition = d.position;
    d.delta = {};
    // The press belongs to the nearest object that takes pointer down. If there is none, it goes
    // to the one that would take the click, so click-only handlers work too.
    GameObject* down = FindHandler(hit, kPointerDown);
    if (down) Send(down, kPointerDown, d);
    else down = FindHandler(hit, kPointerClick);
    d.pointerPress = Ref<GameObject>(down);
    d.rawPointerPress = Ref<GameObject>(hit);
    SetSelected(FindHandler(hit, kSelect));
    GameObject* drag = FindHandler(hit, kBeginDrag | kDrag | kEndDrag);
    d.pointerDrag = Ref<GameObject>(drag);
    // Sent before any movement counts. DragStep reads useDragThreshold from this same data later,
    // so a handler can still change it here.
    if (drag) Send(drag, kInitializePotentialDrag, d);
}

void UiSystem::DragStep(PointerState& s) {
    auto& d = s.data;
    GameObject* drag = d.pointerDrag.get();
    if (!drag) return;
    // Measures the distance from where the press began, not the step of this frame. With a
    // threshold of 10, two moves of 6 in one direction start the drag on the second, at 12.
    if (!d.dragging && (!d.useDragThreshold || (d.position - d.pressPosition).Length() >= dragThreshold)) {
        Send(drag, kBeginDrag, d);
        d.dragging = true;
        // When another object takes the drag, such as a scroll view around a button, the pressed
        // one gets its pointer up and loses the click. An object that handles both keeps its
        // press.
        if (GameObject* press = d.pointerPress.get(); press && press != drag) {
            Send(press, kPointerUp, d);
            d.eligibleForClick = false;
            d.pointerPress.reset();
            d.rawPointerPress.reset();
        }
    }
    // The frame that begins the drag also sends its movement, and a pointer at rest sends nothing.
    if (d.dragging && (d.delta.x != 0 || d.delta.y != 0)) Send(drag, kDrag, d);
}

void UiSystem::Release(PointerState& s, GameObject* hit, bool click) {
    auto& d = s.data;
    GameObject* press = d.pointerPress.get();
    if (press) Send(press, kPointerUp, d);
    GameObject* clickHandler = FindHandler(hit, kPointerClick);
    // A click needs the release to be over the same handler as the press. Pressing one button and
    // letting go over another sends pointer up to the first and a click to neither.
    if (click && press && press == clickHandler && d.eligibleForClick) {
        ++d.clickCount;
        Send(press, kPointerClick, d);
    }
    if (GameObject* drag = d.pointerDrag.get(); drag && d.dragging) Send(drag, kEndDrag, d);
    d.dragging = false;
    d.eligibleForClick = false;
    d.pointerPress.reset();
    d.rawPointerPress.reset();
    d.pointerDrag.reset();
}

void UiSystem::ProcessPointers() {
    // Objects may have changed since the last frame, and hit tests need their current rects.
    Layout();
    Input& in = Input::Get();
    std::set<int> seen;
    for (const Touch& t : in.touches()) {
        seen.insert(t.fingerId);
        PointerState& s = m_pointers[t.fingerId];
        s.data.pointerId = t.fingerId;
        s.data.position = t.position;
        s.data.delta = t.deltaPosition;
        GameObject* hit = Raycast(t.position);
        switch (t.phase) {
            case TouchPhase::Began:
                Hover(s, hit);
                Press(s, hit);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                Hover(s, hit);
                DragStep(s);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                // The last movement can arrive together with the lift, so it is delivered before
                // the drag ends. A canceled touch skips this and cannot click, but its drag still
                // gets its end event.
                if (t.phase == TouchPhase::Ended) DragStep(s);
                Release(s, hit, t.phase == TouchPhase::Ended);
                // A lifted finger is no longer over anything, so its whole chain gets exit events.
                // The mouse is still there and goes on hovering.
                Hover(s, t.fromMouse ? hit : nullptr);
                break;
        }
    }
    // The mouse hovers without a press, once the platform has reported it.
    const Vec2 mouse = in.mousePosition();
    if (in.mouseReported()) {
        // Hovering starts only once the position has changed from the stored one, so a mouse that
        // never moves doesn't highlight whatever lies at its starting point.
        if (mouse.x != m_lastMouse.x || mouse.y != m_lastMouse.y) m_mouseSeen = true;
        m_lastMouse = mouse;
    }
    // The mouse shares id 0 with the touch list. If that id was handled above, a second hover pass
    // is skipped.
    if (m_mouseSeen && !seen.count(0)) {
        PointerState& s = m_pointers[0];
        s.data.position = mouse;
        Hover(s, Raycast(mouse));
    }
    if (const float wheel = in.GetAxis("Mouse ScrollWheel"); wheel != 0) {
        PointerState& s = m_pointers[0];
        s.data.position = mouse;
        s.data.scrollDelta = {0, wheel};
        Send(FindHandler(Raycast(mouse), kScroll), kScroll, s.data);
    }
    // States of fingers missing from this frame are dropped. Id 0 stays, because the mouse needs
    // its hover chain between presses.
    for (auto it = m_pointers.begin(); it != m_pointers.end();)
        it = it->first != 0 && !seen.count(it->first) ? m_pointers.erase(it) : std::next(it);
}

void UiSystem::Layout() {
    for (Canvas* c : SortedCanvases()) LayoutTree(&c->gameObject());
}

// ctx is a copy, so alpha and clip changes reach only this object's subtree. applied is shared by
// the whole walk and tracks the clip the renderer has now.
void UiSystem::DrawObject(GameObject* obj, UiDrawContext ctx, std::optional<Rect>& applied,
                          const RectFrame* parentFrame) {
    if (!obj->activeInHierarchy()) return;
    // Alphas multiply down the tree: 0.5 inside 0.5 draws at 0.25. A group that ignores its
    // parents starts again from 1.
    if (auto* g = obj->GetComponent<CanvasGroup>(); g && g->enabled()) ctx.alpha = (g->ignoreParentGroups ? 1 : ctx.alpha) * g->alpha;
    if (ctx.alpha <= 0) return;
    // Worked out from the parent's (a draw moves no element).
    const RectFrame frame = RectFrame::Of(*obj, parentFrame);
    ctx.frame = &frame;
    for (auto* gr : obj->GetComponents<Graphic>()) {
        if (!gr->enabled()) continue;
        if (ctx.clip)  // wholly outside the clip: nothing to draw
            if (auto* rt = gr->rectTransform(); rt && !ctx.ScreenBounds(*rt).Overlaps(*ctx.clip)) continue;
        // The clip is sent only when it differs from the last one, so neighbours under one mask
        // share a single call.
        if (ctx.renderer && applied != ctx.clip) {
            ctx.renderer->SetClip(ctx.clip);
            applied = ctx.clip;
        }
        try {
            ctx.tint = gr->tint;
            gr->Draw(ctx);
        } catch (const std::exception& e) {
            LogError(std::string("UI draw failed on '") + gr->name() + "': " + e.what());
        }
    }
    if (auto* m = obj->GetComponent<RectMask2D>(); m && m->enabled())
        if (auto* rt = obj->GetComponent<RectTransform>()) ctx.clip = IntersectClip(ctx.clip, ctx.ScreenBounds(*rt));
    ForEachChildAsNow(*obj, [&](GameObject* child) { DrawObject(child, ctx, applied, &frame); });
}

void UiSystem::Render(IRenderer& renderer) {
    // Laid out again because component updates may have moved or resized things since the pointers
    // were processed.
    Layout();
    // Starts as no clip, so the renderer is expected to have none set on entry.
    std::optional<Rect> applied;
    for (Canvas* c : SortedCanvases()) {
        UiDrawContext ctx;
        ctx.renderer = &renderer;
        ctx.canvas = c;
        ctx.scale = c->scaleFactor();
        ctx.toScreen = CanvasToScreenMap(*c);
        DrawObject(&c->gameObject(), ctx, applied, nullptr);
    }
    // A clip left by the last masked element would otherwise cut off the immediate GUI, which is
    // drawn next, on top of all canvases.
    if (applied) renderer.SetClip(std::nullopt);
    try {
        m_gui.Raise(renderer);
    } catch (const std::exception& e) {
        LogError(std::string("immediate GUI failed: ") + e.what());
    }
}

}  // namespace engine::ui
