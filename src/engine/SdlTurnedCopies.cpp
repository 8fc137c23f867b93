#include "engine/SdlTurnedCopies.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// Copies and turns not drawn for this many frames are forgotten.
constexpr uint64_t kKeepFrames = 2;
// Turns whose sprite reaches farther than this many pixels from its pivot are left to SDL.
constexpr int kMaxReach = 1024;
constexpr size_t kMaxNumbered = 16;

// Red and blue of n pixels the other way round (four at a time where the processor has SSE2).
void SwapRedBlue(uint32_t* px, size_t n) {
    size_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xff00ff00u)), low = _mm_set1_epi32(0xff);
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i));
        const __m128i out = _mm_or_si128(_mm_and_si128(p, keep), _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 16), low),
                                                                             _mm_slli_epi32(_mm_and_si128(p, low), 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px + i), out);
    }
#endif
    for (; i < n; ++i) px[i] = (px[i] & 0xff00ff00u) | ((px[i] >> 16) & 0xffu) | ((px[i] & 0xffu) << 16);
}

// The first of row[from..to] that is not 0 (to + 1 for none).
int FirstSet(const uint32_t* row, int from, int to) {
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i zero = _mm_setzero_si128();
    while (from + 3 <= to &&
           _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + from)), zero)) == 0xffff)
        from += 4;
#endif
    while (from <= to && row[from] == 0) ++from;
    return from;
}

size_t Mix(size_t h, uint64_t v) { return h ^ (std::hash<uint64_t>{}(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); }

}  // namespace

size_t SdlTurnedCopies::TurnHash::operator()(const Turn& t) const {
    size_t h = Mix(0, (uint64_t(uint32_t(t.w)) << 32) | uint32_t(t.h));
    h = Mix(h, std::bit_cast<uint64_t>(t.angle));
    h = Mix(h, (uint64_t(std::bit_cast<uint32_t>(t.cx)) << 32) | std::bit_cast<uint32_t>(t.cy));
    return Mix(h, uint64_t(t.flip));
}

size_t SdlTurnedCopies::CopyHash::operator()(const CopyKey& k) const { return Mix(TurnHash{}(k.turn), k.sprite); }

SdlTurnedCopies::SdlTurnedCopies() = default;

SdlTurnedCopies::~SdlTurnedCopies() {
    for (auto& n : m_numbered) SDL_DestroyTexture(n.tex);
    if (m_scratchRenderer) SDL_DestroyRenderer(m_scratchRenderer);
    if (m_scratch) SDL_FreeSurface(m_scratch);
}

const SdlTurnedCopies::Copy* SdlTurnedCopies::Find(uint64_t sprite, const Turn& turn, const Pixels& pixels,
                                                   int scaleMode) {
    const CopyKey key{sprite, turn};
    if (auto it = m_copies.find(key); it != m_copies.end()) {
        it->second.lastUse = m_frame;
        return &it->second;
    }
    const Map& map = MapOf(turn, scaleMode);
    if (!map.usable || !pixels.data) return nullptr;
    std::vector<uint32_t> turned(map.from.size(), 0);
    const bool packed = pixels.pitch == static_cast<size_t>(turn.w) * 4;
    for (const Map::Span& span : map.spans) {
        const int32_t* from = map.from.data() + span.at;
        uint32_t* to = turned.data() + span.at;
        for (uint32_t i = 0; i < span.n; ++i) {
            const auto f = static_cast<size_t>(from[i]);
            const size_t at = packed ? f * 4 : f / static_cast<size_t>(turn.w) * pixels.pitch + f % static_cast<size_t>(turn.w) * 4;
            std::memcpy(&to[i], pixels.data + at, 4);
        }
    }
    if (pixels.swapRedBlue) SwapRedBlue(turned.data(), turned.size());  // the pixels no turn names stay clear
    Copy copy;
    copy.x = map.x;
    copy.y = map.y;
    copy.runs = std::make_shared<const RunSprite>(std::move(turned), map.w, map.h);
    copy.lastUse = m_frame;
    return &m_copies.emplace(key, std::move(copy)).first->second;
}

void SdlTurnedCopies::EndFrame() {
    ++m_frame;
    std::erase_if(m_copies, [&](const auto& c) { return c.second.lastUse + kKeepFrames < m_frame; });
    std::erase_if(m_maps, [&](const auto& m) { return m.second.lastUse + kKeepFrames < m_frame; });
}

