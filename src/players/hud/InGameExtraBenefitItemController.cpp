#include "players/hud/InGameExtraBenefitItemController.h"

namespace game {

void InGameExtraBenefitItemController::Awake() {
    m_animator = GetComponent<engine::Animator>();
    if (!m_animator) {
        // Eaten: the item shrinks away in half a second.
        m_animator = gameObject().AddComponent<engine::Animator>();
        m_animator->AddState({"Idle", 0, false, nullptr});
        m_animator->AddState({"Consume", 0.5f, false, [](engine::GameObject& o, float t) {
                                  const float k = 1 - t;
                                  o.SetLocalScale({k, k, 1});
                              }});
        m_animator->AddTransition({"", "Consume", {{"consume", engine::Animator::Condition::Kind::Trigger}}});
    }
    m_consumed = m_animator->OnStateEnd("Consume", [this] { gameObject().SetActive(false); });
}

bool InGameExtraBenefitItemController::InitWithItemId(int itemId) {
    m_itemId = itemId;
    // An item already eaten (0) is shown as it was, so that its consume animation can take it away.
    if (itemId == 0) {
        gameObject().SetActive(true);
        return true;
    }
    for (const auto& [id, sprite] : itemIcons)
        if (id == itemId) {
            if (auto* img = icon.get()) img->sprite = sprite;
            gameObject().SetActive(true);
            return true;
        }
    return false;
}

void InGameExtraBenefitItemController::StartConsumeAnimation() {
    if (m_animator) m_animator->SetTrigger("consume");
}

}  // namespace game
