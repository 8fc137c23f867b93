#pragma once
// The root of a UI: a canvas covers the screen and scales its units to screen pixels, either one unit a
// pixel or, with a reference resolution, so that the reference fits (matching width, height or between
// them). Canvases draw after the cameras, lowest sortingOrder first. A CanvasGroup fades and blocks the
// objects below it.
#include "engine/Object.h"

namespace engine::ui {

class Canvas : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    int sortingOrder = 0;
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;  // 0 width, 1 height
    float constantScale = 1;          // for ConstantPixelSize

    void Awake() override;
    void OnDestroy() override;

    // The screen in pixels (the renderer's, else the engine's configured size).
    static Vec2Int ScreenSize();
    float scaleFactor() const;        // screen pixels per canvas unit
    Vec2 canvasSize() const;          // in canvas units
    // Canvas units (the canvas rectangle's own, centred on its pivot) and screen pixels (y down).
    Vec2 CanvasToScreen(Vec2 p) const;
    Vec2 ScreenToCanvas(Vec2 p) const;

private:
    Vec2 origin() const;
    float ScaleFor(Vec2Int screen) const;
    // The last scale worked out and what it was worked out from (the log and power are asked for as the UI
    // is laid out, hit-tested and drawn, many times a frame, with the same screen and settings).
    mutable Vec2Int m_scaleScreen{0, 0};
    mutable Vec2 m_scaleReference{0, 0};
    mutable float m_scaleMatch = 0, m_scale = 1;
    mutable bool m_scaleKnown = false;
};

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// What the groups above an object (itself included) give it.
float GroupAlpha(const GameObject* obj);
bool GroupInteractable(const GameObject* obj);
bool GroupBlocksRaycasts(const GameObject* obj);
// The canvas an object belongs to (its own or the nearest above), or null.
Canvas* CanvasOf(const GameObject* obj);

class RectTransform;
// A screen point in a rect transform's own units (through its canvas).
Vec2 ScreenToLocal(const RectTransform& rt, Vec2 screen);
// A rect transform's own point on the screen.
Vec2 LocalToScreen(const RectTransform& rt, Vec2 local);

// A canvas object (with its rect transform), a root of the active scene unless a parent is given.
Canvas* CreateCanvas(const std::string& name, int sortingOrder = 0, GameObject* parent = nullptr);

}  // namespace engine::ui
