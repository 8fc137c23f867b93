// Quads that meet on the screen at fractional pixel positions (ground tiles at any camera scale); turned sprites
// drawn by the headless renderer pixel for pixel as SDL turns them; unturned sprites drawn by the renderer's own
// loops pixel for pixel as SDL draws them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Renderer.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class RendererEdgesTest : public testsupport::RenderTest {};

// An image of w x h pixels, each given by pixel(x, y, bytes).
template <typename F>
Image Pattern(int w, int h, F pixel) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixel(x, y, img.rgba.data() + (static_cast<size_t>(y) * w + x) * 4);
    return img;
}

// The pixels of two screens of the same size that differ, and those of the second that are not the background.
struct Compared {
    int differ = 0, drawn = 0;
};
Compared Compare(const Image& ours, const Image& theirs, Color background) {
    Compared c;
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            if (ours.PixelAt(x, y) != theirs.PixelAt(x, y)) ++c.differ;
            if (theirs.PixelAt(x, y) != background) ++c.drawn;
        }
    return c;
}

// A draw of a scene that is drawn two ways and compared.
struct Case {
    Rect src;
    Vec2 center, size, pivot;
    float rotation;
    bool flipX, flipY;
    Color color;
    BlendMode blend;
    bool silhouette = false;
    const Texture* texture = nullptr;
};

DrawQuad QuadOf(const Case& c, const Texture* texture, Vec2 at) {
    DrawQuad q;
    q.texture = c.texture ? c.texture : texture;
    q.src = c.src;
    q.center = at;
    q.size = c.size;
    q.pivot = c.pivot;
    q.rotation = c.rotation;
    q.flipX = c.flipX;
    q.flipY = c.flipY;
    q.color = c.color;
    q.blend = c.blend;
    q.silhouette = c.silhouette;
    return q;
}

TEST_F(RendererEdgesTest, TilesThatMeetLeaveNoSeamAtFractionalScales) {
    IRenderer& r = *eng().renderer();
    Image px;
    px.width = px.height = 4;
    px.rgba.assign(4 * 4 * 4, 255);
    auto tile = r.CreateTexture(px, "tile");
    for (float size : {20.7f, 33.33f, 17.49f}) {
        r.BeginFrame(Color::Black());
        // A row and a column of tiles, each starting where the last one ends.
        for (int i = 0; i < 12; ++i) {
            for (const Vec2 at : {Vec2(3.3f + i * size, 40.6f), Vec2(400.2f, 3.45f + i * size)}) {
                DrawQuad q;
                q.texture = tile.get();
                q.src = Rect(0, 0, 4, 4);
                q.pivot = {0, 0};
                q.center = at;
                q.size = {size, size};
                r.Draw(q);
            }
        }
        r.EndFrame();
        Image shot;
        ASSERT_TRUE(r.ReadPixels(shot));
        int gaps = 0;
        for (int x = 4; x < static_cast<int>(3.3f + 12 * size) - 1 && x < shot.width; ++x)
            if (shot.PixelAt(x, 50).R8() < 250) ++gaps;
        for (int y = 4; y < static_cast<int>(3.45f + 12 * size) - 1 && y < shot.height; ++y)
            if (shot.PixelAt(405, y).R8() < 250) ++gaps;
        EXPECT_EQ(gaps, 0) << "tile size " << size;
    }
}

