/*
 * Turns strings with colour tags into textures of wrapped, aligned text and places them as quads.
 * ParseRichText gives each character its colour, LayoutText cuts the characters into lines and
 * RenderLines paints them into an image; LayoutKey names the result, so that a block with the same
 * key is not painted again. Text::Draw does this at pixel size and keeps the last texture of its
 * element, while DrawLabel works on a bare rectangle with a shared cache. The measuring methods
 * stop after the layout.
 */
#include "engine/ui/Text.h"

#include <cmath>
#include <map>

#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/Utf8.h"

namespace engine::ui {

namespace {

// Expects a leading '#', which the caller has checked. Three or four digits are doubled first:
// "#f80" becomes ff8800, so 255, 136, 0, with alpha 255 as none is given. Another length or a
// character that is not a hex digit fails and leaves out untouched.
bool ParseHexColor(const std::string& s, Color& out) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string h = s.substr(1);
    for (char c : h)
        if (hex(c) < 0) return false;
    if (h.size() == 3 || h.size() == 4) {
        std::string w;
        for (char c : h) w += std::string(2, c);
        h = w;
    }
    if (h.size() != 6 && h.size() != 8) return false;
    auto byte = [&](size_t i) { return static_cast<uint8_t>(hex(h[i]) * 16 + hex(h[i + 1])); };
    out = Color::FromBytes(byte(0), byte(2), byte(4), h.size() == 8 ? byte(6) : 255);
    return true;
}

// Takes a hex value or a name, with or without a matching pair of quotes. Names must match exactly
// in lower case: "red" is found, "Red" is not, and the tag then stays in the text.
bool ParseColorValue(std::string v, Color& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') return ParseHexColor(v, out);
    static const std::map<std::string, Color> names{
        {"black", Color::Black()},         {"white", Color::White()},          {"red", Color::Red()},
        {"green", Color(0, 0.5f, 0)},      {"lime", Color::Green()},           {"blue", Color(0, 0, 1)},
        {"yellow", Color(1, 1, 0)},        {"cyan", Color(0, 1, 1)},           {"aqua", Color(0, 1, 1)},
        {"magenta", Color(1, 0, 1)},       {"grey", Color(0.5f, 0.5f, 0.5f)},  {"gray", Color(0.5f, 0.5f, 0.5f)},
        {"orange", Color(1, 0.647f, 0)},   {"brown", Color(0.647f, 0.165f, 0.165f)}, {"purple", Color(0.5f, 0, 0.5f)},
        {"navy", Color(0, 0, 0.5f)},       {"maroon", Color(0.5f, 0, 0)},      {"olive", Color(0.5f, 0.5f, 0)},
        {"teal", Color(0, 0.5f, 0.5f)},    {"silver", Color(0.75f, 0.75f, 0.75f)}};
    auto it = names.find(v);
    if (it == names.end()) return false;
    out = it->second;
    return true;
}

// Ranges where a line may break beside a character without a space: Han, kana, hangul syllables,
// full-width forms and their punctuation.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF) || (c >= 0x3000 && c <= 0x303F);
}
bool NoLineStart(char32_t c) {
    static const std::u32string s = U"，。、！？；：）」』》〉】〕〗〙〛…‥・ー’”,.!?;:)]}%";
    return s.find(c) != std::u32string::npos;
}
bool NoLineEnd(char32_t c) {
    static const std::u32string s = U"（「『《〈【〔〖〘〚‘“([{$";
    return s.find(c) != std::u32string::npos;
}
// 0x3000 is the full-width space. The no-break space is left out, so no line breaks at it.
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

}  // namespace

