#pragma once
// What the world view highlights: at most one thing at a time, one object or one grid cell, for a limited
// time or without limit, and optionally locked on an object so that nothing else takes the highlight until
// the lock is released. Green, and red while an object is locked on. The drawing is the viewer's highlight
// pass.
#include <limits>
#include <memory>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace game {

class ObjectController;
class WorldViewer;

class HighlightController : public engine::Component {
public:
    class IHighlightable {
    public:
        virtual ~IHighlightable() = default;
        virtual void SetState(bool on, WorldViewer* viewer) = 0;
        virtual bool lockedOn() const = 0;
        virtual void SetLockedOn(bool v) = 0;
    };

    class Object : public IHighlightable {
    public:
        explicit Object(ObjectController* obj, bool lockedOn = false);
        ~Object() override;
        void SetState(bool on, WorldViewer* viewer) override;
        bool lockedOn() const override { return m_lockedOn; }
        void SetLockedOn(bool v) override { m_lockedOn = v; }
        ObjectController* obj() const;
        void SetObj(ObjectController* obj);
        // Raised whenever the item's object is set.
        engine::Event<Object*>& coreChangedEvent() { return m_coreChangedEvent; }

    private:
        void OnAboutToRecycle();
        bool m_lockedOn = false;
        engine::Event<Object*> m_coreChangedEvent;
        engine::Ref<ObjectController> m_obj;
        engine::Subscription m_recycleListener;
        engine::Ref<WorldViewer> m_shownIn;  // the viewer it is switched on in, if any
    };

    class Grid : public IHighlightable {
    public:
        explicit Grid(engine::Vec2Int cell) : grid(cell) {}
        void SetState(bool on, WorldViewer* viewer) override;
        bool lockedOn() const override { return false; }
        void SetLockedOn(bool) override {}
        engine::Vec2Int grid;
    };

    static constexpr float kNoLimit = std::numeric_limits<float>::infinity();

    void SetViewer(WorldViewer* viewer);
    WorldViewer* viewer() const;
    bool hasLockedOn() const { return m_highlighted && m_highlighted->lockedOn(); }
    IHighlightable* highlighted() const { return m_highlighted.get(); }
    double timeUntil() const { return m_timeUntil; }

    void MarkSingleHighlight(ObjectController* obj, float duration);
    void MarkSingleHighlight(engine::Vec2Int cell, float duration);
    void MarkLockedOnHighlight(ObjectController* obj);
    void NothingHighlighted(bool includeLockedOn);

    void Update() override;

private:
    void Replace(std::shared_ptr<IHighlightable> item, float duration);
    void ResetTimer(float duration);
    static double Now();

    engine::Ref<WorldViewer> m_viewer;
    std::shared_ptr<IHighlightable> m_highlighted;
    double m_timeUntil = kNoLimit;
    engine::Subscription m_lockListener;
};

}  // namespace game
