#pragma once
// A player whom the client knows by id but does not show (too far away, or reported out of range): the little
// that the HUD, the kinship displays and the banishment panel need, with the records that carry such facts
// applied at once.
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "players/IPlayerObject.h"

namespace game {

class WorldMap;

class PlayerPlaceholder : public IPlayerObject {
public:
    PlayerPlaceholder(int playerId, WorldMap* map);

    // ---- IPlayerObject
    float age() const override;
    std::string givenName() const override { return m_givenName; }
    std::string familyName() const override { return m_familyName; }
    std::string displayName() const override { return m_displayName.value_or(""); }
    int playerId() const override { return m_id; }
    const std::vector<int>* ancestorIds() const override { return m_ancestorIds ? &*m_ancestorIds : nullptr; }
    PlayerController* real() override { return nullptr; }
    bool isMaleCharacter() const override;
    std::string relationToSelf() override;
    int objectId() const override { return m_objectId; }
    int banishmentSeverity() const override { return m_banishmentSeverity; }
    void SetDying(bool dying, DyingReason reason) override;
    void Commit(std::shared_ptr<DeferrableChange<PlayerController>> change) override;

    int curseLevel() const { return m_curseLevel; }
    bool isDying() const { return m_dying; }
    DyingReason dyingReason() const { return m_dyingReason; }
    bool hasDisplayName() const { return m_displayName.has_value(); }
    float ageRate() const { return m_ageRate; }

    void SyncFrom(const PlayerController& player);

private:
    static double Now();

    int m_id;
    int m_objectId = 0;
    float m_ageRate = 0;
    float m_lastAge = 0;
    double m_createTime = 0;
    bool m_dying = false;
    DyingReason m_dyingReason = DyingReason::None;
    std::optional<std::string> m_displayName;
    std::string m_givenName, m_familyName;
    int m_curseLevel = 0;
    int m_banishmentSeverity = 0;
    std::optional<std::vector<int>> m_ancestorIds;
    engine::Ref<WorldMap> m_map;

    friend class PlayerController;
};

}  // namespace game
