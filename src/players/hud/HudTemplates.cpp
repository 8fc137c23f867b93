/*
 * Ties the HUD's UI templates to the controllers that run them. Each Bind function adds its
 * component to a template's node and copies the named references, sprites, strings and numbers of
 * that template into the component's public fields. RegisterHudTemplates() pairs these functions
 * with component names and then registers the templates by path. The names asked of UiRefs are
 * shared with the template data, so a name has to change on both sides together.
 */
#include "players/hud/HudTemplates.h"

#include "core/settings/SettingsRows.h"
#include "core/ui/UiTemplate.h"
#include "engine/Audio.h"
#include "players/PlayerSpeechesController.h"
#include "players/hud/CursePlayerUIController.h"
#include "players/hud/GameUIController.h"
#include "players/hud/HomeCompassController.h"
#include "players/hud/HungerBoxesController.h"
#include "players/hud/HungerSlipController.h"
#include "players/hud/InGameExtraBenefitItemController.h"
#include "players/hud/InGameNotificationController.h"
#include "players/hud/PetCommandsUIController.h"
#include "players/hud/PlayerBrowserUIController.h"
#include "players/hud/TemperatureMeterController.h"
#include "world/TransitionBrowser.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Ref;
namespace ui = engine::ui;

// Many of these fields belong to parts of the HUD (objectInfo(), vote(), meters() and so on) and
// are written through the part's accessor, while the template's names stay in one flat list.
// Moving a field to another part therefore changes the left side here and nothing in the template.
void BindGameUI(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<GameUIController>();
    // The template names are kept as strings, so binding makes none of these panels.
    // HudObserverControls, for one, makes the player browser from its name on the first click, and
    // makes none if the name is empty.
    c->objectInfo().transitionPreviewTemplate = r.String("transitionPreviewTemplate");
    c->vote().cursePlayerTemplate = r.String("cursePlayerTemplate");
    c->notices().inGameNotificationTemplate = r.String("inGameNotificationTemplate");
    c->inGameSettingsTemplate = r.String("inGameSettingsTemplate");
    c->meters().inGameExtraBenefitItemTemplate = r.String("inGameExtraBenefitItemTemplate");
    c->observerControls().playerBrowserTemplate = r.String("playerBrowserTemplate");
    // Object() can give null, as the test in BindHungerSlip() allows for. The handle is then
    // empty, which Show() passes over, so code that uses such a handle has to test get() first.
    c->meters().extraBenefitItemRoot = Ref<GameObject>(r.Object("extraBenefitItemRoot"));
    c->meters().hungerBoxesController = r.RefOf<HungerBoxesController>("hungerBoxesController");
    c->meters().hungerSlipController = r.RefOf<HungerSlipController>("hungerSlipController");
    c->meters().temperatureMeterController = r.RefOf<TemperatureMeterController>("temperatureMeterController");
    c->objectInfo().generalInfoText = r.RefOf<ui::Text>("generalInfoText");
    c->naming().keyboardButton = r.RefOf<ui::Button>("keyboardButton");
    c->naming().nameButton = r.RefOf<ui::Button>("nameButton");
    c->objectInfo().bookButton = r.RefOf<ui::Button>("bookButton");
    c->settingsButton = r.RefOf<ui::Button>("settingsButton");
    c->objectInfo().eatButton = r.RefOf<ui::Button>("eatButton");
    c->vote().curseButton = r.RefOf<ui::Button>("curseButton");
    c->observerControls().playerListButton = r.RefOf<ui::Button>("playerListButton");
    c->clipButton().showAnimationListButton = r.RefOf<ui::Button>("showAnimationListButton");
    c->companion().showPetCommandsListButton = r.RefOf<ui::Button>("showPetCommandsListButton");
    c->observerControls().pickTargetToggle = r.RefOf<ui::Toggle>("pickTargetToggle");
    // One template name fills two fields: the object as a whole, and the HomeCompassController
    // found through it.
    c->homeCompass = Ref<GameObject>(r.Object("homeCompassController"));
    c->homeCompassController = r.RefOf<HomeCompassController>("homeCompassController");
    c->speech().playerSpeechesController = r.RefOf<PlayerSpeechesController>("playerSpeechesController");
    c->homeCompassButton = r.RefOf<ui::Button>("homeCompassButton");
    c->rebirthCompassButton = r.RefOf<ui::Button>("rebirthCompassButton");
    c->ancientCompassButton = r.RefOf<ui::Button>("ancientCompassButton");
    c->meters().bloodySpots = Ref<GameObject>(r.Object("bloodySpots"));
    c->waitingPanel = Ref<GameObject>(r.Object("waitingPanel"));
    c->notices().notificationRoot = Ref<GameObject>(r.Object("notificationRoot"));
    c->settingsRoot = Ref<GameObject>(r.Object("settingsRoot"));
    c->notices().apocalypseCoverImage = r.RefOf<ui::Image>("apocalypseCoverImage");
    c->notices().topInfoMessageGO = Ref<GameObject>(r.Object("topInfoMessageGO"));
    c->meters().topPaperBackgroundImage = r.RefOf<ui::Image>("topPaperBackgroundImage");
    c->meters().normalPaperBackground = r.Sprite("normalPaperBackground");
    c->meters().stainedPaperBackground = r.Sprite("stainedPaperBackground");
    c->companion().petCommandList = Ref<GameObject>(r.Object("petCommandList"));
    c->companion().petCommandsController = r.RefOf<PetCommandsUIController>("petCommandsController");
}

