#pragma once
// One pool per template: parked instances handed out again (most recently parked first), and the marker
// component that every pooled instance carries.
#include <memory>
#include <span>
#include <vector>

#include "engine/Object.h"
#include "engine/SmallPointerList.h"
#include "world/IResetable.h"
#include "world/PoolTemplate.h"

namespace game {

class ObjectPool;

class PooledObject : public engine::Component {
public:
    void Awake() override;

    bool inPool() const { return m_inPool; }
    // false resets the instance: ResetInstance on every resettable component, then PostReset on every one
    // whose class has it.
    void SetInPool(bool inPool);
    ObjectPool* source() const { return m_source; }
    // The instance: the node this marker is on (none once it is destroyed).
    engine::GameObject* origin() const {
        engine::GameObject* node = gameObjectPtr();
        return node && !node->destroyed() ? node : nullptr;
    }
    std::span<IResetable* const> resetables() const { return {m_resetables.get(), m_resetableCount}; }
    // Parts made later under the instance (a person's age set) are reset with it from now on.
    void PartsMade(const engine::GameObject& node);

private:
    friend class ObjectPool;
    // PostReset on every resettable component, noting those whose class has it (m_postResetables).
    void PostResetAll();
    // Every pooled instance has one: the resettables in a block of their count, the count beside the flags
    // (with its shared count the marker fits the allocator's 112-byte class).
    void SetResetables(const std::vector<IResetable*>& all);
    std::unique_ptr<IResetable*[]> m_resetables;
    engine::SmallPointerList<IResetable> m_postResetables;  // those with a PostReset of their own, in the same order
    ObjectPool* m_source = nullptr;
    uint32_t m_resetableCount = 0;
    bool m_collected = false;
    bool m_postResetsKnown = false;  // m_postResetables stands for m_resetables as they are
    bool m_inPool = false;

    static void CheckLayout() { static_assert(sizeof(PooledObject) == 80); }
};

class ObjectPool {
public:
    explicit ObjectPool(std::shared_ptr<const PoolTemplate> srcTemplate);
    ~ObjectPool();

    // The instances it made that may still be there: those destroyed instead of recycled are forgotten as new
    // ones are made.
    int instances() const { return static_cast<int>(m_instances.size()); }
    bool isOpen() const { return m_open; }
    const PoolTemplate* srcTemplate() const { return m_srcTemplate.get(); }

    // A parked instance, or a new copy of the template; instantiated tells which. It is a root of the active
    // scene, or a child of `parent` (its local pose kept), put there straight from the pool.
    engine::GameObject* GetInstance(bool* instantiated = nullptr, engine::GameObject* parent = nullptr);
    void RecycleInstance(PooledObject* cached, engine::GameObject* hiddenRoot);
    // Destroys every instance, in use or parked.
    void ClearAllInstances();
    void Close() { m_open = false; }
    size_t availableCount() const { return m_available.size(); }

private:
    // Drops the records of destroyed instances (each weak handle keeps its object's memory, made in one block
    // with its count); runs once the records have doubled since the last time.
    void ForgetDestroyed();
    std::shared_ptr<const PoolTemplate> m_srcTemplate;
    std::vector<engine::Ref<PooledObject>> m_available;
    std::vector<engine::Ref<engine::GameObject>> m_instances;
    size_t m_forgetAt = kFewRecords;
    static constexpr size_t kFewRecords = 16;
    bool m_open = true;
};

}  // namespace game
