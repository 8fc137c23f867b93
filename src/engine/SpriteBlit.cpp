#include "engine/SpriteBlit.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ENGINE_BLIT_SSE2 1
#endif

#if defined(__GNUC__)
#define ENGINE_BLIT_INLINE [[gnu::always_inline]] inline
#define ENGINE_BLIT_LAMBDA_INLINE __attribute__((always_inline))
#else
#define ENGINE_BLIT_INLINE inline
#define ENGINE_BLIT_LAMBDA_INLINE
#endif

// Eight pixels at a time where the processor has AVX2 (asked when first needed): the same arithmetic in each
// 16-bit lane as four at a time.
#if ENGINE_BLIT_SSE2 && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define ENGINE_BLIT_AVX2 1
#define ENGINE_BLIT_AVX2_INLINE [[gnu::target("avx2"), gnu::always_inline]] inline
#endif

namespace engine {

namespace {

// One pixel in two 32-bit words of 16-bit lanes (red and blue, green and alpha): each lane's product fits
// (at most 255 * 255) and each lane's sum stays below 256, so the lanes never reach into each other.
inline uint32_t BlendPixel(uint32_t d, uint32_t s) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    constexpr uint32_t kLanes = 0x00ff00ffu;
    const uint32_t rest = 255 - a;
    const uint32_t rb = (((s & kLanes) * a) >> 8 & kLanes) + (((d & kLanes) * rest) >> 8 & kLanes);
    // The alpha lane takes 255 in place of the source's alpha.
    const uint32_t ga = (((((s >> 8) & 0xffu) | 0x00ff0000u) * a) >> 8 & kLanes) + ((((d >> 8) & kLanes) * rest) >> 8 & kLanes);
    return rb | (ga << 8);
}

// Writes `over` from to[i] on for as long as the pixels hold `under` (to[i] does); the index after the stretch.
inline size_t FillStretch(uint32_t* to, size_t i, size_t n, uint32_t under, uint32_t over) {
    to[i++] = over;
#if ENGINE_BLIT_SSE2
    const __m128i was = _mm_set1_epi32(static_cast<int>(under)), now = _mm_set1_epi32(static_cast<int>(over));
    while (i + 4 <= n) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(d, was)) != 0xffff) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), now);
        i += 4;
    }
#endif
    while (i < n && to[i] == under) to[i++] = over;
    return i;
}

}  // namespace

void BlendOverPlain(uint32_t* dst, const uint32_t* src, size_t n) {
    // Pixels are R, G, B, A bytes: alpha is the high byte of the little-endian word.
    static_assert(std::endian::native == std::endian::little);
    for (size_t i = 0; i < n; ++i) dst[i] = BlendPixel(dst[i], src[i]);
}

#if ENGINE_BLIT_SSE2
namespace {

// Blends four pixels at a time while four are left: pixels of alpha 0 and 255 are taken from dst and src, the
// others from mix(source, screen) of the four pixels as they lie. Returns the pixels done.
template <typename Mix>
ENGINE_BLIT_INLINE size_t BlendFours(uint32_t* dst, const uint32_t* src, size_t n, Mix mix) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xff000000u));
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i sa = _mm_and_si128(s, alphaBytes);
        const __m128i none = _mm_cmpeq_epi32(sa, zero);
        const __m128i full = _mm_cmpeq_epi32(sa, alphaBytes);
        if (_mm_movemask_epi8(none) == 0xffff) continue;
        __m128i out;
        if (_mm_movemask_epi8(full) == 0xffff) {
            out = s;
        } else {
            out = mix(s, d);
            out = _mm_or_si128(_mm_and_si128(full, s), _mm_andnot_si128(full, out));
            out = _mm_or_si128(_mm_and_si128(none, d), _mm_andnot_si128(none, out));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
    return i;
}

// Each pixel's alpha in both of its 16-bit lanes.
inline __m128i AlphaPairs(__m128i s) {
    const __m128i a = _mm_srli_epi32(s, 24);
    return _mm_or_si128(a, _mm_slli_epi32(a, 16));
}

}  // namespace
#endif

