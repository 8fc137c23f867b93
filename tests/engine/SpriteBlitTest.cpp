// The software renderer's own sprite blend against SDL's blitter, which stays the reference: every combination of
// source value, alpha and screen value blended both ways and compared byte for byte; a sprite's runs cut at a clip.
// (RendererEdgesTest draws whole scenes with the own loops and with SDL's.)
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/SpriteBlit.h"

using namespace engine;

namespace {

// SDL's software renderer, the reference: the test sprite (every source value across, every alpha down, in three
// channels that differ) as a blending texture (in textureFormat), drawn over a 256 x 256 screen of one value.
class SdlBlendReference {
public:
    explicit SdlBlendReference(uint32_t textureFormat = SDL_PIXELFORMAT_RGBA32) {
        screen = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
        sprite = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
        if (!screen || !sprite) return;
        m_sdl = SDL_CreateSoftwareRenderer(screen);
        if (!m_sdl) return;
        for (int a = 0; a < 256; ++a)
            for (int v = 0; v < 256; ++v) {
                auto* p = static_cast<uint8_t*>(sprite->pixels) + a * sprite->pitch + v * 4;
                p[0] = static_cast<uint8_t>(v);
                p[1] = static_cast<uint8_t>(255 - v);
                p[2] = static_cast<uint8_t>(v ^ 0x55);
                p[3] = static_cast<uint8_t>(a);
            }
        SDL_Surface* laid = textureFormat == sprite->format->format ? nullptr
                                                                    : SDL_ConvertSurfaceFormat(sprite, textureFormat, 0);
        m_tex = SDL_CreateTextureFromSurface(m_sdl, laid ? laid : sprite);
        if (laid) SDL_FreeSurface(laid);
        uint32_t made = 0;
        if (m_tex && (SDL_QueryTexture(m_tex, &made, nullptr, nullptr, nullptr) != 0 || made != textureFormat)) {
            SDL_DestroyTexture(m_tex);
            m_tex = nullptr;
        }
        if (m_tex) SDL_SetTextureBlendMode(m_tex, SDL_BLENDMODE_BLEND);
    }
    ~SdlBlendReference() {
        if (m_tex) SDL_DestroyTexture(m_tex);
        if (m_sdl) SDL_DestroyRenderer(m_sdl);
        if (sprite) SDL_FreeSurface(sprite);
        if (screen) SDL_FreeSurface(screen);
    }
    SdlBlendReference(const SdlBlendReference&) = delete;
    SdlBlendReference& operator=(const SdlBlendReference&) = delete;

    bool ready() const { return m_tex != nullptr; }
    // The screen filled with px, then the sprite drawn over it by SDL, faded by fade.
    void Draw(uint32_t px, uint8_t fade = 255) {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                std::memcpy(static_cast<uint8_t*>(screen->pixels) + y * screen->pitch + x * 4, &px, 4);
        SDL_SetTextureAlphaMod(m_tex, fade);
        SDL_RenderCopy(m_sdl, m_tex, nullptr, nullptr);
        SDL_RenderFlush(m_sdl);
    }
    const uint32_t* spriteRow(int y) const {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(sprite->pixels) + y * sprite->pitch);
    }
    const uint8_t* screenRow(int y) const { return static_cast<const uint8_t*>(screen->pixels) + y * screen->pitch; }

    SDL_Surface* screen = nullptr;
    SDL_Surface* sprite = nullptr;

private:
    SDL_Renderer* m_sdl = nullptr;
    SDL_Texture* m_tex = nullptr;
};

// Every source value x alpha x screen value of the colour channels, and every source alpha x screen alpha: a
// sprite of 256 x 256 (value across, alpha down) blended by SDL over a screen of one value per pass, 256 passes.
// SDL blends the sprite in the screen's layout (BlendOver) and in the layout with red and blue the other way
// round, which it turns sprites in (BlendSwappedOver); the own loops blend the same pixels in the screen's layout.
struct LayoutCase {
    uint32_t textureFormat;
    void (*fast)(uint32_t*, const uint32_t*, size_t);
    void (*plain)(uint32_t*, const uint32_t*, size_t);
};

class SpriteBlitLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(SpriteBlitLayoutTest, BlendGivesSdlsPixelsForEveryValueAlphaAndScreenValue) {
    SdlBlendReference sdl(GetParam().textureFormat);
    ASSERT_TRUE(sdl.ready());
    // fast: whole rows (eight pixels at a time where the processor can); fours: the same in pieces of four
    // pixels, which take the loop of four at a time on every processor.
    std::vector<uint32_t> fast(256 * 256), fours(256 * 256), plain(256 * 256);
    long differ = 0, differFours = 0, differPlain = 0, changed = 0;
    for (int d = 0; d < 256; ++d) {
        const auto alpha = static_cast<uint8_t>(d * 37 + 11);  // every screen alpha once over the passes
        const uint8_t under[4] = {static_cast<uint8_t>(d), static_cast<uint8_t>(255 - d),
                                  static_cast<uint8_t>(d ^ 0xaa), alpha};
        uint32_t px;
        std::memcpy(&px, under, 4);
        std::fill(fast.begin(), fast.end(), px);
        std::fill(fours.begin(), fours.end(), px);
        std::fill(plain.begin(), plain.end(), px);
        sdl.Draw(px);
        for (int y = 0; y < 256; ++y) {
            const auto* row = sdl.spriteRow(y);
            GetParam().fast(fast.data() + y * 256, row, 256);
            for (int x = 0; x < 256; x += 4) GetParam().fast(fours.data() + y * 256 + x, row + x, 4);
            GetParam().plain(plain.data() + y * 256, row, 256);
            const auto* theirs = sdl.screenRow(y);
            for (int i = 0; i < 256 * 4; ++i) {
                differ += theirs[i] != reinterpret_cast<const uint8_t*>(fast.data() + y * 256)[i];
                differFours += theirs[i] != reinterpret_cast<const uint8_t*>(fours.data() + y * 256)[i];
                differPlain += theirs[i] != reinterpret_cast<const uint8_t*>(plain.data() + y * 256)[i];
                changed += theirs[i] != under[i % 4];
            }
        }
    }
    EXPECT_GT(changed, 40000000);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(differFours, 0);
    EXPECT_EQ(differPlain, 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SpriteBlitLayoutTest,
                         testing::Values(LayoutCase{SDL_PIXELFORMAT_RGBA32, BlendOver, BlendOverPlain},
                                         LayoutCase{SDL_PIXELFORMAT_ARGB8888, BlendSwappedOver, BlendSwappedOverPlain}),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                             return info.param.textureFormat == SDL_PIXELFORMAT_RGBA32 ? std::string("ScreensLayout")
                                                                                       : std::string("RedAndBlueSwapped");
                         });

// A sprite faded by the draw's alpha: every source value x alpha at a spread of fades and screen values, and
// a sprite's runs drawn faded (its opaque runs blend too).
TEST(SpriteBlitTest, FadedBlendGivesSdlsPixels) {
    SdlBlendReference sdl;
    ASSERT_TRUE(sdl.ready());
    const RunSprite runs(static_cast<const uint8_t*>(sdl.sprite->pixels), 256, 256,
                         static_cast<size_t>(sdl.sprite->pitch));
    std::vector<uint32_t> ours(256 * 256), drawn(256 * 256);
    long differ = 0, differRuns = 0, changed = 0;
    for (const unsigned fade : {0u, 1u, 2u, 77u, 128u, 140u, 200u, 253u, 254u})
        for (int d = 0; d < 256; d += 15) {
            const auto alpha = static_cast<uint8_t>(d * 37 + 11);
            const uint8_t under[4] = {static_cast<uint8_t>(d), static_cast<uint8_t>(255 - d),
                                      static_cast<uint8_t>(d ^ 0xaa), alpha};
            uint32_t px;
            std::memcpy(&px, under, 4);
            std::fill(ours.begin(), ours.end(), px);
            std::fill(drawn.begin(), drawn.end(), px);
            sdl.Draw(px, static_cast<uint8_t>(fade));
            runs.DrawOnto(reinterpret_cast<uint8_t*>(drawn.data()), 256 * 4, 0, 0, PixelRect{0, 0, 256, 256}, false,
                          fade);
            for (int y = 0; y < 256; ++y) {
                const auto* row = sdl.spriteRow(y);
                BlendFadedOver(ours.data() + y * 256, row, 256, fade);
                const auto* theirs = sdl.screenRow(y);
                for (int i = 0; i < 256 * 4; ++i) {
                    differ += theirs[i] != reinterpret_cast<const uint8_t*>(ours.data() + y * 256)[i];
                    differRuns += theirs[i] != reinterpret_cast<const uint8_t*>(drawn.data() + y * 256)[i];
                    changed += theirs[i] != under[i % 4];
                }
            }
        }
    EXPECT_GT(changed, 10000000);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(differRuns, 0);
}