void BindHungerBoxes(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<HungerBoxesController>();
    // The order of the slots matters. HungerBoxesController::Display() takes a slot's index both
    // as the food unit it stands for and as the index into the sprite lists, so slot 2 shows the
    // third unit with the third sprite of a list. The lists below must be authored in the same
    // order.
    for (auto* img : r.GetAll<ui::Image>("boxSlots")) c->boxSlots.emplace_back(img);
    c->emptyBoxSprites = r.Sprites("emptyBoxSprites");
    c->filledBoxSprites = r.Sprites("filledBoxSprites");
    c->semiErasedBoxSprites = r.Sprites("semiErasedBoxSprites");
    c->fullErasedBoxSprites = r.Sprites("fullErasedBoxSprites");
    c->yumBonusText = r.RefOf<ui::Text>("yumBonusText");
}

void BindHungerSlip(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<HungerSlipController>();
    c->slipImage = r.RefOf<ui::Image>("slipImage");
    // Each of the three sprites may be missing: HungerSlipController tests a sprite before using
    // it, and a state without one slides in with the image the slip had before.
    c->fullSprite = r.Sprite("fullSprite");
    c->hungerySprite = r.Sprite("hungerySprite");
    c->starveSprite = r.Sprite("starveSprite");
    // The sound is optional. Without this object the handle stays empty and the slip works in
    // silence.
    if (auto* o = r.Object("hungerSound")) {
        auto* src = o->GetComponent<engine::AudioSource>();
        // The template's object need not carry an audio source; one is added here, so the handle
        // is filled whenever the object exists.
        if (!src) src = o->AddComponent<engine::AudioSource>();
        const auto clip = r.String("hungerSoundClip");
        // With no clip name, a source that was already on the object keeps the clip it has.
        if (!clip.empty()) src->clip = engine::AudioSystem::Get().LoadClip(clip);
        c->hungerSound = Ref<engine::AudioSource>(src);
    }
}

void BindTemperature(GameObject& node, const UiRefs& r) {
    node.AddComponent<TemperatureMeterController>()->temperatureImages = r.Sprites("temperatureImages");
}

void BindNotification(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<InGameNotificationController>();
    // InGameNotificationController::Awake() subscribes to closeButton and notes the sizing of
    // contentText. Both must be bound by the time it runs, or the button does nothing and Reset()
    // has no authored sizing to restore.
    c->contentText = r.RefOf<ui::Text>("contentText");
    c->closeButton = r.RefOf<ui::Button>("closeButton");
    const auto clip = r.String("soundClip");
    if (!clip.empty()) c->soundClip = engine::AudioSystem::Get().LoadClip(clip);
}

void BindExtraBenefitItem(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<InGameExtraBenefitItemController>();
    c->icon = r.RefOf<ui::Image>("icon");
    // Two parallel lists: entry i of itemIcons is the icon of entry i of itemIds, so an entry
    // added or removed in one needs the same in the other.
    const auto ids = r.Numbers("itemIds");
    const auto icons = r.Strings("itemIcons");
    // Stops at the shorter list: with 3 ids and 2 icons the third id is left out. An icon that
    // doesn't load drops just its own pair. For an id left out, InitWithItemId() returns false and
    // shows nothing. An id of 0 would not be looked up here, since that method handles 0 before it
    // searches the table.
    for (size_t i = 0; i < ids.size() && i < icons.size(); ++i)
        if (auto s = LoadUiSprite(icons[i])) c->itemIcons.emplace_back(int(ids[i]), *s);
}

void BindPetCommands(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<PetCommandsUIController>();
    c->commandList = Ref<GameObject>(r.Object("commandList"));
    c->commandButtonTemplate = r.String("commandButtonTemplate");
    c->buttonRoot = Ref<GameObject>(r.Object("buttonRoot"));
    c->hungerIndicator = r.RefOf<ui::Image>("hungerIndicator");
}

void BindCursePlayer(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<CursePlayerUIController>();
    c->okButton = r.RefOf<ui::Button>("okButton");
    c->cancelButton = r.RefOf<ui::Button>("cancelButton");
    c->contentText = r.RefOf<ui::Text>("contentText");
}