namespace {

// The blends below, inlined into the runs' loop (a call per run was a good part of a short run's cost).
ENGINE_BLIT_INLINE void BlendOverRun(uint32_t* dst, const uint32_t* src, size_t n) {
#if ENGINE_BLIT_SSE2
    // The pixels stay as they lie: red and blue in the 16-bit lanes of one word, green and alpha in those of
    // another. A channel c shifted into its lane's high byte and taken by the high half of its product with an
    // alpha gives (c * alpha) >> 8 exactly (c * 256 * alpha >> 16); the alpha lane takes 255 in place of the
    // source channel.
    const size_t i = BlendFours(dst, src, n, [](__m128i s, __m128i d) {
        const __m128i highBytes = _mm_set1_epi32(static_cast<int>(0xff00ff00u));
        const __m128i a = AlphaPairs(s);
        const __m128i rest = _mm_xor_si128(a, _mm_set1_epi32(0x00ff00ff));  // 255 - alpha
        const __m128i rb = _mm_add_epi16(_mm_mulhi_epu16(_mm_slli_epi16(s, 8), a), _mm_mulhi_epu16(_mm_slli_epi16(d, 8), rest));
        const __m128i from = _mm_and_si128(_mm_or_si128(s, _mm_set1_epi32(static_cast<int>(0xff000000u))), highBytes);
        const __m128i ga = _mm_add_epi16(_mm_mulhi_epu16(from, a), _mm_mulhi_epu16(_mm_and_si128(d, highBytes), rest));
        return _mm_or_si128(rb, _mm_slli_epi16(ga, 8));
    });
    BlendOverPlain(dst + i, src + i, n - i);
#else
    BlendOverPlain(dst, src, n);
#endif
}

}  // namespace


void BlendFadedOver(uint32_t* dst, const uint32_t* src, size_t n, unsigned fade) {
    for (size_t i = 0; i < n; ++i) {
        const uint32_t s = src[i];
        const uint32_t a = (s >> 24) * fade / 255;
        if (a == 0) continue;
        const uint32_t d = dst[i], rest = 255 - a;
        uint32_t out = (a + rest * (d >> 24) / 255) << 24;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t sc = (s >> shift) & 0xffu, dc = (d >> shift) & 0xffu;
            out |= (sc * a / 255 + rest * dc / 255) << shift;
        }
        dst[i] = out;
    }
}

void BlendSwappedOverPlain(uint32_t* dst, const uint32_t* src, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const uint32_t s = src[i], a = s >> 24;
        if (a == 0) continue;
        if (a == 255) {
            dst[i] = s;
            continue;
        }
        const uint32_t d = dst[i];
        uint32_t out = (a + ((255 - a) * (d >> 24) >> 8)) << 24;
        for (int shift = 0; shift < 24; shift += 8)
            out |= ((((s >> shift) & 0xffu) * a + ((d >> shift) & 0xffu) * (256 - a)) >> 8) << shift;
        dst[i] = out;
    }
}

namespace {

ENGINE_BLIT_INLINE void BlendSwappedOverRun(uint32_t* dst, const uint32_t* src, size_t n) {
#if ENGINE_BLIT_SSE2
    // The pixels stay as they lie (as in BlendOverRun). Each sum s * a + d * (256 - a) stays below 65536. The
    // alpha lane takes 256 in place of the source channel and 255 - a as the screen's weight, so that it gives
    // a + ((255 - a) * d >> 8); that sum's high byte is green's and alpha's place as it is.
    const size_t i = BlendFours(dst, src, n, [](__m128i s, __m128i d) {
        const __m128i lowBytes = _mm_set1_epi32(0x00ff00ff);
        const __m128i a = AlphaPairs(s);
        const __m128i weight = _mm_sub_epi16(_mm_set1_epi32(0x01000100), a);
        const __m128i rb = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(s, lowBytes), a), _mm_mullo_epi16(_mm_and_si128(d, lowBytes), weight)), 8);
        const __m128i from = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(s, 8), _mm_set1_epi32(0xff)), _mm_set1_epi32(0x01000000));
        const __m128i ga = _mm_add_epi16(_mm_mullo_epi16(from, a),
                                         _mm_mullo_epi16(_mm_srli_epi16(d, 8), _mm_sub_epi16(weight, _mm_set1_epi32(0x00010000))));
        return _mm_or_si128(rb, _mm_and_si128(ga, _mm_set1_epi32(static_cast<int>(0xff00ff00u))));
    });
    BlendSwappedOverPlain(dst + i, src + i, n - i);
