#pragma once
// One element of the family board's list: a post (its text, like count, like, flag and delete buttons and the
// writer's part: name, generation, age and figure) or a text element (post id 0).
#include <string>

#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace game {

class AvatarPersonController;

struct AvatarElement {
    engine::Ref<engine::ui::Text> playerName, relation, death;
    engine::Ref<engine::ui::RectTransform> avatarAnchor;
    engine::Ref<engine::GameObject> avatarRoot;
    engine::Ref<AvatarPersonController> elm;
};

class FamilyboardPostElement : public engine::Component {
public:
    engine::Ref<engine::ui::Text> text, likesCounter;
    AvatarElement avatar;
    engine::Ref<engine::ui::Button> LikeButton, FlagButton, DeleteButton;
    int postId = 0;
    std::string updateTime;
    engine::SubscriptionSet clicks;
};

}  // namespace game
