#pragma once
// One person card of the family tree: the preview person at the life's age, a description (name and id, born
// ... years ago, age, how the life ended, last words), the focus indicator with the kinship label, and the
// killer and observe buttons. A living person's card fetches its life again every 10 to 29 seconds. Every
// text that comes from the lineage server is escaped before it reaches rich text; last words are filtered
// by the bad-word lists when the user filters speech.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CultureManager.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "lineage/LifeLog.h"

namespace game {

class ILineageHost;
class LineageUIController;
class ObjectController;

struct SpeechBubble {
    engine::Ref<engine::ui::Text> text;
    engine::Ref<engine::ui::Button> button;
};

class PersonElementController : public engine::Component {
public:
    static constexpr int64_t kEpoch = 0;  // 1970-01-01 00:00:00 UTC, in ms since then

    engine::Ref<engine::ui::RectTransform> unpressedPersonRect, pressedPersonRect;
    engine::Ref<engine::ui::Text> descText;
    engine::Ref<engine::ui::Button> personButton, killerButton, observeButton, linkButton;
    engine::Ref<engine::GameObject> focusIndicator, bloodyEffect;
    SpeechBubble speechBubble;

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    void Display(LifeLogPtr log, const std::string& lineageId, LineageUIController* viewer, ILineageHost* lobby);
    void Clear();

    ObjectController* personObj() const;
    const LifeLogPtr& lifeLog() const { return m_lifeLog; }
    float minutesPassedSinceBorn() const { return CalculateMinutesPassedSinceBorn(m_lifeLog.get()); }
    float personAge() const { return CalculatePersonAge(m_lifeLog.get()); }
    bool isPersonAlive() const { return IsPersonAlive(m_lifeLog.get()); }
    int observeMode() const { return m_observeMode; }
    const std::string& description() const;
    const std::string& kinshipLabel() const { return m_kinship; }

    static float CalculateMinutesPassedSinceBorn(const LifeLog* log);
    static float CalculatePersonAge(const LifeLog* log);
    static bool IsPersonAlive(const LifeLog* log);
    static int32_t GetKillerId(const LifeLog& log) { return log.age >= 0 ? log.killerId : -1; }
    static std::string GetRelationName(ELineageRole role, const std::vector<int32_t>& origin,
                                       const std::vector<int32_t>& focus, float originAge, float focusAge,
                                       bool isFocusMale);

    void OnPersonClicked();
    void OnKillerClicked();
    void OnObserveClicked();
    void OnCreateLinkClicked();
    void SetObserveButton(int mode);
    void TryDisplaySpeechBubble();
    void SetDescriptionText(const LifeLog* log);
    void CalculateScale();

private:
    engine::Routine FindKillerName(int32_t killerId, std::string serverId, std::string lineageId);
    engine::Routine RewriteDescription();
    engine::Routine AnimatePerson();
    void PlacePreview();
    void UpdateStubs();

    LifeLogPtr m_lifeLog;
    std::string m_lineageId;
    engine::Ref<LineageUIController> m_lineage;
    ILineageHost* m_lobby = nullptr;
    engine::Ref<ObjectController> m_personObj;
    engine::Vec2 m_objSize{}, m_objOffset{};
    engine::Vec3 m_offset{};
    bool m_parentPlaceholder = false, m_childPlaceholder = false;
    double m_updateTime = 1e300;
    bool m_waitForUpdate = false;
    std::optional<std::string> m_killerName;
    LifeLogPtr m_domesticKiller;
    int m_lastLineageLen = -1;
    int m_observeMode = 0;
    std::string m_kinship;
    engine::Vec2 m_lastRectSize{-1, -1};
    engine::SubscriptionSet m_buttons;
    engine::Subscription m_posters, m_bubbleClick;
};

}  // namespace game
