/*
 * Keeps a list of a person's sensitive parts and hides or shows them together. Awake fills the
 * list from the parts present, PartsMade appends those made later, and SetNudity applies the
 * setting to the whole list. Until the setting first changes, no part's hide state is touched.
 */
#include "world/NudityController.h"

#include <algorithm>
#include <cctype>

#include "world/ObjectController.h"
#include "world/ObjectPartController.h"

namespace game {

namespace {

// A sensitive part: a part whose name tells it, a child of a body part.
bool IsSensitive(const engine::GameObject& child) {
    return child.GetComponent<ObjectPartController>() && NudityController::SensitiveName(child.name());
}

}  // namespace

bool NudityController::SensitiveName(std::string_view name) {
    std::string lower(name);
    // The character is taken as unsigned because tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("breasts") != std::string::npos || lower.find("vagina") != std::string::npos ||
           lower.find("penis") != std::string::npos;
}

void NudityController::Awake() {
    m_sensitives.clear();
    Collect(gameObject());
    if (m_changed)
        for (auto* p : m_sensitives) p->SetHide(!m_nudity);
}

void NudityController::Collect(engine::GameObject& node) {
    for (auto* part : node.GetComponentsInChildren<ObjectPartController>(true)) {
        if (!part->isBody) continue;
        for (auto& child : part->gameObject().children())
            if (IsSensitive(*child)) m_sensitives.push_back(child->GetComponent<ObjectPartController>());
    }
}

void NudityController::PartsMade(engine::GameObject& node) {
    // Entries from this index on are the new ones; only they are given the setting below.
    const size_t before = m_sensitives.size();
    // The node itself, when it hangs from a body part made before it.
    if (auto* parent = node.parent())
        if (auto* body = parent->GetComponent<ObjectPartController>(); body && body->isBody && IsSensitive(node))
            m_sensitives.push_back(node.GetComponent<ObjectPartController>());
    // Collect looks only at children of body parts at or below the node, which is why the node
    // itself was checked above.
    Collect(node);
    if (!m_changed) return;
    for (size_t i = before; i < m_sensitives.size(); ++i) m_sensitives[i]->SetHide(!m_nudity);
}

void NudityController::SetNudity(bool nudity) {
    if (nudity == m_nudity) return;
    m_nudity = nudity;
    m_changed = true;
    if (nudity) {
        // Waiting parts are asked for before the loop, so that those which have joined the list by
        // then are shown too. Setting the same age again afterwards lets the age decide anew what
        // is visible.
        if (auto* obj = GetComponent<ObjectController>()) obj->MakeSensitiveParts();
        for (auto* p : m_sensitives) p->SetHide(false);
        if (auto* obj = GetComponent<ObjectController>()) obj->SetCurrentAge(obj->currentAge());
    } else {
        for (auto* p : m_sensitives) p->SetHide(true);
    }
}

}  // namespace game
