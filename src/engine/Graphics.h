#pragma once
// Sprites and cameras in the scene: a SpriteRenderer draws a sprite at its object's world pose; a Camera
// (orthographic, with a layer mask, depth and viewport) draws the sprites its mask accepts, sorted by
// sorting layer, then order in layer, then depth (z, farther first), then the order they were added.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Renderer.h"

namespace engine {

// Named sorting layers, drawn in the order given (the first lowest).
class SortingLayers {
public:
    static void Set(std::vector<std::string> names);
    // The index of a layer; unknown names are added on top.
    static int IndexOf(const std::string& name);
    static const std::vector<std::string>& Names();
};

class Renderable : public Component {
public:
    std::string sortingLayer = "Default";
    int sortingOrder = 0;
    Color color = Color::White();
    BlendMode blend = BlendMode::Normal;
    // World-space bounds, for hit tests and visibility.
    virtual Rect WorldBounds() const = 0;
    // Draws with the given world-to-screen mapping.
    virtual void Render(IRenderer& r, const std::function<Vec2(Vec2)>& worldToScreen, float pixelsPerUnit) = 0;
};

class SpriteRenderer : public Renderable {
public:
    std::optional<Sprite> sprite;
    bool flipX = false, flipY = false;
    Rect WorldBounds() const override;
    void Render(IRenderer& r, const std::function<Vec2(Vec2)>& worldToScreen, float pixelsPerUnit) override;
};

class Camera : public Component {
public:
    float orthographicSize = 5;  // half the view height in world units
    Color backgroundColor{0.1f, 0.1f, 0.12f, 1};
    bool clearBackground = true;
    float depth = 0;             // lower draws first
    uint32_t cullingMask = 0xffffffffu;  // bit per object layer
    Rect viewport{0, 0, 1, 1};   // normalised, y up

    // Screen pixels: y down from the top left.
    Vec2 WorldToScreen(Vec2 world, Vec2Int screen) const;
    Vec2 ScreenToWorld(Vec2 screenPos, Vec2Int screen) const;
    Rect ViewRect(Vec2Int screen) const;  // world rectangle seen
    float PixelsPerUnit(Vec2Int screen) const;
    bool Sees(const GameObject& obj) const { return (cullingMask >> (obj.layer() & 31)) & 1u; }
};

// Draws every active camera in depth order. The engine calls it once a frame.
void RenderCameras(IRenderer& renderer);

}  // namespace engine
