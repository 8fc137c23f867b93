#pragma once
// The lobby's panel for picking a public server: one row per visible server, grouped by tier under the tier
// descriptions of the remote configuration, ordered by language affinity, priority and id, with a total line
// at the bottom, and the play, be-born-again and cancel buttons. While shown it asks the server manager for a
// fresh list every 10 seconds and rebuilds its rows on every list change.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/LanguageVariedText.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "lobby/IGameServerBrowser.h"

namespace engine::ui {
class Button;
class Text;
class ToggleGroup;
}  // namespace engine::ui

namespace game {

struct GameServerInfo;
class GameServerInfoRowController;
class IGameStatisticsProvider;
class LobbyUIController;

class GameServerGroupUIController : public engine::Component {
public:
    engine::Ref<engine::ui::Text> tierDescriptionText;
    engine::Ref<engine::GameObject> tierDescriptionGO;
    engine::Ref<engine::GameObject> childrenRoot;

    int32_t tier() const { return m_tier; }
    void setTier(int32_t t) { m_tier = t; }
    // Shows the text in the user's language, or hides the description when that text is empty.
    void SetTierDescription(const LanguageVariedText& text);
    static engine::Color ConvertTierToColor(int32_t tier);

    void Awake() override;

private:
    int32_t m_tier = 0;
};

class GameServerBrowserUIController : public engine::Component, public IGameServerBrowser {
public:
    static constexpr double kRefreshSeconds = 10;

    std::string gameServerRowPrefab;    // the row template
    std::string gameServerGroupPrefab;  // the tier group template; empty for none
    engine::Ref<engine::ui::Button> playButton, cancelButton, rebirthButton, observeButton;
    engine::Ref<engine::GameObject> listRoot;

    void Initialize(LobbyUIController* lobby) override { m_parent = lobby; }
    void Display() override;
    void Hide();
    bool shown() const;
    void Refresh();
    void SetSelected(GameServerInfoRowController* row);
    void OnRowPriorityChanged(GameServerInfoRowController* row, int priority);

    // The rows in display order (without the total line), the total line, the groups in display order.
    const std::vector<engine::Ref<GameServerInfoRowController>>& rows() const { return m_rows; }
    GameServerInfoRowController* sumRow() const { return m_sumRow.get(); }
    std::vector<GameServerGroupUIController*> groups() const;
    // The statistics the classifiers read; the process-wide play statistics when none is set.
    void SetStatistics(const IGameStatisticsProvider* statistics) { m_statistics = statistics; }

    // Affinity of a row's major language for a first language: higher first.
    static int LanguageAffinity(const std::string& firstLanguage, const std::string& majorLanguage);
    // The id order of the rows: case-blind first, then lower case before upper case, then by code point.
    static int CompareIds(const std::string& a, const std::string& b);

    void Awake() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void MoveGameServerToGroup(GameServerInfoRowController* row, const GameServerInfo& info, int32_t defaultTier);
    GameServerGroupUIController* GetOrAddGroupForTier(int32_t tier);
    void CalculateSum();
    void SortRows();
    void DropEmptyGroups();
    void SortGroups();
    void SetButtons(bool validSelection);
    void OnPlay();
    void OnRebirth();
    // Hides the panel and enters the game through the lobby, when a server is selected.
    void HandOff(void (LobbyUIController::*entry)());
    // A copy of a template under the list, with its component T; none (logged) when it has none.
    template <typename T>
    T* Instantiate(const std::string& templateName);
    GameServerInfoRowController* MakeRow();
    const IGameStatisticsProvider* statistics() const;
    engine::Routine PullRoutine();
    engine::Routine DescriptionRoutine();

    std::vector<engine::Ref<GameServerInfoRowController>> m_rows;
    engine::Ref<GameServerInfoRowController> m_sumRow;
    std::vector<engine::Ref<GameServerGroupUIController>> m_groups;
    LobbyUIController* m_parent = nullptr;
    engine::Ref<engine::ui::ToggleGroup> m_toggleGroup;
    struct TierText {
        int32_t tier;
        LanguageVariedText description;
    };
    std::optional<std::vector<TierText>> m_tierDescriptions;
    const IGameStatisticsProvider* m_statistics = nullptr;
    engine::SubscriptionSet m_buttonSubscriptions;
    engine::Subscription m_refreshSubscription;
    std::vector<std::shared_ptr<engine::RoutineState>> m_routines;
};

}  // namespace game
