// Quads that meet on the screen at fractional pixel positions (ground tiles at any camera scale); turned sprites
// drawn by the headless renderer pixel for pixel as SDL turns them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/Renderer.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class RendererEdgesTest : public testsupport::RenderTest {};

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

// The software renderer keeps scaled copies of turned sprites; what it draws must stay what SDL draws when it is
// handed the texture itself: the same scene is drawn both ways and every pixel compared.
TEST_F(RendererEdgesTest, TurnedSpritesMatchSdlsOwnTurning) {
    IRenderer& r = *eng().renderer();
    auto* sdl = static_cast<SDL_Renderer*>(r.nativeRenderer());
    ASSERT_NE(sdl, nullptr);
    // An atlas with a pattern of colours and alphas (a clear border, half-transparent stripes).
    Image img;
    img.width = 37;
    img.height = 23;
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            uint8_t* p = img.rgba.data() + (static_cast<size_t>(y) * img.width + x) * 4;
            p[0] = static_cast<uint8_t>(x * 7);
            p[1] = static_cast<uint8_t>(y * 11);
            p[2] = static_cast<uint8_t>((x ^ y) * 5);
            p[3] = (x == 0 || y == 0) ? 0 : ((x + y) % 3 == 0 ? 128 : 255);
        }
    auto tex = r.CreateTexture(img, "atlas");
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(img.rgba.data(), img.width, img.height, 32, img.width * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surf, nullptr);
    SDL_Texture* own = SDL_CreateTextureFromSurface(sdl, surf);
    SDL_FreeSurface(surf);
    ASSERT_NE(own, nullptr);

    struct Case {
        Rect src;
        Vec2 center, size, pivot;
        float rotation;
        bool flipX, flipY;
        Color color;
        BlendMode blend;
    };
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
    };
    auto drawScene = [&](bool direct) {
        r.BeginFrame(Color::FromBytes(30, 60, 90, 255));
        for (int pass = 0; pass < 2; ++pass)
            for (const Case& c : cases) {
                const Vec2 at = c.center + Vec2(0, pass * 110.f);
                if (!direct) {
                    DrawQuad q;
                    q.texture = tex.get();
                    q.src = c.src;
                    q.center = at;
                    q.size = c.size;
                    q.pivot = c.pivot;
                    q.rotation = c.rotation;
                    q.flipX = c.flipX;
                    q.flipY = c.flipY;
                    q.color = c.color;
                    q.blend = c.blend;
                    r.Draw(q);
                    continue;
                }
                const SDL_Rect src{static_cast<int>(c.src.x), static_cast<int>(c.src.y), static_cast<int>(c.src.width),
                                   static_cast<int>(c.src.height)};
                const SDL_FRect dst{at.x - c.pivot.x * c.size.x, at.y - c.pivot.y * c.size.y, c.size.x, c.size.y};
                const SDL_FPoint pivot{c.pivot.x * dst.w, c.pivot.y * dst.h};
                SDL_SetTextureColorMod(own, c.color.R8(), c.color.G8(), c.color.B8());
                SDL_SetTextureAlphaMod(own, c.color.A8());
                SDL_SetTextureBlendMode(own, c.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD
                                             : c.blend == BlendMode::None   ? SDL_BLENDMODE_NONE
                                                                            : SDL_BLENDMODE_BLEND);
                const int flip = (c.flipX ? SDL_FLIP_HORIZONTAL : 0) | (c.flipY ? SDL_FLIP_VERTICAL : 0);
                SDL_RenderCopyExF(sdl, own, &src, &dst, c.rotation, &pivot, static_cast<SDL_RendererFlip>(flip));
            }
        r.EndFrame();
        Image shot;
        EXPECT_TRUE(r.ReadPixels(shot));
        return shot;
    };
    const Image theirs = drawScene(true), ours = drawScene(false);
    SDL_DestroyTexture(own);
    ASSERT_EQ(ours.width, theirs.width);
    ASSERT_EQ(ours.height, theirs.height);
    int differ = 0, drawn = 0;
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            if (ours.PixelAt(x, y) != theirs.PixelAt(x, y)) ++differ;
            if (theirs.PixelAt(x, y) != Color::FromBytes(30, 60, 90, 255)) ++drawn;
        }
    EXPECT_GT(drawn, 10000);
    EXPECT_EQ(differ, 0);
}

}  // namespace