// The software renderer keeps scaled copies of turned sprites, and draws those in full colour from kept turned
// copies with its own loops; what it draws must stay what SDL draws when it is handed the texture itself: the same
// scene is drawn both ways and every pixel compared, the own way in two frames (the second from kept copies). Two
// sprites of the same size take the same turns, so the second is made from the turn read for the first.
TEST_F(RendererEdgesTest, TurnedSpritesMatchSdlsOwnTurning) {
    IRenderer& r = *eng().renderer();
    auto* sdl = static_cast<SDL_Renderer*>(r.nativeRenderer());
    ASSERT_NE(sdl, nullptr);
    // An atlas with a pattern of colours and alphas (a clear border, half-transparent stripes).
    Image img = Pattern(37, 23, [](int x, int y, uint8_t* p) {
        p[0] = static_cast<uint8_t>(x * 7);
        p[1] = static_cast<uint8_t>(y * 11);
        p[2] = static_cast<uint8_t>((x ^ y) * 5);
        p[3] = (x == 0 || y == 0) ? 0 : ((x + y) % 3 == 0 ? 128 : 255);
    });
    // A second sprite of the same size with other pixels: its turns of the same size, angle, pivot and flip are
    // the first one's, its pixels its own.
    Image other = Pattern(37, 23, [](int x, int y, uint8_t* p) {
        p[0] = static_cast<uint8_t>(255 - y * 9);
        p[1] = static_cast<uint8_t>(x * 5 + 3);
        p[2] = static_cast<uint8_t>((x + 2 * y) * 13);
        p[3] = (x == 36 || y == 22) ? 0 : ((x * y) % 4 == 1 ? 200 : 255);
    });
    auto tex = r.CreateTexture(img, "atlas");
    auto otherTex = r.CreateTexture(other, "other atlas");
    auto sdlTexture = [&](Image& of) -> SDL_Texture* {
        SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(of.rgba.data(), of.width, of.height, 32, of.width * 4,
                                                               SDL_PIXELFORMAT_RGBA32);
        if (!surf) return nullptr;
        SDL_Texture* made = SDL_CreateTextureFromSurface(sdl, surf);
        SDL_FreeSurface(surf);
        return made;
    };
    SDL_Texture* own = sdlTexture(img);
    SDL_Texture* ownOther = sdlTexture(other);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(ownOther, nullptr);

    const Color tint = Color::FromBytes(200, 120, 250, 255), faded = Color::FromBytes(255, 255, 255, 140);
    // Shrunk, enlarged, unscaled, cropped and whole, every pivot and flip; each drawn twice (the second time
    // from the kept copy), and one size of the same rectangle after another.
    const Case cases[] = {
        {Rect(0, 0, 37, 23), {100.3f, 80.7f}, {37, 23}, {0.5f, 0.5f}, 33.f, false, false, Color::White(), BlendMode::Normal},
        {Rect(3, 2, 20, 15), {220.6f, 90.2f}, {61.7f, 44.2f}, {0.5f, 0.9f}, -71.5f, true, false, tint, BlendMode::Normal},
        {Rect(3, 2, 20, 15), {320.1f, 95.9f}, {13.4f, 9.9f}, {0.1f, 0.2f}, 145.f, false, true, faded, BlendMode::Normal},
        {Rect(10, 5, 27, 18), {430.5f, 100.5f}, {40.f, 30.f}, {0.f, 1.f}, 90.f, true, true, Color::White(), BlendMode::Additive},
        {Rect(0, 0, 37, 23), {540.2f, 120.4f}, {80.9f, 50.3f}, {0.5f, 0.5f}, 7.25f, false, false, faded, BlendMode::None},
        {Rect(3, 2, 20, 15), {120.8f, 250.1f}, {61.7f, 44.2f}, {0.5f, 0.9f}, 12.f, false, false, Color::White(), BlendMode::Normal},
        {Rect(3, 2, 20, 15), {240.4f, 260.6f}, {20.f, 15.f}, {0.5f, 0.5f}, -40.f, false, false, tint, BlendMode::Normal},
        {Rect(0, 0, 37, 23), {360.9f, 250.3f}, {36.6f, 23.9f}, {0.3f, 0.5f}, 200.f, true, false, Color::White(), BlendMode::Normal},
        // Across the screen's edges, quarter turns, a turn too small to see, a pivot outside the sprite.
        {Rect(3, 2, 20, 15), {-4.6f, 30.3f}, {25.5f, 35.2f}, {0.5f, 0.5f}, 90.f, false, false, Color::White(), BlendMode::Normal},
        {Rect(3, 2, 20, 15), {600.7f, -3.2f}, {25.5f, 35.2f}, {0.3f, 0.8f}, 180.f, true, false, Color::White(), BlendMode::Normal},
        {Rect(10, 5, 27, 18), {630.2f, 200.6f}, {30.f, 20.f}, {0.5f, 0.5f}, -90.f, false, true, Color::White(), BlendMode::Normal},
        {Rect(3, 2, 20, 15), {500.5f, 200.5f}, {25.f, 35.f}, {0.5f, 0.5f}, 0.00001f, false, false, Color::White(), BlendMode::Normal},
        {Rect(0, 0, 37, 23), {60.2f, 180.5f}, {37.9f, 23.2f}, {0.5f, 0.5f}, 270.f, false, false, Color::White(), BlendMode::Normal},
        {Rect(0, 0, 37, 23), {-10.5f, -7.5f}, {37.f, 23.f}, {0.5f, 0.5f}, 45.f, false, false, Color::White(), BlendMode::Normal},
        {Rect(3, 2, 20, 15), {300.f, 180.f}, {20.f, 30.f}, {1.4f, -0.3f}, 63.f, false, true, Color::White(), BlendMode::Normal},
        // The other sprite in turns the first one takes above: whole, scaled and flipped, cropped and scaled.
        {Rect(0, 0, 37, 23), {160.3f, 140.7f}, {37, 23}, {0.5f, 0.5f}, 33.f, false, false, Color::White(), BlendMode::Normal,
         false, otherTex.get()},
        {Rect(0, 0, 37, 23), {420.4f, 170.3f}, {36.6f, 23.9f}, {0.3f, 0.5f}, 200.f, true, false, Color::White(),
         BlendMode::Normal, false, otherTex.get()},
        {Rect(3, 2, 20, 15), {180.8f, 300.1f}, {61.7f, 44.2f}, {0.5f, 0.9f}, 12.f, false, false, Color::White(),
         BlendMode::Normal, false, otherTex.get()},
    };
    int fullColour = 0;
    for (const Case& c : cases) fullColour += c.color == Color::White() && c.blend == BlendMode::Normal;
    auto drawScene = [&](bool direct) {
        r.BeginFrame(Color::FromBytes(30, 60, 90, 255));
        sdl = static_cast<SDL_Renderer*>(r.nativeRenderer());  // taken for drawing: the screen is cleared
        for (int pass = 0; pass < 2; ++pass) {
            // The second pass at other fractions of a pixel, within a clip.
            r.SetClip(pass ? std::optional<Rect>(Rect(50, 20, 500, 300)) : std::nullopt);
            sdl = static_cast<SDL_Renderer*>(r.nativeRenderer());
            for (const Case& c : cases) {
                const Vec2 at = c.center + Vec2(pass * 0.45f, pass * 110.f);
                if (!direct) {
                    r.Draw(QuadOf(c, tex.get(), at));
                    continue;
                }
                const SDL_Rect src{static_cast<int>(c.src.x), static_cast<int>(c.src.y), static_cast<int>(c.src.width),
                                   static_cast<int>(c.src.height)};
                const SDL_FRect dst{at.x - c.pivot.x * c.size.x, at.y - c.pivot.y * c.size.y, c.size.x, c.size.y};
                const SDL_FPoint pivot{c.pivot.x * dst.w, c.pivot.y * dst.h};
                SDL_Texture* drawn = c.texture ? ownOther : own;
                SDL_SetTextureColorMod(drawn, c.color.R8(), c.color.G8(), c.color.B8());
                SDL_SetTextureAlphaMod(drawn, c.color.A8());
                SDL_SetTextureBlendMode(drawn, c.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD
                                               : c.blend == BlendMode::None   ? SDL_BLENDMODE_NONE
                                                                              : SDL_BLENDMODE_BLEND);
                const int flip = (c.flipX ? SDL_FLIP_HORIZONTAL : 0) | (c.flipY ? SDL_FLIP_VERTICAL : 0);
                SDL_RenderCopyExF(sdl, drawn, &src, &dst, c.rotation, &pivot, static_cast<SDL_RendererFlip>(flip));
            }
        }
        r.SetClip(std::nullopt);
        r.EndFrame();
        Image shot;
        EXPECT_TRUE(r.ReadPixels(shot));
        return shot;
    };
    const Image theirs = drawScene(true);
    for (int frame = 0; frame < 2; ++frame) {
        const Image ours = drawScene(false);
        EXPECT_EQ(r.turnedCopiesDrawn(), 2 * fullColour) << "frame " << frame;
        ASSERT_EQ(ours.width, theirs.width);
        ASSERT_EQ(ours.height, theirs.height);
        const Compared compared = Compare(ours, theirs, Color::FromBytes(30, 60, 90, 255));
        EXPECT_GT(compared.drawn, 10000);
        EXPECT_EQ(compared.differ, 0) << "frame " << frame;
    }
    SDL_DestroyTexture(own);
    SDL_DestroyTexture(ownOther);
}

