/*
 * Builds a demonstration scene: a small world of sprites and particles at the left and a panel of
 * widgets in three columns at the right. BuildGalleryScene calls BuildWorld first, then creates
 * the canvas, the panel and the columns from left to right. MakeSprite paints the textures pixel
 * by pixel, At and Caption place elements at fixed coordinates, and FitReference adapts the canvas
 * scaling to the screen. Those coordinates are written for a reference area of 1280 x 720, so
 * moving one element means checking its neighbours by hand.
 */
#include "core/ui/GalleryScene.h"

#include <cmath>

#include "core/ui/FPSDisplayUtil.h"
#include "core/ui/GridScalar.h"
#include "core/ui/ImageFillRect.h"
#include "core/ui/LoadingCircle.h"
#include "core/ui/PointerEventDetector.h"
#include "core/ui/ScrollView.h"
#include "core/ui/TextButton.h"
#include "core/ui/TextureOffsetController.h"
#include "core/ui/UiTemplate.h"
#include "core/ui/UpdatePreferredHeight.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/TouchScreenKeyboard.h"

namespace game {

using namespace engine;
using namespace engine::ui;

namespace {

// A generated sprite: fn gives the colour of each pixel.
template <typename Fn>
std::optional<Sprite> MakeSprite(const std::string& name, int w, int h, Fn fn, float ppu = 100) {
    IRenderer* r = Engine::Current().renderer();
    // Without a renderer no texture can be made. The empty result goes straight into the sprite
    // fields; the code that reads the texture itself has to test for it first.
    if (!r) return std::nullopt;
    engine::Image img;
    img.width = w;
    img.height = h;
    // Four bytes for each pixel, with no padding between rows. The cast comes first so that the
    // whole product is computed in size_t.
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color c = fn(x, y);
            // In an image 64 wide, pixel (2, 1) starts at byte (64 + 2) * 4 = 264.
            uint8_t* p = img.rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = c.R8();
            p[1] = c.G8();
            p[2] = c.B8();
            p[3] = c.A8();
        }
    Sprite s;
    s.texture = r->CreateTexture(img, name);
    s.rect = Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
    s.pixelsPerUnit = ppu;
    s.name = name;
    return s;
}

// Places an element by its top left corner, (x, y) from its parent's top left with y down.
template <typename T>
T* At(T* c, float x, float y, float w, float h) {
    // Both anchors sit at (0, 1), the parent's top left corner. Offsets grow upwards there, so y
    // changes its sign: 32 becomes -32.
    RectOf(c->gameObjectPtr())->Anchor({0, 1}, {0, 1}, {x, -y}, {w, h});
    return c;
}

Text* Caption(GameObject* parent, const std::string& text, float x, float y, float w = 380) {
    return At(CreateText("Caption", parent, text, 15, Color(0.75f, 0.8f, 0.9f, 1), TextAnchor::UpperLeft), x, y, w, 20);
}

void BuildWorld() {
    auto* camObj = GameObject::Create("Main Camera");
    auto* cam = camObj->AddComponent<Camera>();
    cam->orthographicSize = 3.6f;
    cam->backgroundColor = Color(0.13f, 0.15f, 0.2f, 1);
    // The camera stands to the right of the objects, which lie between x = -9.6 and -7.0, so they
    // appear in the left part of the view, which the panel leaves free.
    camObj->SetPosition({-5.2f, 0, -10});
    // The outline pass and the middle object share this layer; that is what singles the object out
    // below.
    const int highlighted = Layers::NameToLayer("Highlighted");
    auto* outline = camObj->AddComponent<OutlinePass>();
    outline->layer = highlighted;
    outline->thickness = 3;
    // The centre 31.5 lies between the two middle pixels of 0 to 63, so the disc is symmetric, and
    // the radius of 30 leaves two clear pixels at each side.
    auto disc = MakeSprite("disc", 64, 64, [](int x, int y) {
        const float dx = x - 31.5f, dy = y - 31.5f;
        return dx * dx + dy * dy < 30 * 30 ? Color(0.95f, 0.75f, 0.3f, 1) : Color::Clear();
    });
    // A chequered pattern of squares 8 pixels wide: pixel (9, 0) adds up to 1 and gets the lighter
    // green, (9, 9) adds up to 2 and gets the darker one.
    auto box = MakeSprite("box", 64, 64, [](int x, int y) {
        return ((x / 8 + y / 8) % 2) ? Color(0.45f, 0.7f, 0.45f, 1) : Color(0.3f, 0.5f, 0.35f, 1);
    });
    // The world's sprites, in a sorting group; the middle one outlined by the highlight pass.
    auto* group = GameObject::Create("Objects");
    group->AddComponent<SortingGroup>()->sortingLayer = "Default";
    for (int i = 0; i < 3; ++i) {
        auto* o = GameObject::Create(i == 1 ? "Highlighted object" : "Object " + std::to_string(i), group);
        // The objects stand at x = -9.6, -8.5 and -7.4. A sprite of 64 pixels at 100 to the unit
        // is 0.64 wide, so the step of 1.1 leaves a gap between them.
        o->SetPosition({-9.6f + 1.1f * i, -0.6f, 0});
        auto* sr = o->AddComponent<SpriteRenderer>();
        sr->sprite = i == 1 ? disc : box;
        sr->sortingOrder = i;
        if (i == 1) o->SetLayer(highlighted);
    }
    auto* fx = GameObject::Create("Particles");
    fx->SetPosition({-7.0f, -0.6f, 0});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->startColor = Color(0.5f, 0.85f, 1, 1);
    ps->shape = ParticleSystem::Shape::Edge;
    ps->edgeLength = 0.8f;
    ps->emissionRate = 40;
    ps->maxParticles = 60;
    ps->startSize = 0.08f;
    ps->blend = BlendMode::Additive;
}

// Keeps the whole reference area on the screen: on screens narrower than it the width is matched, else the
// height, so the three columns fit at 800 x 500 as at 1280 x 720.
class FitReference : public Component {
public:
    // Worked out anew on each update, so a change of the window's size is followed.
    void Update() override {
        auto* canvas = GetComponent<Canvas>();
        const Vec2Int screen = Canvas::ScreenSize();
        // The height is a divisor below, so a screen without one leaves the match as it was.
        if (!canvas || screen.y <= 0) return;
        const float aspect = static_cast<float>(screen.x) / static_cast<float>(screen.y);
        // The reference aspect is 1280 / 720, about 1.78. A screen of 800 x 500 has 1.6 and
        // matches the width (0); one of 2000 x 1000 has 2.0 and matches the height (1).
        canvas->matchWidthOrHeight = aspect < canvas->referenceResolution.x / canvas->referenceResolution.y ? 0.f : 1.f;
    }
};

}  // namespace

