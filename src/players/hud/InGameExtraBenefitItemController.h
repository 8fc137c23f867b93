#pragma once
// One item of the extra food earned before the game, in the HUD's extra-food row: the item's icon from an
// authored table of item ids, and a consume animation after which the item hides itself.
#include <utility>
#include <vector>

#include "engine/Animator.h"
#include "engine/Event.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"

namespace game {

class InGameExtraBenefitItemController : public engine::Component {
public:
    std::vector<std::pair<int, engine::Sprite>> itemIcons;  // authored: item id and its icon
    engine::Ref<engine::ui::Image> icon;

    void Awake() override;
    // Shows the item's icon; false, with nothing shown, for an id the table lacks. The id 0 (an item eaten
    // meanwhile) keeps the look the item has.
    bool InitWithItemId(int itemId);
    void StartConsumeAnimation();
    int itemId() const { return m_itemId; }

private:
    engine::Animator* m_animator = nullptr;
    engine::Subscription m_consumed;
    int m_itemId = 0;
};

}  // namespace game