#else
    BlendSwappedOverPlain(dst, src, n);
#endif
}

}  // namespace

#if ENGINE_BLIT_AVX2
namespace {

bool HaveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

// The constants of the eight-pixel blends, read from memory: one load each where a run starts (the copy between
// runs takes the registers), rather than each built again in registers from a word.
struct alignas(32) Eights {
    uint8_t toLanes[32];  // each pixel's alpha into both of its 16-bit lanes
    uint32_t alphaBytes[8], lanes255[8], highBytes[8], lanes256[8], weights[8];
};
constexpr Eights kEights = {
    {3, 0x80, 3, 0x80, 7, 0x80, 7, 0x80, 11, 0x80, 11, 0x80, 15, 0x80, 15, 0x80,
     3, 0x80, 3, 0x80, 7, 0x80, 7, 0x80, 11, 0x80, 11, 0x80, 15, 0x80, 15, 0x80},
    {0xff000000u, 0xff000000u, 0xff000000u, 0xff000000u, 0xff000000u, 0xff000000u, 0xff000000u, 0xff000000u},
    {0x00ff00ffu, 0x00ff00ffu, 0x00ff00ffu, 0x00ff00ffu, 0x00ff00ffu, 0x00ff00ffu, 0x00ff00ffu, 0x00ff00ffu},
    {0xff00ff00u, 0xff00ff00u, 0xff00ff00u, 0xff00ff00u, 0xff00ff00u, 0xff00ff00u, 0xff00ff00u, 0xff00ff00u},
    {0x01000100u, 0x01000100u, 0x01000100u, 0x01000100u, 0x01000100u, 0x01000100u, 0x01000100u, 0x01000100u},
    {0x00ff0100u, 0x00ff0100u, 0x00ff0100u, 0x00ff0100u, 0x00ff0100u, 0x00ff0100u, 0x00ff0100u, 0x00ff0100u},
};

// The constants as the compiler cannot know them, so that it loads them rather than builds them.
ENGINE_BLIT_AVX2_INLINE const Eights& EightsLoaded() {
    const Eights* k = &kEights;
    asm("" : "+r"(k));
    return *k;
}

ENGINE_BLIT_AVX2_INLINE __m256i Load8(const void* p) {
    return _mm256_load_si256(static_cast<const __m256i*>(p));
}

// Blends eight pixels at a time while eight are left, in the arithmetic of BlendOverRun (or BlendSwappedOverRun)
// as the pixels lie. Returns the pixels done.
//
// In the screen's layout an alpha of 0 and of 255 come out of the arithmetic itself: the screen's weight is
// 255 - a, or 256 where a is 0 (a channel c shifted into its lane's high byte, times 256, high half: c), and the
// source's weight a, or 256 where a is 255; each lane's sum stays below 256. Nearly every eight a crowd's sprite
// blends holds partly transparent pixels (its clear and opaque stretches are the runs' skips and copies), so no
// eight is told apart first.
template <bool Swapped>
ENGINE_BLIT_AVX2_INLINE size_t BlendEights(uint32_t* dst, const uint32_t* src, size_t n) {
    const Eights& k = EightsLoaded();
    const __m256i toLanes = Load8(k.toLanes), lanes255 = Load8(k.lanes255);
    const __m256i highBytes = Load8(k.highBytes), zero = _mm256_setzero_si256();
    const size_t whole = n & ~size_t{7};
    if constexpr (!Swapped) {
        const __m256i alphaBytes = Load8(k.alphaBytes);
        for (size_t i = 0; i < whole; i += 8) {
            const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
            const __m256i a = _mm256_shuffle_epi8(s, toLanes);
            const __m256i over = _mm256_sub_epi16(a, _mm256_cmpeq_epi16(a, lanes255));
            const __m256i rest = _mm256_sub_epi16(_mm256_xor_si256(a, lanes255), _mm256_cmpeq_epi16(a, zero));
            const __m256i rb = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_slli_epi16(s, 8), over),
                                                _mm256_mulhi_epu16(_mm256_slli_epi16(d, 8), rest));
            // The alpha lane takes 255 in place of the source's alpha.
            const __m256i from = _mm256_and_si256(_mm256_or_si256(s, alphaBytes), highBytes);
            const __m256i ga = _mm256_add_epi16(_mm256_mulhi_epu16(from, over),
                                                _mm256_mulhi_epu16(_mm256_and_si256(d, highBytes), rest));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(rb, _mm256_slli_epi16(ga, 8)));
        }
    } else {
        // Each sum s * a + d * (256 - a) stays below 65536. The alpha lane takes 256 in place of the source
        // channel and 255 - a as the screen's weight, so that it gives a + ((255 - a) * d >> 8); that sum's high
        // byte is green's and alpha's place as it is. Alphas of 0 and 255 take the screen's and the source's
        // pixel as they are.
        const __m256i alphaBytes = Load8(k.alphaBytes), lanes256 = Load8(k.lanes256);
        const __m256i weights = Load8(k.weights);
        for (size_t i = 0; i < whole; i += 8) {
            const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
            const __m256i a = _mm256_shuffle_epi8(s, toLanes);
            const __m256i weight = _mm256_sub_epi16(lanes256, a);
            const __m256i rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(s, lanes255), a),
                                                                  _mm256_mullo_epi16(_mm256_and_si256(d, lanes255), weight)),
                                                 8);
            const __m256i from = _mm256_blend_epi16(_mm256_srli_epi16(s, 8), lanes256, 0xaa);
            const __m256i ga = _mm256_add_epi16(_mm256_mullo_epi16(from, a),
                                                _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), _mm256_sub_epi16(weights, a)));
            __m256i out = _mm256_or_si256(rb, _mm256_and_si256(ga, highBytes));
            const __m256i sa = _mm256_and_si256(s, alphaBytes);
            out = _mm256_blendv_epi8(out, s, _mm256_cmpeq_epi32(sa, alphaBytes));
            out = _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi32(sa, zero));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
        }
    }
    return whole;
}

