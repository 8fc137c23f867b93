#pragma once
// Hides a person's sensitive parts as the settings ask.
#include <vector>

#include "engine/Object.h"

namespace game {

class ObjectPartController;

class NudityController : public engine::Component {
public:
    void Awake() override;
    bool nudity() const { return m_nudity; }
    // true shows the sensitive parts (within their age ranges), false hides them through age changes too.
    void SetNudity(bool nudity);
    const std::vector<ObjectPartController*>& sensitives() const { return m_sensitives; }

private:
    std::vector<ObjectPartController*> m_sensitives;
    bool m_nudity = true;
};

}  // namespace game
