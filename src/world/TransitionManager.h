#pragma once
// All crafting rules, from the compressed text tables "Transitions" and "Extra/Transitions", indexed by source
// ids and by product ids, with each object's crafting depth from the natural objects.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Singleton.h"
#include "engine/Object.h"
#include "world/TransitionData.h"

namespace game {

// The first one awake is the instance and loads the tables; a later one stays inert.
class TransitionManager : public Singleton<TransitionManager, SingletonRule::FirstAwake> {
public:
    static constexpr int32_t kUnreachable = 999999999;
    using RuleList = std::vector<const TransitionData*>;

    void Start() override;

    void Initialize();
    // Loads one table resource; a missing one is skipped without a message. A bad line ends the loading of that
    // table with an error in the log; the rules before it stay.
    void AddTransitionData(const std::string& filePath);
    // Loads rules from table text (what AddTransitionData does after inflating).
    void AddTransitionText(const std::string& text, const std::string& source);
    static void AddToMap(int32_t key, const TransitionData* data, std::unordered_map<int32_t, RuleList>& map);

    const TransitionData* GetTransFromSource(int32_t actor, int32_t target) const;
    const TransitionData* GetTransFromProduct(int32_t actor, int32_t target) const;
    bool UseOnBareGroundExist(int32_t holdingId) const;
    std::optional<std::vector<const TransitionData*>> GetHintables(int32_t objectId, bool source) const;
    int32_t GetObjectDepth(int32_t objectId) const;
    void GenerateObjectDepth(const std::vector<int32_t>& naturalObjIds);

    size_t ruleCount() const { return m_trans.size(); }
    bool depthGenerated() const { return m_depthGenerated; }

private:
    void AwakeInstance() override;

    std::deque<TransitionData> m_trans;  // stable addresses
    std::unordered_map<int32_t, RuleList> m_srcMap;
    std::unordered_map<int32_t, RuleList> m_prdMap;
    std::unordered_map<int32_t, int32_t> m_objDepthMap;
    bool m_depthGenerated = false;
};

}  // namespace game