[[gnu::target("avx2")]] void BlendOverWide(uint32_t* dst, const uint32_t* src, size_t n) {
    const size_t i = BlendEights<false>(dst, src, n);
    BlendOverRun(dst + i, src + i, n - i);
}

[[gnu::target("avx2")]] void BlendSwappedOverWide(uint32_t* dst, const uint32_t* src, size_t n) {
    const size_t i = BlendEights<true>(dst, src, n);
    BlendSwappedOverRun(dst + i, src + i, n - i);
}

}  // namespace
#endif

void BlendOver(uint32_t* dst, const uint32_t* src, size_t n) {
#if ENGINE_BLIT_AVX2
    if (HaveAvx2()) return BlendOverWide(dst, src, n);
#endif
    BlendOverRun(dst, src, n);
}

void BlendSwappedOver(uint32_t* dst, const uint32_t* src, size_t n) {
#if ENGINE_BLIT_AVX2
    if (HaveAvx2()) return BlendSwappedOverWide(dst, src, n);
#endif
    BlendSwappedOverRun(dst, src, n);
}

namespace {

// Rows sy0 to sy1 of a sprite drawn whole (no clip across them) with its top left corner at (x, y): each run
// copied or blended as it is. The same loop twice, four or eight pixels at a time.
// The rows' runs follow one another in the list: each row goes on from where the last one ended.
#define ENGINE_BLIT_WHOLE_ROWS(COPY, OVER, SWAPPED)                                                       \
    const uint32_t* from = px + static_cast<size_t>(sy0) * w;                                             \
    uint8_t* toRow = dst + static_cast<size_t>(sy0 + y) * pitch;                                          \
    const RunT* run = runs + rowFirst[sy0];                                                               \
    for (int64_t sy = sy0; sy < sy1; ++sy, from += w, toRow += pitch) {                                   \
        uint32_t* to = reinterpret_cast<uint32_t*>(toRow) + x;                                            \
        for (const RunT* end = runs + rowFirst[sy + 1]; run != end; ++run) {                              \
            const auto n = static_cast<size_t>(run->n);                                                   \
            if (!run->blend)                                                                              \
                COPY(to + run->x, from + run->x, n);                                                      \
            else if (swapped)                                                                             \
                SWAPPED(to + run->x, from + run->x, n);                                                   \
            else                                                                                          \
                OVER(to + run->x, from + run->x, n);                                                      \
        }                                                                                                 \
    }

template <typename RunT>
void WholeRows(const RunT* runs, const uint32_t* rowFirst, const uint32_t* px, int w, uint8_t* dst, size_t pitch,
               int x, int y, int64_t sy0, int64_t sy1, bool swapped) {
    auto copy = [](uint32_t* to, const uint32_t* from, size_t n) { std::memcpy(to, from, n * 4); };
    ENGINE_BLIT_WHOLE_ROWS(copy, BlendOverRun, BlendSwappedOverRun)
}

#if ENGINE_BLIT_AVX2
[[gnu::noinline]] void BlendOverTail(uint32_t* dst, const uint32_t* src, size_t n) { BlendOverRun(dst, src, n); }
[[gnu::noinline]] void BlendSwappedOverTail(uint32_t* dst, const uint32_t* src, size_t n) {
    BlendSwappedOverRun(dst, src, n);
}

template <bool Swapped>
ENGINE_BLIT_AVX2_INLINE void BlendRunWide(uint32_t* dst, const uint32_t* src, size_t n) {
    const size_t i = BlendEights<Swapped>(dst, src, n);
    if (i == n) return;  // most runs are whole eights (see Cut)
    // The tail called, not inlined: its constants would otherwise be kept across the copies between runs.
    if constexpr (Swapped)
        BlendSwappedOverTail(dst + i, src + i, n - i);
    else
        BlendOverTail(dst + i, src + i, n - i);
}

// One loop for each order of red and blue: a blend run then loads only its own constants.
template <typename RunT, bool Swapped>
[[gnu::target("avx2")]] void WholeRowsWide(const RunT* runs, const uint32_t* rowFirst, const uint32_t* px, int w,
                                           uint8_t* dst, size_t pitch, int x, int y, int64_t sy0, int64_t sy1) {
    constexpr bool swapped = Swapped;
    auto copy = [](uint32_t* to, const uint32_t* from, size_t n) { std::memcpy(to, from, n * 4); };
    ENGINE_BLIT_WHOLE_ROWS(copy, BlendRunWide<false>, BlendRunWide<true>)
}
#endif
#undef ENGINE_BLIT_WHOLE_ROWS

#if ENGINE_BLIT_AVX2
// Rows of n pixels (n at least 8) copied, the same stretch of each: its whole eights sixty-four pixels at a time,
// the rest of them one after another (a jump into the line of them), then the last eight again where n is not a
// whole number of eights. The rows of one draw have one length, so the steps are the same for every row; the
// library's copy works each length out again at every row.
ENGINE_BLIT_AVX2_INLINE void Move8(uint32_t* d, const uint32_t* s) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
}

