/*
 * Runs an options panel that edits its own copy of a settings record and hands it back once,
 * together with a start action. Show fills the dropdowns and selects the record's values; from
 * then on each change reaches m_settings through the listener that AddOptions attached. Finish is
 * the single way out: the close button calls it directly with None, while the two start buttons go
 * through Prompt, whose confirm button calls it with the action asked about. Widgets that are not
 * wired up are skipped.
 */
#include "privateservers/PrivateServerSettingsUIController.h"

#include "core/CultureManager.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace game {

namespace {

using S = PrivateServerSettings;

void SetText(const engine::Ref<engine::ui::Text>& t, const std::string& text) {
    if (t) t->text = text;
}

void SetButtonText(const engine::Ref<engine::ui::Button>& b, const std::string& text) {
    if (!b) return;
    if (auto* t = b->gameObject().GetComponentInChildren<engine::ui::Text>(true)) t->text = text;
}

// The row object a dropdown sits in (its parent), shown or hidden as a whole.
void ShowRow(engine::ui::Dropdown* d, bool on) {
    if (!d) return;
    // A dropdown without a parent is switched itself.
    auto* row = d->gameObject().parent();
    (row ? row : &d->gameObject())->SetActive(on);
}

}  // namespace

// Wires the buttons whose effect never varies; the confirm button is left to Prompt, since its
// action depends on the question. The captions are translated once here, whereas the option texts
// are translated anew at each Show.
void PrivateServerSettingsUIController::Awake() {
    auto bind = [this](const engine::Ref<engine::ui::Button>& b, std::function<void()> f) {
        if (b) m_subscriptions += b->onClick().Subscribe(std::move(f));
    };
    bind(closeButton, [this] { OnCloseClicked(); });
    bind(cleanMapAndStartButton, [this] { OnCleanMapAndStartClicked(); });
    bind(resetLinkAndStartButton, [this] { OnResetLinkAndStartClicked(); });
    bind(promptCancelButton, [this] {
        if (promptPanel) promptPanel->SetActive(false);
    });
    SetText(hungerRateLabel, Tr::ui("Hunger Rate"));
    SetText(mapCleanupTimeLabel, Tr::ui("Clean Unvisited Map Parts"));
    SetText(decayTimeLabel, Tr::ui("Decay Time"));
    SetText(decayExclusionLabel, Tr::ui("Decay Exceptions"));
    SetText(forceEveLabel, Tr::ui("Birth Mode"));
    SetText(playModeLabel, Tr::ui("Play Mode"));
    SetButtonText(cleanMapAndStartButton, Tr::ui("Delete Everything on Map"));
    SetButtonText(resetLinkAndStartButton, Tr::ui("Revoke all Invitations"));
}

// Finish switches off only the panel's root, so a prompt that was open then keeps its own active
// flag; clearing it here stops an old question from reappearing.
void PrivateServerSettingsUIController::OnEnable() {
    if (promptPanel) promptPanel->SetActive(false);
}

// Finds the dropdown's record by pointer, or adds an empty one. The returned reference holds only
// until another dropdown is first bound, because push_back may move the elements.
PrivateServerSettingsUIController::Binding& PrivateServerSettingsUIController::BindingOf(engine::ui::Dropdown* dropdown) {
    for (auto& b : m_bindings)
        if (b.dropdown == dropdown) return b;
    m_bindings.push_back(Binding{dropdown, {}, {}});
    return m_bindings.back();
}