// Runs of every length at every offset: the vector loop's tail and the runs' cuts at the clip.
TEST(SpriteBlitTest, RunsDrawTheSpriteAsABlendOfEveryPixelWithinTheClip) {
    std::mt19937 rng(19);
    for (int w = 1; w <= 23; ++w) {
        const int h = 3;
        std::vector<uint32_t> sprite(static_cast<size_t>(w) * h);
        for (auto& p : sprite) {
            p = rng();
            const uint32_t pick = rng() % 4;  // runs of transparent and opaque pixels among partly transparent ones
            if (pick == 0) p &= 0x00ffffffu;
            if (pick == 1) p |= 0xff000000u;
        }
        // Opaque and transparent stretches long enough for runs of their own.
        for (int x = 0; x < w && x < 6; ++x) sprite[static_cast<size_t>(w) + x] |= 0xff000000u;
        for (int x = 0; x < w && x < 5; ++x) sprite[static_cast<size_t>(2) * w + w - 1 - x] &= 0x00ffffffu;
        const RunSprite runs(reinterpret_cast<const uint8_t*>(sprite.data()), w, h, static_cast<size_t>(w) * 4);
        for (int at = -w; at <= 6; ++at) {
            constexpr int kW = 32, kH = 8;
            std::vector<uint32_t> screen(kW * kH), want;
            for (auto& p : screen) p = rng();
            want = screen;
            const PixelRect clip{1, 1, 29, 3};
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int sx = at + x, sy = y;
                    if (sx >= clip.x0 && sx < clip.x1 && sy >= clip.y0 && sy < clip.y1)
                        BlendOverPlain(&want[sy * kW + sx], &sprite[static_cast<size_t>(y) * w + x], 1);
                }
            runs.DrawOnto(reinterpret_cast<uint8_t*>(screen.data()), kW * 4, at, 0, clip);
            EXPECT_EQ(screen, want) << "width " << w << " at " << at;
        }
    }
}

// Rows of long and short stretches (opaque, transparent, partly transparent, of 1 to 40 pixels, at the row's
// edges and inside it), as sprites are cut into copies, skips and blends of whole fours: drawn whole and cut at
// every side by the clip, blended in both layouts and faded, each gives what a blend of every pixel gives (the
// same pixels taken twice or left out would show).
TEST(SpriteBlitTest, RunsOfLongAndShortStretchesDrawEveryPixelOnce) {
    std::mt19937 rng(23);
    struct Mode {
        const char* name;
        unsigned fade;
        bool swapped;
    };
    const Mode modes[] = {{"blend", 255, false}, {"swapped", 255, true}, {"faded", 140, false}};
    auto pixel = [&](int kind) {
        uint32_t p = rng();
        if (kind == 0) p &= 0x00ffffffu;
        if (kind == 1) p |= 0xff000000u;
        if (kind == 2 && ((p >> 24) == 0 || (p >> 24) == 255)) p = (p & 0x00ffffffu) | 0x80000000u;
        return p;
    };
    for (int sprite = 0; sprite < 60; ++sprite) {
        const int w = 1 + static_cast<int>(rng() % 90), h = 6;
        std::vector<uint32_t> px(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w;) {
                const int kind = static_cast<int>(rng() % 3);
                const int n = 1 + static_cast<int>(rng() % (rng() % 2 ? 40 : 5));
                for (int i = 0; i < n && x < w; ++i, ++x) px[static_cast<size_t>(y) * w + x] = pixel(kind);
            }
        const RunSprite runs(reinterpret_cast<const uint8_t*>(px.data()), w, h, static_cast<size_t>(w) * 4);
        constexpr int kW = 128, kH = 10;
        const PixelRect clips[] = {{0, 0, kW, kH}, {5, 2, 60, 7}, {0, 0, 17, kH}, {23, 0, kW, 4}};
        for (const Mode& mode : modes)
            for (const PixelRect& clip : clips)
                for (int at : {0, 2, 7, 20 - w, kW - w}) {
                    std::vector<uint32_t> screen(kW * kH), want;
                    for (auto& p : screen) p = rng() | 0xff000000u;
                    want = screen;
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            const int sx = at + x, sy = y + 1;
                            if (sx < clip.x0 || sx >= clip.x1 || sy < clip.y0 || sy >= clip.y1) continue;
                            uint32_t* d = &want[sy * kW + sx];
                            const uint32_t* from = &px[static_cast<size_t>(y) * w + x];
                            if (mode.fade < 255)
                                BlendFadedOver(d, from, 1, mode.fade);
                            else if (mode.swapped)
                                BlendSwappedOverPlain(d, from, 1);
                            else
                                BlendOverPlain(d, from, 1);
                        }
                    runs.DrawOnto(reinterpret_cast<uint8_t*>(screen.data()), kW * 4, at, 1, clip, false, mode.fade,
                                  mode.swapped);
                    ASSERT_EQ(screen, want) << mode.name << ", width " << w << " at " << at << ", clip " << clip.x0
                                            << "," << clip.y0 << "-" << clip.x1 << "," << clip.y1;
                }
    }
}

