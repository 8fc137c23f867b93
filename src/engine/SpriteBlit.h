#pragma once
// Sprite copies drawn by the software renderer onto its 32-bit RGBA screen. Each row of a copy is kept as runs:
// long stretches of opaque pixels are copied, long stretches of transparent ones skipped, the rest blended four
// pixels at a time (a blend gives opaque and transparent pixels as a copy and a skip would).
//
// SDL's software blitter blends such a sprite at about 1.6 ns a pixel, transparent and opaque pixels included,
// which made most of the drawing time of a crowded frame (about 4 of 7 ms with 100 players in view). The blend
// here gives exactly the pixels SDL's blitter gives for a 32-bit source with per-pixel alpha over a surface of
// the same layout: SDL stays the reference (the renderer compares the two when it starts and leaves every blit
// to SDL if they differ, and the tests compare every combination of source, alpha and screen value) and the
// path for every other case (turned, tinted by alpha, additive, off-screen targets, windows).
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// A rectangle of whole pixels: [x0, x1) x [y0, y1).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class RunSprite {
public:
    // From w x h pixels of 4 bytes (R, G, B, A), rows `pitch` bytes apart.
    RunSprite(const uint8_t* rgba, int w, int h, size_t pitch);
    // The same from w x h pixels as little-endian words, rows packed, that fill(pixels) writes (every one of them)
    // into the sprite's own room.
    template <std::invocable<uint32_t*> Fill>
    RunSprite(int w, int h, Fill&& fill) : m_w(std::max(w, 0)), m_h(std::max(h, 0)) {
        m_px.reset(new uint32_t[static_cast<size_t>(m_w) * m_h]);
        fill(m_px.get());
        Cut();
    }
    // w x h pixels of one colour (R, G, B, A bytes of the little-endian word), kept as that colour alone: a
    // copy is a fill and a blend works out each distinct screen value once.
    RunSprite(uint32_t colour, int w, int h);

    int width() const { return m_w; }
    int height() const { return m_h; }
    // The sprite's pixels as given, rows of width() pixels (made on first use for a sprite of one colour).
    const uint32_t* pixels() const;
    // Every pixel is opaque.
    bool opaque() const { return m_opaque; }

    // Draws the sprite with its top left corner at (x, y) onto `dst` (4 bytes a pixel, R, G, B, A; rows `pitch`
    // bytes apart), within `clip` only. copyAll: every pixel is copied as it is (no blending). fade below 255:
    // every pixel drawn is faded and blended (BlendFadedOver). swapped: the partly transparent pixels are blended
    // by BlendSwappedOver (SDL's blend of a source in the other order of red and blue) rather than by BlendOver.
    void DrawOnto(uint8_t* dst, size_t pitch, int x, int y, const PixelRect& clip, bool copyAll = false,
                  unsigned fade = 255, bool swapped = false) const;

private:
    struct Run {  // eight bytes
        int32_t x;
        uint32_t n : 31;
        uint32_t blend : 1;
    };
    void Cut();  // the runs of m_px
    void DrawOneColour(uint8_t* dst, size_t pitch, int64_t left, int64_t right, int64_t top, int64_t bottom,
                       bool copyAll, unsigned fade) const;

    int m_w, m_h;
    bool m_opaque = true;
    bool m_oneColour = false;
    uint32_t m_colour = 0;
    mutable std::unique_ptr<uint32_t[]> m_px;
    std::vector<Run> m_runs;
    std::vector<uint32_t> m_rowFirst;  // the runs of row y are m_runs[m_rowFirst[y] .. m_rowFirst[y + 1])
};

// n pixels of src (R, G, B, A bytes) blended over dst as SDL's software blitter blends a source with per-pixel
// alpha over a surface of the same layout: alpha 0 leaves dst, 255 copies src, any other alpha a gives each colour
// channel (s * a >> 8) + (d * (255 - a) >> 8) and the alpha (255 * a >> 8) + (d * (255 - a) >> 8).
void BlendOver(uint32_t* dst, const uint32_t* src, size_t n);
// The same one pixel at a time, without vector instructions (the reference of the fast path, and its tail).
void BlendOverPlain(uint32_t* dst, const uint32_t* src, size_t n);
// n pixels of src faded by `fade` (0-254: the draw's alpha) blended over dst, as SDL's software blitter blends a
// source with per-pixel alpha under an alpha modulation: the alpha a = alpha * fade / 255, then each colour channel
// s * a / 255 + (255 - a) * d / 255 and the alpha a + (255 - a) * d / 255 (whole-number divisions).
void BlendFadedOver(uint32_t* dst, const uint32_t* src, size_t n, unsigned fade);
// n pixels of src blended over dst as SDL's software blitter blends a source with per-pixel alpha whose layout has
// red and blue the other way round from dst's (src given here in dst's layout): alpha 0 leaves dst, 255 copies
// src, any other alpha a gives each colour channel (s * a + d * (256 - a)) >> 8 and the alpha
// a + ((255 - a) * d >> 8).
void BlendSwappedOver(uint32_t* dst, const uint32_t* src, size_t n);
// The same one pixel at a time, without vector instructions.
void BlendSwappedOverPlain(uint32_t* dst, const uint32_t* src, size_t n);

}  // namespace engine
