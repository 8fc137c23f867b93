#pragma once
// Sprites and cameras in the scene: a SpriteRenderer draws a sprite at its object's world pose; a Camera
// (orthographic, with a layer mask, depth and viewport) draws the renderers its mask accepts.
//
// Draw order: renderers sort by sorting layer, then order in layer, then depth (z, farther first), then the
// order they were added. A SortingGroup on an object (or above it) makes everything below it one unit that
// sorts by the group's own layer and order; inside the group its members sort among themselves the same way,
// and groups nest.
//
// Sprite masks are clip rectangles: a renderer that shows only inside masks is drawn once clipped to each
// mask the camera sees, one that shows only outside is drawn in the bands around them.
//
// Visibility: after the cameras ran, a renderer that came into the view of at least one camera raises
// becameVisibleEvent (and OnBecameVisible on the components of its object); one that left every view (or was
// switched off) raises becameInvisibleEvent (OnBecameInvisible).
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Event.h"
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

// Named object layers (0..31): the bits of camera culling masks and hit-test masks.
class Layers {
public:
    // The layer of a name; unknown names get the next free layer (-1 when all 32 are taken).
    static int NameToLayer(const std::string& name);
    static std::string LayerToName(int layer);  // "" for an unnamed layer
    static uint32_t Mask(std::initializer_list<std::string> names);
};

// Per-renderer material properties (floats and colours by name), which passes such as the highlight read. Most
// renderers never get one: the maps are made with the first property set (an empty set holds one pointer).
class MaterialProperties {
public:
    MaterialProperties() = default;
    MaterialProperties(const MaterialProperties& o) : m_maps(o.m_maps ? std::make_unique<Maps>(*o.m_maps) : nullptr) {}
    MaterialProperties& operator=(const MaterialProperties& o) {
        if (this != &o) m_maps = o.empty() ? nullptr : std::make_unique<Maps>(*o.m_maps);
        return *this;
    }
    MaterialProperties(MaterialProperties&&) noexcept = default;
    MaterialProperties& operator=(MaterialProperties&&) noexcept = default;

    void SetFloat(const std::string& name, float v) { maps().floats[name] = v; }
    float GetFloat(const std::string& name, float fallback = 0) const {
        if (!m_maps) return fallback;
        auto it = m_maps->floats.find(name);
        return it == m_maps->floats.end() ? fallback : it->second;
    }
    bool HasFloat(const std::string& name) const { return m_maps && m_maps->floats.count(name) != 0; }
    void SetColor(const std::string& name, Color c) { maps().colors[name] = c; }
    Color GetColor(const std::string& name, Color fallback = Color::White()) const {
        if (!m_maps) return fallback;
        auto it = m_maps->colors.find(name);
        return it == m_maps->colors.end() ? fallback : it->second;
    }
    bool empty() const { return !m_maps || (m_maps->floats.empty() && m_maps->colors.empty()); }
    void Clear() { m_maps.reset(); }
    bool operator==(const MaterialProperties& o) const {
        if (empty() || o.empty()) return empty() == o.empty();
        return m_maps->floats == o.m_maps->floats && m_maps->colors == o.m_maps->colors;
    }

private:
    struct Maps {
        std::map<std::string, float> floats;
        std::map<std::string, Color> colors;
    };
    Maps& maps() {
        if (!m_maps) m_maps = std::make_unique<Maps>();
        return *m_maps;
    }
    std::unique_ptr<Maps> m_maps;
};

enum class SpriteMaskInteraction : uint8_t { None, VisibleInsideMask, VisibleOutsideMask };

// What a renderer is drawn with. silhouette: the shape of the sprite filled with that colour.
struct RenderContext {
    IRenderer& renderer;
    std::function<Vec2(Vec2)> worldToScreen;
    float pixelsPerUnit = 100;
    std::optional<Color> silhouette;
};

class RenderIndex;

// "Default", the sorting layer of a renderer or group that names none.
const InternedName& DefaultSortingLayer();

class Renderable : public Component {
public:
    Renderable();
    ~Renderable() override;

    // The fields are laid out without holes (every part of every object has a renderer), those that the
    // cameras' culling, the draw order, the visibility test and the index read first. The blend (one byte),
    // the flags, the mask interaction and the span of the grid cells fill the six bytes after the order.
    InternedName sortingLayer = DefaultSortingLayer();
    int sortingOrder = 0;
    BlendMode blend = BlendMode::Normal;

    // World-space bounds, for hit tests and visibility.
    virtual Rect WorldBounds() const = 0;
    virtual void Render(const RenderContext& ctx) = 0;

    // The colour it is drawn with: white unless set. Most renderers stay white, so a colour other than white
    // is kept beside the renderers, by address, with a flag that says there is one; setting white lets go of
    // it (the renderer reads as white again).
    Color color() const { return m_hasColor ? ownColor() : Color::White(); }
    void SetColor(const Color& c);

