/*
 * Turns nodes of UI templates into working private-server screens. RegisterPrivateServerTemplates
 * ties a binder function to each component name; a binder receives the node and its named
 * references, adds the controller and copies the references into its fields. Where a node needs
 * more than a controller, the binder also builds the scroll lists, toggle group, dropdowns or
 * input field. The name strings are the only link between template and field, so both sides must
 * be changed together.
 */
#include "privateservers/PrivateServerTemplates.h"

#include <memory>

#include "core/ui/UiTemplate.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "privateservers/PrivateServerBrowserUIController.h"
#include "privateservers/PrivateServerInfoRowController.h"
#include "privateservers/PrivateServerSettingsUIController.h"
#include "privateservers/SetServerNameUIController.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Ref;
namespace ui = engine::ui;

// A clipping viewport whose content stacks its rows and grows with them; dragged or wheeled vertically.
void MakeScrollList(GameObject* list, GameObject* viewport, GameObject* content) {
    // A list with a part missing is left without scrolling altogether, rather than half built.
    if (!list || !viewport || !content) return;
    viewport->AddComponent<ui::RectMask2D>();
    auto* g = content->AddComponent<ui::VerticalLayoutGroup>();
    g->spacing = 6;
    // The group sets the rows' sizes itself, taking each height from the preferred height that
    // BindRow puts on a row. Height is not force-expanded, so a few rows keep their size instead
    // of stretching over the free space.
    g->childControlWidth = g->childControlHeight = true;
    g->childForceExpandWidth = true;
    g->childForceExpandHeight = false;
    // Makes the content as tall as its rows and gaps, which gives the scroll rect its range: three
    // rows of 80 come to 3 * 80 + 2 * 6 = 252.
    content->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::ContentSizeFitter::Fit::PreferredSize;
    auto* sr = list->AddComponent<ui::ScrollRect>();
    sr->content = Ref<ui::RectTransform>(content->GetComponent<ui::RectTransform>());
    sr->viewport = Ref<ui::RectTransform>(viewport->GetComponent<ui::RectTransform>());
    sr->horizontal = false;
    // Clamped stops the content at its edges, with no elastic overshoot.
    sr->movementType = ui::ScrollRect::MovementType::Clamped;
    sr->scrollSensitivity = 40;
}

// Sets up both lists by fixed child paths, such as "OwnView/List/Viewport/Content", and the rest
// by reference name. Renaming one of those nodes in the template leaves its list without
// scrolling.
void BindBrowser(GameObject& node, const UiRefs& r) {
    for (const char* view : {"OwnView", "FriendView"}) {
        const std::string v = view;
        MakeScrollList(node.FindChild(v + "/List"), node.FindChild(v + "/List/Viewport"),
                       node.FindChild(v + "/List/Viewport/Content"));
    }
    if (auto* tabs = r.Object("tabs")) {
        // The shared group makes the two tabs exclusive, so switching one on switches the other
        // off. A missing toggle is passed over.
        auto* group = tabs->AddComponent<ui::ToggleGroup>();
        for (auto* t : {r.Get<ui::Toggle>("ownPrivateServerToggle"), r.Get<ui::Toggle>("friendPrivateServerToggle")})
            if (t) t->SetGroup(group);
    }
    auto* c = node.AddComponent<PrivateServerBrowserUIController>();
    // The prefab fields hold names as strings, not objects, unlike the references below.
    c->ownPrivateServerRowPrefab = r.String("ownPrivateServerRowPrefab");
    c->friendPrivateServerRowPrefab = r.String("friendPrivateServerRowPrefab");
    c->settingsPanelPrefab = r.String("settingsPanelPrefab");
    c->waitingScreenPrefab = r.String("waitingScreenPrefab");
    c->cancelButton = r.RefOf<ui::Button>("cancelButton");
    c->observeButton = r.RefOf<ui::Button>("observeButton");
    c->ownPrivateServerView = Ref<GameObject>(r.Object("ownPrivateServerView"));
    c->friendPrivateServerView = Ref<GameObject>(r.Object("friendPrivateServerView"));
    c->ownPrivateServerListRoot = Ref<GameObject>(r.Object("ownPrivateServerListRoot"));
    c->friendPrivateServerListRoot = Ref<GameObject>(r.Object("friendPrivateServerListRoot"));
    c->ownPrivateServerToggle = r.RefOf<ui::Toggle>("ownPrivateServerToggle");
    c->friendPrivateServerToggle = r.RefOf<ui::Toggle>("friendPrivateServerToggle");
    c->totalPlayersText = r.RefOf<ui::Text>("totalPlayersText");
}

