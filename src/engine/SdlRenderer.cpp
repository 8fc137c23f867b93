// The SDL2 back end of the renderer: a window, or a headless surface with SDL's software renderer.
#include <SDL.h>
#include <SDL_image.h>
#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/SdlTurnedCopies.h"
#include "engine/SpriteBlit.h"

namespace engine {
namespace {

class SdlTexture : public Texture {
public:
    ~SdlTexture() override {
        if (tex) SDL_DestroyTexture(tex);
        if (shape) SDL_DestroyTexture(shape);
        for (auto& s : sized)
            if (s.tex) SDL_DestroyTexture(s.tex);
        if (pixels) SDL_FreeSurface(pixels);
    }
    SDL_Texture* tex = nullptr;
    SDL_Texture* shape = nullptr;  // white with the texture's alpha, made on first use
    std::vector<uint8_t> alpha;    // the texture's alpha, kept for the shape (when `pixels` do not hold it)
    bool opaque = false;           // every pixel's alpha is 255
    bool oneColour = false;        // every pixel is the same (shades, panels, backgrounds)
    uint64_t serial = 0;           // names its pixels among the kept turned copies (never given twice)

    // The software back end draws every sprite at the size it was last drawn in from a copy made at that size
    // (scaled, tinted and mirrored once), so that a frame's blits are plain copies and blends.
    struct Sized {
        SDL_Rect src;
        int w, h, flip;
        uint32_t tint;  // RGB modulation, 0xffffff for none
        bool silhouette;
        bool turning;  // only scaled, in the layout SDL turns (see Draw)
        SDL_Texture* tex;  // for SDL to draw: made with the copy when turning, else on first use
        std::shared_ptr<const RunSprite> runs;  // the pixels of a copy that is not for turning, in runs
        uint64_t lastUse;
        uint64_t serial = 0;               // a copy for turning: names its pixels among the turned copies
        std::vector<uint32_t> turnPixels;  // and keeps them (w x h, in SDL's layout of the scaled copy)
    };
    // The texture's pixels (software back end): the very pixels of SDL's texture where SDL lets them be
    // reached, else a copy.
    SDL_Surface* pixels = nullptr;
    std::vector<Sized> sized;
};

class SdlTarget : public IRenderTarget {
public:
    int id() const override { return m_id; }
    std::shared_ptr<Texture> texture() const override { return m_tex; }
    int m_id = 0;
    std::shared_ptr<SdlTexture> m_tex;
};

SDL_BlendMode ToSdl(BlendMode b) {
    switch (b) {
        case BlendMode::Additive: return SDL_BLENDMODE_ADD;
        case BlendMode::None: return SDL_BLENDMODE_NONE;
        default: return SDL_BLENDMODE_BLEND;
    }
}

std::optional<Image> FromSurface(SDL_Surface* s) {
    if (!s) return std::nullopt;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!conv) return std::nullopt;
    Image img;
    img.width = conv->w;
    img.height = conv->h;
    img.rgba.resize(static_cast<size_t>(conv->w) * conv->h * 4);
    SDL_LockSurface(conv);
    for (int y = 0; y < conv->h; ++y)
        std::memcpy(img.rgba.data() + static_cast<size_t>(y) * conv->w * 4,
                    static_cast<uint8_t*>(conv->pixels) + static_cast<size_t>(y) * conv->pitch,
                    static_cast<size_t>(conv->w) * 4);
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return img;
}

// The GL renderer string of the current context when it names a rasteriser that runs on the processor
// (Mesa's llvmpipe, softpipe or swrast, or SwiftShader); empty for a graphics card or a renderer without GL.
std::string SoftwareGlRasterizer() {
    if (!SDL_GL_GetCurrentContext()) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return {};
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString(kGlRenderer);
    if (!name) return {};
    const std::string text(reinterpret_cast<const char*>(name));
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
        if (lower.find(soft) != std::string::npos) return text;
    return {};
}

// Linux with no graphics device node (DRI, NVIDIA's or WSL's): every GL driver there rasterises on the processor.
// Trying one only to drop it would keep it mapped for the rest of the process (Mesa's llvmpipe with LLVM, about
// 50 MB, is never unloaded), so the accelerated back end is not tried at all.
bool OnlySoftwareGlHere() {
#ifdef __linux__
    std::error_code ec;
    for (const char* node : {"/dev/dri", "/dev/nvidiactl", "/dev/dxg"})
        if (std::filesystem::exists(node, ec)) return false;
    return true;
#else
    return false;
#endif
}

// The headless screen's pixels, zero at first: mapped fresh (the kernel's zero pages) and, where the kernel keeps
// large pages for the asking, in 2 MiB pages as far as the screen fills them, so that the first frame that covers
// the screen takes few page faults instead of one for every 4 KiB (SDL's own surface would be zeroed again by
// hand, page by page). The rest is left in small pages: a large page for it would keep up to 2 MiB resident that
// no pixel uses (a 1280 x 720 screen is 3.5 MiB: one large page and 1.5 MiB of small ones, not 4 MiB).
class ScreenPixels {
public:
    explicit ScreenPixels(size_t bytes) {
        constexpr size_t kLarge = size_t{2} << 20;
        m_size = bytes + kLarge;
        void* p = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            m_size = 0;
            return;
        }
        m_map = p;
        const auto at = reinterpret_cast<uintptr_t>(p);
        m_pixels = reinterpret_cast<void*>((at + kLarge - 1) & ~(kLarge - 1));
#ifdef MADV_HUGEPAGE
        if (const size_t whole = bytes & ~(kLarge - 1)) madvise(m_pixels, whole, MADV_HUGEPAGE);
#endif
    }
    ~ScreenPixels() {
        if (m_map) munmap(m_map, m_size);
    }
    ScreenPixels(const ScreenPixels&) = delete;
    ScreenPixels& operator=(const ScreenPixels&) = delete;
    void* pixels() const { return m_pixels; }

private:
    void* m_map = nullptr;
    void* m_pixels = nullptr;
    size_t m_size = 0;
};

class SdlRenderer : public IRenderer {
public:
    SdlRenderer(bool headless, int w, int h, const std::string& title) : m_headless(headless), m_w(w), m_h(h) {
        if (headless) {
            m_screenPixels = std::make_unique<ScreenPixels>(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
            if (void* px = m_screenPixels->pixels())
                m_surface = SDL_CreateRGBSurfaceWithFormatFrom(px, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
            else
                m_surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
            m_renderer = SDL_CreateSoftwareRenderer(m_surface);
        } else {
            if (!(SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO)) SDL_InitSubSystem(SDL_INIT_VIDEO);
            m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
            const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
            if (m_window && !chosen && OnlySoftwareGlHere()) {
                LogInfo("renderer: no graphics device: drawing with SDL's software renderer");
                if (!SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION)) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            } else if (m_window) {
                m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
                // A GL driver that rasterises on the processor (a machine without a graphics card) is slower
                // than SDL's own software renderer drawing into the window's native framebuffer: use that one,
                // unless the user chose a back end (SDL_RENDER_DRIVER).
                const std::string gl = m_renderer ? SoftwareGlRasterizer() : std::string();
                if (!gl.empty() && !chosen) {
                    LogInfo("renderer: the GL driver is \"" + gl + "\", a software rasterizer: drawing with SDL's "
                            "software renderer instead");
                    SDL_DestroyRenderer(m_renderer);
                    m_renderer = nullptr;
                    if (!SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION))
                        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
                }
            }
            if (m_window && !m_renderer)
                m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        }
        if (m_headless) m_screen = m_surface;
        if (!m_renderer) {
            LogError(std::string("renderer: cannot create: ") + SDL_GetError());
        } else {
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
            SDL_RendererInfo info{};
            if (SDL_GetRendererInfo(m_renderer, &info) == 0) {
                m_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
                m_backEnd = info.name ? info.name : "";
            }
            if (!m_headless && m_software) UseWindowSurface();
            if (m_screen && m_software) {
                m_ownBlits = OwnBlitsMatchSdl(m_screen->format->format, CopyFormat());
                if (!m_ownBlits) LogInfo("renderer: SDL's blend differs from the renderer's own here; SDL draws every sprite");
                m_ownFades = m_ownBlits ? OwnFades::Unchecked : OwnFades::No;  // checked as fades are drawn
            }
        }
    }
    ~SdlRenderer() override {
        m_targets.clear();
        m_white.reset();
        if (m_frameTexture) SDL_DestroyTexture(m_frameTexture);
        if (m_renderer) SDL_DestroyRenderer(m_renderer);
        if (m_surface) SDL_FreeSurface(m_surface);
        if (m_window) SDL_DestroyWindow(m_window);
    }