// The bottom of the colour stack is base and is never popped, so stack.back() is valid throughout.
// A '<' that opens no known tag falls through to the last push_back and is shown as it stands: a
// surplus "</color>", a colour that can't be read, or "1 < 2".
std::vector<StyledChar> ParseRichText(const std::string& text, Color base, bool rich) {
    std::vector<StyledChar> out;
    const std::u32string cps = DecodeUtf8(text);
    std::vector<Color> stack{base};
    for (size_t i = 0; i < cps.size(); ++i) {
        if (rich && cps[i] == U'<') {
            const size_t close = cps.find(U'>', i);
            if (close != std::u32string::npos) {
                const std::string tag = EncodeUtf8(cps.substr(i + 1, close - i - 1));
                if (tag == "noparse") {
                    // Everything up to "</noparse>" is plain text.
                    static const std::u32string kEnd = U"</noparse>";
                    const size_t end = cps.find(kEnd, close + 1);
                    const size_t stop = end == std::u32string::npos ? cps.size() : end;
                    for (size_t k = close + 1; k < stop; ++k) out.push_back({cps[k], stack.back()});
                    // The loop's ++i comes on top, so i stops at the last character of the end
                    // tag. Without an end tag the rest of the text is plain and the loop ends.
                    i = end == std::u32string::npos ? cps.size() : end + kEnd.size() - 1;
                    continue;
                }
                Color c;
                if (tag.rfind("color=", 0) == 0 && ParseColorValue(tag.substr(6), c)) {
                    // The tag's alpha is scaled by that of base, so a faded text fades its
                    // coloured parts too: an opaque tag under 0.5 gives 0.5. Using base and not
                    // the enclosing colour keeps nested tags from fading twice.
                    stack.push_back(c.WithAlpha(c.a * base.a));
                    i = close;
                    continue;
                }
                if (tag == "/color" && stack.size() > 1) {
                    stack.pop_back();
                    i = close;
                    continue;
                }
                // Bold and italic tags are dropped from the text without any effect on its look.
                if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i") {
                    i = close;
                    continue;
                }
            }
        }
        out.push_back({cps[i], stack.back()});
    }
    return out;
}

// Makes text show literally when parsed as rich text: "a<b" becomes "a<noparse><</noparse>b". Only
// '<' can open a tag, so the rest passes unchanged, and going byte by byte is fine because '<'
// never occurs inside a longer UTF-8 sequence.
std::string EscapeRichText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (ch == '<')
            out += "<noparse><</noparse>";
        else
            out += ch;
    }
    return out;
}

// Only the code points are kept, so the base colour passed here has no effect.
std::string StripRichText(const std::string& text) {
    std::u32string s;
    for (auto& c : ParseRichText(text, Color::White(), true)) s.push_back(c.cp);
    return EncodeUtf8(s);
}

// The order of the tests matters: a space before wins over the punctuation rules. Two Latin
// letters never part, two Han characters do, and a full-width comma stays with the character
// before it but may be followed by a break.
bool CanBreakBetween(char32_t before, char32_t after) {
    if (IsSpace(after)) return false;  // spaces stay at the end of the line
    if (IsSpace(before)) return true;
    if (NoLineStart(after) || NoLineEnd(before)) return false;
    return IsCjk(before) || IsCjk(after);
}

// Greedy line filling; a maxWidth of 0 or less means no wrapping, so only '\n' ends a line. With
// advances of 10 and a limit of 50, "ab cdef" overflows at 'e': the last break is before 'c', so
// "ab" is finished and "cd" carried over, giving "ab" and "cdef".
TextLayoutResult LayoutText(const std::vector<StyledChar>& chars, int fontSize, float lineSpacing, float maxWidth) {
    auto& fonts = FontLibrary::Get();
    TextLayoutResult res;
    res.lineHeight = fonts.LineSkip(fontSize) * lineSpacing;
    TextLine line;
    size_t breakAt = 0;  // a break is allowed before line.chars[breakAt] (0: none)
    // Closes a line and leaves l empty for the next. Trailing spaces go before the width is
    // summed, so they don't shift centred or right-aligned lines.
    auto finish = [&](TextLine& l) {
        while (!l.chars.empty() && IsSpace(l.chars.back().cp)) l.chars.pop_back();
        l.width = 0;
        for (auto& c : l.chars) l.width += fonts.Advance(c.cp, fontSize);
        res.width = std::max(res.width, l.width);
        res.lines.push_back(std::move(l));
        l = TextLine{};
    };
    float width = 0;
    for (const StyledChar& c : chars) {
        if (c.cp == U'\n') {
            finish(line);
            width = 0;
            breakAt = 0;
            continue;
        }
        if (c.cp == U'\r') continue;
        const float adv = fonts.Advance(c.cp, fontSize);
        // Noted before the overflow test, so that c itself can open the new line.
        if (!line.chars.empty() && CanBreakBetween(line.chars.back().cp, c.cp)) breakAt = line.chars.size();
        // Spaces never overflow but hang at the end of the line. A line's first character is never
        // wrapped, so one wider than the limit gets a line of its own. With no break noted, a long
        // word is cut right before c.
        if (maxWidth > 0 && !line.chars.empty() && !IsSpace(c.cp) && width + adv > maxWidth + 0.01f) {
            TextLine rest;
            if (breakAt > 0) {
                rest.chars.assign(line.chars.begin() + static_cast<long>(breakAt), line.chars.end());
                line.chars.resize(breakAt);
            }
            finish(line);
            line = std::move(rest);
            while (!line.chars.empty() && IsSpace(line.chars.front().cp)) line.chars.erase(line.chars.begin());
            width = 0;
            for (auto& k : line.chars) width += fonts.Advance(k.cp, fontSize);
            breakAt = 0;
            if (!line.chars.empty() && CanBreakBetween(line.chars.back().cp, c.cp)) breakAt = line.chars.size();
        }
        // When wrapping, spaces right after a '\n' are dropped; the indentation of the first line
        // stays.
        if (line.chars.empty() && IsSpace(c.cp) && !res.lines.empty() && maxWidth > 0) continue;
        line.chars.push_back(c);
        width += adv;
    }
    // A final '\n' counts as one more empty line, so "a\n" gives two. Empty input ends with no
    // lines at all, on which the callers' early returns rely.
    if (!line.chars.empty() || res.lines.empty() || (!chars.empty() && chars.back().cp == U'\n')) finish(line);
    if (chars.empty()) res.lines.clear();
    return res;
}

