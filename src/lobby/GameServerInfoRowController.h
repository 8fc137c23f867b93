#pragma once
// One line of the server browser: a server's name, version mark, state, load, ping time and short
// description. It pings its server while shown, takes its priority and display name from the server's
// description, opens the long description and reports the user's selection to the browser. The browser's
// total line is a row of the same kind over a record built locally.
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine::ui {
class Button;
class Image;
class Text;
class Toggle;
}  // namespace engine::ui

namespace game {

struct GameServerInfo;
struct ServerExtraInfo;
class GameServerBrowserUIController;

class GameServerInfoRowController : public engine::Component {
public:
    using PriorityChangedEvent = engine::Event<GameServerInfoRowController*, int>;

    engine::Ref<engine::ui::Text> serverIdText, serverVersionText, serverStateText, serverLoadText, pingTimeText,
        descriptionText;
    engine::Ref<engine::ui::Image> descriptionBackground;
    engine::Ref<engine::ui::Button> descriptionButton;
    engine::Ref<engine::ui::Toggle> selectToggle;

    void SetParent(GameServerBrowserUIController* browser) { m_parent = browser; }
    PriorityChangedEvent& priorityChangedEvent() { return m_priorityChangedEvent; }

    void Display(std::shared_ptr<GameServerInfo> info);
    const std::shared_ptr<GameServerInfo>& info() const { return m_info; }
    std::string serverId() const;
    int observe() const;
    std::string majorLanguage() const;
    bool compatible() const { return m_compatible; }

    void Select();
    bool MaybeSelected() const;
    // Makes the toggle (not) interactable and gives the texts their look for it.
    void SetSelectable(bool selectable);

    int priority() const { return m_priority; }
    void setPriority(int p);

    // Names, version, load and description black while selectable, mid grey while not.
    void OnInteractableChanged(bool state);
    void SetServerLanguageFlag(const std::string&) {}

    void SetPingTime(int milliseconds);
    // The description answer (none and an error text when it failed).
    void OnRetrievedExtraInfo(const std::optional<ServerExtraInfo>& extra, const std::optional<std::string>& error);
    void OnDescriptionClicked();
    bool descriptionClickable() const;
    // Pings sent by this row so far (tests read it).
    int pings() const { return m_pings; }

    // Text wrapped in blue for an event server's row.
    std::string ColorTextForEvent(const std::string& text) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void SetDescriptionClickable(bool clickable);
    engine::Routine PingLoop();
    double Uniform(double lo, double hi);

    std::shared_ptr<GameServerInfo> m_info;
    GameServerBrowserUIController* m_parent = nullptr;
    bool m_compatible = false;
    int m_priority = 0;
    std::shared_ptr<ServerExtraInfo> m_extra;
    PriorityChangedEvent m_priorityChangedEvent;
    engine::SubscriptionSet m_subscriptions;
    std::shared_ptr<engine::RoutineState> m_pingRoutine;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::mt19937 m_random{std::random_device{}()};
    int m_pings = 0;
};

}  // namespace game
