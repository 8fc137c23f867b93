/*
 * Hands out and takes back pooled game objects through one pool per template. Access goes through
 * instance(), which first makes sure that the roots belong to the current engine. A request finds
 * or makes the template's pool and lets it supply the instance; a recycle reads the pool from the
 * marker on the instance and checks it against the live pools before using it. Delayed recycles
 * run as routines on the active root's delegate, which also purges the pools at quit.
 */
#include "world/PoolManager.h"

#include "engine/ComponentCast.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Routine.h"

namespace game {

namespace {

engine::Routine DelayedRecycle(engine::Ref<engine::GameObject> target, float delay) {
    co_await engine::Seconds(delay);
    // The instance may have been destroyed during the wait; the reference then yields null and
    // nothing is recycled. The manager is fetched anew because the pools may have changed
    // meanwhile.
    if (auto* go = target.get()) PoolManager::instance().RecycleInstance(go);
}

}  // namespace

void RootDelegate::Awake() {
    m_quit = engine::Engine::Current().quitEvent().Subscribe([] { PoolManager::instance().Purge(); });
}

void RootDelegate::OnDestroy() { m_quit.Reset(); }

PoolManager& PoolManager::instance() {
    static PoolManager s_instance;
    // Runs on every access, so that a changed engine or a lost root is noticed before a caller
    // uses the pools.
    s_instance.EnsureRoots();
    return s_instance;
}

void PoolManager::EnsureRoots() {
    if (!engine::Engine::HasCurrent()) return;
    auto& eng = engine::Engine::Current();
    if (m_engine != &eng || !m_activeRoot) {
        // A new engine (tests make one each) or lost roots: the old pools' instances are gone with them.
        for (auto& [_, pool] : m_pfabToPool) pool->Close();
        m_pfabToPool.clear();
        m_pools.clear();
        m_engine = &eng;
        auto* root = engine::GameObject::CreateInScene("RootForPooledObjects", eng.scenes().persistentScene());
        m_delegate = root->AddComponent<RootDelegate>();
        auto* hidden = engine::GameObject::Create("SecondRootDeactivated", root);
        hidden->SetActive(false);
        m_activeRoot = engine::Ref<engine::GameObject>(root);
        m_hiddenRoot = engine::Ref<engine::GameObject>(hidden);
    }
}

engine::GameObject* PoolManager::activeRoot() { return m_activeRoot.get(); }
engine::GameObject* PoolManager::hiddenRoot() { return m_hiddenRoot.get(); }

ObjectPool* PoolManager::GetPool(const std::shared_ptr<const PoolTemplate>& tmpl, bool create) {
    if (!tmpl) return nullptr;
    auto it = m_pfabToPool.find(tmpl.get());
    if (it != m_pfabToPool.end()) return it->second.get();
    if (!create) return nullptr;
    auto pool = std::make_unique<ObjectPool>(tmpl);
    // Taken before the move, which leaves the unique_ptr empty; the same address goes into
    // m_pools, so both containers must change together.
    auto* raw = pool.get();
    m_pfabToPool[tmpl.get()] = std::move(pool);
    m_pools.insert(raw);
    return raw;
}

engine::GameObject* PoolManager::GetInstance(const std::shared_ptr<const PoolTemplate>& tmpl, bool* instantiated) {
    ObjectPool* pool = GetPool(tmpl, true);
    if (!pool) {
        if (instantiated) *instantiated = false;
        return nullptr;
    }
    return pool->GetInstance(instantiated);
}

engine::GameObject* PoolManager::GetInstanceUnder(const std::shared_ptr<const PoolTemplate>& tmpl, engine::GameObject* parent) {
    ObjectPool* pool = GetPool(tmpl, true);
    return pool ? pool->GetInstance(nullptr, parent) : nullptr;
}

namespace {

// The pool's marker on an instance: the pool adds it last, so the search starts at the end.
PooledObject* MarkerOf(const engine::GameObject& instance) {
    const auto& comps = instance.components();
    for (auto it = comps.rbegin(); it != comps.rend(); ++it)
        if (!(*it)->destroyed())
            if (auto* po = engine::ComponentCast::To<PooledObject>(it->get())) return po;
    return nullptr;
}

}  // namespace

void PoolManager::RecycleInstance(engine::GameObject* instance) {
    if (!instance || instance->destroyed()) return;
    auto* po = MarkerOf(*instance);
    ObjectPool* pool = po ? po->source() : nullptr;
    // The marker may still name a pool that a purge has freed, so the pointer is only looked up by
    // address here. The test below calls isOpen() only once the pool is known, and that order must
    // stay.
    const bool known = pool && m_pools.contains(pool);
    if (!po || !known || !pool->isOpen()) {
        instance->SetParent(nullptr, false);
        engine::GameObject::Destroy(instance);
        return;
    }
    pool->RecycleInstance(po, m_hiddenRoot.get());
}

void PoolManager::RecycleInstance(engine::GameObject* instance, float delay) {
    if (!instance) return;
    // The delegate is a raw pointer to a component on the active root, so the root's reference is
    // tested along with it. Without them the instance is recycled at once, with no delay.
    if (m_delegate && m_activeRoot)
        m_delegate->StartRoutine(DelayedRecycle(engine::Ref<engine::GameObject>(instance), delay < 0 ? 0 : delay));
    else
        RecycleInstance(instance);
}

void PoolManager::ClearAllInstances(const std::shared_ptr<const PoolTemplate>& tmpl) {
    if (auto* pool = GetPool(tmpl, false)) pool->ClearAllInstances();
}

void PoolManager::Purge() {
    // Each pool clears its instances and closes while it still exists; the maps are emptied only
    // afterwards.
    for (auto& [_, pool] : m_pfabToPool) {
        pool->ClearAllInstances();
        pool->Close();
    }
    m_pfabToPool.clear();
    m_pools.clear();
}

}  // namespace game