void BindRow(GameObject& node, const UiRefs& r) {
    // The row's authored height becomes its preferred height, since the list's layout group
    // controls child heights and would otherwise have no height of the row's own to go by. The
    // node must have a RectTransform, because its size is read without a check.
    node.AddComponent<ui::LayoutElement>()->preferredHeight = node.GetComponent<ui::RectTransform>()->sizeDelta.y;
    auto* c = node.AddComponent<PrivateServerInfoRowController>();
    c->activateButton = r.RefOf<ui::Button>("activateButton");
    c->joinGameButton = r.RefOf<ui::Button>("joinGameButton");
    c->shutdownButton = r.RefOf<ui::Button>("shutdownButton");
    c->getLinkButton = r.RefOf<ui::Button>("getLinkButton");
    c->settingsButton = r.RefOf<ui::Button>("settingsButton");
    c->serverNameText = r.RefOf<ui::Text>("serverNameText");
    c->expireTimeText = r.RefOf<ui::Text>("expireTimeText");
    c->serverLoadText = r.RefOf<ui::Text>("serverLoadText");
    c->pingTimeText = r.RefOf<ui::Text>("pingTimeText");
    c->versionText = r.RefOf<ui::Text>("versionText");
    c->serverTypeImage = r.RefOf<ui::Image>("serverTypeImage");
    // The two type icons are sprites, set beside the one image component; the state icons below
    // are whole objects.
    c->soloTypeIcon = r.Sprite("soloTypeIcon");
    c->normalFriendTypeIcon = r.Sprite("normalFriendTypeIcon");
    c->busyIndicator = Ref<GameObject>(r.Object("busyIndicator"));
    c->serverFetchingIconGO = Ref<GameObject>(r.Object("serverFetchingIconGO"));
    c->serverOfflineIconGO = Ref<GameObject>(r.Object("serverOfflineIconGO"));
    c->serverPreparingIconGO = Ref<GameObject>(r.Object("serverPreparingIconGO"));
    c->serverRunningIconGO = Ref<GameObject>(r.Object("serverRunningIconGO"));
    c->serverShuttingdownIconGO = Ref<GameObject>(r.Object("serverShuttingdownIconGO"));
    c->serverRecalledIconGO = Ref<GameObject>(r.Object("serverRecalledIconGO"));
    // The gray look of a disabled button: a material of its own, tinting nothing else.
    c->grayButtonMaterial = std::make_shared<ui::UiMaterial>();
    c->setServerNamePanelPrefab = r.String("setServerNamePanelPrefab");
}

// A dropdown on a node whose "Label" child is its caption.
Ref<ui::Dropdown> MakeDropdown(GameObject* o) {
    // A missing node gives an empty reference, which the settings controller checks for before it
    // uses a dropdown.
    if (!o) return {};
    auto* d = o->AddComponent<ui::Dropdown>();
    // Without a "Label" child the caption stays unset; SetOption tests for that before blanking
    // it.
    if (auto* label = o->FindChild("Label")) d->captionText = Ref<ui::Text>(label->GetComponent<ui::Text>());
    d->itemHeight = 40;
    d->itemFontSize = 20;
    return Ref<ui::Dropdown>(d);
}

