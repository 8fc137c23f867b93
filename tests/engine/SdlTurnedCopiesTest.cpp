// The kept turned copies of the software renderer made from a sprite's pixels in either of the layouts it is
// given in: rows packed (gathered through the turn's map) and rows with room between them (taken one by one).
// (RendererEdgesTest draws turned sprites from these copies against SDL's own turning.)
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/SdlTurnedCopies.h"

using namespace engine;

namespace {

// A sprite's copy turned by `turn` from `pixels`, its pixels as words, with where it lies.
struct Made {
    bool made = false;
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<uint32_t> px;
};
Made MadeFrom(SdlTurnedCopies& copies, uint64_t sprite, const SdlTurnedCopies::Turn& turn,
              const SdlTurnedCopies::Pixels& pixels) {
    Made m;
    const SdlTurnedCopies::Copy* copy = copies.Find(sprite, turn, pixels, SDL_ScaleModeNearest);
    if (!copy) return m;
    m.made = true;
    m.x = copy->x, m.y = copy->y, m.w = copy->runs->width(), m.h = copy->runs->height();
    m.px.assign(copy->runs->pixels(), copy->runs->pixels() + static_cast<size_t>(m.w) * m.h);
    return m;
}

// Turns of every kind (none, quarter turns, odd angles, pivots inside and outside, flips) of sprites with clear,
// opaque and partly transparent pixels: the copy of rows with room between them (the room holding other values)
// is the copy of the same rows packed, red and blue turned round or not; every pixel of a copy is clear or one
// of the sprite's own, and each turn holds some of them. A copy whose clear pixels were left as its room held
// them, or a row read at the wrong place, differs.
TEST(SdlTurnedCopiesTest, ACopyOfRowsWithRoomBetweenThemIsTheCopyOfTheRowsPacked) {
    struct Sized {
        int w, h;
    };
    struct TurnCase {
        double angle;
        float px, py;  // the pivot as a share of the size
        int flip;
    };
    const Sized sizes[] = {{1, 1}, {7, 3}, {16, 16}, {23, 40}};
    const TurnCase turns[] = {{0, 0.5f, 0.5f, 0},       {90, 0.5f, 0.5f, SDL_FLIP_HORIZONTAL},
                              {30, 0.f, 1.f, 0},         {137.5, 0.3f, 0.8f, SDL_FLIP_VERTICAL},
                              {-61, 1.4f, -0.2f, 0},     {205, 0.5f, 0.5f, SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL}};
    std::mt19937 rng(41);
    uint64_t sprite = 1;
    int made = 0;
    for (const Sized& s : sizes) {
        std::vector<uint32_t> packed(static_cast<size_t>(s.w) * s.h);
        for (auto& p : packed) {
            p = rng();
            const uint32_t pick = rng() % 3;
            if (pick == 0) p &= 0x00ffffffu;
            if (pick == 1) p |= 0xff000000u;
        }
        const int room = 5;  // pixels between one row's end and the next row
        std::vector<uint32_t> spaced(static_cast<size_t>(s.w + room) * s.h, 0xdeadbeefu);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                spaced[static_cast<size_t>(y) * (s.w + room) + x] = packed[static_cast<size_t>(y) * s.w + x];
        for (const TurnCase& t : turns)
            for (const bool swap : {false, true}) {
                SdlTurnedCopies copies;
                SdlTurnedCopies::Turn turn;
                turn.w = s.w, turn.h = s.h, turn.angle = t.angle, turn.flip = t.flip;
                turn.cx = t.px * static_cast<float>(s.w), turn.cy = t.py * static_cast<float>(s.h);
                SdlTurnedCopies::Pixels a{reinterpret_cast<const uint8_t*>(packed.data()), static_cast<size_t>(s.w) * 4,
                                          swap};
                SdlTurnedCopies::Pixels b{reinterpret_cast<const uint8_t*>(spaced.data()),
                                          static_cast<size_t>(s.w + room) * 4, swap};
                const Made fromPacked = MadeFrom(copies, sprite++, turn, a);
                const Made fromSpaced = MadeFrom(copies, sprite++, turn, b);
                const std::string what = std::to_string(s.w) + " x " + std::to_string(s.h) + " turned " +
                                         std::to_string(t.angle) + " flip " + std::to_string(t.flip) +
                                         (swap ? " swapped" : "");
                // A turn SDL draws nothing of (a single pixel turned off its centre) is left to SDL either way.
                ASSERT_EQ(fromSpaced.made, fromPacked.made) << what;
                if (!fromPacked.made) continue;
                ++made;
                EXPECT_EQ(fromSpaced.x, fromPacked.x) << what;
                EXPECT_EQ(fromSpaced.y, fromPacked.y) << what;
                EXPECT_EQ(fromSpaced.w, fromPacked.w) << what;
                EXPECT_EQ(fromSpaced.h, fromPacked.h) << what;
                EXPECT_EQ(fromSpaced.px, fromPacked.px) << what;
                std::vector<uint32_t> own;
                for (uint32_t p : packed)
                    own.push_back(swap ? (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16) : p);
                std::sort(own.begin(), own.end());
                int named = 0;
                for (uint32_t p : fromPacked.px) {
                    if (p == 0) continue;
                    ++named;
                    EXPECT_TRUE(std::binary_search(own.begin(), own.end(), p)) << what << ": " << std::hex << p;
                }
                if (own.back() != 0) {
                    EXPECT_GT(named, 0) << what;
                }
            }
    }
    EXPECT_GE(made, 40);  // of 48
}

}  // namespace