// A turned silhouette is the sprite's shape in white (its alpha, read from the texture's own pixels), tinted and
// turned as SDL turns that shape: whole and cropped, scaled, flipped, tinted, faded, added.
TEST_F(RendererEdgesTest, TurnedSilhouettesAreTheSpritesShapeTurnedBySdl) {
    IRenderer& r = *eng().renderer();
    auto* sdl = static_cast<SDL_Renderer*>(r.nativeRenderer());
    ASSERT_NE(sdl, nullptr);
    auto alphaAt = [](int x, int y) { return static_cast<uint8_t>(x == 0 || y == 0 ? 0 : (x * 13 + y * 7) % 256); };
    Image img = Pattern(29, 19, [&](int x, int y, uint8_t* p) {
        p[0] = static_cast<uint8_t>(x * 9);
        p[1] = static_cast<uint8_t>(y * 5);
        p[2] = 77;
        p[3] = alphaAt(x, y);
    });
    Image shape = Pattern(29, 19, [&](int x, int y, uint8_t* p) {
        p[0] = p[1] = p[2] = 255;
        p[3] = alphaAt(x, y);
    });
    auto tex = r.CreateTexture(img, "silhouetted");
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(shape.rgba.data(), shape.width, shape.height, 32,
                                                           shape.width * 4, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surf, nullptr);
    SDL_Texture* theirShape = SDL_CreateTextureFromSurface(sdl, surf);
    SDL_FreeSurface(surf);
    ASSERT_NE(theirShape, nullptr);
    const Color red = Color::FromBytes(250, 20, 30, 255), faded = Color::FromBytes(255, 255, 255, 120);
    const Case cases[] = {
        {Rect(0, 0, 29, 19), {80.3f, 70.6f}, {29, 19}, {0.5f, 0.5f}, 30.f, false, false, Color::White(), BlendMode::Normal, true},
        {Rect(2, 3, 20, 12), {200.5f, 90.2f}, {45.2f, 30.7f}, {0.2f, 0.8f}, -65.f, true, false, red, BlendMode::Normal, true},
        {Rect(0, 0, 29, 19), {320.1f, 110.9f}, {15.4f, 9.1f}, {0.5f, 0.5f}, 135.f, false, true, faded, BlendMode::Normal, true},
        {Rect(5, 1, 24, 18), {440.7f, 130.4f}, {33.f, 40.f}, {0.f, 1.f}, 90.f, true, true, red, BlendMode::Additive, true},
    };
    auto drawScene = [&](bool direct) {
        r.BeginFrame(Color::FromBytes(40, 50, 60, 255));
        sdl = static_cast<SDL_Renderer*>(r.nativeRenderer());
        for (const Case& c : cases) {
            if (!direct) {
                r.Draw(QuadOf(c, tex.get(), c.center));
                continue;
            }
            const SDL_Rect src{static_cast<int>(c.src.x), static_cast<int>(c.src.y), static_cast<int>(c.src.width),
                               static_cast<int>(c.src.height)};
            const SDL_FRect dst{c.center.x - c.pivot.x * c.size.x, c.center.y - c.pivot.y * c.size.y, c.size.x,
                                c.size.y};
            const SDL_FPoint pivot{c.pivot.x * dst.w, c.pivot.y * dst.h};
            SDL_SetTextureColorMod(theirShape, c.color.R8(), c.color.G8(), c.color.B8());
            SDL_SetTextureAlphaMod(theirShape, c.color.A8());
            SDL_SetTextureBlendMode(theirShape,
                                    c.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
            const int flip = (c.flipX ? SDL_FLIP_HORIZONTAL : 0) | (c.flipY ? SDL_FLIP_VERTICAL : 0);
            SDL_RenderCopyExF(sdl, theirShape, &src, &dst, c.rotation, &pivot, static_cast<SDL_RendererFlip>(flip));
        }
        r.EndFrame();
        Image shot;
        EXPECT_TRUE(r.ReadPixels(shot));
        return shot;
    };
    const Image theirs = drawScene(true);
    const Image ours = drawScene(false);
    ASSERT_EQ(ours.width, theirs.width);
    ASSERT_EQ(ours.height, theirs.height);
    const Compared compared = Compare(ours, theirs, Color::FromBytes(40, 50, 60, 255));
    EXPECT_GT(compared.drawn, 1500);
    EXPECT_EQ(compared.differ, 0);
    SDL_DestroyTexture(theirShape);
}

// A scene of every kind of unturned draw the renderer's own loops take, among draws SDL keeps, on one renderer.
class OwnBlitScene {
public:
    explicit OwnBlitScene(IRenderer& r) : m_r(r) {
        // An atlas with clear borders, soft edges, opaque stretches and half-transparent stripes; an opaque one.
        m_atlas = r.CreateTexture(Pattern(41, 29,
                                          [](int x, int y, uint8_t* p) {
                                              p[0] = static_cast<uint8_t>(x * 6 + 10);
                                              p[1] = static_cast<uint8_t>(y * 9);
                                              p[2] = static_cast<uint8_t>((x ^ y) * 5);
                                              const int edge = std::min({x, y, 40 - x, 28 - y});
                                              p[3] = edge < 2   ? 0
                                                     : edge < 5 ? static_cast<uint8_t>(edge * 50)
                                                                : ((x / 3 + y) % 4 == 0 ? 90 : 255);
                                          }),
                                  "atlas");
        m_solid = r.CreateTexture(Pattern(9, 7,
                                          [](int x, int y, uint8_t* p) {
                                              for (int c = 0; c < 3; ++c)
                                                  p[c] = static_cast<uint8_t>(x * 29 + y * 13 + c * 70);
                                              p[3] = 255;
                                          }),
                                  "solid");
        // Textures of one colour (shades and panels): opaque, and partly transparent.
        m_shade = r.CreateTexture(Pattern(8, 8, [](int, int, uint8_t* p) { p[0] = 16, p[1] = 20, p[2] = 24, p[3] = 255; }),
                                  "shade");
        m_glass = r.CreateTexture(Pattern(5, 4, [](int, int, uint8_t* p) { p[0] = 200, p[1] = 40, p[2] = 90, p[3] = 100; }),
                                  "glass");
    }

    // The scene after the clear (variant 0), after the clear and a fill of the whole screen (1); only the fill
    // and the tiles (2); the scene, then a fill of the whole screen, tiles and a blended sprite (3); the same with
    // the scene's sprites alone (no fills between them) before the fill and again after the tiles (4). turned:
    // with the turned sprite among the cases.
    Image Draw(bool own, int variant, bool turned = true) {
        IRenderer& r = m_r;
        const Color white = Color::White(), tint = Color::FromBytes(200, 120, 250, 255),
                    faded = Color::FromBytes(255, 255, 255, 140), faint = Color::FromBytes(255, 255, 255, 33),
                    strong = Color::FromBytes(255, 255, 255, 201);
        const Vec2 corner{0, 0};
        const BlendMode normal = BlendMode::Normal;
        const Rect whole(0, 0, 41, 29), part(3, 2, 30, 20);
        // Unscaled at whole and fractional positions, scaled, mirrored, tinted, silhouettes, unblended, an opaque
        // texture; faded, additive and turned ones (SDL's); one pixel high; off every edge of the screen.
        const Case cases[] = {
            {whole, {20.4f, 30.6f}, {41, 29}, corner, 0, false, false, white, normal},
            {whole, {40.f, 40.f}, {41, 29}, corner, 0, false, false, white, normal},
            {part, {70.2f, 20.f}, {83.3f, 57.1f}, corner, 0, true, false, white, normal},
            {part, {130.f, 50.f}, {17.f, 11.f}, corner, 0, false, true, tint, normal},
            {whole, {150.f, 60.f}, {41, 29}, corner, 0, false, false, tint, normal, true},
            {whole, {200.f, 20.f}, {41, 29}, corner, 0, true, true, white, BlendMode::None},
            {whole, {210.f, 30.f}, {41, 29}, corner, 0, false, false, faded, normal},
            // Fades other than the first drawn (the renderer checks the first alone, the others as a spread).
            {whole, {212.f, 36.f}, {41, 29}, corner, 0, false, false, faint, normal},
            {part, {100.f, 62.f}, {30, 20}, corner, 0, true, false, strong, normal},
            {whole, {220.f, 40.f}, {41, 29}, corner, 0, false, false, white, BlendMode::Additive},
            {whole, {240.f, 50.f}, {41, 29}, corner, turned ? 30.f : 0.f, false, false, white, normal},
            {Rect(0, 0, 9, 7), {260.f, 20.f}, {9, 7}, corner, 0, false, false, white, normal, false, m_solid.get()},
            {Rect(0, 0, 9, 7), {265.f, 22.f}, {31, 22}, corner, 0, false, false, tint, normal, false, m_solid.get()},
            {Rect(5, 5, 3, 1), {280.f, 30.f}, {5, 1}, corner, 0, false, false, white, normal},
            {whole, {-17.f, -9.f}, {41, 29}, corner, 0, false, false, white, normal},
            {whole, {620.f, 340.f}, {41, 29}, corner, 0, false, false, white, normal},
            {whole, {-30.f, 350.f}, {60, 40}, corner, 0, false, false, white, normal},
            {whole, {5000.f, 10.f}, {41, 29}, corner, 0, false, false, white, normal},
            // One colour: scaled far, faded, a part tinted and mirrored, a silhouette, blended, unblended.
            {Rect(0, 0, 8, 8), {230.f, 70.f}, {200.f, 45.5f}, corner, 0, false, false, white, normal, false, m_shade.get()},
            {Rect(0, 0, 8, 8), {90.f, 5.f}, {150.f, 70.f}, corner, 0, false, false, faded, normal, false, m_shade.get()},
            {Rect(2, 1, 5, 6), {10.f, 75.f}, {60.f, 30.f}, corner, 0, true, true, tint, normal, false, m_shade.get()},
            {Rect(0, 0, 8, 8), {75.f, 80.f}, {33.f, 20.f}, corner, 0, false, false, tint, normal, true, m_shade.get()},
            {Rect(0, 0, 5, 4), {25.f, 15.f}, {120.f, 50.f}, corner, 0, false, false, white, normal, false, m_glass.get()},
            {Rect(0, 0, 5, 4), {140.f, 40.f}, {90.f, 60.f}, corner, 0, true, false, faded, normal, false, m_glass.get()},
            {Rect(1, 1, 3, 2), {180.f, 85.f}, {40.f, 18.f}, corner, 0, false, false, tint, BlendMode::None, false,
             m_glass.get()},
        };
        // Opaque tiles over much of the screen, some left out: copies over the frame's background.
        auto tiles = [&] {
            for (int ty = 0; ty < 12; ++ty)
                for (int tx = 0; tx < 15; ++tx)
                    if ((tx + ty) % 5 != 0)
                        r.Draw(QuadOf({Rect(0, 0, 9, 7), {}, {31, 22}, corner, 0, false, false, white, normal, false,
                                       m_solid.get()},
                                      nullptr, Vec2(tx * 31.f + ty % 2, ty * 22.f - 3)));
        };
        // fills: with fills (SDL's) between the sprites; without, the own draws follow one another across the
        // screen's rows, over each other and through the clip's changes.
        auto sprites = [&](bool fills) {
            for (int pass = 0; pass < 3; ++pass) {
                // The second pass within a clip rectangle, the third without again.
                if (pass == 1) r.SetClip(Rect(25, 100, 230.5f, 60));
                if (pass == 2) r.SetClip(std::nullopt);
                if (fills) r.FillRect(Rect(10, 5 + pass * 110.f, 300, 8), Color::FromBytes(250, 200, 10, 120));
                for (const Case& c : cases) {
                    const Vec2 at = c.center + Vec2(pass * 3.f, pass * (fills ? 110.f : 47.f));
                    r.Draw(QuadOf(c, m_atlas.get(), at));
                    if (fills) r.FillRect(Rect(at.x + 4, at.y + 6, 5, 3), Color::FromBytes(0, 255, 0, 200));
                }
            }
        };
        const Color ground = Color::FromBytes(40, 90, 20, 255);
        const Rect screen(-2, -1, 700, 400);
        EXPECT_EQ(r.SetOwnSpriteBlits(own), own);
        r.BeginFrame(kClear);
        if (variant >= 3) sprites(variant == 3);
        if (variant >= 1) r.FillRect(screen, ground);
        tiles();
        if (variant <= 1 || variant == 4) sprites(variant <= 1);
        if (variant >= 3) r.Draw(QuadOf(cases[2], m_atlas.get(), {300, 200}));
        r.EndFrame();
        Image shot;
        EXPECT_TRUE(r.ReadPixels(shot));
        return shot;
    }

    // Sprites drawn into a target cleared to transparent (as an outline pass draws silhouettes), which is then
    // drawn over the tiles at two offsets.
    Image DrawThroughTarget() {
        IRenderer& r = m_r;
        const Vec2Int size = r.outputSize();
        if (!m_target || m_target->texture()->width != size.x || m_target->texture()->height != size.y)
            m_target = r.CreateTarget();  // of the screen's size, as the outline pass keeps its target
        const Vec2 corner{0, 0};
        r.BeginFrame(kClear);
        r.SetTarget(m_target);
        r.ClearTarget(Color::Clear());
        const Color tint = Color::FromBytes(200, 120, 250, 255);
        for (int i = 0; i < 6; ++i)
            r.Draw(QuadOf({Rect(0, 0, 41, 29), {}, {41.f + i * 7, 29.f + i * 3}, corner, 0, i % 2 == 1, false,
                           i % 3 == 0 ? Color::White() : tint, BlendMode::Normal, i >= 3},
                          m_atlas.get(), Vec2(10.f + i * 45, 20.f + i * 11)));
        r.SetTarget(nullptr);
        for (int ty = 0; ty < 10; ++ty)
            for (int tx = 0; tx < 12; ++tx)
                r.Draw(QuadOf({Rect(0, 0, 9, 7), {}, {31, 22}, corner, 0, false, false, Color::White(),
                               BlendMode::Normal, false, m_solid.get()},
                              nullptr, Vec2(tx * 31.f, ty * 22.f)));
        for (const Vec2 at : {Vec2(0, 0), Vec2(2, 1)})
            r.Draw(QuadOf({Rect(0, 0, static_cast<float>(size.x), static_cast<float>(size.y)), {},
                           {static_cast<float>(size.x), static_cast<float>(size.y)}, corner, 0, false, false,
                           Color::White(), BlendMode::Normal, false, m_target->texture().get()},
                          nullptr, at));
        r.EndFrame();
        Image shot;
        EXPECT_TRUE(r.ReadPixels(shot));
        return shot;
    }

    static inline const Color kClear = Color::FromBytes(30, 60, 90, 255);
    static constexpr int kVariants = 5;

private:
    IRenderer& m_r;
    std::shared_ptr<Texture> m_atlas, m_solid, m_shade, m_glass;
    std::shared_ptr<IRenderTarget> m_target;
};

// Pixels of the scene other than the frame's clear.
int Drawn(const Image& shot) {
    int drawn = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) drawn += shot.PixelAt(x, y) != OwnBlitScene::kClear;
    return drawn;
}

