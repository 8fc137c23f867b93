#pragma once
// The button of the alert on screen that carries a label (the alert names each button after its label).
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Selectable.h"

namespace testsupport {

inline engine::ui::Button* AlertButton(engine::Engine& eng, const std::string& label) {
    for (auto* b : eng.FindObjectsOfType<engine::ui::Button>(false))
        if (b->gameObject().name() == label && b->gameObject().parent() &&
            b->gameObject().parent()->name() == "Buttons")
            return b;
    return nullptr;
}

}  // namespace testsupport