    Vec2Int outputSize() const override {
        if (m_renderer && !m_headless) {
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(m_renderer, &w, &h);
            return {w, h};
        }
        return {m_w, m_h};
    }

    std::shared_ptr<Texture> CreateTexture(const Image& image, const std::string& name) override {
        auto t = std::make_shared<SdlTexture>();
        t->width = image.width;
        t->height = image.height;
        t->name = name;
        t->serial = ++m_serials;
        if (!m_renderer || image.empty()) return t;
        const size_t count = static_cast<size_t>(image.width) * image.height;
        if (m_software) t->pixels = SharedPixels(*t, image);
        if (!t->tex) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                                image.height, 32, image.width * 4,
                                                                SDL_PIXELFORMAT_RGBA32);
            if (s) {
                t->tex = SDL_CreateTextureFromSurface(m_renderer, s);
                SDL_FreeSurface(s);
            }
        }
        if (t->tex) SDL_SetTextureBlendMode(t->tex, SDL_BLENDMODE_BLEND);
        bool opaque = true;
        for (size_t i = 0; i < count; ++i) opaque = opaque && image.rgba[i * 4 + 3] == 255;
        if (!t->pixels) {
            t->alpha.resize(count);
            for (size_t i = 0; i < count; ++i) t->alpha[i] = image.rgba[i * 4 + 3];
        }
        t->opaque = opaque;
        const auto* px = reinterpret_cast<const uint32_t*>(image.rgba.data());
        t->oneColour = std::all_of(px, px + count, [first = px[0]](uint32_t p) { return p == first; });
        if (m_software && t->tex && !t->pixels) {
            t->pixels = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32);
            if (t->pixels) {
                for (int y = 0; y < image.height; ++y)
                    std::memcpy(static_cast<uint8_t*>(t->pixels->pixels) + static_cast<size_t>(y) * t->pixels->pitch,
                                image.rgba.data() + static_cast<size_t>(y) * image.width * 4,
                                static_cast<size_t>(image.width) * 4);
                SDL_SetSurfaceBlendMode(t->pixels, SDL_BLENDMODE_NONE);
            }
        }
        return t;
    }

    // SDL's software back end keeps a texture's pixels in a surface of its own, which a texture that may be
    // locked hands out as they are (the same memory at every lock, never moved until the texture goes). A texture
    // made that way, in the layout of a copy made from the image (SDL's choice for it as well), is filled once,
    // and its pixels serve the renderer's own blits too: one copy of each texture's pixels instead of two, and
    // its alpha read from them (the texture's memory 4 bytes a pixel, not 9). Where the pixels cannot be reached
    // so: null, and the texture and a copy are made as before.
    SDL_Surface* SharedPixels(SdlTexture& t, const Image& image) {
        SDL_Texture* tex = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                             image.width, image.height);
        if (!tex) return nullptr;
        void* px = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(tex, nullptr, &px, &pitch) != 0) {
            SDL_DestroyTexture(tex);
            return nullptr;
        }
        for (int y = 0; y < image.height; ++y)
            std::memcpy(static_cast<uint8_t*>(px) + static_cast<size_t>(y) * pitch,
                        image.rgba.data() + static_cast<size_t>(y) * image.width * 4,
                        static_cast<size_t>(image.width) * 4);
        SDL_UnlockTexture(tex);
        void* again = nullptr;
        int againPitch = 0;
        const bool same = SDL_LockTexture(tex, nullptr, &again, &againPitch) == 0 && again == px && againPitch == pitch;
        if (again) SDL_UnlockTexture(tex);
        SDL_Surface* view = same ? SDL_CreateRGBSurfaceWithFormatFrom(px, image.width, image.height, 32, pitch,
                                                                      SDL_PIXELFORMAT_RGBA32)
                                 : nullptr;
        if (!view) {
            SDL_DestroyTexture(tex);
            return nullptr;
        }
        SDL_SetSurfaceBlendMode(view, SDL_BLENDMODE_NONE);
        t.tex = tex;
        return view;
    }

    void BeginFrame(Color clear) override {
        ++m_frame;
        m_turnedDrawn = 0;
        m_drawCount = 0;
        m_currentTarget = 0;
        if (!m_renderer) return;
        DrawQueued();  // a frame left without its end
        if (m_windowSurface) {
            FetchWindowSurface();
        } else if (!m_headless) {
            EnsureFrameTexture();
        }
        SDL_SetRenderTarget(m_renderer, Screen());
        SDL_RenderSetClipRect(m_renderer, nullptr);
        if (m_ownBlits) {
            LeaveBackground(clear);
            return;
        }
        SDL_SetRenderDrawColor(m_renderer, clear.R8(), clear.G8(), clear.B8(), clear.A8());
        SDL_RenderClear(m_renderer);
    }

    void Draw(const DrawQuad& q) override {
        const Rect screen(q.center.x - q.pivot.x * q.size.x, q.center.y - q.pivot.y * q.size.y, q.size.x, q.size.y);
        {
            DrawRecord& rec = NextRecord();
            if (q.texture)
                rec.what = q.texture->name;
            else
                rec.what = "rect";
            rec.screen = screen;
            rec.color = q.color;
            rec.target = m_currentTarget;
        }
        if (!m_renderer) return;
        SDL_FRect dst{screen.x, screen.y, q.size.x, q.size.y};
        if (q.rotation == 0) {
            // Upright quads cover whole pixels from their rounded left edge to their rounded right edge (and
            // so for top and bottom), so quads that meet leave no seam between them at any scale (the back
            // ends would otherwise round position and size each on its own).
            const float x0 = std::round(dst.x), y0 = std::round(dst.y);
            dst = {x0, y0, std::round(dst.x + dst.w) - x0, std::round(dst.y + dst.h) - y0};
        }
        if (!q.texture && q.rotation != 0) {
            // A turned flat rectangle: a white texel stretched and turned.
            if (!m_white) {
                Image px;
                px.width = px.height = 1;
                px.rgba = {255, 255, 255, 255};
                m_white = std::static_pointer_cast<SdlTexture>(CreateTexture(px, "white"));
            }
            DrawQuad turned = q;
            turned.texture = m_white.get();
            turned.src = Rect(0, 0, 1, 1);
            --m_drawCount;
            Draw(turned);
            m_draws[m_drawCount - 1].what = "rect";
            return;
        }
        if (!q.texture) {
            if (m_ownBlits && m_currentTarget == 0 && q.color.A8() == 255 && q.blend != BlendMode::Additive &&
                dst.x <= 0 && dst.y <= 0 && dst.x + dst.w >= m_screen->w && dst.y + dst.h >= m_screen->h &&
                !SDL_RenderIsClipEnabled(m_renderer)) {
                LeaveBackground(q.color);  // an opaque fill of the whole screen
                return;
            }
            ScreenUpToDate();
            SDL_SetRenderDrawBlendMode(m_renderer, OnScreen(q.blend, q.color.A8() == 255));
            SDL_SetRenderDrawColor(m_renderer, q.color.R8(), q.color.G8(), q.color.B8(), q.color.A8());
            SDL_RenderFillRectF(m_renderer, &dst);
            return;
        }
        auto* t = const_cast<SdlTexture*>(static_cast<const SdlTexture*>(q.texture));
        SDL_Rect src{static_cast<int>(q.src.x), static_cast<int>(q.src.y), static_cast<int>(q.src.width),
                     static_cast<int>(q.src.height)};
        int flip = SDL_FLIP_NONE;
        if (q.flipX) flip |= SDL_FLIP_HORIZONTAL;
        if (q.flipY) flip |= SDL_FLIP_VERTICAL;
        if (m_software && t->pixels && q.rotation == 0) {
            // The blit of an unturned sprite is a plain copy or blend of a copy at the drawn size.
            const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
            if (w <= 0 || h <= 0) return;
            const uint32_t tint = (static_cast<uint32_t>(q.color.R8()) << 16) |
                                  (static_cast<uint32_t>(q.color.G8()) << 8) | q.color.B8();
            if (SdlTexture::Sized* copy = Sized(*t, src, w, h, flip, tint, q.silhouette)) {
                const bool opaque = t->opaque && !q.silhouette && q.color.A8() == 255;
                const SDL_BlendMode mode = OnScreen(q.blend, opaque);
                if (DrawOwn(*copy, mode, dst.x, dst.y, q.color.A8())) return;
                if (SDL_Texture* sized = SizedTexture(*copy)) {
                    ScreenUpToDate();
                    SDL_SetTextureAlphaMod(sized, q.color.A8());
                    SDL_SetTextureBlendMode(sized, mode);
                    dst.w = static_cast<float>(w);
                    dst.h = static_cast<float>(h);
                    SDL_RenderCopyF(m_renderer, sized, nullptr, &dst);
                    return;
                }
            }
        }
        SDL_Texture* tex = q.silhouette ? Shape(*t) : t->tex;
        if (!tex) return;
        if (m_software && t->pixels && !q.silhouette) {
            // SDL's software back end turns a sprite by first scaling its rectangle to the drawn size (whole
            // pixels, truncated) in a new surface, then turning that, unless the rectangle is the whole texture
            // at its own size (then it turns the texture itself). Given that scaled copy as a whole texture of
            // the drawn size it turns it directly: the same pixels without the scaling per draw.
            const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
            const bool asIs = src.x == 0 && src.y == 0 && src.w == t->width && src.h == t->height && w == src.w &&
                              h == src.h;
            SdlTexture::Sized* copy = nullptr;
            if (w > 0 && h > 0 && !asIs)
                if ((copy = Sized(*t, src, w, h, SDL_FLIP_NONE, 0xffffffu, false, true))) {
                    tex = copy->tex;
                    src = SDL_Rect{0, 0, w, h};
                }
            if (w > 0 && h > 0 && (asIs || copy) && DrawTurned(q, dst, flip, tex, copy, *t)) return;
        }
        ScreenUpToDate();
        SDL_SetTextureColorMod(tex, q.color.R8(), q.color.G8(), q.color.B8());
        SDL_SetTextureAlphaMod(tex, q.color.A8());
        SDL_SetTextureBlendMode(tex, ToSdl(q.blend));
        SDL_FPoint center{q.pivot.x * dst.w, q.pivot.y * dst.h};
        SDL_RenderCopyExF(m_renderer, tex, &src, &dst, q.rotation, &center, static_cast<SDL_RendererFlip>(flip));
    }

    void FillRect(const Rect& r, Color color) override {
        DrawQuad q;
        q.center = {r.x, r.y};
        q.pivot = {0, 0};
        q.size = {r.width, r.height};
        q.color = color;
        Draw(q);
    }

    void DrawPolyline(const std::vector<Vec2>& pts, float startWidth, float endWidth, Color color) override {
        if (pts.size() < 2) return;
        float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
        for (const Vec2& p : pts) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        const float pad = std::max(startWidth, endWidth) / 2;
        DrawRecord& rec = NextRecord();
        rec.what = "polyline";
        rec.screen = Rect(x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad);
        rec.color = color;
        rec.target = m_currentTarget;
        if (!m_renderer) return;
        // A strip of two vertices a point, each side of the line by half its width there, along the normal of
        // the direction through the point's neighbours.
        const size_t n = pts.size();
        std::vector<SDL_Vertex> verts(2 * n);
        const SDL_Color c{color.R8(), color.G8(), color.B8(), color.A8()};
        for (size_t i = 0; i < n; ++i) {
            const Vec2 a = pts[i == 0 ? 0 : i - 1], b = pts[i + 1 < n ? i + 1 : n - 1];
            float dx = b.x - a.x, dy = b.y - a.y;
            const float len = std::sqrt(dx * dx + dy * dy);
            if (len > 0) dx /= len, dy /= len;
            const float w = (startWidth + (endWidth - startWidth) * float(i) / float(n - 1)) / 2;
            verts[2 * i] = {SDL_FPoint{pts[i].x - dy * w, pts[i].y + dx * w}, c, SDL_FPoint{0, 0}};
            verts[2 * i + 1] = {SDL_FPoint{pts[i].x + dy * w, pts[i].y - dx * w}, c, SDL_FPoint{0, 0}};
        }
        std::vector<int> idx;
        idx.reserve(6 * (n - 1));
        for (int i = 0; i + 1 < int(n); ++i) {
            const int k = 2 * i;
            idx.insert(idx.end(), {k, k + 1, k + 2, k + 1, k + 3, k + 2});
        }
        ScreenUpToDate();
        SDL_SetRenderDrawBlendMode(m_renderer, OnScreen(BlendMode::Normal, color.A8() == 255));
        SDL_RenderGeometry(m_renderer, nullptr, verts.data(), int(verts.size()), idx.data(), int(idx.size()));
    }

    void SetClip(std::optional<Rect> r) override {
        if (!m_renderer) return;
        if (!r) {
            SDL_RenderSetClipRect(m_renderer, nullptr);
            return;
        }
        SDL_Rect c{static_cast<int>(r->x), static_cast<int>(r->y), static_cast<int>(r->width + 0.5f),
                   static_cast<int>(r->height + 0.5f)};
        SDL_RenderSetClipRect(m_renderer, &c);
    }

    std::shared_ptr<IRenderTarget> CreateTarget() override {
        auto t = std::make_shared<SdlTarget>();
        t->m_id = ++m_nextTarget;
        t->m_tex = std::make_shared<SdlTexture>();
        auto size = outputSize();
        t->m_tex->width = size.x;
        t->m_tex->height = size.y;
        t->m_tex->name = "target" + std::to_string(t->m_id);
        if (m_renderer) {
            // In the screen's layout, as the sprites' copies drawn into it: SDL blends those alike.
            t->m_tex->tex = SDL_CreateTexture(m_renderer, CopyFormat(), SDL_TEXTUREACCESS_TARGET, size.x, size.y);
            if (t->m_tex->tex) SDL_SetTextureBlendMode(t->m_tex->tex, SDL_BLENDMODE_BLEND);
        }
        m_targets.push_back(t);
        return t;
    }

    void SetTarget(const std::shared_ptr<IRenderTarget>& target) override {
        m_currentTarget = target ? target->id() : 0;
        if (!m_renderer) return;
        ScreenUpToDate();
        auto* st = target ? static_cast<SdlTarget*>(target.get()) : nullptr;
        SDL_SetRenderTarget(m_renderer, st ? st->m_tex->tex : Screen());
    }

    void ClearTarget(Color c) override {
        if (!m_renderer) return;
        ScreenUpToDate();
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m_renderer, c.R8(), c.G8(), c.B8(), c.A8());
        SDL_RenderClear(m_renderer);
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    }

    bool ReadTarget(const std::shared_ptr<IRenderTarget>& target, Image& out) override {
        if (!m_renderer) return false;
        ScreenUpToDate();
        SDL_Texture* prev = SDL_GetRenderTarget(m_renderer);
        auto* st = target ? static_cast<SdlTarget*>(target.get()) : nullptr;
        SDL_SetRenderTarget(m_renderer, st ? st->m_tex->tex : Screen());
        bool ok = ReadCurrent(out);
        SDL_SetRenderTarget(m_renderer, prev);
        return ok;
    }

    void EndFrame() override {
        // The frame's records become the last frame's; the older ones are written over in the next frame (their
        // texts keep their room, so a frame's records make no allocations once the frames are alike).
        m_draws.resize(m_drawCount);
        std::swap(m_lastDraws, m_draws);
        m_drawCount = 0;
        if (!m_renderer) return;
        ScreenUpToDate();
        m_turned.EndFrame();
        m_lastTurnedDrawn = m_turnedDrawn;
        m_currentTarget = 0;
        if (m_windowSurface) {
            // Drawn straight into the window's surface, which keeps the frame after presenting.
            SDL_SetRenderTarget(m_renderer, nullptr);
            m_haveLast = m_screen != nullptr;
        } else if (!m_headless) {
            if (m_frameTexture) {
                // The frame was drawn into a texture of the window's size, which stays for screenshots; the
                // window gets a copy of it (all on the GPU with an accelerated back end).
                SDL_SetRenderTarget(m_renderer, nullptr);
                SDL_RenderSetClipRect(m_renderer, nullptr);
                SDL_RenderCopy(m_renderer, m_frameTexture, nullptr, nullptr);
                m_haveLast = true;
            } else {
                // No texture to draw into: the back buffer is undefined after presenting, keep a copy.
                SDL_SetRenderTarget(m_renderer, nullptr);
                m_haveLast = ReadCurrent(m_last);
            }
        } else {
            SDL_SetRenderTarget(m_renderer, nullptr);
        }
        SDL_RenderPresent(m_renderer);
    }

    bool ReadPixels(Image& out) override {
        if (m_windowSurface) {
            // The surface is the window's: made again when the window's size changed since the frame.
            if (!FetchWindowSurface() || !m_haveLast) return false;
            ScreenUpToDate();
            auto img = FromSurface(m_screen);
            if (!img) return false;
            out = std::move(*img);
            return true;
        }
        if (!m_headless) {
            if (!m_haveLast) return false;
            if (m_frameTexture) {
                SDL_Texture* prev = SDL_GetRenderTarget(m_renderer);
                SDL_SetRenderTarget(m_renderer, m_frameTexture);
                const bool ok = ReadCurrent(out);
                SDL_SetRenderTarget(m_renderer, prev);
                return ok;
            }
            out = m_last;
            return true;
        }
        if (!m_surface) return false;
        ScreenUpToDate();
        auto img = FromSurface(m_surface);
        if (!img) return false;
        out = std::move(*img);
        return true;
    }

    bool SaveScreenshot(const std::string& path) override {
        Image img;
        if (!ReadPixels(img)) {
            LogError("screenshot: nothing drawn yet");
            return false;
        }
        return WritePng(img, path);
    }

    const std::vector<DrawRecord>& lastFrameDraws() const override { return m_lastDraws; }
    void Record(DrawRecord r) override {
        r.target = m_currentTarget;
        NextRecord() = std::move(r);
    }
    void* nativeRenderer() const override {
        const_cast<SdlRenderer*>(this)->ScreenUpToDate();  // what is drawn directly goes over the screen as it is
        return m_renderer;
    }

    std::string backEndName() const override { return m_backEnd; }
    int turnedCopiesDrawn() const override { return m_lastTurnedDrawn; }

    bool SetOwnSpriteBlits(bool on) override {
        ScreenUpToDate();
        m_ownBlits = on && m_screen && m_software && OwnBlitsMatchSdl(m_screen->format->format, CopyFormat());
        m_ownFades = m_ownBlits ? OwnFades::Unchecked : OwnFades::No;
        m_firstFade.reset();
        return m_ownBlits;
    }

