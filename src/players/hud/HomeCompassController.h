#pragma once
// The home compass: points from the view to the self player's shown map marker (home, rebirth or ancient),
// with an arrow while the marker is far and an icon when it is near; hidden while it is pressed and held.
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "players/HomeMarkerStack.h"

namespace game {

class WorldViewer;

class HomeCompassController : public engine::ui::PointerHandler {
public:
    // Set in the template.
    engine::Ref<engine::GameObject> displayRoot;
    engine::Ref<engine::GameObject> homeMarkerRoot, rebirthMarkerRoot, ancientLocRoot;
    engine::Ref<engine::ui::Image> displayArrowImage, homeMarkerImage, rebirthMarkerImage, ancientImage;
    engine::Ref<engine::ui::Image> displayIconImage, homeMarkerIcon, rebirthMarkerIcon, ancientIcon;

    void Awake() override;
    void Update() override;

    void SetViewer(WorldViewer* viewer);
    void SetHomeMarker(HomeMarkerStack* stack) { m_homeMarker = stack; }
    // Back to its state as made: no viewer, no markers, not pressed.
    void Reset();

    // Pointer notices.
    uint32_t pointerEvents() const override {
        using namespace engine::ui;
        return kPointerDown | kPointerUp | kPointerEnter | kPointerExit;
    }
    void OnPointerDown(engine::ui::PointerEventData&) override { isDown = true; }
    void OnPointerUp(engine::ui::PointerEventData&) override { isDown = false; }
    void OnPointerEnter(engine::ui::PointerEventData&) override { isOver = true; }
    void OnPointerExit(engine::ui::PointerEventData&) override { isOver = false; }

    engine::Vec2 viewerPos() const;
    engine::Vec2 homePos() const;
    HomeMarkerType homeType() const;
    bool displayArrow() const;
    bool displayIcon() const;
    void swapCompass(HomeMarkerType type);
    // The arrow's rotation (degrees, counter-clockwise) for a direction from the view to the marker.
    static float ArrowRotation(engine::Vec2 direction);

    bool isDown = false, isOver = false;

private:
    bool Hidden() const;
    // The stack lives with the registry; a pointer is kept only while the registry gives it.
    HomeMarkerStack* m_homeMarker = nullptr;
    engine::Ref<WorldViewer> m_viewer;
};

}  // namespace game