    // In the view of at least one camera after the last visibility test.
    bool isVisible() const { return m_visible; }
    // Made with the first listener (most renderers never get one).
    Event<>& becameVisibleEvent() { return visibilityEvents().becameVisible; }
    Event<>& becameInvisibleEvent() { return visibilityEvents().becameInvisible; }

    // Material properties (floats and colours by name), which passes such as the highlight read. Most
    // renderers never get any: they are kept beside the renderers, by address, from the first one set.
    // properties() reads them (an empty set when there are none); editProperties() makes them on first need;
    // SetProperties replaces them (an empty set lets go of the record).
    const MaterialProperties& properties() const;
    MaterialProperties& editProperties();
    void SetProperties(const MaterialProperties& p);

    // While on, every change of its object's pose that the renderer hears, on or off, goes to the hook set
    // with SetPoseHook, in place of a pose watcher of the hook's component beside the renderer's.
    void ForwardPose(bool on);
    static void SetPoseHook(void (*hook)(Renderable&));

    // A renderer whose object is inactive (or that is disabled) is not placed again as its pose changes; it is
    // placed when it is enabled, before any look-up can hand it out as active.
    void OnEnable() override;
    void OnDisable() override;
    void OnPoseChanged() final;

protected:
    // For a class whose bounds follow only its object's pose and its BoundsInput fields: the cameras then find
    // it through a grid of world cells, not by testing it every frame. Called from the constructor.
    void IndexByBounds();
    // One of the inputs of WorldBounds changed (BoundsInput calls it).
    void BoundsInputChanged();

private:
    friend class RenderWorld;
    friend class RenderIndex;
    friend struct RenderPass;
    template <typename T>
    friend class BoundsInput;
    static constexpr uint32_t kNotPending = 0xffffffffu;
    struct VisibilityEvents {
        Event<> becameVisible, becameInvisible;
    };
    // Kept beside the renderers, by address, with the first listener: a flag says whether there is one.
    VisibilityEvents& visibilityEvents();
    VisibilityEvents* visibilityEventsIfAny() const;
    Color ownColor() const;  // the colour kept beside it (while m_hasColor)
    bool m_visible = false;
    bool m_byBounds : 1 = false;  // IndexByBounds
    bool m_hasVisibilityEvents : 1 = false;
    bool m_hasProperties : 1 = false;
    bool m_forwardsPose : 1 = false;  // ForwardPose
    bool m_hasColor : 1 = false;  // a colour other than white is kept beside it
    uint8_t m_place = 0;          // RenderIndex::Place

public:
    SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;

private:
    // The grid cells it is in past the first (the last x less the first in the low four bits, the last y less
    // the first in the high four: the index puts a renderer in at most 16 cells).
    uint8_t m_cellSpan = 0;
    uint32_t m_foundMark = 0;     // the last look-up of the index that found it (RenderIndex::Find)
    // The drawing passes are told apart by their low 32 bits (at 60 frames a second they come round again
    // after more than two years of frames).
    uint32_t m_seenInPass = 0;    // the last drawing pass that found it in a view
    uint32_t m_boundsPass = 0;    // the drawing pass that worked out m_bounds
    Rect m_bounds;
    RenderIndex* m_index = nullptr;  // the index that knows it
    uint32_t m_visibleSlot = 0;   // its place in the list of visible renderers (while visible)
    uint32_t m_pendingSlot = kNotPending;  // its place in the index's list of renderers to place again
    int32_t m_firstCell[2] = {};  // the first grid cell it is in (x, y)

    // The walked fields lie in the renderer's first 120 bytes (the component's own included), which are all
    // of it (the renderers' classes add theirs after it: a sprite renderer with its shared count fits the
    // allocator's 160-byte class).
    static void CheckLayout() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(Renderable, sortingLayer) == sizeof(Component) &&
                      offsetof(Renderable, maskInteraction) == sizeof(Component) + 16 &&
                      offsetof(Renderable, m_cellSpan) == sizeof(Component) + 17 &&
                      offsetof(Renderable, m_firstCell) + sizeof(m_firstCell) == 120);
#pragma GCC diagnostic pop
        static_assert(sizeof(Renderable) == 120);
    }
};

// A field that a renderer's bounds depend on: assigning it tells the renderer. It reads as the value it holds;
// a copy of it is a plain value that tells nobody.
template <typename T>
class BoundsInput {
public:
    BoundsInput() = default;
    BoundsInput(const T& v) : m_value(v) {}
    BoundsInput(Renderable* owner, T v) : m_value(std::move(v)), m_ownerOffset(OffsetFrom(owner)) {}
    BoundsInput(const BoundsInput& o) : m_value(o.m_value) {}
    BoundsInput& operator=(const BoundsInput& o) { return Set(o.m_value); }
    BoundsInput& operator=(const T& v) { return Set(v); }
    template <typename U, typename = std::enable_if_t<std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, T> &&
                                                      !std::is_same_v<std::decay_t<U>, BoundsInput>>>
    BoundsInput& operator=(U&& v) {
        return Set(T(std::forward<U>(v)));
    }
    operator const T&() const { return m_value; }
    const T& get() const { return m_value; }

