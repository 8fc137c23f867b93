#pragma once
// The game-options panel of an own private server: six dropdowns over a `PrivateServerSettings` record, editable
// while the server can be started, and two ways to start it from here (with the map cleaned, or with a new
// invitation link), each behind a confirmation prompt. Closing hands the edited record and the chosen start
// back to the caller; the panel itself sends nothing.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/services/PrivateServerSettings.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "privateservers/PrivateServerInfo.h"

namespace engine::ui {
class Button;
class Dropdown;
class Text;
}  // namespace engine::ui

namespace game {

class PrivateServerSettingsUIController : public engine::Component {
public:
    enum class EStartAction { None = 0, CleanMapAndStart = 1, ResetLinkAndStart = 2 };
    using FinishCallback = std::function<void(const PrivateServerSettings&, EStartAction)>;

    // One dropdown option: its shown text and the option value it stands for.
    template <typename E>
    struct OptionWithEnum {
        std::string text;
        E enumValue;
    };
    template <typename E>
    struct AddOptionParams {
        std::vector<OptionWithEnum<E>> options;
        AddOptionParams& Add(std::string text, E value) {
            options.push_back({std::move(text), value});
            return *this;
        }
    };

    engine::Ref<engine::ui::Text> titleText;
    engine::Ref<engine::ui::Button> closeButton, cleanMapAndStartButton, resetLinkAndStartButton;
    engine::Ref<engine::ui::Text> hungerRateLabel, mapCleanupTimeLabel, decayTimeLabel, decayExclusionLabel,
        playModeLabel, forceEveLabel;
    engine::Ref<engine::ui::Dropdown> hungerRateDropdown, mapCleanupTimeDropdown, decayTimeDropdown,
        decayExclusionDropdown, playModeDropdown, forceEveDropdown;
    engine::Ref<engine::GameObject> promptPanel;
    engine::Ref<engine::ui::Text> promptText;
    engine::Ref<engine::ui::Button> promptConfirmButton, promptCancelButton;

    void Show(EPrivateServerType type, const std::string& name, const std::optional<PrivateServerSettings>& settings,
              FinishCallback finishCB, bool interactable);
    void OnCloseClicked();
    void OnCleanMapAndStartClicked();
    void OnResetLinkAndStartClicked();
    const PrivateServerSettings& settings() const { return m_settings; }

    void DropdownValueChanged(PrivateServerSettings::EHungerRate v) { m_settings.set_hungerRate(v); }
    void DropdownValueChanged(PrivateServerSettings::EMapCleanTime v) { m_settings.set_mapCleanTime(v); }
    void DropdownValueChanged(PrivateServerSettings::EDecayTime v) { m_settings.set_decayTime(v); }
    void DropdownValueChanged(PrivateServerSettings::EDecayExclusion v) { m_settings.set_decayExclusion(v); }
    void DropdownValueChanged(PrivateServerSettings::EPlayMode v) { m_settings.set_playMode(v); }
    void DropdownValueChanged(PrivateServerSettings::ESpawnAsEve v) { m_settings.set_spawnAsEve(v); }

    // 0 reads as the default.
    template <typename E>
    static E GetWithDefault(E value, E def) {
        return static_cast<int>(value) == 0 ? def : value;
    }

    void Awake() override;
    void OnEnable() override;

private:
    template <typename E>
    void AddOptions(engine::ui::Dropdown* dropdown, bool interactable, const AddOptionParams<E>& params);
    template <typename E>
    void SetOption(engine::ui::Dropdown* dropdown, E value);
    void Prompt(const std::string& text, EStartAction action);
    void Finish(EStartAction action);

    PrivateServerSettings m_settings;
    FinishCallback m_finishCB;
    bool m_interactable = true;
    // What each dropdown's options stand for, in list order (the blank one, 0, last), and its listener.
    struct Binding {
        engine::ui::Dropdown* dropdown = nullptr;
        std::vector<int> values;
        engine::Subscription listener;
    };
    Binding& BindingOf(engine::ui::Dropdown* dropdown);
    std::vector<Binding> m_bindings;
    engine::SubscriptionSet m_subscriptions;
    engine::Subscription m_confirm;
};

}  // namespace game
