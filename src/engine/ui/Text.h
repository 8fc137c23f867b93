#pragma once
// Text on SDL2_ttf: size, colour, alignment in its rectangle, line spacing, wrapping (between words, and
// between CJK characters except before closing and after opening punctuation), auto-size between limits,
// rich text with <color=...> tags (a colour name or #RGB, #RRGGBB, #RRGGBBAA; <noparse>...</noparse> is shown as
// it stands), and preferred sizes.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                        LowerCenter, LowerRight };

struct StyledChar {
    char32_t cp;
    Color color;
};

// Parses the tags of rich text (unknown tags stay text); without rich text every character is plain.
std::vector<StyledChar> ParseRichText(const std::string& text, Color base, bool rich);
// A text that rich text shows character for character (its tags do not take effect).
std::string EscapeRichText(const std::string& text);
// The text without its tags.
std::string StripRichText(const std::string& text);

struct TextLine {
    std::vector<StyledChar> chars;
    float width = 0;
};

struct TextLayoutResult {
    std::vector<TextLine> lines;
    float lineHeight = 0;  // pixels or units, as the size given
    float width = 0;       // the widest line
    float height() const { return lines.size() * lineHeight; }
};

// Lays text out at a font size; maxWidth <= 0 does not wrap.
TextLayoutResult LayoutText(const std::vector<StyledChar>& chars, int fontSize, float lineSpacing, float maxWidth);
// Whether a line may break between two characters.
bool CanBreakBetween(char32_t before, char32_t after);

class Text : public Graphic {
public:
    enum class Overflow { Wrap, Overflow };
    enum class VerticalOverflow { Truncate, Overflow };
    std::string text;
    int fontSize = 14;
    float lineSpacing = 1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = true;
    Overflow horizontalOverflow = Overflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    void Draw(const UiDrawContext& ctx) override;
    Vec2 preferredSize() const override { return {preferredWidth(), preferredHeight()}; }
    float preferredWidth() const;   // the widest line, unwrapped
    float preferredHeight() const;  // the height wrapped at the rectangle's width
    // The size drawn with (the best fit when auto-sizing).
    int BestFitSize() const;
    // The layout drawn (lines and their styled characters), at the size drawn.
    TextLayoutResult CurrentLayout() const;

private:
    std::shared_ptr<Texture> m_texture;
    std::string m_textureKey;
    Vec2 m_textureSize;
    // What the last draw laid out, from what: a draw of the same text with the same settings in the same
    // rectangle at the same scale shows the same block from the same texture without laying it out again.
    struct Drawn {
        bool valid = false;
        std::string text;
        Color color;
        bool rich = false, bestFit = false;
        int fontSize = 0, minSize = 0, maxSize = 0;
        float lineSpacing = 0, scale = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        Overflow horizontal = Overflow::Wrap;
        VerticalOverflow vertical = VerticalOverflow::Truncate;
        Rect rect;
        const Texture* texture = nullptr;
        Vec2 blockSize;  // the block drawn, in the rectangle's units
        bool operator==(const Drawn&) const = default;
    };
    Drawn DrawnNow(const Rect& r, float scale) const;
    Drawn m_drawn;
};

// Draws a line or block of text into a screen rectangle (immediate mode; textures are kept for a few frames).
void DrawLabel(IRenderer& renderer, const Rect& screen, const std::string& text, int fontSize, Color color,
               TextAnchor alignment);

}  // namespace engine::ui
