#pragma once
// The renderer seen from the engine: textures, sprites drawn as textured quads, filled rectangles, clip
// rectangles, off-screen targets and screenshots. Two back ends share one implementation on SDL2: a window
// (accelerated where available, software otherwise) and a headless surface. Each frame also keeps a list of
// what was drawn, which tests read.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/InternedName.h"
#include "engine/Math.h"

namespace engine {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // row-major, top row first, 4 bytes a pixel
    bool empty() const { return width == 0 || height == 0; }
    Color PixelAt(int x, int y) const;
};

class Texture {
public:
    virtual ~Texture() = default;
    int width = 0, height = 0;
    std::string name;
};

// A sprite: a rectangle of a texture with a pivot (0..1 of the rectangle, y up) and a scale.
struct Sprite {
    std::shared_ptr<Texture> texture;
    Rect rect;                  // in texture pixels, y from the top
    Vec2 pivot{0.5f, 0.5f};     // 0..1, (0, 0) bottom left
    float pixelsPerUnit = 100;
    InternedName name;  // the resource it was loaded from (one text for every copy)
    Vec2 sizeInUnits() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }
};

// A sprite kept once for everyone who holds it (the renderers that draw it, the resources' cache of loaded
// sprites): one pointer to the sprite and its count of holders. The sprite is never changed through a handle;
// a holder that draws another sprite takes another handle, and the others keep theirs. Handles are held and
// passed on the main thread (the count is not atomic).
class SharedSprite {
public:
    SharedSprite() = default;
    explicit SharedSprite(Sprite sprite) : m_block(new Block{std::move(sprite), 1}) {}
    SharedSprite(const SharedSprite& o) noexcept : m_block(o.m_block) {
        if (m_block) ++m_block->holders;
    }
    SharedSprite(SharedSprite&& o) noexcept : m_block(std::exchange(o.m_block, nullptr)) {}
    SharedSprite& operator=(SharedSprite o) noexcept {
        std::swap(m_block, o.m_block);
        return *this;
    }
    ~SharedSprite() {
        if (m_block && --m_block->holders == 0) delete m_block;
    }

    explicit operator bool() const { return m_block != nullptr; }
    const Sprite* get() const { return m_block ? &m_block->sprite : nullptr; }
    const Sprite& operator*() const { return m_block->sprite; }
    const Sprite* operator->() const { return &m_block->sprite; }
    // How many handles hold this sprite (0 for none).
    uint32_t holders() const { return m_block ? m_block->holders : 0; }
    // Both hold the same sprite, or both none.
    bool SameAs(const SharedSprite& o) const { return m_block == o.m_block; }

private:
    struct Block {
        Sprite sprite;
        uint32_t holders;
    };
    Block* m_block = nullptr;
};

enum class BlendMode : uint8_t { Normal, Additive, None };

struct DrawQuad {
    const Texture* texture = nullptr;  // null: a flat rectangle
    Rect src;                          // texture pixels
    Vec2 center;                       // screen pixels of the pivot point
    Vec2 size;                         // screen pixels
    Vec2 pivot{0.5f, 0.5f};            // 0..1 of the quad, (0, 0) top left on screen
    float rotation = 0;                // degrees, clockwise on screen
    bool flipX = false, flipY = false;
    Color color = Color::White();
    BlendMode blend = BlendMode::Normal;
    bool silhouette = false;           // the texture's shape filled with color
};

// One entry of what a frame drew (for tests and tools).
struct DrawRecord {
    std::string what;  // texture name, "rect", or the text drawn
    Rect screen;       // axis-aligned bounds on screen, pixels, y down
    Color color;
    int target = 0;    // 0 the screen, else the off-screen target's id
};

class IRenderTarget {
public:
    virtual ~IRenderTarget() = default;
    virtual int id() const = 0;
    virtual std::shared_ptr<Texture> texture() const = 0;
};

class IRenderer {
public:
    virtual ~IRenderer() = default;
    virtual Vec2Int outputSize() const = 0;
    virtual std::shared_ptr<Texture> CreateTexture(const Image& image, const std::string& name) = 0;
    virtual void BeginFrame(Color clear) = 0;
    virtual void Draw(const DrawQuad& quad) = 0;
    virtual void FillRect(const Rect& screen, Color color) = 0;
    // A line through points (screen pixels) whose width (pixels) goes evenly from startWidth at the first point
    // to endWidth at the last; recorded as "polyline" with the points' bounds.
    virtual void DrawPolyline(const std::vector<Vec2>& points, float startWidth, float endWidth, Color color) = 0;
    virtual void SetClip(std::optional<Rect> screen) = 0;
    // Off-screen targets of the screen's size; null target draws to the screen again.
    virtual std::shared_ptr<IRenderTarget> CreateTarget() = 0;
    virtual void SetTarget(const std::shared_ptr<IRenderTarget>& target) = 0;
    virtual void ClearTarget(Color color) = 0;
    virtual bool ReadTarget(const std::shared_ptr<IRenderTarget>& target, Image& out) = 0;
    virtual void EndFrame() = 0;
    // What is on the screen now (after EndFrame: the last frame).
    virtual bool ReadPixels(Image& out) = 0;
    virtual bool SaveScreenshot(const std::string& pngPath) = 0;
    // Tests read what the last complete frame drew.
    virtual const std::vector<DrawRecord>& lastFrameDraws() const = 0;
    virtual void Record(DrawRecord r) = 0;
    // SDL_Renderer* for back-end extensions; taken when drawing directly (it brings the screen up to date first).
    virtual void* nativeRenderer() const = 0;
    // The back end that draws ("software", "opengl", ...; empty when none).
    virtual std::string backEndName() const { return {}; }
    // The headless software back end draws unturned sprites onto the screen with its own copy and blend loops,
    // which give SDL's pixels (on unless SDL blends otherwise on this machine); off leaves every blit to SDL, as
    // the reference that tests compare with. Returns whether the own loops draw now.
    virtual bool SetOwnSpriteBlits(bool on) { return false; }
    // How many turned draws of the last frame the own loops drew from kept turned copies of SDL's turning.
    virtual int turnedCopiesDrawn() const { return 0; }
};

// Decodes an image file (PNG and other formats SDL_image knows) into RGBA.
std::optional<Image> DecodeImageFile(const std::string& path);
std::optional<Image> DecodeImageBytes(const std::string& bytes);
bool WritePng(const Image& image, const std::string& path);

// Makes the SDL renderer. headless: an off-screen surface of the given size and no window.
std::unique_ptr<IRenderer> CreateSdlRenderer(bool headless, int width, int height, const std::string& title);

}  // namespace engine
