// Text: rich-text tags, line breaking for words and CJK, auto-size, preferred sizes and alignment.
#include <gtest/gtest.h>

#include "engine/ui/Controls.h"
#include "engine/ui/Font.h"
#include "engine/Utf8.h"
#include "support/UiFixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Re-encodes the code points of each laid-out line as one UTF-8 string, so that a case can name
// the lines it expects. Only the line breaks are compared, not positions or colours.
std::vector<std::string> Lines(const TextLayoutResult& l) {
    std::vector<std::string> out;
    for (auto& line : l.lines) {
        std::u32string s;
        for (auto& c : line.chars) s.push_back(c.cp);
        out.push_back(EncodeUtf8(s));
    }
    return out;
}

// The width of a text at a size, unwrapped.
float WidthOf(const std::string& t, int size) { return LayoutText(ParseRichText(t, Color::White(), false), size, 1, 0).width; }

TEST(UiTextLayout, TheCjkFontIsFoundAndDrawsBothScripts) {
    auto& fonts = FontLibrary::Get();
    ASSERT_TRUE(fonts.available());
    EXPECT_NE(fonts.files().front().find("wqy"), std::string::npos);
    // At size 20 the bounds are loose, to hold for more than one font: a CJK character must
    // advance more than 15, a Latin letter more than 5. A font without the CJK character could
    // fail the first.
    EXPECT_GT(fonts.Advance(U'中', 20), 15);
    EXPECT_GT(fonts.Advance(U'a', 20), 5);
}

// Each case gives the marked-up text, the characters left once the tags are taken out, and the
// colour at chosen places. Closing a tag must bring back the colour around it: in the second case
// z is red again after y's green.
TEST(UiTextLayout, ColorTagsNestAndUnknownTagsStayText) {
    struct Case {
        std::string text;
        std::string plain;
        std::vector<std::pair<size_t, Color>> colours;  // index in plain -> colour
    };
    const Color base = Color::White();
    // Colours are given as names, six hex digits, eight with alpha (80 is 128) or three, where
    // #0f0 means 00ff00. A tag that is understood leaves no characters behind, so the indexes
    // count visible characters only.
    const Case cases[] = {
        {"a<color=#ff0000>b</color>c", "abc", {{0, base}, {1, Color::Red()}, {2, base}}},
        {"<color=red>x<color=#00ff0080>y</color>z</color>", "xyz",
         {{0, Color::Red()}, {1, Color::FromBytes(0, 255, 0, 128)}, {2, Color::Red()}}},
        {"<color=#0f0>g</color>", "g", {{0, Color::FromBytes(0, 255, 0)}}},
        {"<color=nocolour>n</color>", "<color=nocolour>n</color>", {}},  // unknown value: kept, and the close with it
        {"<b>bold</b> 2 < 3", "bold 2 < 3", {}},
        {"未<color=yellow>完</color>", "未完", {{1, Color(1, 1, 0)}}},
    };
    for (const Case& c : cases) {
        auto chars = ParseRichText(c.text, base, true);
        std::u32string s;
        for (auto& ch : chars) s.push_back(ch.cp);
        EXPECT_EQ(EncodeUtf8(s), c.plain) << c.text;
        for (auto& [i, col] : c.colours) {
            // Stops the test before the index is used, should the parser have given fewer
            // characters than the case expects.
            ASSERT_LT(i, chars.size());
            EXPECT_EQ(chars[i].color, col) << c.text << " at " << i;
        }
    }
    // Without rich text the tags are text.
    EXPECT_EQ(ParseRichText("<color=red>x</color>", base, false).size(), 20u);
}

// The escaped text is put inside a green tag, which shows up any tag that gets through: an
// unescaped "a</color>b" would end the green early and leave b white. Both the characters and
// their colours must come out untouched.
TEST(UiTextLayout, EscapedTextShowsItsTagsAsText) {
    const Color base = Color::White();
    // Besides whole tags, the list has a lone closing tag, the noparse tag itself and bare angle
    // brackets, which must all come back character for character.
    for (std::string untrusted : {"<color=red>x</color>", "a</color>b", "<noparse>c</noparse><b>", "1 < 2 > 0", "<"}) {
        auto chars = ParseRichText("<color=#00ff00>" + EscapeRichText(untrusted) + "</color>", base, true);
        std::u32string s;
        for (auto& ch : chars) s.push_back(ch.cp);
        EXPECT_EQ(EncodeUtf8(s), untrusted);
        for (auto& ch : chars) EXPECT_EQ(ch.color, Color::FromBytes(0, 255, 0)) << untrusted;
    }
}

