/*
 * Keeps one highlighted item and switches it on and off in the viewer. The Mark methods either
 * retarget the current item, when it is of the same kind, or swap it through Replace, and both
 * paths restart the timer that Update checks. A locked item turns the other marks away until it is
 * released or its object is recycled. SetViewer has to come first, because without a viewer
 * nothing is shown and Update expires nothing.
 */
#include "world/HighlightController.h"

#include "engine/Engine.h"
#include "world/ObjectController.h"
#include "world/WorldViewer.h"

namespace game {

// ---------------------------------------------------------------- items

HighlightController::Object::Object(ObjectController* obj, bool lockedOn) : m_lockedOn(lockedOn) { SetObj(obj); }

HighlightController::Object::~Object() = default;

ObjectController* HighlightController::Object::obj() const { return m_obj.get(); }

void HighlightController::Object::SetObj(ObjectController* obj) {
    // The old subscription goes first, so that recycling the previous object can no longer clear
    // this item.
    m_recycleListener.Reset();
    m_obj = engine::Ref<ObjectController>(obj);
    if (obj) m_recycleListener = obj->aboutToRecycleEvent().Subscribe([this](ObjectController*) { OnAboutToRecycle(); });
    m_coreChangedEvent.Raise(this);
}

void HighlightController::Object::SetState(bool on, WorldViewer* viewer) {
    ObjectController* o = obj();
    if (!o || !viewer) return;
    viewer->SetHighlightedObject(o, on);
    // Remembered so that a recycled object can be switched off without asking the controller.
    m_shownIn = on ? engine::Ref<WorldViewer>(viewer) : engine::Ref<WorldViewer>();
}

void HighlightController::Object::OnAboutToRecycle() {
    // The object leaves the viewer's highlight before it goes back to its pool, so that no parked instance
    // stays in a highlight group.
    if (auto* v = m_shownIn.get()) SetState(false, v);
    // Cleared before SetObj raises the change event, because the lock listener turns the colour
    // green only if it finds the item unlocked. SetState came earlier still, as it does nothing
    // once the object is gone.
    m_lockedOn = false;
    SetObj(nullptr);
}

void HighlightController::Grid::SetState(bool on, WorldViewer* viewer) {
    if (viewer) viewer->SetHighlightedGrid(grid, on);
}

// ---------------------------------------------------------------- controller

double HighlightController::Now() { return engine::GetTime().realtimeSinceStartup(); }

void HighlightController::SetViewer(WorldViewer* viewer) { m_viewer = engine::Ref<WorldViewer>(viewer); }
WorldViewer* HighlightController::viewer() const { return m_viewer.get(); }

void HighlightController::ResetTimer(float duration) {
    // Zero or a negative duration means no limit: the time is never greater than infinity, so
    // Update never expires the item.
    m_timeUntil = duration > 0 ? Now() + static_cast<double>(duration) : kNoLimit;
}

void HighlightController::Replace(std::shared_ptr<IHighlightable> item, float duration) {
    if (m_highlighted) m_highlighted->SetState(false, viewer());
    m_lockListener.Reset();
    m_highlighted = std::move(item);
    if (m_highlighted) {
        m_highlighted->SetState(true, viewer());
        ResetTimer(duration);
    }
}

void HighlightController::MarkSingleHighlight(ObjectController* obj, float duration) {
    if (hasLockedOn()) return;
    // An item of the same kind is reused: the same object only gets a new duration, a different
    // one is switched off before the item is retargeted.
    if (auto* item = dynamic_cast<Object*>(m_highlighted.get())) {
        if (item->obj() != obj) {
            item->SetState(false, viewer());
            item->SetObj(obj);
            item->SetState(true, viewer());
        }
        ResetTimer(duration);
        return;
    }
    Replace(std::make_shared<Object>(obj, false), duration);
}

void HighlightController::MarkSingleHighlight(engine::Vec2Int cell, float duration) {
    if (hasLockedOn()) return;
    if (auto* item = dynamic_cast<Grid*>(m_highlighted.get())) {
        if (!(item->grid == cell)) {
            item->SetState(false, viewer());
            item->grid = cell;
            item->SetState(true, viewer());
        }
        ResetTimer(duration);
        return;
    }
    Replace(std::make_shared<Grid>(cell), duration);
}

void HighlightController::MarkLockedOnHighlight(ObjectController* obj) {
    if (obj && !hasLockedOn()) {
        auto item = std::make_shared<Object>(obj, true);
        // Replace drops the lock listener, so the new subscription has to follow it.
        Replace(item, std::numeric_limits<float>::max());
        m_lockListener = item->coreChangedEvent().Subscribe([this](Object* it) {
            if (!it->lockedOn())
                if (auto* v = viewer()) v->SetHighlightColor(engine::Color::Green());
        });
        if (auto* v = viewer()) v->SetHighlightColor(engine::Color::Red());
        return;
    }
    // Null releases the lock. A second object does not take over an existing lock; the call is
    // ignored.
    if (!obj && hasLockedOn()) NothingHighlighted(true);
}

void HighlightController::NothingHighlighted(bool includeLockedOn) {
    if (hasLockedOn()) {
        if (!includeLockedOn) return;
        // Replacing the item raises no change event, so the colour is restored here rather than by
        // the listener.
        if (auto* v = viewer()) v->SetHighlightColor(engine::Color::Green());
    }
    Replace(nullptr, 0);
}

void HighlightController::Update() {
    if (!viewer() || !m_highlighted) return;
    if (Now() > m_timeUntil) {
        m_highlighted->SetState(false, viewer());
        m_lockListener.Reset();
        m_highlighted.reset();
    }
}

}  // namespace game