    // Reading an optional value.
    explicit operator bool() const
        requires(!std::is_same_v<T, bool>)
    {
        return static_cast<bool>(m_value);
    }
    bool has_value() const
        requires(!std::is_same_v<T, bool>)
    {
        return m_value.has_value();
    }
    const auto& operator*() const
        requires(!std::is_same_v<T, bool>)
    {
        return *m_value;
    }
    const auto* operator->() const
        requires(!std::is_same_v<T, bool>)
    {
        return &*m_value;
    }
    const auto& value() const
        requires(!std::is_same_v<T, bool>)
    {
        return m_value.value();
    }
    void reset()
        requires(!std::is_same_v<T, bool>)
    {
        Set(T{});
    }

private:
    BoundsInput& Set(T v) {
        m_value = std::move(v);
        if (m_ownerOffset) owner()->BoundsInputChanged();
        return *this;
    }
    // The field lives inside its renderer: two bytes of distance in place of a pointer (a flag and its
    // pointer were 16 bytes, 4 now).
    uint16_t OffsetFrom(Renderable* owner) const {
        const auto d = reinterpret_cast<const char*>(this) - reinterpret_cast<const char*>(owner);
        assert(d > 0 && d < 0x10000);
        return static_cast<uint16_t>(d);
    }
    Renderable* owner() { return reinterpret_cast<Renderable*>(reinterpret_cast<char*>(this) - m_ownerOffset); }
    T m_value{};
    uint16_t m_ownerOffset = 0;  // bytes from the renderer that owns it to this field (0: none, a plain value)
};

class SpriteRenderer : public Renderable {
public:
    // The sprite drawn, held as a handle to a description that the renderers of the same sprite share (many
    // objects draw the same sprite). Assigning a SharedSprite shares its description; assigning a sprite value
    // gives the renderer one of its own; either tells the renderer that its bounds changed, and neither changes
    // what another renderer draws. It reads as the sprite (nothing when none).
    class SpriteField {
    public:
        SpriteField() = default;
        SpriteField(const SpriteField&) = delete;
        SpriteField& operator=(const SpriteField& o) { return Set(o.m_shared); }
        SpriteField& operator=(SharedSprite s) { return Set(std::move(s)); }
        SpriteField& operator=(const Sprite& s) { return Set(SharedSprite(s)); }
        SpriteField& operator=(const std::optional<Sprite>& s) { return Set(s ? SharedSprite(*s) : SharedSprite()); }
        SpriteField& operator=(std::nullopt_t) { return Set({}); }
        void reset() { Set({}); }

        explicit operator bool() const { return static_cast<bool>(m_shared); }
        bool has_value() const { return static_cast<bool>(m_shared); }
        const Sprite& operator*() const { return *m_shared; }
        const Sprite* operator->() const { return m_shared.get(); }
        const Sprite& value() const {
            assert(m_shared);
            return *m_shared;
        }
        const Sprite* get() const { return m_shared.get(); }
        // A copy of the sprite (nothing when none).
        operator std::optional<Sprite>() const { return m_shared ? std::optional<Sprite>(*m_shared) : std::nullopt; }
        // The description itself, to share with another holder.
        const SharedSprite& shared() const { return m_shared; }

    private:
        SpriteField& Set(SharedSprite s);
        SharedSprite m_shared;
    };
    // A flip, one byte: assigning it tells the renderer that its bounds changed.
    template <int Which>
    class Flip {
    public:
        Flip() = default;
        Flip(const Flip&) = delete;
        Flip& operator=(const Flip& o) { return Set(o.m_value); }
        Flip& operator=(bool v) { return Set(v); }
        operator bool() const { return m_value; }
        bool get() const { return m_value; }

    private:
        Flip& Set(bool v);
        bool m_value = false;
    };