// The widths are measured with the same font and size as the layout, plus a unit or two of slack,
// so the expected breaks do not depend on one font's metrics.
TEST(UiTextLayout, BreaksBetweenWordsAndBetweenCjkCharacters) {
    const int size = 20;
    // Room for "hello world" but not "hello world again".
    const float w = WidthOf("hello world", size) + 2;
    auto words = LayoutText(ParseRichText("hello world again", Color::White(), false), size, 1, w);
    // The space at the break belongs to neither line: the first ends in "world" and the second
    // starts with "again".
    EXPECT_EQ(Lines(words), (std::vector<std::string>{"hello world", "again"}));
    // CJK breaks between any two characters...
    const float four = WidthOf("一二三四", size) + 1;
    auto cjk = LayoutText(ParseRichText("一二三四五六七八九", Color::White(), false), size, 1, four);
    EXPECT_EQ(Lines(cjk), (std::vector<std::string>{"一二三四", "五六七八", "九"}));
    // ...but a closing mark never starts a line and an opening one never ends it.
    auto punct = LayoutText(ParseRichText("一二三四，五六", Color::White(), false), size, 1, four);
    // Four characters fit, but then the comma would start the second line. The character before it
    // goes down with it, leaving three above and four below.
    EXPECT_EQ(Lines(punct), (std::vector<std::string>{"一二三", "四，五六"}));
    auto open = LayoutText(ParseRichText("一二三「四五", Color::White(), false), size, 1, four);
    // Here the opening mark would be the fourth character and would fit, but it would end the
    // line, so it moves down to stand before what it opens.
    EXPECT_EQ(Lines(open), (std::vector<std::string>{"一二三", "「四五"}));
    // Latin next to CJK may break; a word longer than the line breaks inside.
    auto mixed = LayoutText(ParseRichText("一二三abc", Color::White(), false), size, 1, WidthOf("一二三a", size) + 1);
    // The line has room for the letter a, yet the word is not split: abc fits on a line of its
    // own, so it goes down whole.
    EXPECT_EQ(Lines(mixed), (std::vector<std::string>{"一二三", "abc"}));
    auto longWord = LayoutText(ParseRichText("mmmmmmmmmm", Color::White(), false), size, 1, WidthOf("mmmm", size) + 1);
    // No break between words can help here, so the ten letters are cut where the width runs out:
    // four, four and two.
    EXPECT_EQ(Lines(longWord), (std::vector<std::string>{"mmmm", "mmmm", "mm"}));
    // Line breaks in the text are kept.
    auto nl = LayoutText(ParseRichText("a\nb", Color::White(), false), size, 1, 0);
    // A width of 0 means no wrapping, so the newline alone makes the two lines, and it is in
    // neither of them.
    EXPECT_EQ(Lines(nl), (std::vector<std::string>{"a", "b"}));
}

class UiTextTest : public testsupport::UiTest {};

TEST_F(UiTextTest, PreferredHeightGrowsWithLinesAndLineSpacing) {
    Text* t = CreateText("t", root, "one", 20);
    // Wide enough for "one two" but not for a third word, so the four words set below wrap into
    // exactly two lines.
    t->rectTransform()->sizeDelta = {WidthOf("one two", 20) + 2, 30};
    const float one = t->preferredHeight();
    t->text = "one two one two";
    EXPECT_FLOAT_EQ(t->preferredHeight(), 2 * one);
    t->lineSpacing = 1.5f;
    // The spacing multiplies the height of every line: two lines at 1.5 make three single heights.
    EXPECT_FLOAT_EQ(t->preferredHeight(), 3 * one);
    t->horizontalOverflow = Text::Overflow::Overflow;  // no wrapping: one line
    // A single line is multiplied too, so one line at 1.5 is 1.5 heights and not 1.
    EXPECT_FLOAT_EQ(t->preferredHeight(), 1.5f * one);
    // The preferred width is that of the unwrapped text, whatever the width of the rectangle.
    EXPECT_FLOAT_EQ(t->preferredWidth(), WidthOf("one two one two", 20));
}

