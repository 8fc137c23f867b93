#pragma once
// The scene's object catalogue: turns any object id (original, used or variant) into a live instance from the
// kind's template or a prototype (an adjusted copy for a used or variant id), through the instance pools, and
// takes instances back. Ids that name nothing give none and a log line; no lookup throws.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "world/ObjectFactoryInfo.h"
#include "world/ObjectTemplate.h"

namespace game {

class IObjectMap;
class ObjectController;

// The first one awake is the instance.
class ObjectManager : public Singleton<ObjectManager, SingletonRule::FirstAwake> {
public:
    struct Prototype {
        std::shared_ptr<ObjectTemplate> data;      // the adjusted template
        engine::Ref<ObjectController> prototype;  // its copy under "Factory Root"
        float lastUsedTime = 0;
    };
    struct SpritesInfo {
        bool initialized = false;
        std::vector<int> vanishingIndices;
        std::vector<int> appearingIndices;
    };

    // (instance, whether a new scene object was made)
    engine::Event<ObjectController*, bool> objectCreatedEvent;

    void Start() override;
    void OnDestroy() override;

    // Loads the id space now when the first frame has not yet done it. False when the record is missing or bad.
    bool EnsureLoaded();
    const std::vector<int32_t>* naturalObjIds() const { return m_factoryInfo ? &m_factoryInfo->naturalObjIds : nullptr; }
    const ObjectFactoryInfo* factoryInfo() const { return m_factoryInfo ? &*m_factoryInfo : nullptr; }

    // age: the age the object is first told, as soon as it stands (a person made for a player record); a
    // person made at once at its age makes only the age sets that age shows. nudity: the setting of a person
    // made (not pooled), told before its age (false: it makes no sensitive part only to hide it).
    ObjectController* CreateNewObject(int objectId, IObjectMap* map, bool pooling = true,
                                      std::optional<float> age = std::nullopt,
                                      std::optional<bool> nudity = std::nullopt);
    void RecycleObject(ObjectController* obj);
    // The kind behind any id; -1 (and a log line) for an id that names nothing.
    int GetOriginalObjectId(int objectId);
    int GetLastUseDummyId(int originalId) const;
    int GetFullUseDummyId(int originalId) const;
    // Uses left of a used id (numUses for an original id); -1 when the id is no used id of a known kind.
    int GetUsesLeft(int objectId);
    // Variant number of a variant id (1 for the lowest id of a block); -1 when the id is no variant id.
    int GetVariantNumber(int objectId) const;
    const ObjectRawData* GetPrototypeRawData(int objectId);
    std::shared_ptr<ObjectTemplate> GetTemplate(int objectId);
    static std::string TrimComments(const std::string& description);

    const std::vector<int32_t>& usedObjectIds() const { return m_usedObjectIds; }
    const std::vector<int32_t>& variantObjIds() const { return m_variantObjIds; }
    const std::map<int32_t, Prototype>& usedPrototypes() const { return m_usedPrototypes; }
    const std::map<int32_t, Prototype>& variantPrototypes() const { return m_variantPrototypes; }
    engine::GameObject* factoryRoot() const { return m_factoryRoot.get(); }
    // How often the resources were searched for templates (each id at most once).
    int templateLookups() const { return m_templateLookups; }

private:
    enum class IdKind { Original, Used, Variant, None };
    struct IdInfo {
        IdKind kind = IdKind::None;
        int block = -1;
        int original = -1;
    };
    IdInfo Classify(int objectId) const;
    Prototype* FindOrBuildPrototype(int objectId, const IdInfo& info);
    std::shared_ptr<ObjectTemplate> BuildUsedPrototype(const ObjectTemplate& tmpl, int dummyId, int usesLeft);
    std::shared_ptr<ObjectTemplate> BuildVariantPrototype(const ObjectTemplate& tmpl, int dummyId, int variant);

    std::optional<ObjectFactoryInfo> m_factoryInfo;
    bool m_loadTried = false;
    std::map<int32_t, Prototype> m_usedPrototypes;
    std::map<int32_t, Prototype> m_variantPrototypes;
    std::vector<int32_t> m_usedObjectIds;
    std::vector<int32_t> m_variantObjIds;
    engine::Ref<engine::GameObject> m_factoryRoot;
    std::map<int32_t, std::shared_ptr<ObjectTemplate>> m_loadedTemplates;
    int m_templateLookups = 0;
};

}  // namespace game
