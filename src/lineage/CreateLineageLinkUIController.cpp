/*
 * Runs a panel for sharing a link to one life. CreateLineageLink shows the panel and stores the
 * ids, a click on the create button hands them to DeeplinkManager, and SetState sets both buttons
 * and their labels from a single state.
 */
#include "lineage/CreateLineageLinkUIController.h"

#include "core/CultureManager.h"
#include "lineage/DeeplinkManager.h"

namespace game {

void CreateLineageLinkUIController::Awake() {
    if (auto* b = createButton.get()) {
        // The label is kept for SetState, which tests it because a missing button leaves it unset.
        m_createText = b->gameObject().GetComponentInChildren<engine::ui::Text>(true);
        m_subs += b->onClick().Subscribe([this] { OnCreateClicked(); });
    }
    if (auto* b = returnButton.get()) {
        m_returnText = b->gameObject().GetComponentInChildren<engine::ui::Text>(true);
        m_subs += b->onClick().Subscribe([this] { OnReturnClicked(); });
    }
}

void CreateLineageLinkUIController::CreateLineageLink(int32_t playerId, const std::string& serverId,
                                                      const std::string& lineageId) {
    gameObject().SetActive(true);
    if (auto* t = descriptionText.get())
        t->text = Tr::ui("You can create a link to this life and family, which you can share with others.");
    if (auto* t = linkURLText.get()) t->text.clear();
    // The click handler takes no arguments, so the ids wait here; a second call replaces them
    // before any later click.
    m_playerId = playerId;
    m_serverId = serverId;
    m_lineageId = lineageId;
    // Awake finds the labels, so their wording is set here only once it has run.
    SetState(EState::NotStarted);
}

void CreateLineageLinkUIController::SetState(EState state) {
    m_state = state;
    const bool busy = state == EState::InProgress;
    if (auto* b = createButton.get()) b->interactable = !busy;
    if (auto* b = returnButton.get()) b->interactable = !busy;
    if (m_createText) m_createText->text = busy ? Tr::ui("Create") : Tr::ui("Share");
    if (m_returnText) m_returnText->text = busy ? Tr::ui("Cancel") : Tr::ui("Close");
}

void CreateLineageLinkUIController::OnCreateClicked() {
    if (auto* links = DeeplinkManager::singleton()) links->ShareLineageLink(m_playerId, m_serverId, m_lineageId);
}

void CreateLineageLinkUIController::OnReturnClicked() {
    if (m_state != EState::InProgress) gameObject().SetActive(false);
}

}  // namespace game