[[gnu::target("avx2")]] void CopyRowsWide(const uint32_t* from, size_t fromStep, uint8_t* to, size_t pitch,
                                          int64_t rows, size_t n) {
    const size_t eights = n / 8, blocks = eights / 8, rest = eights % 8;
    const bool tail = n % 8 != 0;
    for (int64_t row = 0; row < rows; ++row, from += fromStep, to += pitch) {
        auto* d = reinterpret_cast<uint32_t*>(to);
        const uint32_t* s = from;
        for (size_t b = 0; b < blocks; ++b, d += 64, s += 64) {
            Move8(d, s), Move8(d + 8, s + 8), Move8(d + 16, s + 16), Move8(d + 24, s + 24);
            Move8(d + 32, s + 32), Move8(d + 40, s + 40), Move8(d + 48, s + 48), Move8(d + 56, s + 56);
        }
        switch (rest) {
            case 7: Move8(d + 48, s + 48); [[fallthrough]];
            case 6: Move8(d + 40, s + 40); [[fallthrough]];
            case 5: Move8(d + 32, s + 32); [[fallthrough]];
            case 4: Move8(d + 24, s + 24); [[fallthrough]];
            case 3: Move8(d + 16, s + 16); [[fallthrough]];
            case 2: Move8(d + 8, s + 8); [[fallthrough]];
            case 1: Move8(d, s); [[fallthrough]];
            default: break;
        }
        if (tail) Move8(reinterpret_cast<uint32_t*>(to) + n - 8, from + n - 8);
    }
}
#endif

}  // namespace