TEST_F(UiTextTest, BestFitPicksTheLargestSizeThatFits) {
    Text* t = CreateText("t", root, "Fits the box", 14);
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 10;
    t->resizeTextMaxSize = 40;
    // Without this the text could wrap, and a larger size might fit the tall box on two lines.
    // With it, the width alone decides.
    t->horizontalOverflow = Text::Overflow::Overflow;
    // The box is one unit wider than the text at size 24, and its height of 200 sets no limit, so
    // 25 must already be too wide.
    t->rectTransform()->sizeDelta = {WidthOf("Fits the box", 24) + 1, 200};
    EXPECT_EQ(t->BestFitSize(), 24);
    t->rectTransform()->sizeDelta = {2000, 200};
    EXPECT_EQ(t->BestFitSize(), 40);  // at most the largest
    t->rectTransform()->sizeDelta = {5, 5};
    EXPECT_EQ(t->BestFitSize(), 10);  // at least the smallest
    t->resizeTextForBestFit = false;
    // With best fit off the font size given at creation comes back, even though the box is still 5
    // by 5.
    EXPECT_EQ(t->BestFitSize(), 14);
}

TEST_F(UiTextTest, DrawsChineseAndEnglishAlignedInItsRectangle) {
    struct Case {
        TextAnchor anchor;
        bool left, right, top, bottom;  // which edges the drawn text touches (within a pixel or two)
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, true, false, true, false},
        {TextAnchor::MiddleCenter, false, false, false, false},
        {TextAnchor::LowerRight, false, true, false, true},
    };
    Text* t = CreateText("t", root, "English 中文", 20, Color::White(), TextAnchor::UpperLeft);
    t->rectTransform()->sizeDelta = {400, 100};
    for (const Case& c : cases) {
        t->alignment = c.anchor;
        Step();
        // Points into the renderer's list of the last frame, so it is used up before the next Step
        // draws another. If several records match, the last one counts.
        const DrawRecord* rec = nullptr;
        for (auto& d : eng().renderer()->lastFrameDraws())
            if (d.what == "English 中文") rec = &d;
        ASSERT_TRUE(rec);
        // The 400 by 100 rectangle is centred on the screen: 320 - 200 = 120 and 180 - 50 = 130,
        // with y running downwards.
        const Rect box(120, 130, 400, 100);  // the rectangle on the 640 x 360 screen
        // Comparing with the flag checks both ways: where the case says false, the text must stay
        // at least two pixels away from that edge.
        EXPECT_EQ(std::fabs(rec->screen.x - box.x) < 2, c.left);
        EXPECT_EQ(std::fabs(rec->screen.xMax() - box.xMax()) < 2, c.right);
        EXPECT_EQ(std::fabs(rec->screen.y - box.y) < 2, c.top);
        EXPECT_EQ(std::fabs(rec->screen.yMax() - box.yMax()) < 2, c.bottom);
    }
    // Glyphs of both scripts reach the screen in the text's colour.
    t->alignment = TextAnchor::MiddleCenter;
    t->color = Color(1, 0, 0, 1);
    Step();
    engine::Image img;
    ASSERT_TRUE(eng().renderer()->ReadPixels(img));
    // Counts only strongly red pixels inside the text's rectangle; the paler ones at the edges of
    // glyphs may fall outside the limits.
    int red = 0;
    for (int y = 130; y < 230; ++y)
        for (int x = 120; x < 520; ++x)
            if (img.PixelAt(x, y).R8() > 200 && img.PixelAt(x, y).G8() < 60) ++red;
    EXPECT_GT(red, 150);
}