// Rows of stretches about the cutter's lengths (opaque and transparent stretches of 15, 16 and 17 pixels, clear
// ones at either end of any length, single pixels between long stretches), in rows of 15 to 65 pixels (the widths
// about those cut from their kinds as words of bits), each row the pattern shifted by one more pixel: drawn whole,
// blended in both layouts, each gives what a blend of every pixel gives; a sprite is opaque only where every pixel is.
TEST(SpriteBlitTest, RowsCutAboutTheLongStretchesDrawEveryPixelOnce) {
    std::mt19937 rng(37);
    enum { kClear, kOpaque, kPart };
    struct Piece {
        int kind, n;
    };
    const std::vector<std::vector<Piece>> patterns = {
        {{kOpaque, 16}, {kPart, 1}},
        {{kOpaque, 15}, {kClear, 1}},
        {{kOpaque, 17}, {kClear, 16}, {kPart, 3}},
        {{kClear, 15}, {kOpaque, 16}, {kPart, 2}},
        {{kClear, 1}, {kOpaque, 40}, {kClear, 2}},
        {{kClear, 17}, {kPart, 5}, {kOpaque, 1}, {kClear, 16}},
        {{kPart, 7}, {kOpaque, 9}, {kClear, 8}},
        {{kOpaque, 64}},
        {{kClear, 64}},
        {{kClear, 3}, {kOpaque, 16}, {kClear, 16}, {kOpaque, 16}, {kPart, 1}},
    };
    auto pixel = [&](int kind) {
        uint32_t p = rng();
        if (kind == kClear) p &= 0x00ffffffu;
        if (kind == kOpaque) p |= 0xff000000u;
        if (kind == kPart && ((p >> 24) == 0 || (p >> 24) == 255)) p = (p & 0x00ffffffu) | 0x80000000u;
        return p;
    };
    for (const auto& pattern : patterns)
        for (int w : {15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65}) {
            const int h = 5;
            std::vector<int> kinds;
            while (kinds.size() < static_cast<size_t>(w + h))
                for (const Piece& piece : pattern) kinds.insert(kinds.end(), static_cast<size_t>(piece.n), piece.kind);
            std::vector<uint32_t> px(static_cast<size_t>(w) * h);
            bool opaque = true;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    px[static_cast<size_t>(y) * w + x] = pixel(kinds[static_cast<size_t>(x + y)]);
                    opaque = opaque && kinds[static_cast<size_t>(x + y)] == kOpaque;
                }
            const RunSprite runs(reinterpret_cast<const uint8_t*>(px.data()), w, h, static_cast<size_t>(w) * 4);
            ASSERT_EQ(runs.opaque(), opaque) << "width " << w;
            for (bool swapped : {false, true}) {
                constexpr int kW = 80, kH = 7;
                std::vector<uint32_t> screen(kW * kH), want;
                for (auto& p : screen) p = rng() | 0xff000000u;
                want = screen;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        uint32_t* d = &want[(y + 1) * kW + x + 3];
                        const uint32_t* from = &px[static_cast<size_t>(y) * w + x];
                        if (swapped)
                            BlendSwappedOverPlain(d, from, 1);
                        else
                            BlendOverPlain(d, from, 1);
                    }
                runs.DrawOnto(reinterpret_cast<uint8_t*>(screen.data()), kW * 4, 3, 1, PixelRect{0, 0, kW, kH}, false,
                              255, swapped);
                ASSERT_EQ(screen, want) << "width " << w << (swapped ? " swapped" : "") << ", pattern of "
                                        << pattern.size() << " pieces from " << pattern[0].kind << "x" << pattern[0].n;
            }
        }
}

