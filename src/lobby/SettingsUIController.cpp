/*
 * Runs a settings dialog on working copies. Show loads the current settings into toggles, rows and
 * members; the row callbacks change only those members, and OnOKClicked writes them back in one
 * go. Cancel just closes, so edits are lost and the next Show loads the stored values again. Rows
 * are made from templates on the first Show and reused later. Buttons and keys lead to the same
 * handlers, and both ways out call the matching callback before hiding the dialog.
 */
#include "lobby/SettingsUIController.h"

#include "core/CultureManager.h"
#include "core/GestureDemoEntry.h"
#include "core/GlobalSettingsManager.h"
#include "core/VersionManager.h"
#include "core/settings/SettingsRows.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/Templates.h"
#include "lobby/AboutInformationUIController.h"
#include "lobby/ConfigManager.h"
#include "lobby/SupportButtonController.h"
#include "core/IFeatureCombo.h"

namespace game {

namespace {

// Accepts null, so callers can pass a button the layout does not have.
void SetLabel(engine::ui::Button* b, const std::string& label) {
    if (!b) return;
    if (auto* t = b->gameObject().GetComponentInChildren<engine::ui::Text>(true)) t->text = label;
}

}  // namespace

void SettingsUIController::Awake() {
    // Each reference is checked before use, because a layout may leave out any of these controls.
    if (auto* b = OKButton.get()) m_subs += b->onClick().Subscribe([this] { OnOKClicked(); });
    if (auto* b = CancelButton.get()) m_subs += b->onClick().Subscribe([this] { OnCancelClicked(); });
    if (auto* b = networkTestButton.get()) m_subs += b->onClick().Subscribe([this] { OnNetworkTestClicked(); });
    if (auto* b = showAboutInformationButton.get())
        m_subs += b->onClick().Subscribe([this] { OnShowAboutInformationClicked(); });
    if (auto* b = playGestureVideoButton.get()) {
        // The gesture video belongs to the old tutorial; without that setting its button is hidden
        // and not wired.
        if (GlobalSettingsManager::instance().useOldTutorial())
            m_subs += b->onClick().Subscribe([this] { OnPlayGestureVideoClicked(); });
        else
            b->gameObject().SetActive(false);
    }
    if (auto* b = servicePolicyButton.get()) m_subs += b->onClick().Subscribe([this] { OpenServicePolicyUrl(); });
    if (auto* b = privacyPolicyButton.get()) m_subs += b->onClick().Subscribe([this] { OpenPrivacyPolicyUrl(); });
    if (auto* b = networkTestButton.get()) b->gameObject().SetActive(false);
    gameObject().SetActive(false);
    if (auto* t = dataVersionText.get()) t->gameObject().SetActive(false);
    // The address is appended to the label's own text, so this has to run just once; a second run
    // would add it again.
    if (auto* label = emailLabel.get())
        if (auto* t = label->GetComponentInChildren<engine::ui::Text>(true))
            t->text += SupportButtonController::SupportAddress();
}

// Returns the row held in made, creating it from the template on the first call. If the template
// cannot be made or lacks the component, made stays empty, null is returned and the next Show
// tries again. Callers therefore test the result before using it.
template <typename T>
T* SettingsUIController::MakeOnce(engine::Ref<T>& made, const std::string& templ, engine::GameObject* parent) {
    if (!made)
        if (auto* o = engine::ui::InstantiateUnder(templ, parent)) made = engine::Ref<T>(o->GetComponent<T>());
    return made.get();
}

void SettingsUIController::Show(const IFeatureCombo* featureCombo, std::function<void()> okCB,
                                std::function<void()> cancelCB) {
    gameObject().SetActive(true);
    // Both callbacks are replaced on each Show, so an empty argument also removes the one from the
    // previous opening.
    m_okCB = std::move(okCB);
    m_cancelCB = std::move(cancelCB);
    auto& settings = GlobalSettingsManager::instance();
    if (auto* t = binaryVersionText.get()) {
        t->text = CultureManager::Format(Tr::ui("Binary Version: {0}"), {VersionManager::binaryVersion()});
        // The version turns red through rich-text tags when the combo reports that its time is not
        // legal; with no combo it stays plain.
        if (featureCombo && !featureCombo->legalTime()) t->text = "<color=red>" + t->text + "</color>";
    }
    if (auto* t = dataVersionText.get())
        t->text = CultureManager::Format(Tr::ui("Data Version: {0}"), {std::to_string(VersionManager::instance().data())});
    SetLabel(playGestureVideoButton.get(), "[play]" + Tr::tutorial("Control Gestures"));
    SetLabel(showAboutInformationButton.get(), "[about] " + Tr::ui("About"));
    if (auto* t = nudityInGameToggle.get()) t->SetIsOn(settings.nudityInGame(), false);
    if (auto* t = nudityInLobbyToggle.get()) t->SetIsOn(settings.nudityInLobby(), false);
    auto* list = listRoot.get() ? listRoot.get() : &gameObject();
    // The pattern for the rows below: copy the setting into a member, show it, and let the
    // callback change only the member. Choosing another level thus has no effect on the settings
    // until OK.
    if (auto* row = MakeOnce(m_fpsController, fpsTemplate, list)) {
        m_targetFPSLevel = settings.targetFPSLevel();
        row->Show(m_targetFPSLevel, [this](int level) { m_targetFPSLevel = level; });
    }
    if (auto* row = MakeOnce(m_cameraSizeController, cameraSizeTemplate, list)) {
        m_cameraSizeLevel = settings.cameraSizeLevel();
        row->Enable(true);
        row->Show(m_cameraSizeLevel, [this](int level) { m_cameraSizeLevel = level; });
    }
    if (auto* row = MakeOnce(m_orientationController, orientationTemplate, list)) {
        m_orientationMode = settings.orientationMode();
        row->Show(m_orientationMode, [this](int mode) { m_orientationMode = mode; });
    }
    // No row is shown for this value; it is taken here and handed back by OnOKClicked, so OK
    // leaves it as it was. m_useBWF below is treated the same way.
    m_firstLanguage = settings.firstLanguage();
    if (auto* t = enterTutorialToggle.get()) t->SetIsOn(settings.tutorialMode(), false);
    if (auto* row = MakeOnce(m_muteSoundController, muteSoundTemplate, list)) {
        m_muteSound = settings.muteSound();
        row->Show(m_muteSound, [this](bool on) { m_muteSound = on; });
    }
    m_useBWF = settings.useBWFForSpeeches();
    // Only has to exist; it has no value to load, so the result is not used.
    MakeOnce(m_supportButton, supportButtonTemplate, list);
    // Rows made above are added after the controls already in the list, so these are moved to the
    // end again. The order of the calls is the final order: tutorial toggle, network test, privacy
    // link, e-mail label.
    if (auto* t = enterTutorialToggle.get()) t->gameObject().SetAsLastSibling();
    if (auto* b = networkTestButton.get()) b->gameObject().SetAsLastSibling();
    if (auto* o = privacyLink.get()) o->SetAsLastSibling();
    if (auto* o = emailLabel.get()) o->SetAsLastSibling();
}

void SettingsUIController::OnOKClicked() {
    auto& s = GlobalSettingsManager::instance();
    // A missing nudity toggle stores false, whereas a missing tutorial toggle, further down, keeps
    // the stored mode.
    s.SetNudityInGame(nudityInGameToggle.get() && nudityInGameToggle->isOn());
    s.SetNudityInLobby(nudityInLobbyToggle.get() && nudityInLobbyToggle->isOn());
    s.SetTargetFPSLevel(m_targetFPSLevel);
    s.SetCameraSizeLevel(m_cameraSizeLevel);
    s.SetOrientationMode(m_orientationMode);
    s.SetFirstLanguage(m_firstLanguage);
    s.SetTutorialMode(enterTutorialToggle.get() ? enterTutorialToggle->isOn() : s.tutorialMode());
    s.SetUseBWFForSpeeches(m_useBWF);
    s.SetMuteSound(m_muteSound);
    // Called after the last setter, so the callback can read the new settings.
    if (m_okCB) m_okCB();
    gameObject().SetActive(false);
}

// Writes no setting; the working copies are simply left for the next Show to overwrite.
void SettingsUIController::OnCancelClicked() {
    if (m_cancelCB) m_cancelCB();
    gameObject().SetActive(false);
}

// Makes the about panel on first use and keeps it. It is placed beside this dialog under the same
// parent, so it has to be moved to the end to be drawn over the dialog.
void SettingsUIController::OnShowAboutInformationClicked() {
    if (!m_aboutInformationController)
        if (auto* o = engine::ui::InstantiateUnder(aboutTemplate, gameObject().parent()))
            m_aboutInformationController = engine::Ref<AboutInformationUIController>(
                o->GetComponent<AboutInformationUIController>());
    if (auto* about = m_aboutInformationController.get()) {
        about->gameObject().SetAsLastSibling();
        about->Display(0);
    }
}

void SettingsUIController::OnNetworkTestClicked() { engine::ui::InstantiateUnder(networkTestTemplate, gameObject().parent()); }

void SettingsUIController::OnPlayGestureVideoClicked() {
    // The setting is checked again at the press, since Awake read it only once.
    if (!GlobalSettingsManager::instance().useOldTutorial()) return;
    auto* scene = engine::Engine::Current().scenes().activeScene();
    // Passes the active scene's name, or an empty string when no scene is active.
    GestureDemoEntry::Start(scene ? scene->name() : std::string());
}

void SettingsUIController::OpenServicePolicyUrl() {
    engine::ui::Dialogs::OpenURL(ConfigManager::BaseAddress() + "/info/services.html");
}

void SettingsUIController::OpenPrivacyPolicyUrl() {
    engine::ui::Dialogs::OpenURL(ConfigManager::BaseAddress() + "/info/privacy.html");
}

void SettingsUIController::Update() {
    // Keys are ignored while an alert or the about panel is open; otherwise one Escape meant for
    // those would also cancel the settings.
    if (engine::ui::Dialogs::IsAlertShown()) return;
    if (auto* about = m_aboutInformationController.get(); about && about->gameObject().activeInHierarchy()) return;
    auto& in = engine::Input::Get();
    if (in.UseKeyDown(engine::Key::Return))
        OnOKClicked();
    else if (in.UseKeyDown(engine::Key::Escape) || in.UseKeyDown(engine::Key::Back))
        OnCancelClicked();
}

}  // namespace game