TEST_F(UiTextTest, TruncatesLinesThatDoNotFitUnlessAllowedToOverflow) {
    Text* t = CreateText("t", root, "一二三四五六七八九十", 20);
    // Three characters fit across and the height holds one line of size 20, so truncating leaves
    // only the first of four lines.
    t->rectTransform()->sizeDelta = {WidthOf("一二三", 20) + 1, 30};
    Step();
    EXPECT_TRUE(Drew("一二三"));
    t->verticalOverflow = Text::VerticalOverflow::Overflow;
    Step();
    // The record of a drawn text joins its lines with newlines, so this checks the breaks as well
    // as the number of lines: ten characters in threes make 3, 3, 3 and 1.
    EXPECT_TRUE(Drew("一二三\n四五六\n七八九\n十"));
}

// A text drawn frame after frame is laid out again only when what it shows changed: after every change of its
// text, colour, settings, rectangle or the canvas's scale (and when nothing changed) it draws, pixel for pixel and
// record for record, what a text made afresh with the same settings draws.
TEST_F(UiTextTest, AKeptTextDrawsAsAFreshOneAfterEveryChange) {
    struct Settings {
        std::string text = "A storm <color=#ff8000>is coming</color> to the east 东方";
        Color color = Color::White();
        int size = 20, minSize = 10, maxSize = 40;
        TextAnchor alignment = TextAnchor::MiddleCenter;
        float spacing = 1, scale = 1;
        Vec2 box = {260, 90};
        bool rich = true, bestFit = false;
        Text::Overflow horizontal = Text::Overflow::Wrap;
        Text::VerticalOverflow vertical = Text::VerticalOverflow::Truncate;
    };
    // Writes every setting each time, changed or not, so the kept text is also given values equal
    // to those it has. The scale belongs to the canvas and so reaches both texts.
    auto apply = [&](Text* t, const Settings& s) {
        t->text = s.text;
        t->color = s.color;
        t->fontSize = s.size;
        t->resizeTextMinSize = s.minSize;
        t->resizeTextMaxSize = s.maxSize;
        t->alignment = s.alignment;
        t->lineSpacing = s.spacing;
        t->rectTransform()->sizeDelta = s.box;
        t->supportRichText = s.rich;
        t->resizeTextForBestFit = s.bestFit;
        t->horizontalOverflow = s.horizontal;
        t->verticalOverflow = s.vertical;
        canvas->constantScale = s.scale;
    };
    struct Change {
        const char* name;
        void (*change)(Settings&);
    };
    // The changes add up, as they all work on one Settings: each step starts from what the earlier
    // ones left. So the step for the smallest size must first put the largest back from 16 to 40.
    const Change changes[] = {
        {"first", [](Settings&) {}},
        {"unchanged", [](Settings&) {}},
        {"text", [](Settings& s) { s.text = "The storm has passed"; }},
        {"colour", [](Settings& s) { s.color = Color(0.2f, 0.9f, 0.4f, 1); }},
        {"translucent colour", [](Settings& s) { s.color = Color(0.2f, 0.9f, 0.4f, 0.5f); }},
        {"size", [](Settings& s) { s.size = 26; }},
        {"alignment", [](Settings& s) { s.alignment = TextAnchor::LowerRight; }},
        {"line spacing", [](Settings& s) { s.spacing = 1.6f; }},
        {"narrower rectangle", [](Settings& s) { s.box = {120, 90}; }},
        {"lower rectangle", [](Settings& s) { s.box = {120, 30}; }},
        {"rich text off", [](Settings& s) { s.rich = false, s.text = "A storm <color=#ff8000>is coming</color>"; }},
        {"rich text on", [](Settings& s) { s.rich = true; }},
        {"vertical overflow", [](Settings& s) { s.vertical = Text::VerticalOverflow::Overflow; }},
        {"no wrapping", [](Settings& s) { s.horizontal = Text::Overflow::Overflow; }},
        {"best fit", [](Settings& s) { s.bestFit = true, s.box = {300, 60}; }},
        {"best fit's largest size", [](Settings& s) { s.maxSize = 16; }},
        {"best fit's smallest size", [](Settings& s) { s.maxSize = 40, s.minSize = 30; }},
        {"canvas scale", [](Settings& s) { s.scale = 1.5f; }},
        {"unchanged at last", [](Settings&) {}},
    };
    // Copies the records and pixels of the frame just drawn, because the next Step replaces them.
    // Records named "rect" are left out, so that only the texts are compared.
    auto drawn = [&](const std::string& name) {
        std::vector<DrawRecord> records;
        for (const DrawRecord& d : eng().renderer()->lastFrameDraws())
            if (d.what != "rect") records.push_back(d);
        engine::Image shot;
        EXPECT_TRUE(eng().renderer()->ReadPixels(shot)) << name;
        return std::make_pair(records, shot);
    };
    Settings s;
    // Made once and used through all the changes, so whatever it keeps from one frame is put to
    // the test in the next.
    Text* kept = CreateText("kept", root, "", 20);
    for (const Change& c : changes) {
        c.change(s);
        apply(kept, s);
        Step();
        const auto ours = drawn(c.name);
        // Each text must be alone on the screen when its frame is taken, since both stand in the
        // same place. The kept one is hidden here and shown again before the next change.
        kept->gameObject().SetActive(false);
        Text* fresh = CreateText("fresh", root, "", 20);
        apply(fresh, s);
        Step();
        const auto theirs = drawn(c.name);
        fresh->gameObject().SetActive(false);
        kept->gameObject().SetActive(true);
        ASSERT_EQ(ours.first.size(), theirs.first.size()) << c.name;
        // Two empty frames would be equal and prove nothing, so something must have been drawn.
        ASSERT_FALSE(ours.first.empty()) << c.name;
        for (size_t i = 0; i < ours.first.size(); ++i) {
            EXPECT_EQ(ours.first[i].what, theirs.first[i].what) << c.name;
            EXPECT_EQ(ours.first[i].screen, theirs.first[i].screen) << c.name;
        }
        EXPECT_EQ(ours.second.rgba, theirs.second.rgba) << c.name;
    }
}