    SpriteRenderer() { IndexByBounds(); }
    SpriteField sprite;
    Flip<0> flipX;
    Flip<1> flipY;
    Rect WorldBounds() const override;
    void Render(const RenderContext& ctx) override;

private:
    // Every part of every object has one: with its shared count it fits the allocator's 160-byte class. The
    // fields find their renderer by their fixed place in it.
    static void CheckLayout() { static_assert(sizeof(SpriteRenderer) == 136); }
    static SpriteRenderer* FromField(void* field, size_t offset) {
        return reinterpret_cast<SpriteRenderer*>(static_cast<char*>(field) - offset);
    }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
inline SpriteRenderer::SpriteField& SpriteRenderer::SpriteField::Set(SharedSprite s) {
    m_shared = std::move(s);
    FromField(this, offsetof(SpriteRenderer, sprite))->BoundsInputChanged();
    return *this;
}

template <int Which>
SpriteRenderer::Flip<Which>& SpriteRenderer::Flip<Which>::Set(bool v) {
    m_value = v;
    FromField(this, Which == 0 ? offsetof(SpriteRenderer, flipX) : offsetof(SpriteRenderer, flipY))->BoundsInputChanged();
    return *this;
}
#pragma GCC diagnostic pop

// A polyline through world points (not moved by its object's pose) whose width goes evenly from startWidth at
// the first point to endWidth at the last (world units).
class LineRenderer : public Renderable {
public:
    std::vector<Vec3> positions;
    float startWidth = 0.1f, endWidth = 0.1f;
    void SetPositions(std::vector<Vec3> points) { positions = std::move(points); }
    Rect WorldBounds() const override;
    void Render(const RenderContext& ctx) override;
};

// Makes the renderers below its object sort as one unit (see the head of this file).
class SortingGroup : public Component {
public:
    InternedName sortingLayer = DefaultSortingLayer();
    int sortingOrder = 0;

protected:
    // The four bytes after the order, which would be padding: a class of its own keeps its flags there.
    uint32_t m_ownFlags = 0;
};

// A clip rectangle for the renderers that interact with masks: the sprite's bounds, or size (world units)
// about the object's position when there is no sprite.
class SpriteMask : public Component {
public:
    std::optional<Sprite> sprite;
    Vec2 size{1, 1};
    Rect WorldBounds() const;
};

class Camera : public Component {
public:
    float orthographicSize = 5;  // half the view height in world units
    Color backgroundColor{0.1f, 0.1f, 0.12f, 1};
    bool clearBackground = true;
    float depth = 0;             // lower draws first
    uint32_t cullingMask = 0xffffffffu;  // bit per object layer
    Rect viewport{0, 0, 1, 1};   // normalised, y up
    // Off-screen: the camera draws into this target (cleared to targetClear) in place of the screen.
    std::shared_ptr<IRenderTarget> targetTexture;
    Color targetClear = Color::Clear();
    // Replacement drawing: each renderer is drawn as its silhouette in the colour given (none: skipped).
    std::function<std::optional<Color>(const Renderable&)> replacement;

    // Screen pixels: y down from the top left.
    Vec2 WorldToScreen(Vec2 world, Vec2Int screen) const;
    Vec2 ScreenToWorld(Vec2 screenPos, Vec2Int screen) const;
    Vec2 WorldToViewport(Vec2 world, Vec2Int screen) const;  // 0..1 of the viewport, y up
    Rect ViewRect(Vec2Int screen) const;  // world rectangle seen
    Rect ScreenRect(Vec2Int screen) const;  // the viewport in screen pixels
    float PixelsPerUnit(Vec2Int screen) const;
    float aspect(Vec2Int screen) const;
    bool Sees(const GameObject& obj) const { return (cullingMask >> (obj.layer() & 31)) & 1u; }

    // Raised after this camera drew (its target still bound when it has one).
    Event<IRenderer&>& postRenderEvent() { return m_postRender; }

    // Draws what this camera sees now (the engine calls it once a frame for every active camera).
    void Render(IRenderer& renderer);

private:
    Event<IRenderer&> m_postRender;
};

// Outlines the renderers on one object layer: they are drawn as silhouettes into an off-screen target, which
// is composited over the frame at small offsets in the outline colour; the renderers are then drawn again on
// top. Put it on the object of the camera whose view it outlines.
class OutlinePass : public Component {
public:
    int layer = 0;
    Color color = Color::Green();
    int thickness = 2;  // pixels
    // Draws the pass now: true when something was outlined. The engine runs it after the cameras.
    bool Run(IRenderer& renderer);
    const std::shared_ptr<IRenderTarget>& target() const { return m_target; }

private:
    std::shared_ptr<IRenderTarget> m_target;
};

// The active, enabled renderers at and below an object, in the order a camera would draw them.
std::vector<Renderable*> SortedRenderersUnder(const GameObject& root);

// Draws every active camera in depth order, then the outline passes, then updates visibility. The engine
// calls it once a frame.
void RenderCameras(IRenderer& renderer);
// The visibility test alone (frames without a renderer): the screen size is the view's.
void UpdateVisibility(Vec2Int screen);
// The renderers that the list of visible renderers holds a handle to (a handle keeps its renderer's memory):
// those seen by the last visibility pass, less those switched off or destroyed since, which leave it at once.
size_t VisibleListHandles();
// The renderers whose colour is kept beside them (those not white).
size_t RendererColorsKept();

}  // namespace engine
