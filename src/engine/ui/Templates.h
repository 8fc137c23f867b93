#pragma once
// UI templates: named builders of object trees (registered with the scene manager) instantiated under a root;
// each new copy becomes the root's last child unless a sibling index is given, so lists keep the order in
// which their rows were made.
#include <string>

#include "engine/Object.h"

namespace engine::ui {

// Null, with the scene manager's log line, when there is no such template.
GameObject* InstantiateUnder(const std::string& templateName, GameObject* root, int siblingIndex = -1);

}  // namespace engine::ui