// ---------------------------------------------------------------- the component

float Text::preferredWidth() const {
    // A limit of 0 turns wrapping off, so this is the width of the longest line between '\n's, at
    // fontSize and not at the best-fit size.
    return LayoutText(ParseRichText(text, color, supportRichText), fontSize, lineSpacing, 0).width;
}

// The height depends on the present width of the rect when wrapping, so the width has to be
// settled before this is asked.
float Text::preferredHeight() const {
    auto* rt = rectTransform();
    const float w = horizontalOverflow == Overflow::Wrap && rt ? rt->rect().width : 0;
    return LayoutText(ParseRichText(text, color, supportRichText), fontSize, lineSpacing, w > 0 ? w : 0).height();
}

// Tries sizes downwards and takes the first whose block fits. The minimum is returned unmeasured,
// so text may still overflow at it. Limits of 40 and 10 can cost 30 layouts, from 40 down to 11.
int Text::BestFitSize() const {
    if (!resizeTextForBestFit) return fontSize;
    auto* rt = rectTransform();
    if (!rt) return fontSize;
    const Rect r = rt->rect();
    const auto chars = ParseRichText(text, color, supportRichText);
    const bool wrap = horizontalOverflow == Overflow::Wrap;
    for (int s = std::max(resizeTextMaxSize, resizeTextMinSize); s > resizeTextMinSize; --s) {
        auto l = LayoutText(chars, s, lineSpacing, wrap ? r.width : 0);
        if (l.height() <= r.height + 0.01f && l.width <= r.width + 0.01f) return s;
    }
    return resizeTextMinSize;
}

// Works in canvas units and doesn't truncate, so its lines can differ from those Draw makes at
// pixel size.
TextLayoutResult Text::CurrentLayout() const {
    auto* rt = rectTransform();
    const float w = horizontalOverflow == Overflow::Wrap && rt ? rt->rect().width : 0;
    return LayoutText(ParseRichText(text, color, supportRichText), BestFitSize(), lineSpacing, w > 0 ? w : 0);
}

