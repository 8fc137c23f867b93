#pragma once
// Hides a person's sensitive parts as the settings ask. The parts its template lets wait (PartDesc::sensitive)
// are made only once shown: while hidden they are not made at all (ObjectController::MakeSensitiveParts).
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace game {

class ObjectPartController;

class NudityController : public engine::Component {
public:
    // A sensitive part's name: it tells breasts, vagina or penis, in any case.
    static bool SensitiveName(std::string_view name);

    // Collects the sensitive parts made; those made before it woke take a setting told before.
    void Awake() override;
    bool nudity() const { return m_nudity; }
    // true shows the sensitive parts (within their age ranges; those left waiting are made now), false hides
    // them through age changes too.
    void SetNudity(bool nudity);
    const std::vector<ObjectPartController*>& sensitives() const { return m_sensitives; }
    // Parts made later under the person (an age set): their sensitive parts join and take the setting.
    void PartsMade(engine::GameObject& node);

private:
    // The sensitive parts among the children of the body parts at or below node.
    void Collect(engine::GameObject& node);
    std::vector<ObjectPartController*> m_sensitives;
    bool m_nudity = true;
    bool m_changed = false;  // SetNudity changed the setting at least once (the parts were hidden or shown)
};

}  // namespace game