TEST_F(UiTextTest, LayoutGroupsPlaceChildrenInSiblingOrder) {
    auto* list = GameObject::Create("list", root);
    RectOf(list)->sizeDelta = {200, 300};
    auto* v = list->AddComponent<VerticalLayoutGroup>();
    v->padding = {10, 10, 5, 5};
    v->spacing = 4;
    std::vector<RectTransform*> kids;
    for (int i = 0; i < 3; ++i) {
        auto* k = CreatePanel("k" + std::to_string(i), list);
        // The preferred heights are 20, 30 and 40, all different, so a wrong order would show in
        // the result.
        k->gameObject().AddComponent<LayoutElement>()->preferredHeight = 20.f + 10 * i;
        kids.push_back(k->rectTransform());
    }
    // The children get their places from the layout in this frame, so their bounds are read only
    // after it.
    Step();
    // Canvas units: the list spans x -100..100, y -150..150; children from the top down.
    struct Want { float x, yTop, w, h; };
    // The width is 200 less 10 of padding on each side. The first top is 150 - 5 = 145, and each
    // next one is lower by the height above it and the spacing: 145 - 20 - 4 = 121, then 121 - 30
    // - 4 = 87.
    const Want want[] = {{-90, 145, 180, 20}, {-90, 121, 180, 30}, {-90, 87, 180, 40}};
    for (int i = 0; i < 3; ++i) {
        const Rect b = kids[i]->CanvasBounds();
        EXPECT_FLOAT_EQ(b.x, want[i].x) << i;
        EXPECT_FLOAT_EQ(b.yMax(), want[i].yTop) << i;
        EXPECT_FLOAT_EQ(b.width, want[i].w) << i;
        EXPECT_FLOAT_EQ(b.height, want[i].h) << i;
    }
    // The preferred height is 108, from the padding, children and gaps alone; the list's own
    // height of 300 plays no part.
    EXPECT_EQ(PreferredSizeOf(*list).y, 5 + 20 + 4 + 30 + 4 + 40 + 5);
    // A grid with a fixed column count fills rows left to right.
    auto* gridObj = GameObject::Create("grid", root);
    RectOf(gridObj)->sizeDelta = {100, 100};
    auto* g = gridObj->AddComponent<GridLayoutGroup>();
    g->cellSize = {30, 20};
    g->spacing = {5, 5};
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 2;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 3; ++i) cells.push_back(CreatePanel("c", gridObj)->rectTransform());
    Step();
    // The grid spans -50 to 50 and a Rect's y is its lower edge, so the first cell lies at 50 - 20
    // = 30. The second starts at -50 + 30 + 5 = -15, and the third wraps to the next row at 30 -
    // 20 - 5 = 5.
    EXPECT_EQ(cells[0]->CanvasBounds(), Rect(-50, 30, 30, 20));
    EXPECT_EQ(cells[1]->CanvasBounds(), Rect(-15, 30, 30, 20));
    EXPECT_EQ(cells[2]->CanvasBounds(), Rect(-50, 5, 30, 20));
}

