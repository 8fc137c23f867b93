/*
 * Makes a copy of a named template under a root and then places it among its siblings, which needs
 * the parent to be set first.
 */
#include "engine/ui/Templates.h"

#include "engine/Engine.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

GameObject* InstantiateUnder(const std::string& templateName, GameObject* root, int siblingIndex) {
    GameObject* obj = Engine::Current().scenes().Instantiate(templateName, root);
    if (!obj) return nullptr;
    if (obj->parent() != root) obj->SetParent(root, false);
    RectOf(obj);
    if (siblingIndex >= 0)
        obj->SetSiblingIndex(siblingIndex);
    else
        obj->SetAsLastSibling();
    return obj;
}

}  // namespace engine::ui
