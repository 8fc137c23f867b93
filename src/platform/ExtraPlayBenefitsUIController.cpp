/*
 * Runs a panel where the player earns extra food for the next game by watching video ads. The item
 * list in the global settings is the one shared state: slot by slot it holds an item id, or zero
 * for an empty slot, and both the icons and the ad button are redrawn from it. Show opens the
 * panel and refreshes it; a fully watched ad fills the first empty slot and refreshes again. While
 * no video is available, a routine polls until one is, then refreshes.
 */
#include "platform/ExtraPlayBenefitsUIController.h"

#include "core/CultureManager.h"
#include "core/GlobalSettingsManager.h"
#include "core/publisher/AdUtils.h"
#include "core/publisher/AnalyticsUtils.h"
#include "engine/Log.h"

namespace game {

namespace {
// Returns a live reference, so a write through it changes the settings themselves.
std::vector<int>& Items() { return GlobalSettingsManager::instance().extraPlayBenefitItems; }
}  // namespace

void ExtraPlayBenefitsUIController::Awake() {
    // Child order matters: the button at position i shows the state of list slot i.
    if (auto* root = iconRoot.get())
        for (size_t i = 0; i < root->childCount(); ++i)
            m_iconButtons.emplace_back(root->GetChild(i)->GetComponent<engine::ui::Button>());
    if (auto* b = playAdsButton.get()) m_play = b->onClick().Subscribe([this] { OnPlayAdsClicked(); });
}

void ExtraPlayBenefitsUIController::OnEnable() {
    if (auto* t = titleText.get()) t->text = Tr::ui("Extra Food");
    if (auto* t = descriptionText.get())
        t->text = Tr::ui("You can earn extra food which will be used automatically when you are close to dying.");
}

void ExtraPlayBenefitsUIController::OnDisable() { Clear(); }

void ExtraPlayBenefitsUIController::Clear() {
    if (auto* b = proceedButton.get()) b->onClick().Clear();
}

const std::vector<engine::ui::Button*> ExtraPlayBenefitsUIController::iconButtons() const {
    std::vector<engine::ui::Button*> out;
    for (auto& b : m_iconButtons) out.push_back(b.get());
    return out;
}

void ExtraPlayBenefitsUIController::Show(std::function<void()> proceed) {
    gameObject().SetActive(true);
    if (auto* b = proceedButton.get()) {
        // Without this, a second Show would leave the earlier proceed callback attached and one
        // click would run both.
        b->onClick().Clear();
        b->onClick().AddListener([this, proceed = std::move(proceed)] {
            if (proceed) proceed();
            gameObject().SetActive(false);
        });
    }
    RefreshStateFromGlobalSettings();
}

bool ExtraPlayBenefitsUIController::ShowAllowed() { return AdUtils::GetManager().isVideoAdAllowed(); }

// A list without a zero yields its size, the place to append: {Onion} gives 1, {Onion, 0, Banana}
// also gives 1. Null counts as empty and gives 0.
int ExtraPlayBenefitsUIController::FindIndexForNextZero(const std::vector<int>* list) {
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i] == 0) return int(i);
    return int(list->size());
}

// The slot alone decides the item, so food is earned in a fixed order; None past the third slot
// means that nothing is left to earn.
int ExtraPlayBenefitsUIController::MapIndexToItem(int index) {
    switch (index) {
        case 0: return Onion;
        case 1: return Carrot;
        case 2: return Banana;
        default: return None;
    }
}

void ExtraPlayBenefitsUIController::RefreshStateFromGlobalSettings() {
    const auto& list = Items();
    SetIconButtons(list);
    SetPlayAdsButtonForNextItem(list);
}

void ExtraPlayBenefitsUIController::SetIconButtons(const std::vector<int>& list) {
    for (size_t i = 0; i < m_iconButtons.size(); ++i)
        if (auto* b = m_iconButtons[i].get()) b->interactable = i < list.size() && list[i] != 0;
}

void ExtraPlayBenefitsUIController::SetPlayAdsButtonForNextItem(const std::vector<int>& list) {
    SetPlayAdsButtonStateAndText(MapIndexToItem(FindIndexForNextZero(&list)));
}

void ExtraPlayBenefitsUIController::SetPlayAdsButtonStateAndText(int itemId) {
    auto* button = playAdsButton.get();
    auto* label = buttonDescriptionText.get();
    if (AdUtils::GetManager().isVideoAdAvailable()) {
        if (itemId == None) {
            if (button) button->interactable = false;
            if (label) label->text = Tr::ui("Extra food is maxed out for your next game.");
            return;
        }
        if (button) button->interactable = true;
        std::string item;
        if (itemId == Onion) item = Tr::ui("an onion");
        else if (itemId == Carrot) item = Tr::ui("a carrot");
        else if (itemId == Banana) item = Tr::ui("a banana");
        if (label) label->text = CultureManager::Format(Tr::ui("Play a commercial to get {0} for your next game."), {item});
        return;
    }
    if (button) button->interactable = false;
    if (label) label->text = Tr::ui("No Ads Available");
    // Each refresh without a video comes through here, so the old wait is stopped to keep a single
    // one running.
    if (m_polling) StopRoutine(m_polling);
    m_polling = StartRoutine(WaitForVideo());
}

engine::Routine ExtraPlayBenefitsUIController::WaitForVideo() {
    while (!AdUtils::GetManager().isVideoAdAvailable()) co_await engine::NextFrame();
    // Reset before the refresh, which could otherwise find this routine's own handle and stop it
    // while it is still running.
    m_polling.reset();
    RefreshStateFromGlobalSettings();
}

void ExtraPlayBenefitsUIController::OnPlayAdsClicked() {
    // The ad can end after the panel is gone, so the callback holds a Ref and tests it before
    // touching the panel.
    engine::Ref<ExtraPlayBenefitsUIController> self(this);
    AdUtils::GetManager().playVideoAd([self](bool watched) {
        auto* panel = self.get();
        if (watched) {
            AnalyticsUtils::OnVideoAdPlayed("extra food");
            if (panel) panel->OnAdsPlayedSuccessfully();
            return;
        }
        engine::LogInfo("User cancelled ads video");
        if (panel) panel->RefreshStateFromGlobalSettings();
    });
}

void ExtraPlayBenefitsUIController::OnAdsPlayedSuccessfully() {
    auto& list = Items();
    const int index = FindIndexForNextZero(&list);
    if (index < kSlots) {
        // With {Onion} the index equals the size and Carrot is appended; with {0, Carrot} slot 0
        // is overwritten with Onion.
        if (index == int(list.size())) list.push_back(MapIndexToItem(index));
        else list[size_t(index)] = MapIndexToItem(index);
    }
    RefreshStateFromGlobalSettings();
}

}  // namespace game