private:
    // The next record of this frame's draws (one left from an earlier frame is written over).
    DrawRecord& NextRecord() {
        if (m_drawCount == m_draws.size()) m_draws.emplace_back();
        return m_draws[m_drawCount++];
    }

    // The blend mode of a draw: blending an opaque source onto the screen (whose pixels are opaque) gives
    // the source itself, so it is copied.
    SDL_BlendMode OnScreen(BlendMode b, bool opaqueSource) const {
        if (b == BlendMode::Normal && opaqueSource && m_currentTarget == 0) return SDL_BLENDMODE_NONE;
        return ToSdl(b);
    }

    // The texture's rectangle at w x h pixels, mirrored, tinted (RGB) or as its silhouette in the tint; made
    // on first use and kept while it is drawn (the least recently drawn sizes of a texture go first).
    // A copy for turning is only scaled, into the 32-bit layout with alpha that SDL scales into before it
    // turns a sprite (so that it turns the same pixels).
    SdlTexture::Sized* Sized(SdlTexture& t, const SDL_Rect& src, int w, int h, int flip, uint32_t tint,
                             bool silhouette, bool turning = false) {
        for (auto& s : t.sized)
            if (s.w == w && s.h == h && s.flip == flip && s.tint == tint && s.silhouette == silhouette &&
                s.turning == turning &&
                s.src.x == src.x && s.src.y == src.y && s.src.w == src.w && s.src.h == src.h) {
                s.lastUse = m_frame;
                return &s;
            }
        if (static_cast<int64_t>(w) * h > kMaxSizedPixels) return nullptr;
        // Twelve copies a texture, more while they are all drawn in this frame or the last (an atlas of many
        // parts drawn at once would otherwise make its copies again every frame).
        constexpr size_t kMaxSizes = 12, kMaxSizesInUse = 64;
        if (t.sized.size() >= kMaxSizes) {
            auto oldest = std::min_element(t.sized.begin(), t.sized.end(),
                                           [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
            if (oldest->lastUse + 1 < m_frame || t.sized.size() >= kMaxSizesInUse) {
                if (oldest->tex) SDL_DestroyTexture(oldest->tex);
                t.sized.erase(oldest);
            }
        }
        // A rectangle of one colour within a texture of one colour scales to that colour at any size: its one
        // pixel is made as the whole copy would be and the copy keeps only that.
        const bool one = !turning && t.oneColour && src.x >= 0 && src.y >= 0 && src.w > 0 && src.h > 0 &&
                         src.x + src.w <= t.width && src.y + src.h <= t.height;
        const int cw = one ? 1 : w, ch = one ? 1 : h;
        SDL_Surface* s = turning ? SDL_CreateRGBSurface(0, w, h, 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000)
                                 : SDL_CreateRGBSurfaceWithFormat(0, cw, ch, 32, SDL_PIXELFORMAT_RGBA32);
        if (!s) return nullptr;
        SDL_Rect from = one ? SDL_Rect{src.x, src.y, 1, 1} : src;
        SDL_Rect to{0, 0, cw, ch};
        SDL_BlitScaled(t.pixels, &from, s, &to);
        if (turning) {
            SDL_Texture* tex = SDL_CreateTextureFromSurface(m_renderer, s);
            std::vector<uint32_t> px(static_cast<size_t>(w) * h);
            for (int y = 0; y < h; ++y)
                std::memcpy(px.data() + static_cast<size_t>(y) * w,
                            static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                            static_cast<size_t>(w) * 4);
            SDL_FreeSurface(s);
            if (!tex) return nullptr;
            t.sized.push_back({src, w, h, flip, tint, silhouette, true, tex, nullptr, m_frame, ++m_serials, std::move(px)});
            return &t.sized.back();
        }
        const uint32_t r = (tint >> 16) & 0xff, g = (tint >> 8) & 0xff, b = tint & 0xff;
        for (int y = 0; y < ch; ++y) {
            auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
            if (flip & SDL_FLIP_HORIZONTAL)
                for (int x = 0; x < cw / 2; ++x)
                    std::swap(reinterpret_cast<uint32_t*>(row)[x], reinterpret_cast<uint32_t*>(row)[cw - 1 - x]);
            if (silhouette) {
                for (int x = 0; x < cw; ++x) {
                    row[x * 4] = static_cast<uint8_t>(r);
                    row[x * 4 + 1] = static_cast<uint8_t>(g);
                    row[x * 4 + 2] = static_cast<uint8_t>(b);
                }
            } else if (tint != 0xffffffu) {
                for (int x = 0; x < cw; ++x) {
                    row[x * 4] = static_cast<uint8_t>(row[x * 4] * r / 255);
                    row[x * 4 + 1] = static_cast<uint8_t>(row[x * 4 + 1] * g / 255);
                    row[x * 4 + 2] = static_cast<uint8_t>(row[x * 4 + 2] * b / 255);
                }
            }
        }
        if (flip & SDL_FLIP_VERTICAL) {
            std::vector<uint8_t> tmp(static_cast<size_t>(cw) * 4);
            for (int y = 0; y < ch / 2; ++y) {
                auto* a = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
                auto* c = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(ch - 1 - y) * s->pitch;
                std::memcpy(tmp.data(), a, tmp.size());
                std::memcpy(a, c, tmp.size());
                std::memcpy(c, tmp.data(), tmp.size());
            }
        }
        if (CopyFormat() != SDL_PIXELFORMAT_RGBA32)  // the screen's order of colours: blue, green, red
            for (int y = 0; y < ch; ++y) {
                auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
                for (int x = 0; x < cw; ++x) std::swap(row[x * 4], row[x * 4 + 2]);
            }
        auto runs = one ? std::make_shared<const RunSprite>(*static_cast<const uint32_t*>(s->pixels), w, h)
                        : std::make_shared<const RunSprite>(static_cast<const uint8_t*>(s->pixels), w, h,
                                                      static_cast<size_t>(s->pitch));
        SDL_FreeSurface(s);
        t.sized.push_back({src, w, h, flip, tint, silhouette, false, nullptr, std::move(runs), m_frame});
        return &t.sized.back();
    }

    // The SDL texture of a copy (made on first use from its pixels).
    SDL_Texture* SizedTexture(SdlTexture::Sized& s) {
        if (s.tex || !s.runs) return s.tex;
        SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(s.runs->pixels()), s.w, s.h, 32,
                                                               s.w * 4, CopyFormat());
        if (!surf) return nullptr;
        s.tex = SDL_CreateTextureFromSurface(m_renderer, surf);
        SDL_FreeSurface(surf);
        return s.tex;
    }

    // Draws an unturned copy onto the headless screen with the renderer's own loops where they give SDL's pixels
    // (see SpriteBlit.h): a copy without blending, or a blend of its per-pixel alpha, faded by the draw's alpha
    // (below 255: a blend only). False leaves it to SDL.
    bool DrawOwn(const SdlTexture::Sized& s, SDL_BlendMode mode, float x, float y, uint8_t alpha = 255) {
        if (!m_ownBlits || !s.runs || !m_screen || m_currentTarget != 0) return false;
        if (mode != SDL_BLENDMODE_NONE && mode != SDL_BLENDMODE_BLEND) return false;
        if (alpha < 255 && (mode != SDL_BLENDMODE_BLEND || !OwnFadeHere(alpha))) return false;
        if (!(std::fabs(x) < 1e8f && std::fabs(y) < 1e8f)) return false;
        DrawRuns(s.runs, mode, static_cast<int>(x), static_cast<int>(y), alpha);
        return true;
    }

    // A turned sprite drawn from its kept turned copy (SdlTurnedCopies.h) with the own loops, where those give
    // SDL's pixels: drawn in full colour onto the screen, its copy blended as SDL blends the layout it turns in.
    // copy: the scaled copy SDL turns, or none when it turns the texture itself. False leaves it to SDL.
    bool DrawTurned(const DrawQuad& q, const SDL_FRect& dst, int flip, SDL_Texture* tex, const SdlTexture::Sized* copy,
                    const SdlTexture& t) {
        if (!m_ownBlits || !m_screen || m_currentTarget != 0 || q.blend != BlendMode::Normal) return false;
        if (q.color.R8() != 255 || q.color.G8() != 255 || q.color.B8() != 255 || q.color.A8() != 255) return false;
        if (!(std::fabs(dst.x) < 1e8f && std::fabs(dst.y) < 1e8f)) return false;
        uint32_t format = 0;
        SDL_ScaleMode scale = SDL_ScaleModeNearest;
        if (SDL_QueryTexture(tex, &format, nullptr, nullptr, nullptr) != 0 || SDL_GetTextureScaleMode(tex, &scale) != 0)
            return false;
        const TurnedBlend blend = TurnedBlendOf(format);
        if (blend == TurnedBlend::None) return false;
        SdlTurnedCopies::Pixels pixels;
        pixels.swapRedBlue = format != CopyFormat();
        if (copy) {
            if (format != SDL_PIXELFORMAT_ARGB8888) return false;  // the layout of the kept pixels
            pixels.data = reinterpret_cast<const uint8_t*>(copy->turnPixels.data());
            pixels.pitch = static_cast<size_t>(copy->w) * 4;
        } else {
            pixels.data = static_cast<const uint8_t*>(t.pixels->pixels);
            pixels.pitch = static_cast<size_t>(t.pixels->pitch);
            if (format != SDL_PIXELFORMAT_RGBA32) return false;  // the layout of the kept pixels
        }
        SdlTurnedCopies::Turn turn;
        turn.w = static_cast<int>(dst.w);
        turn.h = static_cast<int>(dst.h);
        turn.angle = q.rotation;
        turn.cx = q.pivot.x * dst.w;
        turn.cy = q.pivot.y * dst.h;
        turn.flip = flip;
        const SdlTurnedCopies::Copy* turned = m_turned.Find(copy ? copy->serial : t.serial, turn, pixels, scale);
        if (!turned) return false;
        ++m_turnedDrawn;
        DrawRuns(turned->runs, SDL_BLENDMODE_BLEND, static_cast<int>(dst.x) + turned->x,
                 static_cast<int>(dst.y) + turned->y, 255, blend == TurnedBlend::Swapped);
        return true;
    }

    // How SDL blends a sprite in `format` over the screen, as the own loops have it (see OwnBlitsMatchSdl).
    enum class TurnedBlend { None, Same, Swapped };
    TurnedBlend TurnedBlendOf(uint32_t format) {
        for (const auto& [f, b] : m_turnedBlends)
            if (f == format) return b;
        TurnedBlend b = TurnedBlend::None;
        const uint32_t screen = m_screen->format->format, copies = CopyFormat();
        const bool layout = format == copies || (format == SDL_PIXELFORMAT_ARGB8888 && copies == SDL_PIXELFORMAT_RGBA32) ||
                            (format == SDL_PIXELFORMAT_RGBA32 && copies == SDL_PIXELFORMAT_ARGB8888);
        if (layout && format == copies)
            b = TurnedBlend::Same;  // as the sprites' copies (m_ownBlits)
        else if (layout && OwnBlitsMatchSdl(screen, copies, 255, format))
            b = TurnedBlend::Swapped;
        else {
            LogInfo(std::string("renderer: SDL blends turned sprites (") + SDL_GetPixelFormatName(format) +
                    ") unlike the renderer's own loops here; SDL draws them");
        }
        m_turnedBlends.push_back({format, b});
        return b;
    }

    // Draws runs onto the headless screen (or the window's surface) at (left, top) within the clip: see DrawOwn.
    // swapped: blended as SDL blends a source of the other order of red and blue (BlendSwappedOver). The draw is
    // kept in the list of own draws (see DrawQueued) and reaches the pixels before anything else does.
    void DrawRuns(std::shared_ptr<const RunSprite> runs, SDL_BlendMode mode, int left, int top, uint8_t alpha = 255,
                  bool swapped = false) {
        SDL_RenderFlush(m_renderer);  // what SDL has queued comes first
        PixelRect clip{0, 0, m_screen->w, m_screen->h};
        if (SDL_RenderIsClipEnabled(m_renderer)) {
            SDL_Rect c{};
            SDL_RenderGetClipRect(m_renderer, &c);
            clip = {std::max(clip.x0, c.x), std::max(clip.y0, c.y), std::min(clip.x1, c.x + c.w),
                    std::min(clip.y1, c.y + c.h)};
        }
        // The pixels drawn: the sprite's rectangle within the clip.
        const PixelRect drawn{std::max(left, clip.x0), std::max(top, clip.y0),
                              static_cast<int>(std::min<int64_t>(int64_t{left} + runs->width(), clip.x1)),
                              static_cast<int>(std::min<int64_t>(int64_t{top} + runs->height(), clip.y1))};
        if (drawn.x0 >= drawn.x1 || drawn.y0 >= drawn.y1) return;
        const bool copy = alpha == 255 && (mode == SDL_BLENDMODE_NONE || runs->opaque());
        if (!copy) PaintBackground();  // the background's pixels are none of the listed copies' (see DrawQueued)
        if (m_background.pending && copy) {
            // Copied over the background: these pixels need it no more.
            m_background.covered.push_back(drawn);
            if (m_background.covered.size() > kMaxCovered) PaintBackground();
        }
        m_queued.push_back({std::move(runs), left, top, drawn, alpha, mode == SDL_BLENDMODE_NONE, swapped});
    }

    // The own draws listed since the screen was last brought up to date, drawn in their order band by band of
    // rows: each band gets every listed draw that reaches into it, in the order they were made, clipped to its
    // rows. Every pixel so goes through the same draws in the same order as if each draw had been made at once,
    // while a band of the screen (a few hundred kilobytes) stays in the processor's cache through all the draws
    // that reach it; drawn at once, the screen (3.5 MiB at 1280 x 720) would come from memory for each layer of
    // sprites over it. The background painted meanwhile (PaintBackground) goes only where none of the listed
    // copies go (it is painted before the first draw of another kind, and LeaveBackground draws the list first),
    // so it may be painted before them.
    void DrawQueued() {
        if (m_queued.empty()) return;
        auto* px = static_cast<uint8_t*>(m_screen->pixels);
        const auto pitch = static_cast<size_t>(m_screen->pitch);
        auto draw = [&](const QueuedDraw& d, const PixelRect& clip) {
            d.runs->DrawOnto(px, pitch, d.left, d.top, clip, d.copyAll, d.alpha, d.swapped);
        };
        const int bands = (m_screen->h + kBandRows - 1) / kBandRows;
        if (m_queued.size() == 1 || bands <= 1) {
            for (const QueuedDraw& d : m_queued) draw(d, d.drawn);
            m_queued.clear();
            return;
        }
        // The draws of each band, in order: m_bandDraws[m_bandFirst[b] .. m_bandFirst[b + 1]).
        m_bandFirst.assign(static_cast<size_t>(bands) + 1, 0);
        for (const QueuedDraw& d : m_queued)
            for (int b = d.drawn.y0 / kBandRows; b <= (d.drawn.y1 - 1) / kBandRows; ++b) ++m_bandFirst[b + 1];
        for (int b = 0; b < bands; ++b) m_bandFirst[b + 1] += m_bandFirst[b];
        m_bandDraws.resize(m_bandFirst[bands]);
        m_bandNext.assign(m_bandFirst.begin(), m_bandFirst.end() - 1);
        for (uint32_t i = 0; i < m_queued.size(); ++i) {
            const PixelRect& r = m_queued[i].drawn;
            for (int b = r.y0 / kBandRows; b <= (r.y1 - 1) / kBandRows; ++b) m_bandDraws[m_bandNext[b]++] = i;
        }
        for (int b = 0; b < bands; ++b) {
            const int y0 = b * kBandRows, y1 = y0 + kBandRows;
            for (uint32_t k = m_bandFirst[b]; k < m_bandFirst[b + 1]; ++k) {
                const QueuedDraw& d = m_queued[m_bandDraws[k]];
                draw(d, PixelRect{d.drawn.x0, std::max(d.drawn.y0, y0), d.drawn.x1, std::min(d.drawn.y1, y1)});
            }
        }
        m_queued.clear();
    }

    // The screen's pixels as drawn so far (the listed own draws made, the background painted), before SDL draws
    // or reads them or they leave the renderer.
    void ScreenUpToDate() {
        DrawQueued();
        PaintBackground();
    }

    // The headless screen filled with one colour (the frame's clear, or an opaque fill of the whole screen) is
    // left as it is until something is drawn that is not an own copy of whole pixels: then only the pixels those
    // copies did not cover get the colour. Ground tiles that cover the screen so save its clear and the camera's
    // background fill (two writes of every pixel a frame).
    void LeaveBackground(Color c) {
        DrawQueued();  // what is listed lies under the fill
        m_background.colour = SDL_MapRGBA(m_screen->format, c.R8(), c.G8(), c.B8(), c.A8());
        m_background.covered.clear();
        m_background.pending = true;
    }

    void PaintBackground() {
        if (!m_background.pending) return;
        m_background.pending = false;
        SDL_RenderFlush(m_renderer);
        const int w = m_screen->w, h = m_screen->h;
        const auto& covered = m_background.covered;
        // Bands of rows that the same copies cover, and in each the stretches between them.
        std::vector<int> edges{0, h};
        for (const PixelRect& r : covered) {
            edges.push_back(r.y0);
            edges.push_back(r.y1);
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        std::vector<std::pair<int, int>> spans;
        for (size_t e = 0; e + 1 < edges.size(); ++e) {
            const int y0 = edges[e], y1 = edges[e + 1];
            if (y0 < 0 || y1 > h || y0 >= y1) continue;
            spans.clear();
            for (const PixelRect& r : covered)
                if (r.y0 <= y0 && y1 <= r.y1) spans.push_back({r.x0, r.x1});
            std::sort(spans.begin(), spans.end());
            int x = 0;
            auto fill = [&](int from, int to) {
                for (int y = y0; y < y1; ++y)
                    std::fill_n(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(m_screen->pixels) +
                                                            static_cast<size_t>(y) * m_screen->pitch) + from,
                                to - from, m_background.colour);
            };
            for (const auto& [a, b] : spans) {
                if (a > x) fill(x, a);
                x = std::max(x, b);
            }
            if (x < w) fill(x, w);
        }
    }

    // Whether the own blend gives SDL's pixels here, for copies in copyFormat over a screen in screenFormat: SDL
    // blends a table of every alpha over a spread of source and screen values once per pair of formats (its
    // blitters differ between machines and formats); the renderer leaves every blit to SDL if not. A byte the
    // screen does not show (no alpha) is not compared. spriteFormat (when not 0): SDL blends a sprite in that
    // layout (red and blue the other way round from copyFormat), the own loops the same pixels in copyFormat
    // (BlendSwappedOver).
    static bool OwnBlitsMatchSdl(uint32_t screenFormat, uint32_t copyFormat, uint8_t fade = 255,
                                 uint32_t spriteFormat = 0) {
        static std::mutex lock;
        static std::vector<std::pair<std::tuple<uint64_t, uint32_t, uint8_t>, bool>> known;
        if (!spriteFormat) spriteFormat = copyFormat;
        const std::tuple<uint64_t, uint32_t, uint8_t> key{(uint64_t{screenFormat} << 32) | copyFormat, spriteFormat,
                                                          fade};
        std::lock_guard<std::mutex> hold(lock);
        for (const auto& [k, same] : known)
            if (k == key) return same;
        constexpr int kW = 256, kH = 13;  // every alpha across, a spread of values down; an odd tail
        SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, screenFormat);
        SDL_Surface* sprite = SDL_CreateRGBSurfaceWithFormat(0, kW - 3, kH, 32, copyFormat);
        SDL_Renderer* r = screen ? SDL_CreateSoftwareRenderer(screen) : nullptr;
        bool ok = r && sprite && screen->format->BytesPerPixel == 4;
        const uint32_t shown = ok && screen->format->Amask == 0
                                   ? screen->format->Rmask | screen->format->Gmask | screen->format->Bmask
                                   : 0xffffffffu;
        std::vector<uint32_t> want(static_cast<size_t>(kW) * kH);
        if (ok) {
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    auto* d = static_cast<uint8_t*>(screen->pixels) + y * screen->pitch + x * 4;
                    const int v = (x * 89 + y * 37) & 255;
                    d[0] = static_cast<uint8_t>(v);
                    d[1] = static_cast<uint8_t>(255 - v);
                    d[2] = static_cast<uint8_t>(y * 20);
                    d[3] = static_cast<uint8_t>(y == 0 ? 255 : v ^ 0x5a);
                    if (x < sprite->w) {
                        auto* p = static_cast<uint8_t*>(sprite->pixels) + y * sprite->pitch + x * 4;
                        p[0] = static_cast<uint8_t>(x * 3 + y);
                        p[1] = static_cast<uint8_t>(255 - y * 19);
                        p[2] = static_cast<uint8_t>(x ^ (y * 41));
                        p[3] = static_cast<uint8_t>((x + y * 7) & 255);
                    }
                    std::memcpy(&want[static_cast<size_t>(y) * kW + x], d, 4);
                }
            for (int y = 0; y < kH; ++y) {
                auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(sprite->pixels) + y * sprite->pitch);
                if (fade == 255 && spriteFormat != copyFormat)
                    BlendSwappedOver(want.data() + static_cast<size_t>(y) * kW, row, static_cast<size_t>(sprite->w));
                else if (fade == 255)
                    BlendOver(want.data() + static_cast<size_t>(y) * kW, row, static_cast<size_t>(sprite->w));
                else
                    BlendFadedOver(want.data() + static_cast<size_t>(y) * kW, row, static_cast<size_t>(sprite->w), fade);
            }
            if (spriteFormat != copyFormat) {  // the same pixels in the sprite's layout
                SDL_Surface* other = SDL_ConvertSurfaceFormat(sprite, spriteFormat, 0);
                SDL_FreeSurface(sprite);
                sprite = other;
            }
            SDL_Texture* tex = sprite ? SDL_CreateTextureFromSurface(r, sprite) : nullptr;
            uint32_t texFormat = 0;
            const SDL_Rect whole{0, 0, kW - 3, kH};
            ok = tex && SDL_QueryTexture(tex, &texFormat, nullptr, nullptr, nullptr) == 0 && texFormat == spriteFormat &&
                 SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND) == 0 && SDL_SetTextureAlphaMod(tex, fade) == 0 &&
                 SDL_RenderCopy(r, tex, nullptr, &whole) == 0;
            SDL_RenderFlush(r);
            for (int y = 0; ok && y < kH; ++y)
                for (int x = 0; ok && x < kW; ++x) {
                    uint32_t got = 0;
                    std::memcpy(&got, static_cast<uint8_t*>(screen->pixels) + y * screen->pitch + x * 4, 4);
                    ok = ((got ^ want[static_cast<size_t>(y) * kW + x]) & shown) == 0;
                }
            if (tex) SDL_DestroyTexture(tex);
        }
        if (r) SDL_DestroyRenderer(r);
        if (sprite) SDL_FreeSurface(sprite);
        if (screen) SDL_FreeSurface(screen);
        known.push_back({key, ok});
        return ok;
    }

    // The same for sprites faded by a draw's alpha, at a spread of fades.
    static bool OwnFadesMatchSdl(uint32_t screenFormat, uint32_t copyFormat) {
        for (uint8_t fade : {0, 1, 77, 128, 140, 201, 254})
            if (!OwnBlitsMatchSdl(screenFormat, copyFormat, fade)) return false;
        return true;
    }

    // Whether the own loops draw a sprite faded by `fade`. The first fade drawn is checked alone against SDL (a
    // start that draws one fade does not wait for SDL's blend of the whole spread); the first draw of another
    // fade checks the spread (OwnFadesMatchSdl) once, which then holds for every fade. A fade that fails its
    // check, and every fade after a spread that fails, are left to SDL.
    bool OwnFadeHere(uint8_t fade) {
        if (m_ownFades != OwnFades::Unchecked) return m_ownFades == OwnFades::Yes;
        const uint32_t screen = m_screen->format->format, copies = CopyFormat();
        if (!m_firstFade) m_firstFade = FirstFade{fade, OwnBlitsMatchSdl(screen, copies, fade)};
        if (fade == m_firstFade->fade) return m_firstFade->own;
        m_ownFades = m_firstFade->own && OwnFadesMatchSdl(screen, copies) ? OwnFades::Yes : OwnFades::No;
        return m_ownFades == OwnFades::Yes;
    }

    // The layout of the sprites' drawn-size copies: the screen's order of colours, with alpha (see Sized).
    uint32_t CopyFormat() const { return m_bgrScreen ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32; }

    // A window drawn by SDL's software renderer: SDL draws into the window's surface, so the frame is drawn there
    // directly (no frame texture) and the own loops reach its pixels as they reach the headless screen. Surfaces
    // of 4 bytes a pixel with red, green and blue in either order are drawn so; others keep the frame texture.
    void UseWindowSurface() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_renderer, &w, &h);  // the renderer takes the window's surface
        SDL_Surface* s = SDL_GetWindowSurface(m_window);
        if (!s || s->w != w || s->h != h || s->format->BytesPerPixel != 4) return;
        const SDL_PixelFormat& f = *s->format;
        const bool rgb = f.Rmask == 0x000000ffu && f.Gmask == 0x0000ff00u && f.Bmask == 0x00ff0000u;
        const bool bgr = f.Rmask == 0x00ff0000u && f.Gmask == 0x0000ff00u && f.Bmask == 0x000000ffu;
        if (!rgb && !bgr) return;
        if (f.Amask != 0 && f.Amask != 0xff000000u) return;
        m_windowSurface = true;
        m_bgrScreen = bgr;
        m_screenFormat = f.format;
        m_screen = s;
        LogInfo(std::string("renderer: drawing into the window's surface (") + SDL_GetPixelFormatName(f.format) + ")");
    }

    // The window's surface as the renderer draws into it now (SDL makes it again when the window's size changes:
    // the one of the last frame may be gone). False when there is none, or not in the same layout.
    bool FetchWindowSurface() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_renderer, &w, &h);
        SDL_Surface* s = SDL_GetWindowSurface(m_window);
        if (s && (s->w != w || s->h != h || s->format->format != m_screenFormat)) s = nullptr;
        if (s != m_screen || !s || s->w != m_frameW || s->h != m_frameH) {
            m_haveLast = false;  // a new surface: nothing drawn into it yet
            m_background.pending = false;
        }
        m_screen = s;
        m_frameW = s ? s->w : 0;
        m_frameH = s ? s->h : 0;
        if (!s && m_ownBlits) {
            LogWarning("renderer: the window's surface changed its layout; SDL draws every sprite");
            m_ownBlits = false;
        }
        return s != nullptr;
    }

    // What "the screen" is to the drawing: the window's frame texture, or the window (or headless surface).
    SDL_Texture* Screen() const { return m_frameTexture; }

    // A window draws each frame into a texture of its output size (made again when that size changes).
    void EnsureFrameTexture() {
        if (m_noFrameTexture) return;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_renderer, &w, &h);
        if (m_frameTexture && w == m_frameW && h == m_frameH) return;
        if (m_frameTexture) SDL_DestroyTexture(m_frameTexture);
        m_frameTexture = nullptr;
        m_haveLast = false;
        if (w <= 0 || h <= 0) return;
        m_frameTexture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!m_frameTexture) {
            LogWarning(std::string("renderer: no frame texture, screenshots read the window: ") + SDL_GetError());
            m_noFrameTexture = true;
            return;
        }
        SDL_SetTextureBlendMode(m_frameTexture, SDL_BLENDMODE_NONE);
        m_frameW = w;
        m_frameH = h;
    }

    // The texture's shape in white (the texture itself when its pixels are not known, as for targets).
    SDL_Texture* Shape(SdlTexture& t) {
        if (t.shape || (t.alpha.empty() && !t.pixels)) return t.shape ? t.shape : t.tex;
        std::vector<uint8_t> px(static_cast<size_t>(t.width) * t.height * 4, 255);
        if (!t.alpha.empty()) {
            for (size_t i = 0; i < t.alpha.size(); ++i) px[i * 4 + 3] = t.alpha[i];
        } else {
            for (int y = 0; y < t.height; ++y) {
                const auto* row =
                    static_cast<const uint8_t*>(t.pixels->pixels) + static_cast<size_t>(y) * t.pixels->pitch;
                for (int x = 0; x < t.width; ++x) px[(static_cast<size_t>(y) * t.width + x) * 4 + 3] = row[x * 4 + 3];
            }
        }
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), t.width, t.height, 32, t.width * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
        if (s) {
            t.shape = SDL_CreateTextureFromSurface(m_renderer, s);
            SDL_FreeSurface(s);
        }
        return t.shape ? t.shape : t.tex;
    }

    bool ReadCurrent(Image& out) {
        int w = 0, h = 0;
        if (SDL_GetRenderTarget(m_renderer)) {
            SDL_QueryTexture(SDL_GetRenderTarget(m_renderer), nullptr, nullptr, &w, &h);
        } else {
            SDL_GetRendererOutputSize(m_renderer, &w, &h);
        }
        if (w <= 0 || h <= 0) return false;
        out.width = w;
        out.height = h;
        out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
        return SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), w * 4) == 0;
    }

    static constexpr int64_t kMaxSizedPixels = 2048 * 2048;
    static constexpr size_t kMaxCovered = 4096;
    static constexpr int kBandRows = 64;  // see DrawQueued: 320 KiB of a 1280-pixel screen

    bool m_headless;
    bool m_software = false;
    bool m_ownBlits = false;  // see DrawOwn
    enum class OwnFades : uint8_t { No, Unchecked, Yes };
    OwnFades m_ownFades = OwnFades::No;  // faded sprites too (DrawOwn; OwnFadeHere)
    // The fade checked alone while the spread is unchecked, and its answer.
    struct FirstFade {
        uint8_t fade;
        bool own;
    };
    std::optional<FirstFade> m_firstFade;
    bool m_windowSurface = false;  // see UseWindowSurface
    bool m_bgrScreen = false;      // the screen's bytes are blue, green, red (and alpha or unused)
    uint32_t m_screenFormat = SDL_PIXELFORMAT_RGBA32;
    SDL_Surface* m_screen = nullptr;  // what the own loops draw onto: the headless surface or the window's
    struct {
        bool pending = false;
        uint32_t colour = 0;
        std::vector<PixelRect> covered;
    } m_background;  // see LeaveBackground
    SDL_Texture* m_frameTexture = nullptr;
    int m_frameW = 0, m_frameH = 0;
    bool m_noFrameTexture = false;
    std::string m_backEnd;
    uint64_t m_frame = 0;
    int m_w, m_h;
    SDL_Window* m_window = nullptr;
    std::unique_ptr<ScreenPixels> m_screenPixels;  // the headless surface's pixels (outlive the surface)
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::vector<DrawRecord> m_draws, m_lastDraws;
    size_t m_drawCount = 0;  // the records of this frame: m_draws[0, m_drawCount) (see EndFrame)
    std::vector<std::shared_ptr<SdlTarget>> m_targets;
    int m_nextTarget = 0;
    int m_currentTarget = 0;
    Image m_last;
    bool m_haveLast = false;
    std::shared_ptr<SdlTexture> m_white;
    uint64_t m_serials = 0;
    int m_turnedDrawn = 0, m_lastTurnedDrawn = 0;
    SdlTurnedCopies m_turned;  // see DrawTurned
    std::vector<std::pair<uint32_t, TurnedBlend>> m_turnedBlends;
    // The own draws not yet made (see DrawQueued): each keeps its runs while listed.
    struct QueuedDraw {
        std::shared_ptr<const RunSprite> runs;
        int left, top;
        PixelRect drawn;  // within the clip of its time
        uint8_t alpha;
        bool copyAll, swapped;
    };
    std::vector<QueuedDraw> m_queued;
    std::vector<uint32_t> m_bandFirst, m_bandNext, m_bandDraws;
};

}  // namespace

Color Image::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

std::optional<Image> DecodeImageFile(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return std::nullopt;
    auto img = FromSurface(s);
    SDL_FreeSurface(s);
    return img;
}

std::optional<Image> DecodeImageBytes(const std::string& bytes) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return std::nullopt;
    SDL_Surface* s = IMG_Load_RW(rw, 1);
    if (!s) return std::nullopt;
    auto img = FromSurface(s);
    SDL_FreeSurface(s);
    return img;
}

bool WritePng(const Image& image, const std::string& path) {
    if (image.empty()) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) LogError("cannot write PNG " + path + ": " + IMG_GetError());
    return ok;
}

std::unique_ptr<IRenderer> CreateSdlRenderer(bool headless, int width, int height, const std::string& title) {
    return std::make_unique<SdlRenderer>(headless, width, height, title);
}

}  // namespace engine