namespace {

// Relies on the order of TextAnchor, three columns per row from the top left: 5 gives x = 1 and y
// = 0.5, the right end of the middle row.
Vec2 AnchorShare(TextAnchor a) {
    const int i = static_cast<int>(a);
    return {(i % 3) * 0.5f, 1 - (i / 3) * 0.5f};  // x: 0 left .. 1 right; y: 1 top .. 0 bottom
}

// Renders laid-out lines into an image: each line aligned by share.x inside the block.
Image RenderLines(const TextLayoutResult& layout, int fontSize, float shareX) {
    auto& fonts = FontLibrary::Get();
    Image img;
    // At least one pixel each way, so that a block of empty lines still makes a valid image.
    img.width = std::max(1, static_cast<int>(std::ceil(layout.width)));
    img.height = std::max(1, static_cast<int>(std::ceil(layout.height())));
    img.rgba.assign(static_cast<size_t>(img.width) * img.height * 4, 0);
    const int ascent0 = fonts.Ascent(0, fontSize);
    // The height added by line spacing is split evenly above and below the text: a skip of 20 at
    // spacing 1.5 gives lines of 30, with 5 above.
    const float extra = layout.lineHeight - fonts.LineSkip(fontSize);
    for (size_t li = 0; li < layout.lines.size(); ++li) {
        const TextLine& line = layout.lines[li];
        float x = (layout.width - line.width) * shareX;
        const int baseline = static_cast<int>(li * layout.lineHeight + extra / 2) + ascent0;
        // Runs of one font and one colour.
        size_t i = 0;
        while (i < line.chars.size()) {
            const int font = fonts.FontFor(line.chars[i].cp, fontSize);
            const Color col = line.chars[i].color;
            std::string run;
            float runWidth = 0;
            size_t j = i;
            while (j < line.chars.size() && fonts.FontFor(line.chars[j].cp, fontSize) == font &&
                   line.chars[j].color == col) {
                AppendUtf8(run, line.chars[j].cp);
                runWidth += fonts.Advance(line.chars[j].cp, fontSize);
                ++j;
            }
            // Each font is raised by its own ascent from the common baseline, so that mixed fonts
            // line up. x stays fractional and is rounded only here, which keeps rounding errors
            // from adding up along the line.
            fonts.DrawRun(img, static_cast<int>(std::lround(x)), baseline - fonts.Ascent(font, fontSize), font, fontSize,
                          run, col);
            x += runWidth;
            i = j;
        }
    }
    return img;
}

// The vertical anchor is left out because it moves the block without changing its pixels. The
// horizontal one is in, since it shifts shorter lines inside the image.
std::string LayoutKey(const TextLayoutResult& l, int size, float shareX) {
    std::string key = std::to_string(size) + "|" + std::to_string(shareX) + "|" + std::to_string(l.lineHeight) + "|";
    for (auto& line : l.lines) {
        for (auto& c : line.chars) {
            AppendUtf8(key, c.cp);
            key += std::to_string(c.color.R8()) + "," + std::to_string(c.color.G8()) + "," +
                   std::to_string(c.color.B8()) + "," + std::to_string(c.color.A8()) + ";";
        }
        key += "\n";
    }
    return key;
}

// The text as laid out: tags are gone, wrapped lines are joined by '\n' and the spaces trimmed at
// line ends are missing.
std::string PlainOf(const TextLayoutResult& l) {
    std::string s;
    for (size_t i = 0; i < l.lines.size(); ++i) {
        if (i) s += "\n";
        for (auto& c : l.lines[i].chars) AppendUtf8(s, c.cp);
    }
    return s;
}

}  // namespace

// A record of what the drawn block depends on, compared by Draw with the last one. A new input to
// the look of the text must be added here, or Draw keeps showing the old block. The block size is
// a result, so it is carried over from m_drawn.
Text::Drawn Text::DrawnNow(const Rect& r, float scale) const {
    Drawn d;
    d.valid = true;
    d.text = text;
    d.color = color;
    d.rich = supportRichText;
    d.bestFit = resizeTextForBestFit;
    d.fontSize = fontSize;
    d.minSize = resizeTextMinSize;
    d.maxSize = resizeTextMaxSize;
    d.lineSpacing = lineSpacing;
    d.scale = scale;
    d.alignment = alignment;
    d.horizontal = horizontalOverflow;
    d.vertical = verticalOverflow;
    d.rect = r;
    d.texture = m_texture.get();
    d.blockSize = m_drawn.blockSize;
    return d;
}