// The image with every alpha 255.
Image Opaque(Image shot) {
    for (size_t i = 3; i < shot.rgba.size(); i += 4) shot.rgba[i] = 255;
    return shot;
}

bool OwnLoopsExpected() {
#if defined(__x86_64__) || defined(_M_X64)
    return true;  // SDL's blitters here blend as the own loops do
#else
    return false;
#endif
}

// The scene drawn once with the own loops and once by SDL alone: every pixel the same.
TEST_F(RendererEdgesTest, OwnBlitsDrawSdlsPixels) {
    IRenderer& r = *eng().renderer();
    ASSERT_EQ(r.backEndName(), "software");
    OwnBlitScene scene(r);
    if (OwnLoopsExpected())
        ASSERT_TRUE(r.SetOwnSpriteBlits(true)) << "the own loops give SDL's pixels on this machine";
    else if (!r.SetOwnSpriteBlits(true))
        GTEST_SKIP() << "SDL blends otherwise here: it draws every sprite";
    for (int variant = 0; variant < OwnBlitScene::kVariants; ++variant)
        // Twice each way: the second frame draws from the copies kept.
        for (int frame = 0; frame < 2; ++frame) {
            const Image theirs = scene.Draw(false, variant), ours = scene.Draw(true, variant);
            ASSERT_EQ(ours.width, theirs.width);
            ASSERT_EQ(ours.height, theirs.height);
            EXPECT_EQ(ours.rgba, theirs.rgba) << "variant " << variant << " frame " << frame;
            EXPECT_GT(Drawn(theirs), 20000);
        }
}