TEST_F(UiTextTest, CanvasScalesToTheScreenBetweenWidthAndHeight) {
    canvas->scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1280, 720};  // the screen is 640 x 360: half
    // Both ratios are one half, so the match between width and height must make no difference, and
    // the canvas is 640 / 0.5 = 1280 units wide.
    for (float match : {0.f, 0.5f, 1.f}) {
        canvas->matchWidthOrHeight = match;
        EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
        EXPECT_FLOAT_EQ(canvas->canvasSize().x, 1280);
    }
    canvas->referenceResolution = {640, 720};  // width ratio 1, height ratio 0.5
    canvas->matchWidthOrHeight = 0;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1);
    canvas->matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    canvas->matchWidthOrHeight = 0.5f;
    // Halfway is the geometric mean of the two ratios, the root of 1 * 0.5 or about 0.707, and not
    // the plain average of 0.75.
    EXPECT_NEAR(canvas->scaleFactor(), std::sqrt(0.5f), 1e-5);
    // A button anchored at the top right keeps its place on the screen.
    canvas->matchWidthOrHeight = 1;
    Button* b = CreateButton("corner", root, "corner");
    b->rectTransform()->Anchor({1, 1}, {1, 1}, {0, 0}, {100, 40});
    Step();
    // {1, 1} is the button's upper right corner. Screen y runs downwards, so the top of the screen
    // is 0.
    const Vec2 p = ScreenOf(&b->gameObject(), {1, 1});
    EXPECT_NEAR(p.x, 640, 1e-3);
    EXPECT_NEAR(p.y, 0, 1e-3);
    // The button is 100 units wide and the scale is 0.5, so its left edge is 50 pixels in from the
    // right.
    EXPECT_NEAR(ScreenOf(&b->gameObject(), {0, 0}).x, 640 - 50, 1e-3);
}

}  // namespace

namespace {

TEST(Utf8, OneDecoderForTextsFieldsAndConversions) {
    // Each malformed sequence here decodes to a single U+FFFD, however many bytes it has: the
    // surrogate's three bytes give one. The stray byte's literal is split in two because b is a
    // hex digit and would be read as part of the escape.
    const struct {
        const char* name;
        std::string bytes;
        std::u32string codePoints;
    } cases[] = {
        {"ascii", "ab", U"ab"},
        {"two, three and four bytes", "\xC3\xA9\xE6\x8D\xA2\xF0\x9F\x99\x82", U"\u00E9\u6362\U0001F642"},
        {"a stray continuation byte", "a\x80" "b", U"a\uFFFD" "b"},
        {"an overlong slash", "\xC0\xAF", U"\uFFFD"},
        {"an encoded surrogate", "\xED\xA0\x80", U"\uFFFD"},
        {"a cut sequence at the end", "a\xE6\x8D", U"a\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.bytes), c.codePoints) << c.name;
        // The length counts code points, not bytes, and a replacement character counts as one.
        EXPECT_EQ(Utf8Length(c.bytes), c.codePoints.size()) << c.name;
        // Cleaning a text must equal decoding it and encoding it again, so that both treat
        // malformed bytes alike.
        EXPECT_EQ(EncodeUtf8(DecodeUtf8(c.bytes)), SanitizeUtf8(c.bytes)) << c.name;
    }
    // The prefix is measured in code points: two of them are four bytes here, and the three-byte
    // character is not cut.
    EXPECT_EQ(Utf8Prefix("\xE6\x8D\xA2" "ab", 2), "\xE6\x8D\xA2" "a");
    // Asking for more than there is gives the whole text.
    EXPECT_EQ(Utf8Prefix("ab", 5), "ab");
}

}  // namespace
