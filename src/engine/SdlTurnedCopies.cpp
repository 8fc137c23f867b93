#include "engine/SdlTurnedCopies.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

// Eight pixels at a time where the processor has AVX2 (asked when first needed).
#if (defined(__SSE2__) || defined(_M_X64)) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define ENGINE_TURN_AVX2 1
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

// The first of row[from..to] that is not 0 (set) or that is 0 (!set); to + 1 for none.
template <bool Set>
int FirstWhere(const uint32_t* row, int from, int to) {
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i zero = _mm_setzero_si128();
    constexpr int kNoneWanted = Set ? 0xffff : 0;  // four pixels none of which is wanted
    // Eight at a time while eight are left: the two fours' pixels taken together (all clear: their or is clear;
    // none clear: neither has a clear one).
    while (from + 7 <= to) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + from));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + from + 4));
        const __m128i none = Set ? _mm_cmpeq_epi32(_mm_or_si128(a, b), zero)
                                 : _mm_or_si128(_mm_cmpeq_epi32(a, zero), _mm_cmpeq_epi32(b, zero));
        if (_mm_movemask_epi8(none) != kNoneWanted) break;
        from += 8;
    }
    while (from + 3 <= to &&
           _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + from)), zero)) ==
               kNoneWanted)
        from += 4;
#endif
    while (from <= to && (row[from] != 0) != Set) ++from;
    return from;
}
// The last of row[from..to] that is not 0; from - 1 for none.
int LastSet(const uint32_t* row, int from, int to) {
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i zero = _mm_setzero_si128();
    while (to - 3 >= from &&
           _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + to - 3)), zero)) ==
               0xffff)
        to -= 4;
#endif
    while (to >= from && row[to] == 0) --to;
    return to;
}

constexpr auto FirstSet = FirstWhere<true>;
constexpr auto FirstClear = FirstWhere<false>;

// The numbers of n written pixels of SDL's turn of the numbered sprite (opaque, 1 to count) as the sprite's
// pixels they name (0 to count - 1); false where one is anything else (a turn that mixes pixels).
bool NumbersPlain(const uint32_t* px, size_t n, int32_t* to, uint32_t count) {
    for (size_t i = 0; i < n; ++i) {
        const uint32_t v = px[i];
        if ((v >> 24) != 0xff || (v & 0xffffffu) == 0 || (v & 0xffffffu) > count) return false;
        to[i] = static_cast<int32_t>((v & 0xffffffu) - 1);
    }
    return true;
}

// n pixels of a sprite whose rows are packed, pixel from[i] of src for to[i] (clear where from[i] is -1); swap: red
// and blue the other way round.
void GatherPlain(uint32_t* to, const int32_t* from, size_t n, const uint32_t* src, bool swap) {
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = from[i] < 0 ? 0 : src[from[i]];
        to[i] = swap ? (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16) : p;
    }
}

#if ENGINE_TURN_AVX2
bool HaveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

[[gnu::target("avx2")]] bool NumbersWide(const uint32_t* px, size_t n, int32_t* to, uint32_t count) {
    const __m256i low = _mm256_set1_epi32(0xffffff), one = _mm256_set1_epi32(1);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i last = _mm256_set1_epi32(static_cast<int>(count));
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + i));
        const __m256i number = _mm256_and_si256(v, low);  // below 2^24: compared as signed
        const __m256i bad = _mm256_or_si256(
            _mm256_xor_si256(_mm256_cmpeq_epi32(_mm256_andnot_si256(low, v), opaque), _mm256_set1_epi32(-1)),
            _mm256_or_si256(_mm256_cmpgt_epi32(one, number), _mm256_cmpgt_epi32(number, last)));
        if (!_mm256_testz_si256(bad, bad)) return false;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), _mm256_sub_epi32(number, one));
    }
    return NumbersPlain(px + i, n - i, to + i, count);
}

[[gnu::target("avx2")]] bool NumbersAvx2(const uint32_t* px, size_t n, int32_t* to, uint32_t count) {
    if (n < 8) return NumbersPlain(px, n, to, count);
    // The last eight again where n is not a whole number of eights (the same pixels give the same numbers).
    return NumbersWide(px, n / 8 * 8, to, count) && (n % 8 == 0 || NumbersWide(px + n - 8, 8, to + n - 8, count));
}

[[gnu::target("avx2")]] void GatherWide(uint32_t* to, const int32_t* from, size_t n, const uint32_t* src, bool swap) {
    // Red and blue of each pixel the other way round, within each 32-bit lane.
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4,
                                           7, 10, 9, 8, 11, 14, 13, 12, 15);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        // The pixels no turn names (-1) are not read and stay clear.
        __m256i p = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(src), at,
                                                _mm256_cmpgt_epi32(at, _mm256_set1_epi32(-1)), 4);
        if (swap) p = _mm256_shuffle_epi8(p, order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), p);
    }
    GatherPlain(to + i, from + i, n - i, src, swap);
}

