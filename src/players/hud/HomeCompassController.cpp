/*
 * Each Update asks the marker stack which kind of marker is current, shows that kind's root while
 * hiding the other two, then picks arrow or icon by the distance to the marker. Pointer notices
 * only set two flags, so a press takes effect at the next Update and not in the handler. Until
 * both SetViewer and SetHomeMarker have supplied something, Update returns at once and leaves the
 * objects as they are.
 */
#include "players/hud/HomeCompassController.h"

#include <algorithm>
#include <cmath>

#include "world/WorldViewer.h"

namespace game {

namespace {

// Accepts null and calls SetActive only on a change, so Update can repeat it every frame.
void Show(engine::GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}

}  // namespace

void HomeCompassController::Awake() { Show(displayRoot.get(), false); }

void HomeCompassController::Reset() {
    isDown = isOver = false;
    m_homeMarker = nullptr;
    m_viewer.reset();
}

void HomeCompassController::SetViewer(WorldViewer* viewer) { m_viewer = engine::Ref<WorldViewer>(viewer); }

// Rounds down, not toward zero: a view at (3.7, -0.2) gives (3, -1). Without a viewer it is the
// origin.
engine::Vec2 HomeCompassController::viewerPos() const {
    auto* v = m_viewer.get();
    if (!v) return {};
    const auto p = v->gameObject().position();
    return {std::floor(p.x), std::floor(p.y)};
}

engine::Vec2 HomeCompassController::homePos() const {
    if (!m_homeMarker) return {};
    const auto c = m_homeMarker->current();
    return {float(c.x), float(c.y)};
}

HomeMarkerType HomeCompassController::homeType() const {
    return m_homeMarker ? m_homeMarker->homeType() : HomeMarkerType::None;
}

bool HomeCompassController::Hidden() const {
    // Both flags are needed, so dragging a held press off the compass shows it again.
    return (isDown && isOver) || !m_homeMarker || !m_homeMarker->hasHomemarkerOfType(homeType());
}

bool HomeCompassController::displayArrow() const {
    if (Hidden()) return false;
    // Exactly 5 still counts as near: an offset of (3, 4) shows the icon, (4, 4) with about 5.66
    // shows the arrow.
    return (homePos() - viewerPos()).Length() > 5;
}

bool HomeCompassController::displayIcon() const {
    if (Hidden()) return false;
    return (homePos() - viewerPos()).Length() <= 5;
}

void HomeCompassController::swapCompass(HomeMarkerType type) {
    if (m_homeMarker) m_homeMarker->swapCompass(type);
}

float HomeCompassController::ArrowRotation(engine::Vec2 d) {
    const float length = d.Length();
    // Standing on the marker gives no direction: the arrow keeps pointing up (the icon shows then).
    if (length <= 0) return 0;
    // Rounding can push the quotient just past 1, where acos would give NaN.
    const float y = std::clamp(d.y / length, -1.f, 1.f);
    const float angle = std::acos(y) * 180.f / 3.14159265358979f;
    // acos yields only 0 to 180 degrees from up, so the sign of x picks the side: (-1, 0) gives
    // 90, (1, 0) gives 360 - 90 = 270.
    return d.x / length > 0 ? 360 - angle : angle;
}

void HomeCompassController::Update() {
    if (!m_homeMarker || !m_viewer) return;
    engine::GameObject *root = nullptr, *arrowOwner = nullptr, *iconOwner = nullptr;
    switch (homeType()) {
        case HomeMarkerType::HomeMarker:
            root = homeMarkerRoot.get();
            Show(rebirthMarkerRoot.get(), false);
            Show(ancientLocRoot.get(), false);
            displayArrowImage = homeMarkerImage;
            displayIconImage = homeMarkerIcon;
            break;
        case HomeMarkerType::RebirthMarker:
            root = rebirthMarkerRoot.get();
            Show(homeMarkerRoot.get(), false);
            Show(ancientLocRoot.get(), false);
            displayArrowImage = rebirthMarkerImage;
            displayIconImage = rebirthMarkerIcon;
            break;
        case HomeMarkerType::AncientMarker:
            root = ancientLocRoot.get();
            Show(homeMarkerRoot.get(), false);
            Show(rebirthMarkerRoot.get(), false);
            displayArrowImage = ancientImage;
            displayIconImage = ancientIcon;
            break;
        default:
            Show(homeMarkerRoot.get(), false);
            Show(rebirthMarkerRoot.get(), false);
            Show(ancientLocRoot.get(), false);
            Show(displayRoot.get(), false);
            return;
    }
    // Remembers the root on show, so the default case above can hide it once no marker is left.
    displayRoot = engine::Ref<engine::GameObject>(root);
    Show(root, true);
    const engine::Vec2 dir = homePos() - viewerPos();
    if (auto* arrow = displayArrowImage.get()) arrowOwner = &arrow->gameObject();
    if (auto* icon = displayIconImage.get()) iconOwner = &icon->gameObject();
    Show(arrowOwner, displayArrow());
    Show(iconOwner, displayIcon());
    if (arrowOwner) arrowOwner->SetLocalRotation(ArrowRotation(dir));
}

}  // namespace game