RunSprite::RunSprite(const uint8_t* rgba, int w, int h, size_t pitch) : m_w(std::max(w, 0)), m_h(std::max(h, 0)) {
    m_px.reset(new uint32_t[static_cast<size_t>(m_w) * m_h]);
    for (int y = 0; y < m_h; ++y)
        std::memcpy(m_px.get() + static_cast<size_t>(y) * m_w, rgba + static_cast<size_t>(y) * pitch,
                    static_cast<size_t>(m_w) * 4);
    Cut();
}

namespace {

// The kind of a pixel in a row: transparent, opaque or partly transparent.
enum : uint8_t { kSkip, kCopy, kBlend };

inline uint8_t KindOf(uint32_t px) {
    const uint32_t a = px >> 24;
    return a == 0 ? kSkip : a == 255 ? kCopy : kBlend;
}

// The end of the stretch of pixels of `kind` that starts at row[x].
inline int StretchEnd(const uint32_t* row, int x, int w, uint8_t kind) {
#if ENGINE_BLIT_SSE2
    if (kind != kBlend) {
        const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xff000000u));
        const __m128i want = kind == kSkip ? _mm_setzero_si128() : alphaBytes;
        while (x + 4 <= w) {
            const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), alphaBytes);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, want)) != 0xffff) break;
            x += 4;
        }
    }
#endif
    while (x < w && KindOf(row[x]) == kind) ++x;
    return x;
}

#if ENGINE_BLIT_SSE2
// The kinds of a row of 16 to 64 pixels as bits (bit x for row[x]): opaque pixels and transparent ones. Sixteen
// alphas at a time packed into bytes, the last sixteen again where w is not a whole number of sixteens (the same
// pixels give the same bits).
inline void RowKindBits(const uint32_t* row, int w, uint64_t& opaque, uint64_t& clear) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi8(static_cast<char>(0xff));
    auto sixteen = [&](int at) {
        const auto* p = reinterpret_cast<const __m128i*>(row + at);
        const __m128i a0 = _mm_srli_epi32(_mm_loadu_si128(p), 24), a1 = _mm_srli_epi32(_mm_loadu_si128(p + 1), 24);
        const __m128i a2 = _mm_srli_epi32(_mm_loadu_si128(p + 2), 24), a3 = _mm_srli_epi32(_mm_loadu_si128(p + 3), 24);
        const __m128i a = _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
        opaque |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, full)))) << at;
        clear |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, zero)))) << at;
    };
    opaque = clear = 0;
    int x = 0;
    for (; x + 16 <= w; x += 16) sixteen(x);
    if (x < w) sixteen(w - 16);
}
#endif

// The bits of `bits` that lie in a stretch of 16 or more set bits.
inline uint64_t InLongStretches(uint64_t bits) {
    uint64_t starts = bits & (bits >> 1);  // bit x: bits x to x + 1 set
    starts &= starts >> 2, starts &= starts >> 4, starts &= starts >> 8;  // bits x to x + 15
    uint64_t in = starts;
    in |= in << 1, in |= in << 2, in |= in << 4, in |= in << 8;  // within 15 after a start
    return in;
}

}  // namespace

