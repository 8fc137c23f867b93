#pragma once
// The living-people browser: every player the client knows (shown players and placeholders) grouped by family,
// so that an observer can pick whom to watch. Family groups and their rows come from the instance pools and
// are built one per frame; the self family's group opens expanded. While shown, the list is rebuilt when a
// player is born, renamed or dies.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "players/PlayerSubscriptions.h"
#include "world/IResetable.h"

namespace game {

class PlayerBrowserUIController;
class PlayerController;

// Orders texts: equal texts first; then an empty text after any other; then the culture's order.
int CompareCultureTexts(const std::string& a, const std::string& b);

class IndividualPlayerRowController : public engine::Component, public IResetable {
public:
    // ---- set in the template
    engine::Ref<engine::ui::Text> playerNameText;
    engine::Ref<engine::ui::Button> selectButton;
    engine::Ref<engine::ui::Image> indicatorImage;
    std::optional<engine::Sprite> watchIcon, ignoreIcon;

    void Awake() override;
    void ResetInstance() override;

    void Display(PlayerBrowserUIController* browser, int playerId, const std::string& playerName, float playerAge,
                 int severity, bool watched);
    int playerId() const { return m_playerId; }
    bool watched() const { return m_watched; }
    // The row's text for these values.
    static std::string RowText(int playerId, const std::string& playerName, float playerAge, int severity);

private:
    bool m_watched = false;
    PlayerBrowserUIController* m_browser = nullptr;
    int m_playerId = -1;
    engine::Subscription m_click;
};

class ExpandableFamilyGroupController : public engine::Component, public IResetable {
public:
    struct CompareGivenName {
        bool operator()(const std::string& a, const std::string& b) const { return CompareCultureTexts(a, b) < 0; }
    };

    // ---- set in the template
    std::string playerRowTemplate;
    engine::Ref<engine::ui::Text> titleText;
    engine::Ref<engine::ui::Button> collapseButton;
    engine::Ref<engine::GameObject> listRoot;
    engine::Ref<engine::ui::Image> collapseIndicator;

    void Awake() override;
    void OnDisable() override;
    void ResetInstance() override;

    void Display(PlayerBrowserUIController* browser, const std::string& familyName, const std::vector<int>& ids,
                 bool expanded);
    void Expand(bool e);
    void Collapse();

    bool expanded() const { return m_expanded; }
    const std::vector<int>& players() const { return m_players; }
    std::vector<IndividualPlayerRowController*> rows() const;

private:
    engine::Routine ExpandAll();
    void ReturnRows();

    std::vector<int> m_players;
    bool m_expanded = false;
    PlayerBrowserUIController* m_browser = nullptr;
    std::shared_ptr<engine::RoutineState> m_expandRoutine;
    engine::Subscription m_click;
};

class PlayerBrowserUIController : public engine::Component {
public:
    struct CompareFamilyName {
        bool operator()(const std::string& a, const std::string& b) const { return CompareCultureTexts(a, b) < 0; }
    };

    // ---- set in the template
    std::string familyGroupTemplate;
    std::string playerRowTemplate;  // kept for the groups' use; the browser does not use it
    engine::Ref<engine::ui::Text> titleText;
    engine::Ref<engine::ui::Button> closeButton;
    engine::Ref<engine::GameObject> listRoot;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Display();
    void SelectPlayer(int playerId, bool watched);
    void Close();

    bool shown() const { return gameObject().activeSelf(); }
    bool filling() const { return m_fill != nullptr; }
    const PlayerSubscriptions& playerSubscriptions() const { return m_players; }
    std::vector<ExpandableFamilyGroupController*> groups() const;

private:
    engine::Routine DisplayInFamilyMode();
    void ReturnGroups();
    void Rebuild();
    void Listen(PlayerController* p);

    std::shared_ptr<engine::RoutineState> m_fill;
    std::set<std::string> m_reopen;  // titles of the groups to open again when the list is rebuilt
    bool m_dirty = false;            // a player was born, renamed or died
    engine::Subscription m_close;
    engine::SubscriptionSet m_registry;
    PlayerSubscriptions m_players;  // on each player's name and death, dropped when the player goes
};

// A pooled copy of an interface template (one pool per template name), put under parent as its last child.
engine::GameObject* GetPooledUi(const std::string& templateName, engine::GameObject* parent);

}  // namespace game