void BindCompass(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<HomeCompassController>();
    c->displayRoot = Ref<GameObject>(r.Object("displayRoot"));
    c->homeMarkerRoot = Ref<GameObject>(r.Object("homeMarkerRoot"));
    c->rebirthMarkerRoot = Ref<GameObject>(r.Object("rebirthMarkerRoot"));
    c->ancientLocRoot = Ref<GameObject>(r.Object("ancientLocRoot"));
    c->homeMarkerImage = r.RefOf<ui::Image>("homeMarkerImage");
    c->rebirthMarkerImage = r.RefOf<ui::Image>("rebirthMarkerImage");
    c->ancientImage = r.RefOf<ui::Image>("ancientImage");
    c->homeMarkerIcon = r.RefOf<ui::Image>("homeMarkerIcon");
    c->rebirthMarkerIcon = r.RefOf<ui::Image>("rebirthMarkerIcon");
    c->ancientIcon = r.RefOf<ui::Image>("ancientIcon");
    // Not read from the template: the display arrow and icon begin as the home marker's own
    // images. These two lines must stay below the ones that bind homeMarkerImage and
    // homeMarkerIcon, or they would copy empty handles.
    c->displayArrowImage = c->homeMarkerImage;
    c->displayIconImage = c->homeMarkerIcon;
}

void BindPlayerBrowser(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<PlayerBrowserUIController>();
    c->familyGroupTemplate = r.String("familyGroupTemplate");
    // BindFamilyGroup() reads the same name from its own template. A new row template therefore
    // has to be set in both templates, or rows in a group and rows made by the browser could
    // differ.
    c->playerRowTemplate = r.String("playerRowTemplate");
    c->titleText = r.RefOf<ui::Text>("titleText");
    c->closeButton = r.RefOf<ui::Button>("closeButton");
    c->listRoot = Ref<GameObject>(r.Object("listRoot"));
}

void BindFamilyGroup(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<ExpandableFamilyGroupController>();
    c->playerRowTemplate = r.String("playerRowTemplate");
    c->titleText = r.RefOf<ui::Text>("titleText");
    c->collapseButton = r.RefOf<ui::Button>("collapseButton");
    c->listRoot = Ref<GameObject>(r.Object("listRoot"));
    c->collapseIndicator = r.RefOf<ui::Image>("collapseIndicator");
}

void BindPlayerRow(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<IndividualPlayerRowController>();
    c->playerNameText = r.RefOf<ui::Text>("playerNameText");
    c->selectButton = r.RefOf<ui::Button>("selectButton");
    c->indicatorImage = r.RefOf<ui::Image>("indicatorImage");
    c->watchIcon = r.Sprite("watchIcon");
    c->ignoreIcon = r.Sprite("ignoreIcon");
}

}  // namespace

void RegisterHudTemplates() {
    // These two calls register components that are bound elsewhere, so that one call to
    // RegisterHudTemplates() covers them too.
    RegisterSettingsComponents();
    RegisterTransitionBrowserTemplates();
    // The string is the key under which a binder is registered. It is plain data to the compiler:
    // renaming the class leaves it as it is, and a changed string has to be changed in the
    // templates as well.
    RegisterUiComponent("PlayerBrowserUIController", BindPlayerBrowser);
    RegisterUiComponent("ExpandableFamilyGroupController", BindFamilyGroup);
    RegisterUiComponent("IndividualPlayerRowController", BindPlayerRow);
    RegisterUiComponent("GameUIController", BindGameUI);
    RegisterUiComponent("HungerBoxesController", BindHungerBoxes);
    RegisterUiComponent("HungerSlipController", BindHungerSlip);
    RegisterUiComponent("TemperatureMeterController", BindTemperature);
    RegisterUiComponent("InGameNotificationController", BindNotification);
    RegisterUiComponent("InGameExtraBenefitItemController", BindExtraBenefitItem);
    RegisterUiComponent("PetCommandsUIController", BindPetCommands);
    RegisterUiComponent("HomeCompassController", BindCompass);
    RegisterUiComponent("CursePlayerUIController", BindCursePlayer);
    // With a single field to fill, the binder is written in place; topMargin falls back to 0 if
    // the template gives none.
    RegisterUiComponent("PlayerSpeechesController",
                        [](GameObject& node, const UiRefs& r) {
                            node.AddComponent<PlayerSpeechesController>()->topMargin = r.Number("topMargin", 0);
                        });
    // A new HUD template needs its path in this list, and a RegisterUiComponent() call above for a
    // new component it carries.
    for (const char* t : {"UI/GameUICanvas", "UI/InGameNotification", "UI/InGameSettings", "UI/InGameExtraBenefitItem",
                          "UI/PetCommandButton", "UI/CursePlayerDialog", "UI/PlayerBrowser", "UI/FamilyGroup",
                          "UI/PlayerRow"})
        RegisterUiTemplate(t);
}

}  // namespace game