const SdlTurnedCopies::Map& SdlTurnedCopies::MapOf(const Turn& turn, int scaleMode) {
    auto [it, added] = m_maps.try_emplace(turn);
    Map& map = it->second;
    map.lastUse = m_frame;
    if (added) map.usable = Measure(turn, scaleMode, map);
    return map;
}

// SDL turns a texture of the sprite's size whose pixels hold their own numbers (opaque) into a clear scratch
// surface; each pixel it wrote names the sprite's pixel it took.
bool SdlTurnedCopies::Measure(const Turn& t, int scaleMode, Map& out) {
    if (scaleMode != SDL_ScaleModeNearest) return false;
    if (t.w <= 0 || t.h <= 0 || int64_t{t.w} * t.h >= (int64_t{1} << 24) - 1) return false;
    if (!std::isfinite(t.angle) || !std::isfinite(t.cx) || !std::isfinite(t.cy)) return false;
    // The turned sprite lies within the circle about the pivot through its farthest corner.
    const double fx = std::max(std::fabs(t.cx), std::fabs(t.w - t.cx)), fy = std::max(std::fabs(t.cy), std::fabs(t.h - t.cy));
    const double reach = std::ceil(std::sqrt(fx * fx + fy * fy)) + 2;
    if (!(reach < kMaxReach)) return false;
    const int r = static_cast<int>(reach), side = 2 * r + 6;
    // The draw's corner, so that the pivot lies in the middle of the scratch square.
    const int ox = r + 2 - static_cast<int>(std::floor(t.cx)), oy = r + 2 - static_cast<int>(std::floor(t.cy));
    if (!m_scratch || m_scratch->w < side || m_scratch->h < side) {
        const int grown = std::max(side, m_scratch ? std::max(m_scratch->w, m_scratch->h) : 64);
        if (m_scratchRenderer) SDL_DestroyRenderer(m_scratchRenderer);
        if (m_scratch) SDL_FreeSurface(m_scratch);
        for (auto& n : m_numbered) SDL_DestroyTexture(n.tex);
        m_numbered.clear();
        m_scratchRenderer = nullptr;
        m_scratch = SDL_CreateRGBSurfaceWithFormat(0, grown, grown, 32, SDL_PIXELFORMAT_ARGB8888);
        if (m_scratch) {
            for (int y = 0; y < m_scratch->h; ++y)
                std::memset(static_cast<uint8_t*>(m_scratch->pixels) + static_cast<size_t>(y) * m_scratch->pitch, 0,
                            static_cast<size_t>(m_scratch->w) * 4);
            m_scratchRenderer = SDL_CreateSoftwareRenderer(m_scratch);
        }
        if (!m_scratchRenderer) {
            if (m_scratch) SDL_FreeSurface(m_scratch);
            m_scratch = nullptr;
            return false;
        }
    }
    SDL_Texture* numbered = Numbered(t.w, t.h);
    if (!numbered) return false;
    auto* base = static_cast<uint8_t*>(m_scratch->pixels);
    const auto pitch = static_cast<size_t>(m_scratch->pitch);
    // The scratch surface is clear outside what the last turn drew (cleared after it was read). SDL draws a turn
    // within the turned rectangle's bounds: those (either way round, with a margin) are read, and a clear ring
    // around them shows that the turn drew nothing beyond (what a turn draws hangs together).
    int b0 = side, b1 = 0, c0 = side, c1 = 0;
    {
        const double rad = t.angle * 3.14159265358979323846 / 180, cs = std::fabs(std::cos(rad)), sn = std::fabs(std::sin(rad));
        const double px = ox + static_cast<double>(t.cx), py = oy + static_cast<double>(t.cy);
        // The corners about the pivot turned either way lie within |x| cs + |y| sn across, |x| sn + |y| cs down.
        const double ax = std::max(std::fabs(t.cx), std::fabs(t.w - t.cx)), ay = std::max(std::fabs(t.cy), std::fabs(t.h - t.cy));
        const double hx = ax * cs + ay * sn + 4, hy = ax * sn + ay * cs + 4;
        b0 = std::max(1, static_cast<int>(std::floor(px - hx))), b1 = std::min(side - 2, static_cast<int>(std::ceil(px + hx)));
        c0 = std::max(1, static_cast<int>(std::floor(py - hy))), c1 = std::min(side - 2, static_cast<int>(std::ceil(py + hy)));
    }
    const SDL_FRect dst{static_cast<float>(ox), static_cast<float>(oy), static_cast<float>(t.w), static_cast<float>(t.h)};
    const SDL_FPoint pivot{t.cx, t.cy};
    SDL_RenderSetClipRect(m_scratchRenderer, nullptr);
    if (SDL_RenderCopyExF(m_scratchRenderer, numbered, nullptr, &dst, t.angle, &pivot,
                          static_cast<SDL_RendererFlip>(t.flip)) != 0)
        return false;
    SDL_RenderFlush(m_scratchRenderer);
    // The surface's rows are whole 32-bit pixels (SDL aligns them).
    auto row = [&](int y) { return reinterpret_cast<uint32_t*>(base + y * pitch); };
    // Clears what was read (the ring included), or the whole surface when the turn may have drawn beyond it.
    auto clear = [&](bool whole) {
        const int x0 = whole ? 0 : b0 - 1, x1 = whole ? m_scratch->w - 1 : b1 + 1;
        const int y0 = whole ? 0 : c0 - 1, y1 = whole ? m_scratch->h - 1 : c1 + 1;
        for (int y = y0; y <= y1; ++y) std::memset(row(y) + x0, 0, static_cast<size_t>(x1 - x0 + 1) * 4);
    };
    bool ringClear = b0 <= b1 && c0 <= c1;
    for (int x = b0 - 1; ringClear && x <= b1 + 1; ++x) ringClear = row(c0 - 1)[x] == 0 && row(c1 + 1)[x] == 0;
    for (int y = c0; ringClear && y <= c1; ++y) ringClear = row(y)[b0 - 1] == 0 && row(y)[b1 + 1] == 0;
    if (!ringClear) {
        clear(true);
        return false;  // left to SDL
    }
    int x0 = side, y0 = side, x1 = -1, y1 = -1;
    for (int y = c0; y <= c1; ++y) {
        const uint32_t* r = row(y);
        int last = b1;
        const int first = FirstSet(r, b0, b1);
        if (first > b1) continue;
        while (r[last] == 0) --last;
        x0 = std::min(x0, first), x1 = std::max(x1, last), y0 = std::min(y0, y), y1 = y;
    }
    const bool usable = [&] {
        if (x1 < 0) return false;  // nothing drawn: left to SDL
        out.x = x0 - ox;
        out.y = y0 - oy;
        out.w = x1 - x0 + 1;
        out.h = y1 - y0 + 1;
        out.from.assign(static_cast<size_t>(out.w) * out.h, -1);
        out.spans.clear();
        const uint32_t count = static_cast<uint32_t>(t.w * t.h);
        for (int y = y0; y <= y1; ++y) {
            const uint32_t* r = row(y);
            const size_t rowAt = static_cast<size_t>(y - y0) * out.w;
            int32_t* to = out.from.data() + rowAt;
            for (int x = x0; x <= x1;) {
                if (r[x] == 0) {
                    ++x;
                    continue;
                }
                // A stretch of numbered pixels: only whole ones (anything else would be a turn that mixes pixels).
                const int first = x;
                for (; x <= x1 && r[x] != 0; ++x) {
                    const uint32_t v = r[x];
                    if ((v >> 24) != 0xff || (v & 0xffffffu) == 0 || (v & 0xffffffu) > count) return false;
                    to[x - x0] = static_cast<int32_t>((v & 0xffffffu) - 1);
                }
                out.spans.push_back({static_cast<uint32_t>(rowAt + (first - x0)), static_cast<uint32_t>(x - first)});
            }
        }
        return true;
    }();
    clear(false);
    return usable;
}

SDL_Texture* SdlTurnedCopies::Numbered(int w, int h) {
    for (auto& n : m_numbered)
        if (n.w == w && n.h == h) {
            n.lastUse = m_frame;
            return n.tex;
        }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
        for (int x = 0; x < w; ++x) row[x] = 0xff000000u | static_cast<uint32_t>(y * w + x + 1);
    }
    SDL_Texture* tex = SDL_CreateTextureFromSurface(m_scratchRenderer, s);
    SDL_FreeSurface(s);
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
    if (m_numbered.size() >= kMaxNumbered) {
        auto oldest = std::min_element(m_numbered.begin(), m_numbered.end(),
                                       [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
        SDL_DestroyTexture(oldest->tex);
        m_numbered.erase(oldest);
    }
    m_numbered.push_back({w, h, tex, m_frame});
    return tex;
}

}  // namespace engine
