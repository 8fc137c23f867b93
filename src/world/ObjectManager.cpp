/*
 * Resolves an object id to a template and makes or recycles instances of it. Loading lays out
 * blocks of used ids, then blocks of variant ids, after the original ones, and keeps only the last
 * id of each block. Classify searches these ends to find an id's kind, and the remaining id
 * arithmetic counts back from them. CreateNewObject takes the kind's template for an original id
 * or a cached prototype for the others, then asks the pool or the template for the instance.
 * Templates and prototypes are built on first use and kept.
 */
#include "world/ObjectManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "world/ContainerController.h"
#include "world/ObjectController.h"
#include "world/PoolManager.h"

namespace game {

// The result can be ignored: a failure is logged inside, and later callers get false again.
void ObjectManager::Start() { EnsureLoaded(); }

void ObjectManager::OnDestroy() {
    PoolManager::instance().Purge();
}

bool ObjectManager::EnsureLoaded() {
    if (m_factoryInfo) return true;
    // A failed load is not tried again, so the error is logged once and not at each request.
    if (m_loadTried) return false;
    m_loadTried = true;
    auto& res = engine::Engine::Current().resources();
    auto json = res.LoadJson("Index/ObjectFactoryInfo");
    if (!json) {
        engine::LogError("Cannot load the object id space: Index/ObjectFactoryInfo");
        return false;
    }
    std::string error;
    auto info = ObjectFactoryInfo::FromJson(*json, error);
    if (!info) {
        engine::LogError("Cannot load the object id space: " + error);
        return false;
    }
    m_factoryInfo = std::move(info);
    auto* root = engine::GameObject::Create("Factory Root", &gameObject());
    // The root is inactive, so the prototype copies placed under it are not active in the scene.
    root->SetActive(false);
    m_factoryRoot = engine::Ref<engine::GameObject>(root);
    // Example: with 100 as the last id before the dummies, used pairs (5,3) and (9,2) give the
    // ends 102 and 103, and the variant pair (7,4) gives 107. Kind 5 then owns 101 to 102, kind 9
    // owns 103 and kind 7 owns 104 to 107.
    int32_t b = m_factoryInfo->dummyIdBeforeStart();
    m_usedObjectIds.clear();
    m_variantObjIds.clear();
    for (auto& e : m_factoryInfo->useableObjIds) {
        // One less than the number of uses, because the original id itself stands for the full
        // object. The counts are at least 2, so the ends rise strictly, as the binary search
        // needs.
        b = b + e.y - 1;
        m_usedObjectIds.push_back(b);
    }
    for (auto& e : m_factoryInfo->variableObjIds) {
        b = b + e.y;
        m_variantObjIds.push_back(b);
    }
    return true;
}

// Gives IdKind::None before the id space is loaded, so const callers that do not load it get their
// "not found" result.
ObjectManager::IdInfo ObjectManager::Classify(int objectId) const {
    IdInfo info;
    if (!m_factoryInfo) return info;
    const auto& fi = *m_factoryInfo;
    // Zero and negative ids also land here as Original. They are turned away later, when
    // GetTemplate finds no template for them.
    if (objectId <= fi.originalMaxId) {
        info.kind = IdKind::Original;
        info.original = objectId;
        return info;
    }
    // Ids between the last original id and the first dummy id belong to no block.
    if (objectId <= fi.dummyIdBeforeStart()) return info;
    if (!m_usedObjectIds.empty() && m_usedObjectIds.back() >= objectId) {
        // The first end not below the id marks its block. With ends 102 and 103, id 101 falls in
        // block 0 and id 103 in block 1.
        const auto k = std::lower_bound(m_usedObjectIds.begin(), m_usedObjectIds.end(), objectId) - m_usedObjectIds.begin();
        if (k < static_cast<long>(fi.useableObjIds.size())) {
            info.kind = IdKind::Used;
            info.block = static_cast<int>(k);
            info.original = fi.useableObjIds[k].x;
        }
        return info;
    }
    // An id past the last variant end finds no block and stays None.
    const auto k = std::lower_bound(m_variantObjIds.begin(), m_variantObjIds.end(), objectId) - m_variantObjIds.begin();
    if (k < static_cast<long>(m_variantObjIds.size()) && k < static_cast<long>(fi.variableObjIds.size())) {
        info.kind = IdKind::Variant;
        info.block = static_cast<int>(k);
        info.original = fi.variableObjIds[k].x;
    }
    return info;
}

int ObjectManager::GetOriginalObjectId(int objectId) {
    EnsureLoaded();
    IdInfo info = Classify(objectId);
    if (info.kind == IdKind::None) {
        engine::LogError("Cannot find original object id of an variant object: " + std::to_string(objectId));
        return -1;
    }
    return info.original;
}

// Gives the lowest id of the block, the one with a single use left: for end 102 and 3 uses, 102 -
// 3 + 2 = 101.
int ObjectManager::GetLastUseDummyId(int originalId) const {
    if (!m_factoryInfo) return -1;
    const auto& u = m_factoryInfo->useableObjIds;
    for (size_t i = 0; i < u.size() && i < m_usedObjectIds.size(); ++i)
        if (u[i].x == originalId) return m_usedObjectIds[i] - u[i].y + 2;
    return -1;
}

// Gives the block's highest id, which has one use less than the original: 102 stands for 2 of 3
// uses.
int ObjectManager::GetFullUseDummyId(int originalId) const {
    if (!m_factoryInfo) return -1;
    const auto& u = m_factoryInfo->useableObjIds;
    for (size_t i = 0; i < u.size() && i < m_usedObjectIds.size(); ++i)
        if (u[i].x == originalId) return m_usedObjectIds[i];
    return -1;
}

int ObjectManager::GetUsesLeft(int objectId) {
    EnsureLoaded();
    IdInfo info = Classify(objectId);
    auto tmpl = info.kind == IdKind::None ? nullptr : GetTemplate(info.original);
    if (!tmpl) return -1;
    if (info.kind == IdKind::Original) return tmpl->data->numUses;
    if (info.kind != IdKind::Used) return -1;
    // For end 102 and 3 uses, id 101 gives 101 + 3 - 102 - 1 = 1 and id 102 gives 2. This relies
    // on the template's numUses being equal to the count in the id-space record.
    return objectId + tmpl->data->numUses - m_usedObjectIds[info.block] - 1;
}

int ObjectManager::GetVariantNumber(int objectId) const {
    IdInfo info = Classify(objectId);
    if (info.kind != IdKind::Variant) return -1;
    // For end 107 and 4 variants, id 104 gives 104 + 4 - 107 = 1 and id 107 gives 4.
    return objectId + m_factoryInfo->variableObjIds[info.block].y - m_variantObjIds[info.block];
}

std::shared_ptr<ObjectTemplate> ObjectManager::GetTemplate(int objectId) {
    auto it = m_loadedTemplates.find(objectId);
    if (it != m_loadedTemplates.end()) return it->second;
    ++m_templateLookups;
    auto& res = engine::Engine::Current().resources();
    std::shared_ptr<ObjectTemplate> found;
    std::string path = "ObjectPrefabs/" + std::to_string(objectId);
    if (!res.FindFileQuiet(path)) path = "ObjectPrefabs/Extra/" + std::to_string(objectId);
    if (objectId > 0 && res.FindFileQuiet(path)) {
        if (auto json = res.LoadJson(path)) {
            std::string error;
            found = ObjectTemplate::FromJson(*json, error);
            if (!found) engine::LogError("Bad object template " + path + ": " + error);
        } else {
            engine::LogError("Bad object template " + path);
        }
    } else {
        engine::LogWarning("No object template for id " + std::to_string(objectId));
    }
    // A miss is stored as null too, so an id without a template is searched for and logged only
    // once.
    m_loadedTemplates[objectId] = found;
    return found;
}

// The id is looked up as it stands, without mapping a used or variant id to its kind. The pointer
// stays owned by the cached template, so callers must not delete it.
const ObjectRawData* ObjectManager::GetPrototypeRawData(int objectId) {
    auto tmpl = GetTemplate(objectId);
    return tmpl ? tmpl->data.get() : nullptr;
}

std::string ObjectManager::TrimComments(const std::string& description) {
    const auto pos = description.find('#');
    return pos == std::string::npos ? description : description.substr(0, pos);
}

// Parts are switched on or off in a copy, so the kind's own template keeps its state for the other
// prototypes.
std::shared_ptr<ObjectTemplate> ObjectManager::BuildUsedPrototype(const ObjectTemplate& tmpl, int dummyId, int u) {
    auto copy = std::make_shared<ObjectTemplate>(tmpl);
    copy->overridenId = dummyId;
    copy->SetName(tmpl.data->description + " use " + std::to_string(u));
    const int n = tmpl.data->numUses;
    if (u == n) {
        copy->ForEachPart([](PartDesc& p) {
            if (p.appearAfterUse) p.active = false;
        });
    } else if (u == 0) {
        copy->ForEachPart([](PartDesc& p) {
            if (p.vanishAfterUse) p.active = false;
        });
    } else {
        std::vector<int> V, A;
        tmpl.ForEachPart([&](const PartDesc& p) {
            if (!p.isPart) return;
            if (p.vanishAfterUse) V.push_back(p.originalIndex);
            if (p.appearAfterUse) A.push_back(p.originalIndex);
        });
        // The lists come from the template but the changes belong in the copy, so parts are
        // matched by originalIndex.
        std::map<int, PartDesc*> byIndex;
        copy->ForEachPart([&](PartDesc& p) {
            if (p.isPart) byIndex[p.originalIndex] = &p;
        });
        auto setActive = [&](int index, bool active) {
            auto it = byIndex.find(index);
            if (it != byIndex.end()) it->second->active = active;
        };
        const int v = static_cast<int>(V.size()), a = static_cast<int>(A.size());
        for (int idx : A) setActive(idx, false);
        // Vanishing parts go from the end of the list. With n = 4, u = 2 and v = 3, 6 / 4 = 1 plus
        // 1 keeps two and hides the third. The extra one applies when there are fewer parts than
        // uses, so that one is still kept at u = 1; the cap covers an empty list.
        int keep = (u * v) / n + ((v / n) == 0 ? 1 : 0);
        keep = std::min(keep, v);
        for (int i = keep; i < v; ++i) setActive(V[i], false);
        // Appearing parts come in from the front as uses run out: with a = 3, n = 4 and u = 2, 3 -
        // 6 / 4 = 2 are shown.
        const int shown = a - std::min(a, (u * a) / n);
        for (int i = 0; i < shown; ++i) setActive(A[i], true);
    }
    return copy;
}

std::shared_ptr<ObjectTemplate> ObjectManager::BuildVariantPrototype(const ObjectTemplate& tmpl, int dummyId, int variant) {
    auto copy = std::make_shared<ObjectTemplate>(tmpl);
    copy->overridenId = dummyId;
    copy->SetName(tmpl.data->description + " var " + std::to_string(variant));
    return copy;
}

// Call only with a Used or Variant result, since the block number indexes the lists unchecked. The
// returned pointer survives later insertions because std::map does not move its elements.
ObjectManager::Prototype* ObjectManager::FindOrBuildPrototype(int objectId, const IdInfo& info) {
    const bool used = info.kind == IdKind::Used;
    auto& store = used ? m_usedPrototypes : m_variantPrototypes;
    const float now = static_cast<float>(engine::GetTime().time());
    auto it = store.find(objectId);
    if (it != store.end()) {
        it->second.lastUsedTime = now;
        return &it->second;
    }
    auto tmpl = GetTemplate(info.original);
    if (!tmpl) return nullptr;
    std::shared_ptr<ObjectTemplate> proto;
    if (used) {
        const int usesLeft = objectId + tmpl->data->numUses - m_usedObjectIds[info.block] - 1;
        proto = BuildUsedPrototype(*tmpl, objectId, usesLeft);
    } else {
        const int variant = objectId + m_factoryInfo->variableObjIds[info.block].y - m_variantObjIds[info.block];
        proto = BuildVariantPrototype(*tmpl, objectId, variant);
    }
    Prototype p;
    p.data = proto;
    p.lastUsedTime = now;
    if (auto* root = m_factoryRoot.get())
        if (auto* go = proto->Instantiate(root)) p.prototype = engine::Ref<ObjectController>(go->GetComponent<ObjectController>());
    return &store.emplace(objectId, std::move(p)).first->second;
}

// Gives null, and raises no event, when any step fails. A pooled instance is told its age
// afterwards, while an unpooled one gets age and nudity as it is built; nudity has no effect on a
// pooled one.
ObjectController* ObjectManager::CreateNewObject(int objectId, IObjectMap* map, bool pooling, std::optional<float> age,
                                                std::optional<bool> nudity) {
    if (!EnsureLoaded()) return nullptr;
    const IdInfo info = Classify(objectId);
    std::shared_ptr<ObjectTemplate> source;
    switch (info.kind) {
        case IdKind::Original: source = GetTemplate(objectId); break;
        case IdKind::Used:
        case IdKind::Variant:
            if (Prototype* p = FindOrBuildPrototype(objectId, info)) source = p->data;
            break;
        case IdKind::None:
            engine::LogWarning("Cannot create object of unknown id " + std::to_string(objectId));
            break;
    }
    if (!source) return nullptr;
    bool instantiated = true;
    engine::GameObject* go =
        pooling ? PoolManager::instance().GetInstance(source, &instantiated) : source->Instantiate(nullptr, age, nudity);
    if (!go) return nullptr;
    auto* obj = go->GetComponent<ObjectController>();
    if (!obj) return nullptr;
    if (pooling && age) obj->SetCurrentAge(*age);
    // Prototypes carry their dummy id here, so the instance answers to the requested id and not to
    // its kind's.
    if (source->overridenId > 0) obj->SetOverridenId(source->overridenId);
    obj->SetWorldMap(map);
    // Raised last, so listeners see the object with its id, age and map already set.
    objectCreatedEvent.Raise(obj, instantiated);
    return obj;
}

// Null and already destroyed objects are ignored. A container is emptied first, and AboutToRecycle
// runs before the pool takes the object back.
void ObjectManager::RecycleObject(ObjectController* obj) {
    if (!obj || obj->destroyed()) return;
    if (obj->isContainer())
        if (auto* c = obj->container()) c->Clear();
    obj->AboutToRecycle();
    PoolManager::instance().RecycleInstance(&obj->gameObject());
}

}  // namespace game