// Each row in stretches of one kind. A copy or a skip costs a call and a run of its own, a blend of the same
// pixels gives them alike (alpha 255 gives the source, 0 the screen) several at a time: opaque stretches shorter
// than kLongCopy and transparent ones inside the row shorter than kLongSkip are blended with their neighbours.
// Each blend run then takes up to seven pixels from the stretches beside it (never another blend run: those are
// kept apart by a long copy or skip, or the row's edge) so that its length is a whole number of eights where it
// can (the blend's widest step), and the blend has no tail of four or of single pixels.
void RunSprite::Cut() {
    constexpr int kLongCopy = 16, kLongSkip = 16, kLanes = 8;
    m_opaque = true;
    m_runs.clear();
    m_rowFirst.resize(static_cast<size_t>(m_h) + 1);
    struct Stretch {
        int32_t x, n;
        uint8_t kind;
    };
    // Kept between sprites: no allocation per sprite, and the runs kept in room of their own number.
    thread_local std::vector<Stretch> wide;
    thread_local std::vector<Run> runs;
    runs.clear();
    // A row's stretches (no two blends side by side) made into runs: each blend takes what it needs of its
    // neighbours, the copies and blends left kept.
    auto emit = [&](Stretch* row, size_t count) ENGINE_BLIT_LAMBDA_INLINE {
        for (size_t i = 0; i < count; ++i) {
            Stretch& b = row[i];
            if (b.kind != kBlend) continue;
            int need = (kLanes - b.n % kLanes) % kLanes;
            if (need && i + 1 < count) {
                Stretch& next = row[i + 1];
                const int take = std::min(need, next.n);
                b.n += take, next.x += take, next.n -= take, need -= take;
            }
            if (need && i > 0) {
                Stretch& prev = row[i - 1];
                const int take = std::min(need, prev.n);
                b.x -= take, b.n += take, prev.n -= take;
            }
        }
        for (size_t i = 0; i < count; ++i)
            if (row[i].kind != kSkip && row[i].n > 0)
                runs.push_back({row[i].x, static_cast<uint32_t>(row[i].n), row[i].kind == kBlend});
    };
    for (int y = 0; y < m_h; ++y) {
        const uint32_t* px = m_px.get() + static_cast<size_t>(y) * m_w;
        m_rowFirst[static_cast<size_t>(y)] = static_cast<uint32_t>(runs.size());
#if ENGINE_BLIT_SSE2
        if (m_w >= 16 && m_w <= 64) {
            // The row's stretches told from its kinds as bits: the long opaque and transparent stretches found
            // by shifts, everything else blend stretches between them, each stretch's start a bit.
            uint64_t opaque, clear;
            RowKindBits(px, m_w, opaque, clear);
            const uint64_t all = m_w == 64 ? ~uint64_t{0} : (uint64_t{1} << m_w) - 1;
            if (opaque != all) m_opaque = false;
            const uint64_t copy = opaque ? InLongStretches(opaque) : 0;
            uint64_t skip = all;
            if (const uint64_t seen = all & ~clear) {
                skip = clear ? InLongStretches(clear) : 0;
                // The transparent stretches at the row's ends, of any length.
                skip |= (seen & (~seen + 1)) - 1;
                skip |= all & ~((uint64_t{2} << (63 - std::countl_zero(seen))) - 1);
            }
            const uint64_t blend = all & ~(copy | skip);
            uint64_t starts = (blend & ~(blend << 1)) | (copy & ~(copy << 1)) | (skip & ~(skip << 1));
            Stretch row[64];
            size_t count = 0;
            while (starts) {
                const int x = std::countr_zero(starts);
                starts &= starts - 1;
                const int end = starts ? std::countr_zero(starts) : m_w;
                static_assert(kSkip == 0);
                const auto kind = static_cast<uint8_t>(((blend >> x) & 1) * kBlend + ((copy >> x) & 1) * kCopy);
                row[count++] = {x, end - x, kind};
            }
            emit(row, count);
            continue;
        }
#endif
        wide.clear();
        for (int x = 0; x < m_w;) {
            uint8_t kind = KindOf(px[x]);
            const int end = StretchEnd(px, x + 1, m_w, kind);
            if (kind != kCopy) m_opaque = false;
            const int n = end - x;
            if ((kind == kCopy && n < kLongCopy) || (kind == kSkip && n < kLongSkip && x > 0 && end < m_w)) kind = kBlend;
            if (!wide.empty() && wide.back().kind == kind)
                wide.back().n += n;
            else
                wide.push_back({x, n, kind});
            x = end;
        }
        emit(wide.data(), wide.size());
    }
    m_rowFirst[static_cast<size_t>(m_h)] = static_cast<uint32_t>(runs.size());
    m_runs.assign(runs.begin(), runs.end());
}

RunSprite::RunSprite(uint32_t colour, int w, int h)
    : m_w(std::max(w, 0)), m_h(std::max(h, 0)), m_opaque((colour >> 24) == 255), m_oneColour(true), m_colour(colour) {}

const uint32_t* RunSprite::pixels() const {
    if (m_oneColour && !m_px) {
        m_px.reset(new uint32_t[static_cast<size_t>(m_w) * m_h]);
        std::fill_n(m_px.get(), static_cast<size_t>(m_w) * m_h, m_colour);
    }
    return m_px.get();
}

