/*
 * Connects the component names used in interface templates with the code that builds those
 * components. A binder adds its component to the node it is given and copies what the template
 * names into the fields; RegisterLobbyTemplates ties names to binders and then registers the
 * lobby's templates. The keys have to match the names in the templates, so a key renamed on one
 * side must be renamed on the other.
 */
#include "lobby/LobbyTemplates.h"

#include "lineage/LineageTemplates.h"

#include "core/settings/SettingsRows.h"
#include "core/ui/UiTemplate.h"
#include "lobby/AboutInformationUIController.h"
#include "lobby/LobbyUIController.h"
#include "lobby/Notices.h"
#include "lobby/PlayCooldown.h"
#include "lobby/RatePromptUIController.h"
#include "lobby/ServerBrowserTemplates.h"
#include "privateservers/PrivateServerTemplates.h"
#include "lobby/SettingsUIController.h"
#include "lobby/SupportButtonController.h"
#include "platform/PlatformTemplates.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Ref;
namespace ui = engine::ui;

// LobbyUIController::Awake subscribes to these buttons, so the fields have to be filled before it
// runs. A button the template leaves out is tolerated there, since the references are tested
// before use.
void BindLobby(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<LobbyUIController>();
    // Panels are kept as template names because they are made later: the lineage viewer and the
    // family board at start-up, the settings, browsers and feature menu at their first press.
    c->settingsTemplate = r.String("settingsTemplate");
    c->gameServerBrowserTemplate = r.String("gameServerBrowserTemplate");
    c->ratePromptTemplate = r.String("ratePromptTemplate");
    c->lineageTemplate = r.String("lineageTemplate");
    c->familyboardTemplate = r.String("familyboardTemplate");
    c->lineageButton = r.RefOf<ui::Button>("lineageButton");
    c->privateServerBrowserTemplate = r.String("privateServerBrowserTemplate");
    // The field's own initial value is handed over as the fallback, so a template without this
    // entry keeps the default name.
    c->featureMenuTemplate = r.String("featureMenuTemplate", c->featureMenuTemplate);
    c->extraPlayBenefitsTemplate = r.String("extraPlayBenefitsTemplate", c->extraPlayBenefitsTemplate);
    c->leftButton = r.RefOf<ui::Button>("leftButton");
    c->rightButton = r.RefOf<ui::Button>("rightButton");
    // This refers to the CooldownButton, which takes the remaining seconds; LobbyUIController
    // finds the plain button on the same object.
    c->chooseServerButton = r.RefOf<CooldownButton>("chooseServerButton");
    c->randomObserveButton = r.RefOf<ui::Button>("randomObserveButton");
    c->privateServerButton = r.RefOf<ui::Button>("privateServerButton");
    c->forumButton = r.RefOf<ui::Button>("forumButton");
    c->familyboardButton = r.RefOf<ui::Button>("familyboardButton");
    c->animEditButton = r.RefOf<ui::Button>("animEditButton");
    c->settingsButton = r.RefOf<ui::Button>("settingsButton");
    c->featuresButton = r.RefOf<ui::Button>("featuresButton");
    c->waitingPanel = Ref<GameObject>(r.Object("waitingPanel"));
    c->bottomButtonGroup = Ref<GameObject>(r.Object("bottomButtonGroup"));
}