[[gnu::target("avx2")]] void GatherAvx2(uint32_t* to, const int32_t* from, size_t n, const uint32_t* src, bool swap) {
    if (n < 8) return GatherPlain(to, from, n, src, swap);
    // The last eight again where n is not a whole number of eights (gathered from src again, not from to).
    GatherWide(to, from, n / 8 * 8, src, swap);
    if (n % 8) GatherWide(to + n - 8, from + n - 8, 8, src, swap);
}
#endif

bool Numbers(const uint32_t* px, size_t n, int32_t* to, uint32_t count) {
#if ENGINE_TURN_AVX2
    if (HaveAvx2()) return NumbersAvx2(px, n, to, count);
#endif
    return NumbersPlain(px, n, to, count);
}

void Gather(uint32_t* to, const int32_t* from, size_t n, const uint32_t* src, bool swap) {
#if ENGINE_TURN_AVX2
    if (HaveAvx2()) return GatherAvx2(to, from, n, src, swap);
#endif
    GatherPlain(to, from, n, src, swap);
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
    // Rows packed and whole words (as the renderer keeps them): the whole rectangle gathered, red and blue turned
    // round on the way.
    const bool packed = pixels.pitch == static_cast<size_t>(turn.w) * 4 &&
                        reinterpret_cast<uintptr_t>(pixels.data) % alignof(uint32_t) == 0;
    auto fill = [&](uint32_t* to) {
        const size_t n = static_cast<size_t>(map.w) * map.h;
        if (packed)
            return Gather(to, map.from.get(), n, reinterpret_cast<const uint32_t*>(pixels.data), pixels.swapRedBlue);
        const auto w = static_cast<size_t>(turn.w);
        for (size_t i = 0; i < n; ++i) {
            to[i] = 0;  // the pixels no turn names stay clear
            if (map.from[i] < 0) continue;
            const auto f = static_cast<size_t>(map.from[i]);
            std::memcpy(&to[i], pixels.data + f / w * pixels.pitch + f % w * 4, 4);
        }
        if (pixels.swapRedBlue) SwapRedBlue(to, n);
    };
    Copy copy;
    copy.x = map.x;
    copy.y = map.y;
    copy.runs = std::make_shared<const RunSprite>(map.w, map.h, fill);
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
    // Each row's first and last pixel written (first > last for none), kept for the map's rows below.
    thread_local std::vector<std::pair<int, int>> written;
    written.resize(static_cast<size_t>(c1 - c0 + 1));
    int x0 = side, y0 = side, x1 = -1, y1 = -1;
    for (int y = c0; y <= c1; ++y) {
        const uint32_t* r = row(y);
        const int first = FirstSet(r, b0, b1);
        const int last = first > b1 ? b0 - 1 : LastSet(r, first, b1);
        written[static_cast<size_t>(y - c0)] = {first, last};
        if (first > b1) continue;
        x0 = std::min(x0, first), x1 = std::max(x1, last), y0 = std::min(y0, y), y1 = y;
    }
    const bool usable = [&] {
        if (x1 < 0) return false;  // nothing drawn: left to SDL
        out.x = x0 - ox;
        out.y = y0 - oy;
        out.w = x1 - x0 + 1;
        out.h = y1 - y0 + 1;
        // Every place of the map written once: -1 where the row is not written, else the pixel's number.
        out.from.reset(new int32_t[static_cast<size_t>(out.w) * out.h]);
        const uint32_t count = static_cast<uint32_t>(t.w * t.h);
        for (int y = y0; y <= y1; ++y) {
            const uint32_t* r = row(y);
            int32_t* to = out.from.get() + static_cast<size_t>(y - y0) * out.w - x0;  // to[x] for the row's x
            const auto [first, last] = written[static_cast<size_t>(y - c0)];
            if (first > last) {
                std::fill_n(to + x0, out.w, -1);
                continue;
            }
            std::fill_n(to + x0, first - x0, -1);
            for (int x = first; x <= last;) {
                // A stretch of numbered pixels: only whole ones (anything else would be a turn that mixes pixels).
                const int from = x;
                x = FirstClear(r, x, last);
                if (!Numbers(r + from, static_cast<size_t>(x - from), to + from, count)) return false;
                const int next = FirstSet(r, x, last);
                std::fill_n(to + x, next - x, -1);
                x = next;
            }
            std::fill_n(to + last + 1, x1 - last, -1);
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