void BuildGalleryScene(Scene&) {
    BuildWorld();
    Canvas* canvas = CreateCanvas("Gallery Canvas");
    canvas->referenceResolution = {1280, 720};
    canvas->matchWidthOrHeight = 1;
    GameObject* root = &canvas->gameObject();
    // Called once by hand, so that the scaling suits the screen before the first regular update.
    root->AddComponent<FitReference>()->Update();
    root->AddComponent<FPSDisplayUtil>();

    // The right-hand panel holds the widgets; the world shows at the left.
    ui::Image* panel = CreatePanel("Panel", root, Color(0.1f, 0.11f, 0.14f, 0.92f));
    // At the reference width of 1280 the panel begins at 537.6 and is 742.4 wide. The third
    // column, from 508 to 738 within it, just fits, so a larger left anchor would push it over the
    // edge.
    panel->rectTransform()->anchorMin = {0.42f, 0};
    panel->rectTransform()->anchorMax = {1, 1};
    panel->rectTransform()->sizeDelta = {0, -44};  // below the frame-time line
    // Moving down by half of the 44 taken from the height keeps the bottom edge in place and frees
    // the whole strip at the top.
    panel->rectTransform()->anchoredPosition = {0, -22};
    GameObject* p = &panel->gameObject();
    At(CreateText("Title", root, "Toolkit gallery 界面组件一览", 30, Color::White(), TextAnchor::UpperLeft), 20, 14, 500, 40);

    // Column 1: buttons, toggles, dropdown, slider, input field.
    const float c1 = 16, c2 = 262, c3 = 508;
    // The columns start 246 apart and their widgets are at most 230 wide, which leaves at least 16
    // between them.
    Caption(p, "Buttons 按钮", c1, 10);
    At(CreateButton("Play", p, "Play 开始"), c1, 32, 220, 40);
    Button* off = At(CreateButton("Disabled", p, "Disabled 禁用"), c1, 78, 220, 40);
    off->interactable = false;
    // TextButton is put together by hand: the panel becomes its target graphic and a stretched
    // text child becomes its label.
    auto* tbObj = At(CreatePanel("TextButton", p, Theme::accent), c1, 124, 220, 40);
    auto* tb = tbObj->gameObject().AddComponent<TextButton>();
    tb->targetGraphic = Ref<Graphic>(tbObj);
    Text* tbLabel = CreateText("Text", &tbObj->gameObject(), "Sinks when pressed 按下", 17, Color::White());
    tbLabel->rectTransform()->Stretch();
    tb->label = Ref<Text>(tbLabel);

    Caption(p, "Toggle group 单选", c1, 172);
    auto* toggles = GameObject::Create("Toggles", p);
    At(RectOf(toggles), c1, 194, 220, 100);
    auto* tl = toggles->AddComponent<VerticalLayoutGroup>();
    // The toggles keep their own height; the layout only stacks them.
    tl->childControlHeight = false;
    auto* tgroup = toggles->AddComponent<ToggleGroup>();
    // Handing the same group to each toggle makes the three exclude one another.
    for (const char* name : {"English", "中文", "Deutsch"}) CreateToggle(name, toggles, name, tgroup);

    Caption(p, "Dropdown 下拉", c1, 300);
    At(CreateDropdown("Dropdown", p, {"Server one 服务器一", "Server two 服务器二", "Server three"}), c1, 322, 220, 40);
    Caption(p, "Slider 滑块", c1, 370);
    At(CreateSlider("Slider", p, 0, 100, 65), c1, 394, 220, 24);
    Caption(p, "Input field 输入框 (limit 12)", c1, 428);
    At(CreateInputField("Input", p, "Type here 在此输入", 17, 12), c1, 450, 220, 40);
    InputField* filled = At(CreateInputField("Input filled", p, "", 17, 12), c1, 496, 220, 40);
    filled->SetTextWithoutNotify("Eve 夏娃");
    // This button and the next are children of root, not of the panel, so their positions count
    // from the canvas corner. They end at x = 250, well left of the panel.
    Button* alert = At(CreateButton("Alert", root, "Alert 提示", 15), 20, 330, 110, 36);
    alert->onClick().AddListener([] {
        Dialogs::ShowAlert("Censored Word Detected", "Please use a different name 请换一个名字", {{"OK", nullptr}}, false);
    });
    Button* kb = At(CreateButton("Keyboard", root, "Keyboard 键盘", 15), 140, 330, 110, 36);
    kb->onClick().AddListener([] {
        TouchScreenKeyboard::Options o;
        o.placeholder = "Up to 7 characters this time";
        o.characterLimit = 7;
        TouchScreenKeyboard::Open("", o);
    });

    // Column 2: texts.
    Caption(p, "Wrapping 换行 (CJK and words)", c2, 10);
    ui::Image* wrapBg = At(CreatePanel("Wrap box", p, Color(1, 1, 1, 0.06f)), c2, 32, 230, 118);
    Text* wrap = CreateText("Wrapped", &wrapBg->gameObject(),
                            "在这个世界里，每个人都从一小块地开始。Stones, bushes and baskets wait to be carried somewhere new.", 16,
                            Theme::text, TextAnchor::UpperLeft);
    wrap->rectTransform()->Stretch(6, 4, 6, 4);
    wrap->lineSpacing = 1.1f;
    Caption(p, "Rich text 彩色", c2, 156);
    At(CreateText("Rich", p, "<color=#ff6060>Red 红</color> <color=lime>green 绿</color> <color=#60a0ffff>blue 蓝</color>", 18,
                  Theme::text, TextAnchor::UpperLeft),
       c2, 178, 230, 26);
    Caption(p, "Auto-size 自动大小 (10..40)", c2, 210);
    ui::Image* fitBg = At(CreatePanel("Fit box", p, Color(1, 1, 1, 0.06f)), c2, 232, 230, 44);
    Text* fit = CreateText("Best fit", &fitBg->gameObject(), "Fits the box 适应", 40, Color(1, 0.9f, 0.5f, 1));
    fit->rectTransform()->Stretch();
    // The size is now picked between the two bounds that follow, to suit the box, instead of
    // staying at the 40 given above.
    fit->resizeTextForBestFit = true;
    fit->resizeTextMinSize = 10;
    fit->resizeTextMaxSize = 40;
    Caption(p, "Grows with its text 自动高度", c2, 284);
    // The height of 20 is only a start. Text and background share one object, so a height set to
    // suit the text resizes the background with it.
    ui::Image* growBg = At(CreatePanel("Grow box", p, Color(0.3f, 0.4f, 0.6f, 0.5f)), c2, 306, 230, 20);
    auto* grow = growBg->gameObject().AddComponent<Text>();
    grow->text = "A text box that grows: 文字越多，框越高。Two or three lines.";
    grow->fontSize = 15;
    grow->raycastTarget = false;
    growBg->gameObject().AddComponent<UpdatePreferredHeight>()->text = Ref<Text>(grow);
    Caption(p, "Scroll view 滚动 (drag, inertia)", c2, 378);
    ScrollRect* sv = At(CreateScrollView("Scroll view", p), c2, 400, 230, 180);
    auto* svw = sv->gameObject().AddComponent<ScrollView>();
    (void)svw;
    // Twelve rows asking for 34 each need at least 408, more than the view's 180, so there is
    // something to scroll. Names count from 0, labels from 1.
    for (int i = 0; i < 12; ++i) {
        Button* row = CreateButton("Row " + std::to_string(i), &sv->content->gameObject(),
                                   "Row " + std::to_string(i + 1) + " 第" + std::to_string(i + 1) + "行", 16);
        row->gameObject().AddComponent<LayoutElement>()->preferredHeight = 34;
    }
    // The scroll view's background moves its detail texture with the content.
    auto stripes = MakeSprite("stripes", 16, 16, [](int x, int y) {
        // Diagonal stripes, 3 pixels out of every 16 along a row. The period equals the image
        // size, so the pattern joins up at the edges when it repeats.
        return ((x + y) % 16 < 3) ? Color(1, 1, 1, 0.18f) : Color::Clear();
    });
    // Without a renderer there is no texture to read, and the scroll view keeps its plain
    // background.
    if (stripes) {
        auto mat = std::make_shared<UiMaterial>();
        mat->textures["_DetailTex"] = {stripes->texture, {}, {1, 1}};
        auto* bg = sv->gameObject().GetComponent<ui::Image>();
        bg->material = mat;
        auto* toc = sv->gameObject().AddComponent<TextureOffsetController>();
        toc->scrollView = Ref<ScrollRect>(sv);
        // Called by hand once the material and scrollView are set, so that this run of Awake finds
        // both.
        toc->Awake();
    }

    // Column 3: images, layout, groups, animation.
    Caption(p, "Image fill 填充 (60%, 35%)", c3, 10);
    auto tile = MakeSprite("tile", 32, 32, [](int x, int y) {
        // Red rises with x and blue falls with y, so it can be seen which part of the sprite a
        // fill shows.
        return Color(0.3f + x / 64.f, 0.5f, 0.9f - y / 64.f, 1);
    });
    ui::Image* fillH = At(CreatePanel("Fill horizontal", p, Color::White()), c3, 32, 120, 30);
    fillH->sprite = tile;
    fillH->type = ui::Image::Type::Filled;
    fillH->fillAmount = 0.6f;
    ui::Image* fillV = At(CreatePanel("Fill vertical", p, Color::White()), c3 + 130, 32, 30, 60);
    fillV->sprite = tile;
    fillV->type = ui::Image::Type::Filled;
    // The image above sets no method and relies on the default; this one has to name its own.
    fillV->fillMethod = ui::Image::FillMethod::Vertical;
    fillV->fillAmount = 0.35f;
    ui::Image* rotated = At(CreatePanel("Rotated", p, Color(1, 0.6f, 0.3f, 1)), c3 + 176, 40, 36, 36);
    rotated->gameObject().SetLocalRotation(30);
    Caption(p, "Loading 加载", c3 + 140, 150, 100);
    auto ring = MakeSprite("ring", 48, 48, [](int x, int y) {
        const float dx = x - 23.5f, dy = y - 23.5f, d = std::sqrt(dx * dx + dy * dy);
        const float a = std::atan2(dy, dx);
        // The ring lies between 15 and 22 pixels from the centre. The angle runs from -pi to pi,
        // so the opacity climbs from 0.2 to 1 once around, with 0.6 at angle 0; without that
        // change a turning ring would look still.
        return d > 15 && d < 22 ? Color(1, 1, 1, 0.2f + 0.8f * (a + kPi) / (2 * kPi)) : Color::Clear();
    });
    ui::Image* spin = At(CreatePanel("Loading", p, Color::White()), c3 + 180, 100, 40, 40);
    spin->sprite = ring;
    spin->gameObject().AddComponent<LoadingCircle>();
    Caption(p, "Fill rect 覆盖 (2:1 in 1:1)", c3, 100, 170);
    ui::Image* frame = At(CreatePanel("Cover frame", p, Color(0, 0, 0, 1)), c3, 122, 70, 70);
    // A 2:1 sprite that covers a frame of 70 x 70 is 140 wide, so the mask has to cut off what
    // hangs over.
    frame->gameObject().AddComponent<RectMask2D>();
    auto wide = MakeSprite("wide", 64, 32, [](int x, int y) {
        // Two halves of different colour show whether the cut is even on both sides.
        return x < 32 ? Color(0.9f, 0.3f, 0.4f, 1) : Color(0.3f, 0.4f, 0.9f, 1);
    });
    ui::Image* cover = CreatePanel("Cover", &frame->gameObject(), Color::White());
    cover->sprite = wide;
    cover->rectTransform()->Stretch();
    cover->gameObject().AddComponent<ImageFillRect>();

    Caption(p, "Grid 网格 (cells fit the width)", c3, 200);
    auto* grid = GameObject::Create("Grid", p);
    At(RectOf(grid), c3, 222, 230, 40);
    auto* gl = grid->AddComponent<GridLayoutGroup>();
    gl->spacing = {6, 6};
    gl->constraint = GridLayoutGroup::Constraint::FixedRowCount;
    // Seven cells in one row of 230, with six gaps of 6, leave 194, or about 27.7 for each.
    gl->constraintCount = 1;
    for (int i = 0; i < 7; ++i)
        CreatePanel("Cell " + std::to_string(i), grid, Color::Lerp(Theme::accent, Color(0.9f, 0.5f, 0.2f, 1), i / 6.f));
    grid->AddComponent<GridScalar>();

    Caption(p, "Layout 布局 (horizontal)", c3, 270);
    auto* row = GameObject::Create("Row", p);
    At(RectOf(row), c3, 292, 230, 36);
    auto* hl = row->AddComponent<HorizontalLayoutGroup>();
    hl->spacing = 6;
    hl->childForceExpandWidth = true;
    for (const char* label : {"A", "B 乙", "C"}) CreateButton(label, row, label, 16);

    Caption(p, "Canvas group 透明 (alpha 0.4)", c3, 336);
    ui::Image* faded = At(CreatePanel("Faded", p, Color(0.2f, 0.7f, 0.5f, 1)), c3, 358, 230, 36);
    // The group's alpha covers its children too, so the text fades together with the panel.
    faded->gameObject().AddComponent<CanvasGroup>()->alpha = 0.4f;
    Text* fadedText = CreateText("Text", &faded->gameObject(), "Half seen 半透明", 17, Color::White());
    fadedText->rectTransform()->Stretch();

    Caption(p, "Animator 动画 (bump)", c3, 402);
    ui::Image* bump = At(CreatePanel("Bump", p, Color(0.95f, 0.8f, 0.2f, 1)), c3, 424, 110, 36);
    Text* bumpText = CreateText("Text", &bump->gameObject(), "Name 起名", 17, Theme::buttonText);
    bumpText->rectTransform()->Stretch();
    auto* anim = game::AddBumpAnimator(bump->gameObject());
    anim->SetBool(game::kBumpParameter, true);
    auto* detector = bump->gameObject().AddComponent<PointerEventDetector>();
    // Only the press counts, so a press and its release flip the parameter once. It was set to
    // true above, so the first press turns it off.
    detector->pressEvent.AddListener([anim](bool down) {
        if (down) anim->SetBool("bump", !anim->GetBool("bump"));
    });

    // The caption is made under the panel and then moved to root; with false it keeps its local
    // placement, so (20, 290) counts from the canvas corner.
    Caption(p, "World 世界: sorting group, outline, particles", 20, 290, 420)->gameObject().SetParent(root, false);
    Dialogs::ShowToast("Welcome 欢迎 — toasts fade away", 5);
    LogInfo("gallery ready");
}

}  // namespace game