// Own draws over one another in every way, across the screen's bands of 64 rows: sprites with long and short
// opaque stretches, soft edges and holes covering one another whole and in part, covered by opaque copies (tiles,
// a sprite of one colour, an unblended copy of a sprite with transparent pixels, tinted ones, silhouettes, turned
// ones), and draws that must not cover what lies under them (translucent, faded, additive, of one translucent
// colour), some through changes of the clip: with the own loops every pixel is SDL's alone.
TEST_F(RendererEdgesTest, OwnDrawsOverOneAnotherDrawSdlsPixels) {
    IRenderer& r = *eng().renderer();
    ASSERT_EQ(r.backEndName(), "software");
    if (!OwnLoopsExpected() && !r.SetOwnSpriteBlits(true)) GTEST_SKIP() << "SDL blends otherwise here";
    // A figure: a clear border, a soft edge, opaque stretches long and short, half-transparent stripes, a hole.
    auto body = r.CreateTexture(Pattern(48, 40,
                                        [](int x, int y, uint8_t* p) {
                                            p[0] = static_cast<uint8_t>(x * 5 + 7);
                                            p[1] = static_cast<uint8_t>(y * 6);
                                            p[2] = static_cast<uint8_t>((x * y) ^ 0x35);
                                            const int edge = std::min({x, y, 47 - x, 39 - y});
                                            const bool hole = y % 9 == 4 && x > 20 && x < 27;
                                            p[3] = edge < 2          ? 0
                                                   : edge < 5        ? static_cast<uint8_t>(edge * 50)
                                                   : hole            ? 0
                                                   : x % 29 == 5     ? 90
                                                   : (x + y) % 37 == 0 ? 254
                                                                       : 255;
                                        }),
                                "body");
    auto solid = r.CreateTexture(Pattern(9, 7,
                                         [](int x, int y, uint8_t* p) {
                                             for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(x * 29 + y * 13 + c * 70);
                                             p[3] = 255;
                                         }),
                                 "solid");
    auto shade = r.CreateTexture(Pattern(4, 4, [](int, int, uint8_t* p) { p[0] = 16, p[1] = 20, p[2] = 24, p[3] = 255; }),
                                 "shade");
    auto glass = r.CreateTexture(Pattern(4, 4, [](int, int, uint8_t* p) { p[0] = 200, p[1] = 40, p[2] = 90, p[3] = 100; }),
                                 "glass");
    const Color white = Color::White(), tint = Color::FromBytes(200, 120, 250, 255),
                faded = Color::FromBytes(255, 255, 255, 140);
    auto quad = [](const Texture* t, Rect src, Vec2 at, Vec2 size, Color c = Color::White(),
                   BlendMode b = BlendMode::Normal) {
        return QuadOf({src, {}, size, {0, 0}, 0, false, false, c, b}, t, at);
    };
    const Rect figure(0, 0, 48, 40);
    auto scene = [&](bool own, int variant) {
        EXPECT_EQ(r.SetOwnSpriteBlits(own), own);
        r.BeginFrame(Color::FromBytes(30, 60, 90, 255));
        if (variant == 1) r.FillRect(Rect(-1, -1, 700, 400), Color::FromBytes(40, 90, 20, 255));
        // Opaque tiles over the screen (some left out in the second variant).
        for (int ty = 0; ty < 17; ++ty)
            for (int tx = 0; tx < 21; ++tx)
                if (variant != 1 || (tx + ty) % 4 != 0)
                    r.Draw(quad(solid.get(), Rect(0, 0, 9, 7), Vec2(tx * 31.f, ty * 22.f - 5), {31, 22}));
        // Figures over the tiles and over each other along the rows, across the bands' edges (64, 128, ...).
        for (int i = 0; i < 14; ++i) {
            DrawQuad q = quad(body.get(), figure, Vec2(10.f + i * 21, 30.f + i * 7.f), {48, 40});
            q.flipX = i % 3 == 1;
            if (i % 4 == 3) q.size = {96, 80};
            r.Draw(q);
        }
        // An opaque colour over several figures whole and others in part, figures over it in part.
        r.Draw(quad(shade.get(), Rect(0, 0, 4, 4), Vec2(60, 50), {150, 90}));
        for (int i = 0; i < 5; ++i) r.Draw(quad(body.get(), figure, Vec2(40.f + i * 40, 100.f + i * 5.f), {48, 40}));
        // Translucent colour and a faded opaque copy: neither covers; figures over and under them.
        r.Draw(quad(glass.get(), Rect(0, 0, 4, 4), Vec2(20, 170), {200, 60}));
        r.Draw(quad(body.get(), figure, Vec2(30, 180), {48, 40}));
        r.Draw(quad(solid.get(), Rect(0, 0, 9, 7), Vec2(70, 175), {120, 50}, faded));
        // Small copies under a figure's opaque stretches: faded over them (which covers nothing), then not.
        r.Draw(quad(solid.get(), Rect(0, 0, 9, 7), Vec2(112, 191), {9, 7}));
        r.Draw(quad(solid.get(), Rect(0, 0, 9, 7), Vec2(132, 176), {9, 7}));
        r.Draw(quad(body.get(), figure, Vec2(100, 185), {48, 40}, faded));
        r.Draw(quad(body.get(), figure, Vec2(120, 170), {48, 40}));
        // An additive draw (SDL's) between own ones; a copy of a sprite unblended, transparent pixels and all.
        r.Draw(quad(body.get(), figure, Vec2(250, 170), {48, 40}, white, BlendMode::Additive));
        r.Draw(quad(body.get(), figure, Vec2(240, 160), {72, 60}, white, BlendMode::None));
        r.Draw(quad(body.get(), figure, Vec2(260, 180), {48, 40}));
        // Tinted figures and a silhouette over figures; a turned figure (a turned copy) over them, and under one.
        for (int i = 0; i < 4; ++i) {
            DrawQuad q = quad(body.get(), figure, Vec2(330.f + i * 25, 40.f + i * 12.f), {48, 40}, i % 2 ? tint : white);
            q.silhouette = i == 2;
            r.Draw(q);
        }
        DrawQuad turned = quad(body.get(), figure, Vec2(360, 70), {48, 40});
        turned.pivot = {0.5f, 0.5f};
        turned.rotation = 25;
        r.Draw(turned);
        r.Draw(quad(body.get(), figure, Vec2(370, 90), {48, 40}));
        // Through a clip: an opaque copy cut by it over figures, figures cut by it under later ones.
        r.SetClip(Rect(420, 100, 150, 90));
        for (int i = 0; i < 4; ++i) r.Draw(quad(body.get(), figure, Vec2(400.f + i * 30, 90.f + i * 20.f), {48, 40}));
        r.Draw(quad(solid.get(), Rect(0, 0, 9, 7), Vec2(450, 120), {140, 100}));
        r.SetClip(Rect(380, 60, 120, 200));
        r.Draw(quad(body.get(), figure, Vec2(440, 110), {96, 80}));
        r.SetClip(std::nullopt);
        r.Draw(quad(body.get(), figure, Vec2(480, 150), {48, 40}));
        // Off the screen's edges, one row high, and a last layer over the bottom band's edge.
        r.Draw(quad(body.get(), figure, Vec2(-20, -12), {48, 40}));
        r.Draw(quad(body.get(), figure, Vec2(610, 330), {48, 40}));
        r.Draw(quad(body.get(), Rect(0, 10, 48, 1), Vec2(100, 255), {48, 1}));
        for (int i = 0; i < 8; ++i) r.Draw(quad(body.get(), figure, Vec2(90.f + i * 9, 240.f + i * 4), {48, 40}));
        r.EndFrame();
        Image shot;
        EXPECT_TRUE(r.ReadPixels(shot));
        return shot;
    };
    for (int variant = 0; variant < 2; ++variant)
        for (int frame = 0; frame < 2; ++frame) {  // the second frame from the copies kept
            const Image theirs = scene(false, variant), ours = scene(true, variant);
            ASSERT_EQ(ours.width, theirs.width);
            ASSERT_EQ(ours.height, theirs.height);
            EXPECT_EQ(ours.rgba, theirs.rgba) << "variant " << variant << " frame " << frame;
        }
}