// Each E used here needs a DropdownValueChanged overload, as the overload picks the settings field
// to write. The values list is rebuilt in step with the options, so an index into one is an index
// into the other.
template <typename E>
void PrivateServerSettingsUIController::AddOptions(engine::ui::Dropdown* dropdown, bool interactable,
                                                   const AddOptionParams<E>& params) {
    if (!dropdown) return;
    // The options go, the selected index stays (as the dropdown keeps it from one opening to the next).
    dropdown->options.clear();
    Binding& b = BindingOf(dropdown);
    b.values.clear();
    for (auto& o : params.options) {
        dropdown->options.push_back({Tr::ui(o.text), std::nullopt});
        b.values.push_back(static_cast<int>(o.enumValue));
    }
    // The extra last entry gives SetOption an index to show for a value that is not on the list.
    // With three options it sits at index 3, and listedOptions stays 3.
    dropdown->options.push_back({"", std::nullopt});
    b.values.push_back(0);
    // The blank option is never offered.
    dropdown->listedOptions = static_cast<int>(params.options.size());
    const size_t blank = params.options.size();
    // The listener looks its binding up at each change instead of capturing b, which could dangle
    // once m_bindings grows. Index `blank` and beyond are ignored, so showing the blank entry
    // leaves the stored setting as it was.
    b.listener = dropdown->onValueChanged().Subscribe([this, dropdown, blank](int i) {
        if (i < 0 || static_cast<size_t>(i) >= blank) return;
        DropdownValueChanged(static_cast<E>(BindingOf(dropdown).values[static_cast<size_t>(i)]));
    });
    dropdown->interactable = interactable;
}

// Selects the entry standing for the value. A value outside the list selects the blank one:
// independent_1 offers no AllTheWayToEast_TwoTeams, so its four entries give index 3, an empty
// caption and an unchanged record.
template <typename E>
void PrivateServerSettingsUIController::SetOption(engine::ui::Dropdown* dropdown, E value) {
    if (!dropdown) return;
    const auto& values = BindingOf(dropdown).values;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == static_cast<int>(value)) {
            dropdown->SetValue(static_cast<int>(i));
            return;
        }
    dropdown->SetValue(static_cast<int>(values.size()) - 1);
    if (dropdown->captionText) dropdown->captionText->text = "";
}

