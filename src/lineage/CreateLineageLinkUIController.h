#pragma once
// The panel that shares a link to a life and its family (a "lineage" deep link). Only the viewer's card link
// button opens it, and every card hides that button, so no control of the client reaches it.
#include <cstdint>
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace game {

class CreateLineageLinkUIController : public engine::Component {
public:
    enum class EState { NotStarted = 0, InProgress = 1, Completed = 2 };
    engine::Ref<engine::ui::Text> descriptionText, linkURLText;
    engine::Ref<engine::ui::Button> createButton, returnButton;

    void Awake() override;
    void CreateLineageLink(int32_t playerId, const std::string& serverId, const std::string& lineageId);
    EState state() const { return m_state; }
    void SetState(EState state);
    void OnCreateClicked();
    void OnReturnClicked();

private:
    EState m_state = EState::NotStarted;
    int32_t m_playerId = 0;
    std::string m_serverId, m_lineageId;
    engine::ui::Text* m_createText = nullptr;
    engine::ui::Text* m_returnText = nullptr;
    engine::SubscriptionSet m_subs;
};

}  // namespace game
