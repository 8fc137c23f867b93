// Quads that meet on the screen at fractional pixel positions (ground tiles at any camera scale).
#include <gtest/gtest.h>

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

}  // namespace