// The steps depend on their order: m_settings is filled first because selecting can fire a
// listener that writes to it, and options are added before selection because SetOption searches
// the values they leave behind. Without settings the panel starts from a default-constructed
// record.
void PrivateServerSettingsUIController::Show(EPrivateServerType type, const std::string& name,
                                             const std::optional<PrivateServerSettings>& settings,
                                             FinishCallback finishCB, bool interactable) {
    gameObject().SetActive(true);
    SetText(titleText, name);
    m_finishCB = std::move(finishCB);
    m_settings = settings.value_or(PrivateServerSettings{});
    m_interactable = interactable;

    AddOptions(hungerRateDropdown.get(), interactable,
               AddOptionParams<S::EHungerRate>{}
                   .Add("Normal", S::EHungerRate::Normal)
                   .Add("Slow", S::EHungerRate::Slow)
                   .Add("Very Slow", S::EHungerRate::VerySlow));
    AddOptions(mapCleanupTimeDropdown.get(), interactable,
               AddOptionParams<S::EMapCleanTime>{}
                   .Add("Often", S::EMapCleanTime::Short)
                   .Add("Weekly", S::EMapCleanTime::Medium)
                   .Add("Monthly", S::EMapCleanTime::Long));
    AddOptions(decayTimeDropdown.get(), interactable,
               AddOptionParams<S::EDecayTime>{}
                   .Add("Normal", S::EDecayTime::Normal)
                   .Add("4X", S::EDecayTime::Long_1)
                   .Add("12X", S::EDecayTime::Long_2)
                   .Add("24X", S::EDecayTime::Long_3));
    AddOptions(decayExclusionDropdown.get(), interactable,
               AddOptionParams<S::EDecayExclusion>{}
                   .Add("Nothing", S::EDecayExclusion::Nothing)
                   .Add("Architecture", S::EDecayExclusion::Architecture)
                   .Add("Containers", S::EDecayExclusion::Containers)
                   .Add("Architecture & Containers", S::EDecayExclusion::ArchitectureAndContainers));
    AddOptions(forceEveDropdown.get(), interactable,
               AddOptionParams<S::ESpawnAsEve>{}.Add("Normal", S::ESpawnAsEve::Normal).Add("Adults", S::ESpawnAsEve::ForceTrue));
    // The type decides which play modes are listed and whether the birth mode row and the link
    // reset are offered. A hidden birth mode dropdown is still filled and selected like the
    // others.
    if (type == EPrivateServerType::independent_2) {
        if (resetLinkAndStartButton) resetLinkAndStartButton->gameObject().SetActive(true);
        ShowRow(forceEveDropdown.get(), true);
        AddOptions(playModeDropdown.get(), interactable,
                   AddOptionParams<S::EPlayMode>{}
                       .Add("Normal", S::EPlayMode::Normal)
                       .Add("To the East (1)", S::EPlayMode::AllTheWayToEast_OneTeam)
                       .Add("To the East (2)", S::EPlayMode::AllTheWayToEast_TwoTeams));
    } else if (type == EPrivateServerType::independent_1) {
        if (resetLinkAndStartButton) resetLinkAndStartButton->gameObject().SetActive(false);
        ShowRow(forceEveDropdown.get(), false);
        AddOptions(playModeDropdown.get(), interactable,
                   AddOptionParams<S::EPlayMode>{}
                       .Add("Normal", S::EPlayMode::Normal)
                       .Add("Labyrinth", S::EPlayMode::BeastInLabyrinth)
                       .Add("To the East (1)", S::EPlayMode::AllTheWayToEast_OneTeam));
    }
    // Selecting counts as a change where the shown index differs from the dropdown's last one.
    SetOption(hungerRateDropdown.get(), GetWithDefault(m_settings.hungerRate(), S::EHungerRate::Normal));
    // An unset clean time (0) shows as Long, thus "Monthly" at index 2, while the other fields
    // fall back to their Normal or Nothing entry.
    SetOption(mapCleanupTimeDropdown.get(), GetWithDefault(m_settings.mapCleanTime(), S::EMapCleanTime::Long));
    SetOption(decayTimeDropdown.get(), GetWithDefault(m_settings.decayTime(), S::EDecayTime::Normal));
    SetOption(decayExclusionDropdown.get(), GetWithDefault(m_settings.decayExclusion(), S::EDecayExclusion::Nothing));
    SetOption(playModeDropdown.get(), GetWithDefault(m_settings.playMode(), S::EPlayMode::Normal));
    SetOption(forceEveDropdown.get(), GetWithDefault(m_settings.spawnAsEve(), S::ESpawnAsEve::Normal));
    // Closing stays possible when editing is not, so the caller still gets its callback, with
    // None.
    if (cleanMapAndStartButton) cleanMapAndStartButton->interactable = interactable;
    if (resetLinkAndStartButton) resetLinkAndStartButton->interactable = interactable;
}

// The callback is copied and the panel hidden before the call, so a callback that opens the panel
// again neither replaces the function being run nor has its new panel hidden afterwards. It
// receives a reference to m_settings, which the next Show overwrites.
void PrivateServerSettingsUIController::Finish(EStartAction action) {
    auto cb = m_finishCB;
    gameObject().SetActive(false);
    if (cb) cb(m_settings, action);
}

void PrivateServerSettingsUIController::OnCloseClicked() { Finish(EStartAction::None); }

// The action is captured per prompt, and its subscription overwrites the one an earlier prompt
// left in m_confirm. Nothing starts until confirmation; cancelling only hides the prompt and keeps
// the edits.
void PrivateServerSettingsUIController::Prompt(const std::string& text, EStartAction action) {
    SetText(promptText, Tr::ui(text));
    if (promptConfirmButton) m_confirm = promptConfirmButton->onClick().Subscribe([this, action] { Finish(action); });
    if (promptPanel) {
        promptPanel->SetActive(true);
        promptPanel->SetAsLastSibling();
    }
}

void PrivateServerSettingsUIController::OnCleanMapAndStartClicked() {
    Prompt("This will start your server and erase everything on it", EStartAction::CleanMapAndStart);
}

void PrivateServerSettingsUIController::OnResetLinkAndStartClicked() {
    Prompt("This will start your server and change the invitation link permanently", EStartAction::ResetLinkAndStart);
}

}  // namespace game
