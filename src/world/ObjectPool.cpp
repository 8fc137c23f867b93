/*
 * Hands out instances of one template and takes them back for reuse. GetInstance pops parked
 * markers first and clones the template only when none is left; both ways end in SetInPool(false),
 * which resets the collected components and then runs their second pass. RecycleInstance only
 * parks an instance, so its reset waits until the next handout. Both lists hold weak handles,
 * which may have gone empty.
 */
#include "world/ObjectPool.h"

#include <algorithm>

#include "engine/Log.h"

namespace game {

void PooledObject::SetResetables(const std::vector<IResetable*>& all) {
    m_resetables = all.empty() ? nullptr : std::make_unique<IResetable*[]>(all.size());
    std::copy(all.begin(), all.end(), m_resetables.get());
    m_resetableCount = static_cast<uint32_t>(all.size());
}

void PooledObject::Awake() {
    SetResetables(gameObject().GetComponentsInChildren<IResetable>(true));
    m_collected = true;
    m_postResetsKnown = false;
}

void PooledObject::PartsMade(const engine::GameObject& node) {
    // Not collected yet: the first reuse collects them with the rest.
    if (!m_collected) return;
    const auto more = node.GetComponentsInChildren<IResetable>(true);
    if (more.empty()) return;
    std::vector<IResetable*> all(resetables().begin(), resetables().end());
    all.insert(all.end(), more.begin(), more.end());
    SetResetables(all);
    // The new parts may have a PostReset of their own, so the short list is worked out again at
    // the next reset.
    m_postResetsKnown = false;
}

void PooledObject::SetInPool(bool inPool) {
    m_inPool = inPool;
    if (inPool) return;
    // The marker's Awake may not have run yet, and the reset below needs the collected list.
    if (!m_collected) Awake();
    for (auto* r : resetables()) r->ResetInstance();
    if (m_postResetsKnown)
        for (auto* r : m_postResetables) r->PostReset();
    else
        PostResetAll();
}

void PooledObject::PostResetAll() {
    // Most parts have nothing to do after the others are reset: the base version, which tells that it ran,
    // stands for those.
    m_postResetables.clear();
    // Notes the components with work of their own, so later resets call just these. An override
    // that also called the base version would set the flag and be left out.
    for (auto* r : resetables()) {
        IResetable::s_basePostResetRan = false;
        r->PostReset();
        if (!IResetable::s_basePostResetRan) m_postResetables.push_back(r);
    }
    IResetable::s_basePostResetRan = false;
    m_postResetsKnown = true;
}

ObjectPool::ObjectPool(std::shared_ptr<const PoolTemplate> srcTemplate) : m_srcTemplate(std::move(srcTemplate)) {}

ObjectPool::~ObjectPool() = default;

engine::GameObject* ObjectPool::GetInstance(bool* instantiated, engine::GameObject* parent) {
    if (instantiated) *instantiated = false;
    while (!m_available.empty()) {
        auto ref = m_available.back();
        m_available.pop_back();
        PooledObject* po = ref.get();
        // Destroyed while parked: its handle is dropped and the next one tried.
        if (!po) continue;
        engine::GameObject& go = po->gameObject();
        go.SetParent(parent, false);
        go.SetActive(true);
        po->SetInPool(false);
        return po->origin();
    }
    if (!m_srcTemplate) return nullptr;
    engine::GameObject* clone = m_srcTemplate->Instantiate(nullptr);
    if (!clone) return nullptr;
    if (parent) clone->SetParent(parent, false);
    auto* po = clone->AddComponent<PooledObject>();
    po->m_source = this;
    po->SetInPool(false);
    if (m_instances.size() >= m_forgetAt) ForgetDestroyed();  // (none is parked now: the loop above took them all)
    m_instances.emplace_back(clone);
    if (instantiated) *instantiated = true;
    return clone;
}

void ObjectPool::ForgetDestroyed() {
    std::erase_if(m_instances, [](const engine::Ref<engine::GameObject>& r) { return !r; });
    // Doubling keeps the sweeps rare: 16 records with 5 alive shrink to 5 and the next sweep comes
    // at 16, while 20 alive put it at 40.
    m_forgetAt = std::max(kFewRecords, 2 * m_instances.size());
}

void ObjectPool::RecycleInstance(PooledObject* cached, engine::GameObject* hiddenRoot) {
    if (!cached) return;
    // A second parking is refused, as the same instance could then be handed out twice.
    if (cached->inPool()) {
        engine::LogError("Try to recycle an already recycled object.");
        return;
    }
    cached->m_inPool = true;
    cached->gameObject().SetParent(hiddenRoot, false);
    m_available.emplace_back(cached);
}

void ObjectPool::ClearAllInstances() {
    for (auto& ref : m_instances) {
        if (auto* go = ref.get()) {
            go->SetParent(nullptr, false);
            engine::GameObject::DestroyImmediate(go);
        }
    }
    m_instances.clear();
    m_available.clear();
}

}  // namespace game