void RunSprite::DrawOneColour(uint8_t* dst, size_t pitch, int64_t left, int64_t right, int64_t top, int64_t bottom,
                              bool copyAll, unsigned fade) const {
    const auto n = static_cast<size_t>(right - left);
    const bool copy = copyAll || (m_opaque && fade >= 255);
    if (!copy && (m_colour >> 24) == 0) return;  // transparent: the blend leaves every pixel
    // A blend of one colour depends on the screen's value alone, and screens hold long stretches of one value
    // (a background, a panel): each stretch is worked out once by the general blend of one pixel.
    uint32_t under = 0, over = 0;
    bool known = false;
    for (int64_t y = top; y < bottom; ++y) {
        uint32_t* to = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * pitch) + left;
        if (copy) {
            std::fill_n(to, n, m_colour);
            continue;
        }
        for (size_t i = 0; i < n;) {
            if (!known || to[i] != under) {
                under = to[i];
                over = under;
                if (fade < 255)
                    BlendFadedOver(&over, &m_colour, 1, fade);
                else
                    BlendOverPlain(&over, &m_colour, 1);
                known = true;
            }
            i = FillStretch(to, i, n, under, over);
        }
    }
}

void RunSprite::DrawOnto(uint8_t* dst, size_t pitch, int x, int y, const PixelRect& clip, bool copyAll,
                         unsigned fade, bool swapped) const {
    const int64_t top = std::max<int64_t>(y, clip.y0), bottom = std::min<int64_t>(int64_t{y} + m_h, clip.y1);
    const int64_t left = std::max<int64_t>(x, clip.x0), right = std::min<int64_t>(int64_t{x} + m_w, clip.x1);
    if (top >= bottom || left >= right) return;
    if (fade < 255) copyAll = false;
    if (m_oneColour) return DrawOneColour(dst, pitch, left, right, top, bottom, copyAll, fade);
    const bool copyRows = copyAll || (m_opaque && fade >= 255);
    if (!copyRows && fade >= 255 && left == x && right == int64_t{x} + m_w) {
        // Whole rows (most draws): each run as it is.
#if ENGINE_BLIT_AVX2
        if (HaveAvx2())
            return (swapped ? WholeRowsWide<Run, true> : WholeRowsWide<Run, false>)(
                m_runs.data(), m_rowFirst.data(), m_px.get(), m_w, dst, pitch, x, y, top - y, bottom - y);
#endif
        return WholeRows(m_runs.data(), m_rowFirst.data(), m_px.get(), m_w, dst, pitch, x, y, top - y, bottom - y,
                         swapped);
    }
    if (copyRows) {
        // Each row's pixels within the clip as they are (the ground's tiles), its places stepped from the last.
        const uint32_t* from = m_px.get() + static_cast<size_t>(top - y) * m_w + (left - x);
        uint8_t* to = dst + static_cast<size_t>(top) * pitch;
#if ENGINE_BLIT_AVX2
        if (right - left >= 8 && HaveAvx2())
            return CopyRowsWide(from, static_cast<size_t>(m_w), to + static_cast<size_t>(left) * 4, pitch, bottom - top,
                                static_cast<size_t>(right - left));
#endif
        const auto bytes = static_cast<size_t>(right - left) * 4;
        for (int64_t row = top; row < bottom; ++row, from += m_w, to += pitch)
            std::memcpy(reinterpret_cast<uint32_t*>(to) + left, from, bytes);
        return;
    }
    for (int64_t sy = top - y; sy < bottom - y; ++sy) {
        const uint32_t* from = m_px.get() + static_cast<size_t>(sy) * m_w;
        uint32_t* to = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(sy + y) * pitch) + left;
        from += left - x;  // both at the first pixel drawn; a run's pixel i is at [i - (left - x)]
        for (uint32_t r = m_rowFirst[sy]; r < m_rowFirst[sy + 1]; ++r) {
            const Run& run = m_runs[r];
            const int64_t a = std::max<int64_t>(run.x, left - x), b = std::min<int64_t>(run.x + run.n, right - x);
            if (a >= b) continue;
            const int64_t at = a - (left - x);
            if (fade < 255)
                BlendFadedOver(to + at, from + at, static_cast<size_t>(b - a), fade);
            else if (run.blend && swapped)
                BlendSwappedOver(to + at, from + at, static_cast<size_t>(b - a));
            else if (run.blend)
                BlendOver(to + at, from + at, static_cast<size_t>(b - a));  // eight at a time where it can
            else
                std::memcpy(to + at, from + at, static_cast<size_t>(b - a) * 4);
        }
    }
}

}  // namespace engine