// The lobby looks for this component on the object it instantiated and not among its children, so
// it belongs on the template's root node. Rows are stored as template names, the dialog's own
// controls as references.
void BindSettings(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<SettingsUIController>();
    c->networkTestTemplate = r.String("networkTestTemplate");
    c->fpsTemplate = r.String("fpsTemplate");
    c->cameraSizeTemplate = r.String("cameraSizeTemplate");
    c->orientationTemplate = r.String("orientationTemplate");
    c->muteSoundTemplate = r.String("muteSoundTemplate");
    c->aboutTemplate = r.String("aboutTemplate");
    c->supportButtonTemplate = r.String("supportButtonTemplate");
    c->nudityInGameToggle = r.RefOf<ui::Toggle>("nudityInGameToggle");
    c->nudityInLobbyToggle = r.RefOf<ui::Toggle>("nudityInLobbyToggle");
    c->OKButton = r.RefOf<ui::Button>("OKButton");
    c->CancelButton = r.RefOf<ui::Button>("CancelButton");
    c->networkTestButton = r.RefOf<ui::Button>("networkTestButton");
    c->listRoot = Ref<GameObject>(r.Object("listRoot"));
    c->binaryVersionText = r.RefOf<ui::Text>("binaryVersionText");
    c->dataVersionText = r.RefOf<ui::Text>("dataVersionText");
    c->enterTutorialToggle = r.RefOf<ui::Toggle>("enterTutorialToggle");
    c->playGestureVideoButton = r.RefOf<ui::Button>("playGestureVideoButton");
    c->showAboutInformationButton = r.RefOf<ui::Button>("showAboutInformationButton");
    c->privacyLink = Ref<GameObject>(r.Object("privacyLink"));
    c->emailLabel = Ref<GameObject>(r.Object("emailLabel"));
    c->servicePolicyButton = r.RefOf<ui::Button>("servicePolicyButton");
    c->privacyPolicyButton = r.RefOf<ui::Button>("privacyPolicyButton");
}

void BindAbout(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<AboutInformationUIController>();
    c->titleText = r.RefOf<ui::Text>("titleText");
    c->contentsText = r.RefOf<ui::Text>("contentsText");
    c->okButton = r.RefOf<ui::Button>("okButton");
}

// The address comes from the template, so it is changed there and not in code.
void BindSupport(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<SupportButtonController>();
    c->button = r.RefOf<ui::Button>("button");
    c->text = r.RefOf<ui::Text>("text");
    c->email_address = r.String("email_address");
}

// Like the settings dialog, this has to sit on the root node: ShowRatePrompt asks only the
// instantiated object itself for it.
void BindRatePrompt(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<RatePromptUIController>();
    c->titleText = r.RefOf<ui::Text>("titleText");
    c->messageText = r.RefOf<ui::Text>("messageText");
    c->rateButton = r.RefOf<ui::Button>("rateButton");
    c->laterButton = r.RefOf<ui::Button>("laterButton");
    c->neverButton = r.RefOf<ui::Button>("neverButton");
}

}  // namespace

// Kept apart so that the start scene can register this one component without the lobby's
// templates. RegisterLobbyTemplates calls it too, so the same name may be registered twice in a
// run.
void RegisterCreditPanelComponents() {
    RegisterUiComponent("LogoSceneryController", [](GameObject& node, const UiRefs& r) {
        auto* c = node.AddComponent<LogoSceneryController>();
        c->title = r.RefOf<ui::Text>("title");
        c->description = r.RefOf<ui::Text>("description");
    });
}

void RegisterLobbyTemplates() {
    RegisterSettingsComponents();
    RegisterServerBrowserTemplates();
    RegisterLineageTemplates();
    RegisterPrivateServerTemplates();
    RegisterPlatformTemplates();
    RegisterUiComponent("LobbyUIController", BindLobby);
    // Nothing to bind: the component is added as it is, and LobbyUIController feeds it through
    // SetCooldown and SetWaitCanBeLifted.
    RegisterUiComponent("CooldownButton", [](GameObject& node, const UiRefs&) { node.AddComponent<CooldownButton>(); });
    RegisterUiComponent("SettingsUIController", BindSettings);
    RegisterUiComponent("AboutInformationUIController", BindAbout);
    RegisterUiComponent("SupportButtonController", BindSupport);
    RegisterUiComponent("RatePromptUIController", BindRatePrompt);
    RegisterCreditPanelComponents();
    RegisterUiComponent("HealthyGamingDeclarationUIController", [](GameObject& node, const UiRefs& r) {
        auto* c = node.AddComponent<HealthyGamingDeclarationUIController>();
        c->portraitGO = Ref<GameObject>(r.Object("portraitGO"));
        c->landscapeGO = Ref<GameObject>(r.Object("landscapeGO"));
    });
    // A new lobby panel needs its component named above as well as its template listed here.
    for (const char* t : {"UI/Lobby", "UI/Settings", "UI/AboutInformation", "UI/SupportButton", "UI/RatePrompt"})
        RegisterUiTemplate(t);
}

}  // namespace game
