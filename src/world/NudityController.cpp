#include "world/NudityController.h"

#include <algorithm>
#include <cctype>

#include "world/ObjectController.h"
#include "world/ObjectPartController.h"

namespace game {

void NudityController::Awake() {
    m_sensitives.clear();
    for (auto* part : gameObject().GetComponentsInChildren<ObjectPartController>(true)) {
        if (!part->isBody) continue;
        for (auto& child : part->gameObject().children()) {
            auto* sub = child->GetComponent<ObjectPartController>();
            if (!sub) continue;
            std::string name = child->name();
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            if (name.find("breasts") != std::string::npos || name.find("vagina") != std::string::npos ||
                name.find("penis") != std::string::npos)
                m_sensitives.push_back(sub);
        }
    }
}

void NudityController::SetNudity(bool nudity) {
    if (nudity == m_nudity) return;
    m_nudity = nudity;
    if (nudity) {
        for (auto* p : m_sensitives) p->SetHide(false);
        if (auto* obj = GetComponent<ObjectController>()) obj->SetCurrentAge(obj->currentAge());
    } else {
        for (auto* p : m_sensitives) p->SetHide(true);
    }
}

}  // namespace game