// A sprite of one colour kept as that colour alone draws what the same sprite spelled out pixel by pixel draws:
// opaque, partly transparent and transparent colours, copied, blended and faded, over a screen of stretches of
// one value broken by single other values (the one-colour blend works out a value once per stretch), cut at a
// clip.
TEST(SpriteBlitTest, ASpriteOfOneColourDrawsAsItsPixelsWould) {
    std::mt19937 rng(7);
    constexpr int kW = 40, kH = 9, w = 23, h = 6;
    std::vector<uint32_t> under(kW * kH);
    for (size_t i = 0; i < under.size(); ++i)
        under[i] = (i % 11 == 3) ? rng() : (i / 17 % 2 ? 0x80402010u : 0xff1d2a38u);
    const PixelRect clip{2, 1, 37, 8};
    for (const uint32_t colour : {0xff101418u, 0x6433cc99u, 0x01ffffffu, 0x00ff00ffu})
        for (const unsigned fade : {255u, 254u, 140u, 1u, 0u})
            for (const bool copyAll : {false, true})
                for (const int at : {-5, 0, 3, 20}) {
                    const std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, colour);
                    const RunSprite spelled(reinterpret_cast<const uint8_t*>(pixels.data()), w, h,
                                            static_cast<size_t>(w) * 4);
                    const RunSprite one(colour, w, h);
                    EXPECT_EQ(one.opaque(), spelled.opaque());
                    std::vector<uint32_t> want = under, got = under;
                    spelled.DrawOnto(reinterpret_cast<uint8_t*>(want.data()), kW * 4, at, at / 4, clip, copyAll, fade);
                    one.DrawOnto(reinterpret_cast<uint8_t*>(got.data()), kW * 4, at, at / 4, clip, copyAll, fade);
                    EXPECT_EQ(got, want) << std::hex << colour << std::dec << " fade " << fade << " copy " << copyAll
                                         << " at " << at;
                    EXPECT_EQ(std::vector<uint32_t>(one.pixels(), one.pixels() + pixels.size()), pixels);
                }
}

}  // namespace

// Copies of whole rows (opaque sprites, and any sprite copied unblended), of every length about the copy's steps
// (eights, sixty-fours, a tail), drawn whole, off either side, and cut by clips at each side and inside: each
// gives the sprite's pixels within the clip and leaves every other pixel of the screen as it was (a step that
// copies too few, too many or from the wrong place would show).
TEST(SpriteBlitTest, CopiesOfWholeRowsCopyEveryPixelWithinTheClipOnce) {
    std::mt19937 rng(31);
    for (int w : {1, 7, 8, 9, 15, 16, 17, 40, 63, 64, 65, 71, 72, 79, 80, 81, 127, 128, 129, 136, 200})
        for (bool opaque : {true, false}) {
            const int h = 5;
            std::vector<uint32_t> px(static_cast<size_t>(w) * h);
            for (auto& p : px) p = opaque ? rng() | 0xff000000u : rng();
            const RunSprite runs(reinterpret_cast<const uint8_t*>(px.data()), w, h, static_cast<size_t>(w) * 4);
            ASSERT_EQ(runs.opaque(), opaque);
            constexpr int kW = 240, kH = 9;
            const PixelRect clips[] = {{0, 0, kW, kH}, {3, 2, 211, 6}, {0, 0, 9, kH}, {70, 0, kW, kH}, {12, 1, 13, 8}};
            for (const PixelRect& clip : clips)
                for (int at : {0, 1, 5, -3, kW - w, kW - w + 4, 31 - w}) {
                    std::vector<uint32_t> screen(kW * kH), want;
                    for (auto& p : screen) p = rng();
                    want = screen;
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            const int sx = at + x, sy = y + 2;
                            if (sx >= clip.x0 && sx < clip.x1 && sy >= clip.y0 && sy < clip.y1)
                                want[sy * kW + sx] = px[static_cast<size_t>(y) * w + x];
                        }
                    runs.DrawOnto(reinterpret_cast<uint8_t*>(screen.data()), kW * 4, at, 2, clip, !opaque);
                    ASSERT_EQ(screen, want) << "width " << w << (opaque ? " opaque" : " copied") << " at " << at
                                            << ", clip " << clip.x0 << "," << clip.y0 << "-" << clip.x1 << "," << clip.y1;
                }
        }
}