void Text::Draw(const UiDrawContext& ctx) {
    auto* rt = rectTransform();
    if (!rt || text.empty()) return;
    const Rect r = ctx.RectOf(*rt);
    // Laid out as the last draw was (the layout depends on nothing else: the fonts are the process's): the same
    // block from the same texture.
    if (ctx.renderer && m_texture && m_drawn.valid && m_drawn == DrawnNow(r, ctx.scale)) {
        const Vec2 share = AnchorShare(alignment);
        const float bw = m_drawn.blockSize.x, bh = m_drawn.blockSize.y;
        const Rect block(r.x + (r.width - bw) * share.x, r.y + (r.height - bh) * share.y, bw, bh);
        ctx.Quad(*rt, block, m_texture.get(), Rect(0, 0, m_textureSize.x, m_textureSize.y),
                 Color::White().WithAlpha(1));
        return;
    }
    // Stays false if this draw ends without a quad, so the next one lays the text out again.
    m_drawn.valid = false;
    // Laid out at the screen's pixel size, so that the glyphs are sharp.
    const int canvasSize = BestFitSize();
    // The font size is a whole number of pixels, so k comes from the rounded size and not from
    // ctx.scale: 15 units at scale 1.5 give 22.5, so 23 pixels and k = 1.533. The same k takes the
    // rect to pixels and the block back to units.
    const int px = std::max(1, static_cast<int>(std::lround(canvasSize * ctx.scale)));
    const float k = static_cast<float>(px) / canvasSize;  // pixels per unit of this layout
    const bool wrap = horizontalOverflow == Overflow::Wrap;
    TextLayoutResult layout = LayoutText(ParseRichText(text, color, supportRichText), px, lineSpacing,
                                         wrap ? r.width * k : 0);
    if (verticalOverflow == VerticalOverflow::Truncate) {
        // Counts whole lines, with half a pixel of tolerance, and keeps at least one: a height of
        // 50 pixels with lines of 20 shows two.
        const size_t fit = static_cast<size_t>(std::max(1.f, std::floor((r.height * k + 0.5f) / layout.lineHeight)));
        if (layout.lines.size() > fit) layout.lines.resize(fit);
    }
    if (layout.lines.empty()) return;
    const Vec2 share = AnchorShare(alignment);
    if (ctx.renderer) {
        const std::string key = LayoutKey(layout, px, share.x);
        // A moved rect or a changed vertical anchor gets this far but leaves the key as it was, so
        // the texture is kept and only the quad changes.
        if (key != m_textureKey || !m_texture) {
            Image img = RenderLines(layout, px, share.x);
            m_texture = ctx.renderer->CreateTexture(img, PlainOf(layout));
            m_textureKey = key;
            m_textureSize = {static_cast<float>(img.width), static_cast<float>(img.height)};
        }
    }
    const float bw = layout.width / k, bh = layout.height() / k;
    const Rect block(r.x + (r.width - bw) * share.x, r.y + (r.height - bh) * share.y, bw, bh);
    if (ctx.renderer && m_texture) {
        // Set before DrawnNow, which copies it from m_drawn. Both come after the texture is made,
        // as the record holds its pointer.
        m_drawn.blockSize = {bw, bh};
        m_drawn = DrawnNow(r, ctx.scale);
        // White, because the colours of the characters are already in the pixels.
        ctx.Quad(*rt, block, m_texture.get(), Rect(0, 0, m_textureSize.x, m_textureSize.y),
                 Color::White().WithAlpha(1));
    }
}

// Draws text with no component behind it, with fontSize used as pixels as it stands. The layout is
// made anew on each call; only the texture is cached.
void DrawLabel(IRenderer& renderer, const Rect& screen, const std::string& text, int fontSize, Color color,
               TextAnchor alignment) {
    auto& cache = UiSystem::Get().labelCache();
    const int64_t frame = Engine::Current().time().frameCount();
    const Vec2 share = AnchorShare(alignment);
    auto layout = LayoutText(ParseRichText(text, color, true), fontSize, 1, screen.width);
    if (layout.lines.empty()) return;
    const std::string key = LayoutKey(layout, fontSize, share.x);
    auto it = cache.find(key);
    if (it == cache.end()) {
        Image img = RenderLines(layout, fontSize, share.x);
        it = cache.emplace(key, UiSystem::CachedLabel{renderer.CreateTexture(img, PlainOf(layout)), frame}).first;
    }
    // Stamped on a hit as well, so that the sweep below spares this entry.
    it->second.frame = frame;
    const auto& tex = it->second.texture;
    DrawQuad q;
    q.texture = tex.get();
    q.src = Rect(0, 0, static_cast<float>(tex->width), static_cast<float>(tex->height));
    q.size = {static_cast<float>(tex->width), static_cast<float>(tex->height)};
    q.pivot = {0, 0};
    // Here y grows downwards, so the top anchor, share.y = 1, must give no offset; Text::Draw uses
    // share.y itself. A texture 20 high in a rectangle of 100 starts 40 down when centred.
    q.center = {screen.x + (screen.width - q.size.x) * share.x, screen.y + (screen.height - q.size.y) * (1 - share.y)};
    renderer.Draw(q);
    // Drops labels not drawn for more than 30 frames: one last drawn in frame 100 goes from frame
    // 131 on. erase returns the next entry, so the walk stays valid.
    for (auto i = cache.begin(); i != cache.end();)
        i = frame - i->second.frame > 30 ? cache.erase(i) : std::next(i);
}

}  // namespace engine::ui

