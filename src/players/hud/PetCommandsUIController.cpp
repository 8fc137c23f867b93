/*
 * Fills the panel with one button for each known command in the companion's ability list and keeps
 * the hunger image in step with its food. SetTarget is the way in: it draws the current state,
 * then subscribes, so that a changed name or ability list rebuilds the buttons and changed satiety
 * redraws the image. A click goes through InvokeCommand to the commandPet callback and then hides
 * the list. Subscriptions to the companion and to the buttons sit in separate sets because a
 * rebuild replaces only the buttons.
 */
#include "players/hud/PetCommandsUIController.h"

#include <algorithm>
#include <functional>

#include "core/CultureManager.h"
#include "engine/Log.h"
#include "engine/ui/Templates.h"
#include "engine/ui/Text.h"
#include "world/ControlledObjectController.h"

namespace game {

void PetCommandsUIController::Awake() { _button = engine::Ref<engine::ui::Button>(GetComponent<engine::ui::Button>()); }

// With the callbacks gone, InvokeCommand sends nothing and the family's texts are asked for with
// an empty language until both are set again.
void PetCommandsUIController::Reset() {
    m_targetSubs.Clear();
    m_buttonSubs.Clear();
    _target.reset();
    commandPet = nullptr;
    familyLanguage = nullptr;
}

ControlledObjectController* PetCommandsUIController::Target() const { return _target.get(); }

void PetCommandsUIController::SetTarget(ControlledObjectController* target) {
    _target = engine::Ref<ControlledObjectController>(target);
    // An earlier companion no longer moves the panel.
    m_targetSubs.Clear();
    // Runs for a null target too: it removes the old companion's buttons and makes the panel's
    // button unclickable.
    RebuildCommandList();
    if (!target) {
        UpdateHungerIndicator(0, 0);
        return;
    }
    UpdateHungerIndicator(target->Satiety, target->FoodCapacity);
    m_targetSubs += target->nameChanged.Subscribe([this](const std::string&) { RebuildCommandList(); });
    m_targetSubs += target->abilitiesChanged.Subscribe([this](const std::optional<std::vector<int>>&) {
        RebuildCommandList();
    });
    m_targetSubs += target->satietyChanged.Subscribe([this](int s, int c) { UpdateHungerIndicator(s, c); });
}

int PetCommandsUIController::CommandCount() const {
    auto* root = buttonRoot.get();
    return root ? int(root->childCount()) : 0;
}

bool PetCommandsUIController::ShowCommandList() const {
    auto* list = commandList.get();
    return list && list->activeSelf();
}

void PetCommandsUIController::SetShowCommandList(bool show) {
    if (auto* list = commandList.get()) list->SetActive(show);
}

void PetCommandsUIController::RebuildCommandList() {
    // The click handlers go before the buttons they belong to. The loop below takes child 0 until
    // none is left, so it relies on each destroyed child leaving root at once.
    m_buttonSubs.Clear();
    if (auto* root = buttonRoot.get())
        while (root->childCount() > 0) engine::GameObject::DestroyImmediate(root->GetChild(0));
    auto* target = _target.get();
    auto* button = _button.get();
    if (!target || !target->Abilites()) {
        if (button) button->interactable = false;
        return;
    }
    const std::string family = familyLanguage ? familyLanguage() : std::string();
    const std::string name =
        target->Name.empty() ? Tr::ui("Dog{:when a dog hasn't been named, we call it 'Dog'}", family) : target->Name;
    const auto& abilities = *target->Abilites();
    auto has = [&](int id) { return std::find(abilities.begin(), abilities.end(), id) != abilities.end(); };
    const std::string user;  // the user's language
    using Text = std::function<std::string()>;
    // The texts are functions so that only the rows the companion has are translated. They capture
    // locals by reference, which holds because they are called before this method returns.
    struct Row {
        int id;
        Text label, speech;
    };
    // Protecting and catching an attacker say the same; hunting comes after them. Stay is labelled in the
    // family's language, the others in the user's; the speeches are in the family's language.
    const Row rows[] = {
        {kStayCmdId, [&] { return Tr::ui("Stay{:make your dog stay still}", family); },
         [&] { return Tr::ui("{0:dog's name}, stay!", family); }},
        {kFollowCmdId, [&] { return Tr::ui("Follow{:make your dog follow you}", user); },
         [&] { return Tr::ui("{0:dog's name}, follow!", family); }},
        {kProtectCmdId, [&] { return Tr::ui("Protect{:make your dog protect you}", user); },
         [&] { return Tr::ui("{0:dog's name}, protect me!", family); }},
        {kCatchAttackerCmdId, [&] { return Tr::ui("Protect{:make your dog protect you}", user); },
         [&] { return Tr::ui("{0:dog's name}, protect me!", family); }},
        {kHuntRabbitCmdId, [&] { return Tr::ui("Hunt rabbit{:make your dog try to catch a rabbit}", user); },
         [&] { return Tr::ui("{0:dog's name}, catch a rabbit!", family); }},
        {kFindTreasureCmdId, [&] { return Tr::ui("Find treasure{:make your dog search for a buried treasure}", user); },
         [&] { return Tr::ui("{0:dog's name}, dig for hidden treasure!", family); }},
    };
    for (const auto& r : rows)
        if (has(r.id)) AddButton(r.label(), r.id, CultureManager::Format(r.speech(), {name}));
    // Counts the buttons really made, so an ability list with only unknown ids also disables the
    // panel's button.
    if (button) button->interactable = CommandCount() > 0;
}

void PetCommandsUIController::AddButton(const std::string& cmdName, int cmdId, const std::string& speech) {
    auto* root = buttonRoot.get();
    if (!root) return;
    auto* o = engine::ui::InstantiateUnder(commandButtonTemplate, root);
    if (!o) return;
    o->SetName(cmdName);
    // The handler keeps its own copy of the speech with the name already in it, so a rename
    // reaches it only through a rebuild, which nameChanged starts.
    if (auto* b = o->GetComponent<engine::ui::Button>())
        m_buttonSubs += b->onClick().Subscribe([this, cmdId, speech] {
            InvokeCommand(cmdId, speech);
            SetShowCommandList(false);
        });
    if (auto* t = o->GetComponentInChildren<engine::ui::Text>(true)) t->text = cmdName;
}

void PetCommandsUIController::UpdateHungerIndicator(int amount, int capacity) {
    engine::LogInfo(CultureManager::Format(std::string("Food: {0}/{1}"), {std::to_string(amount), std::to_string(capacity)}));
    // With 3 of 4 the image is filled to 0.75. A capacity of 0 or less fills it fully, which
    // avoids the division and is also what a missing companion shows.
    if (auto* img = hungerIndicator.get()) img->fillAmount = capacity <= 0 ? 1.f : float(amount) / float(capacity);
}

void PetCommandsUIController::InvokeCommand(int id, const std::string& speech) {
    if (commandPet) commandPet(_target.get(), id, speech);
}

}  // namespace game
