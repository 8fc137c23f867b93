#pragma once
// The one process-wide registry of instance pools, one pool per template. Recycled instances are parked under
// an inactive root; the registry and its roots outlive scene loads. Purged at start-up, at application quit and
// when the object catalogue's scene object is destroyed.
#include <map>
#include <memory>
#include <unordered_set>

#include "engine/Event.h"
#include "engine/Object.h"
#include "world/ObjectPool.h"

namespace engine {
class Engine;
}

namespace game {

// Runs the delayed recycles and purges every pool when the application quits.
class RootDelegate : public engine::Component {
public:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Subscription m_quit;
};

class PoolManager {
public:
    static PoolManager& instance();

    // The template's pool; none when there is none and create is false.
    ObjectPool* GetPool(const std::shared_ptr<const PoolTemplate>& tmpl, bool create);
    engine::GameObject* GetInstance(const std::shared_ptr<const PoolTemplate>& tmpl, bool* instantiated = nullptr);
    // The same as a child of the parent (its local pose kept), moved there from the pool at once.
    engine::GameObject* GetInstanceUnder(const std::shared_ptr<const PoolTemplate>& tmpl, engine::GameObject* parent);
    template <typename T>
    T* GetInstance(const std::shared_ptr<const PoolTemplate>& tmpl, bool* instantiated = nullptr) {
        engine::GameObject* go = GetInstance(tmpl, instantiated);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // Back to its pool; an instance that no open pool made is destroyed. None does nothing.
    void RecycleInstance(engine::GameObject* instance);
    void RecycleInstance(engine::GameObject* instance, float delay);
    void ClearAllInstances(const std::shared_ptr<const PoolTemplate>& tmpl);
    void Purge();

    engine::GameObject* activeRoot();
    engine::GameObject* hiddenRoot();
    size_t poolCount() const { return m_pfabToPool.size(); }

private:
    PoolManager() = default;
    void EnsureRoots();

    const engine::Engine* m_engine = nullptr;
    engine::Ref<engine::GameObject> m_activeRoot;
    engine::Ref<engine::GameObject> m_hiddenRoot;
    RootDelegate* m_delegate = nullptr;
    std::map<const PoolTemplate*, std::unique_ptr<ObjectPool>> m_pfabToPool;
    // The pools of m_pfabToPool: a recycled instance's pool is looked for here (one left by a purge is gone).
    std::unordered_set<const ObjectPool*> m_pools;
};

}  // namespace game