// A window drawn by SDL's software renderer (SDL's dummy video driver gives windows a surface of blue, green, red
// and an unused byte, as X11 does) draws into the window's surface with the own loops: the same pixels as SDL
// alone there, and as the headless screen (also through a target drawn over the screen); after the window is
// resized the surface is a new one, of the new size, and the textures made before are drawn into it alike.
TEST_F(RendererEdgesTest, WindowSurfaceDrawsTheHeadlessPixelsAndFollowsAResize) {
    auto window = CreateSdlRenderer(false, 320, 200, "window test");
    ASSERT_EQ(window->backEndName(), "software");
    ASSERT_EQ(window->outputSize(), Vec2Int(320, 200));
    OwnBlitScene inWindow(*window);
    if (OwnLoopsExpected())
        ASSERT_TRUE(window->SetOwnSpriteBlits(true)) << "the own loops give SDL's pixels in the window's layout";
    else if (!window->SetOwnSpriteBlits(true))
        GTEST_SKIP() << "SDL blends otherwise here: it draws every sprite";
    Image none;
    EXPECT_FALSE(window->ReadPixels(none)) << "nothing drawn yet";
    auto* sdlWindow = SDL_RenderGetWindow(static_cast<SDL_Renderer*>(window->nativeRenderer()));
    ASSERT_NE(sdlWindow, nullptr);
    for (const Vec2Int size : {Vec2Int(320, 200), Vec2Int(400, 300)}) {
        if (size.x != 320) {
            SDL_SetWindowSize(sdlWindow, size.x, size.y);
            SDL_PumpEvents();
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            EXPECT_EQ(window->outputSize(), size);
            EXPECT_FALSE(window->ReadPixels(none)) << "the resized window's surface holds no frame yet";
        }
        auto headless = CreateSdlRenderer(true, size.x, size.y, "");
        OwnBlitScene onScreen(*headless);
        for (int variant = 0; variant < OwnBlitScene::kVariants; ++variant)
            for (int frame = 0; frame < 2; ++frame) {
                const Image theirs = inWindow.Draw(false, variant), ours = inWindow.Draw(true, variant);
                ASSERT_EQ(ours.width, size.x);
                ASSERT_EQ(ours.height, size.y);
                EXPECT_EQ(ours.rgba, theirs.rgba) << size.x << " variant " << variant << " frame " << frame;
                EXPECT_GT(Drawn(ours), 15000);
                // SDL turns a sprite onto either screen with its own blitters: compared without the turned one.
                // The window shows no alpha: compared without it.
                EXPECT_EQ(Opaque(inWindow.Draw(true, variant, false)).rgba,
                          Opaque(onScreen.Draw(true, variant, false)).rgba)
                    << size.x << " variant " << variant << " frame " << frame;
            }
        EXPECT_EQ(Opaque(inWindow.DrawThroughTarget()).rgba, Opaque(onScreen.DrawThroughTarget()).rgba) << size.x;
    }
}

}  // namespace
