/*
 * Finds the installed font files once, then measures and draws text through caches shared by the
 * whole process. Measuring a character goes from the advance cache to the choice of a font in the
 * chain, then to that file opened at the wanted size, which reads the file's shared mapping.
 * Failed opens are cached like successful ones. With no usable font, measures are derived from the
 * size and drawing does nothing.
 */
#include "engine/ui/Font.h"

#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/Log.h"
#include "engine/Utf8.h"

namespace engine::ui {

std::vector<std::string> FontLibrary::CandidateFiles() {
    std::vector<std::string> c;
    if (const char* env = std::getenv("GAME_FONT")) c.emplace_back(env);
    c.insert(c.end(), {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
                       "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                       "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                       "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                       "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"});
    return c;
}

FontLibrary& FontLibrary::Get() {
    static FontLibrary lib;
    return lib;
}

FontLibrary::FontLibrary() {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        LogError(std::string("fonts: cannot start SDL_ttf: ") + TTF_GetError());
        // The file list stays empty here, so Open returns null for every index and no font call is
        // reached.
        return;
    }
    for (auto& f : CandidateFiles()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(f, ec)) m_files.push_back(f);
    }
    if (m_files.empty()) LogError("fonts: no font file found; texts are not drawn");
    // Sized once: MappingOf hands out references into this vector, so it must not grow later.
    m_maps.resize(m_files.size());
}

// Fonts are closed before the files are unmapped, because an open font still reads from the
// mapping.
FontLibrary::~FontLibrary() {
    for (auto& [k, f] : m_open)
        if (f) TTF_CloseFont(f);
    for (auto& m : m_maps)
        if (m.data) munmap(m.data, m.size);
}

const FontLibrary::Mapping& FontLibrary::MappingOf(int index) {
    Mapping& m = m_maps[static_cast<size_t>(index)];
    if (m.tried) return m;
    // Set before the attempt, so a file that cannot be mapped is tried once and Open then goes by
    // its name.
    m.tried = true;
    const int fd = open(m_files[static_cast<size_t>(index)].c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return m;
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
        void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            m.data = p;
            m.size = static_cast<size_t>(st.st_size);
        }
    }
    close(fd);
    return m;
}

TTF_Font* FontLibrary::Open(int index, int size) {
    if (index < 0 || index >= static_cast<int>(m_files.size())) return nullptr;
    size = std::max(1, size);
    auto key = std::make_pair(index, size);
    auto it = m_open.find(key);
    if (it != m_open.end()) return it->second;
    TTF_Font* f = nullptr;
    if (const Mapping& m = MappingOf(index); m.data) {
        // The 1 lets SDL_ttf free the stream with the font; the mapped bytes stay owned by this
        // library.
        if (SDL_RWops* rw = SDL_RWFromConstMem(m.data, static_cast<int>(m.size))) f = TTF_OpenFontIndexRW(rw, 1, size, 0);
    } else {
        f = TTF_OpenFontIndex(m_files[index].c_str(), size, 0);
    }
    if (!f) LogError("fonts: cannot open " + m_files[index] + ": " + TTF_GetError());
    // Null is stored too, so a failing font is logged once per index and size.
    m_open[key] = f;
    return f;
}

int FontLibrary::FontFor(char32_t cp, int size) {
    // The key leaves the size out: the font found at the first size asked serves every size.
    auto key = std::make_pair(cp, 0);
    auto it = m_fontFor.find(key);
    if (it != m_fontFor.end()) return it->second;
    int found = 0;
    for (int i = 0; i < static_cast<int>(m_files.size()); ++i)
        if (TTF_Font* f = Open(i, size); f && TTF_GlyphIsProvided32(f, static_cast<Uint32>(cp))) {
            found = i;
            break;
        }
    m_fontFor[key] = found;
    return found;
}

float FontLibrary::Advance(char32_t cp, int size) {
    auto key = std::make_pair(cp, size);
    auto it = m_advances.find(key);
    if (it != m_advances.end()) return it->second;
    float adv = 0;
    if (TTF_Font* f = Open(FontFor(cp, size), size)) {
        int minx, maxx, miny, maxy, a = 0;
        if (TTF_GlyphMetrics32(f, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &a) == 0) adv = static_cast<float>(a);
    } else {
        // Without a font a character takes half the size, so 10 pixels at size 20.
        adv = size * 0.5f;
    }
    m_advances[key] = adv;
    return adv;
}

int FontLibrary::LineSkip(int size) {
    TTF_Font* f = Open(0, size);
    return f ? TTF_FontLineSkip(f) : size;
}
int FontLibrary::Height(int size) {
    TTF_Font* f = Open(0, size);
    return f ? TTF_FontHeight(f) : size;
}
int FontLibrary::Ascent(int index, int size) {
    TTF_Font* f = Open(index, size);
    return f ? TTF_FontAscent(f) : size;
}

void FontLibrary::DrawRun(Image& img, int x, int y, int index, int size, const std::string& utf8, Color color) {
    TTF_Font* f = Open(index, size);
    if (!f || utf8.empty()) return;
    // Rendered in white because only the alpha is read below, as the glyph's coverage; the colour
    // comes in while blending.
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!conv) return;
    SDL_LockSurface(conv);
    const uint8_t cr = color.R8(), cg = color.G8(), cb = color.B8();
    for (int sy = 0; sy < conv->h; ++sy) {
        const int ty = y + sy;
        if (ty < 0 || ty >= img.height) continue;
        const uint8_t* row = static_cast<const uint8_t*>(conv->pixels) + static_cast<size_t>(sy) * conv->pitch;
        for (int sx = 0; sx < conv->w; ++sx) {
            const int tx = x + sx;
            if (tx < 0 || tx >= img.width) continue;
            const float a = row[sx * 4 + 3] / 255.f * color.a;
            if (a <= 0) continue;
            uint8_t* d = img.rgba.data() + (static_cast<size_t>(ty) * img.width + tx) * 4;
            // Source-over blending with colours not premultiplied, hence the division by the
            // resulting alpha. With a = 0.5, white over opaque black gives 128 and stays opaque;
            // over an empty pixel the colour stays 255 and the alpha becomes 128.
            const float da = d[3] / 255.f, oa = a + da * (1 - a);
            auto mix = [&](uint8_t src, uint8_t dst) {
                return static_cast<uint8_t>(oa > 0 ? (src * a + dst * da * (1 - a)) / oa + 0.5f : 0);
            };
            d[0] = mix(cr, d[0]);
            d[1] = mix(cg, d[1]);
            d[2] = mix(cb, d[2]);
            d[3] = static_cast<uint8_t>(oa * 255.f + 0.5f);
        }
    }
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
}

}  // namespace engine::ui