// The dropdown components are created here, while buttons and texts are looked up by name. The
// controller's Awake subscribes to the buttons and fills the labels, so these fields must be set
// before it runs: a button still empty then gets no listener.
void BindSettings(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<PrivateServerSettingsUIController>();
    c->titleText = r.RefOf<ui::Text>("titleText");
    c->closeButton = r.RefOf<ui::Button>("closeButton");
    c->cleanMapAndStartButton = r.RefOf<ui::Button>("cleanMapAndStartButton");
    c->resetLinkAndStartButton = r.RefOf<ui::Button>("resetLinkAndStartButton");
    c->hungerRateLabel = r.RefOf<ui::Text>("hungerRateLabel");
    c->mapCleanupTimeLabel = r.RefOf<ui::Text>("mapCleanupTimeLabel");
    c->decayTimeLabel = r.RefOf<ui::Text>("decayTimeLabel");
    c->decayExclusionLabel = r.RefOf<ui::Text>("decayExclusionLabel");
    c->playModeLabel = r.RefOf<ui::Text>("playModeLabel");
    c->forceEveLabel = r.RefOf<ui::Text>("forceEveLabel");
    // Options are not added here; the controller's Show fills them, as they depend on the server
    // type. Each call adds a component, so a node should be bound once.
    c->hungerRateDropdown = MakeDropdown(r.Object("hungerRateDropdown"));
    c->mapCleanupTimeDropdown = MakeDropdown(r.Object("mapCleanupTimeDropdown"));
    c->decayTimeDropdown = MakeDropdown(r.Object("decayTimeDropdown"));
    c->decayExclusionDropdown = MakeDropdown(r.Object("decayExclusionDropdown"));
    c->playModeDropdown = MakeDropdown(r.Object("playModeDropdown"));
    c->forceEveDropdown = MakeDropdown(r.Object("forceEveDropdown"));
    c->promptPanel = Ref<GameObject>(r.Object("promptPanel"));
    c->promptText = r.RefOf<ui::Text>("promptText");
    c->promptConfirmButton = r.RefOf<ui::Button>("promptConfirmButton");
    c->promptCancelButton = r.RefOf<ui::Button>("promptCancelButton");
}

// Builds the input field from its node: "Text" shows what is typed and "Placeholder" is the hint
// for an empty field. Without the node, nameInputField stays empty and the remaining references
// are still bound.
void BindNameDialog(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<SetServerNameUIController>();
    c->descriptionText = r.RefOf<ui::Text>("descriptionText");
    if (auto* o = r.Object("nameInputField")) {
        auto* field = o->AddComponent<ui::InputField>();
        if (auto* t = o->FindChild("Text")) field->textComponent = Ref<ui::Text>(t->GetComponent<ui::Text>());
        // The placeholder is held as a Graphic, the base type of Text, so the looked-up text
        // converts to it.
        if (auto* p = o->FindChild("Placeholder")) field->placeholder = Ref<ui::Graphic>(p->GetComponent<ui::Text>());
        c->nameInputField = Ref<ui::InputField>(field);
    }
    c->okButton = r.RefOf<ui::Button>("okButton");
    c->closeButton = r.RefOf<ui::Button>("closeButton");
}

}  // namespace

// Registers the four binders first, then the six templates. The component names are plain strings
// that a renamed class does not carry along.
void RegisterPrivateServerTemplates() {
    RegisterUiComponent("PrivateServerBrowserUIController", BindBrowser);
    RegisterUiComponent("PrivateServerInfoRowController", BindRow);
    RegisterUiComponent("PrivateServerSettingsUIController", BindSettings);
    RegisterUiComponent("SetServerNameUIController", BindNameDialog);
    for (const char* t : {"UI/PrivateServerBrowser", "UI/PrivateServerRow", "UI/PrivateServerFriendRow",
                          "UI/PrivateServerSettings", "UI/SetServerName", "UI/PrivateServerWaiting"})
        RegisterUiTemplate(t);
}

}  // namespace game
