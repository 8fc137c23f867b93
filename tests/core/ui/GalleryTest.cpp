// The gallery: every widget drawn, with English and Chinese text, and its buttons open the dialogs.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/ui/GalleryScene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/TouchScreenKeyboard.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

class GalleryTest : public testsupport::RenderTest {
protected:
    EngineConfig Config() override {
        return testsupport::RenderConfig(1280, 720);
    }
    void SetUp() override {
        RenderTest::SetUp();
        eng().scenes().Register("gallery", game::BuildGalleryScene);
        ASSERT_TRUE(eng().scenes().LoadSceneNow("gallery"));
        Step(3);
    }
    bool Drew(const std::string& what) const {
        for (auto& d : m_engine->renderer()->lastFrameDraws())
            if (d.what == what) return true;
        return false;
    }
    GameObject* Find(const std::string& name) {
        for (Scene* s : eng().scenes().loadedScenes())
            for (auto& r : s->roots())
                if (auto* o = r->name() == name ? r.get() : r->FindDescendant(name)) return o;
        return nullptr;
    }
    Vec2 CentreOf(GameObject* o) {
        auto* rt = o->GetComponent<ui::RectTransform>();
        return ui::LocalToScreen(*rt, rt->rect().center());
    }
    void Click(GameObject* o) {
        const Vec2 p = CentreOf(o);
        Input::Get().Inject(InputEvent::MouseDown(p));
        Step();
        Input::Get().Inject(InputEvent::MouseUp(p));
        Step();
    }
    // The screenshot is kept next to the test run, for people to look at.
    void Shoot(const std::string& name) {
        const std::string path = (std::filesystem::current_path() / name).string();
        ASSERT_TRUE(eng().renderer()->SaveScreenshot(path));
        EXPECT_GT(std::filesystem::file_size(path), 10000u);
    }
};

TEST_F(GalleryTest, ShowsEveryWidgetWithEnglishAndChineseText) {
    const char* texts[] = {
        "Toolkit gallery 界面组件一览",       // a text
        "Play 开始", "Disabled 禁用",          // buttons, enabled and not
        "Sinks when pressed 按下",             // the button whose label sinks
        "English", "中文", "Deutsch",          // a toggle group
        "Server one 服务器一",                 // a dropdown's caption
        "Type here 在此输入", "Eve 夏娃",      // input fields: placeholder and text
        "Red 红 green 绿 blue 蓝",             // rich text
        "Fits the box 适应",                   // auto-size
        "Row 1 第1行", "Row 4 第4行",          // a scroll view's rows
        "Half seen 半透明",                    // a canvas group
        "Name 起名",                           // an animated element
        "B 乙",                                // a horizontal layout
        "Welcome 欢迎 — toasts fade away",     // a toast
    };
    for (const char* t : texts) EXPECT_TRUE(Drew(t)) << t;
    bool wrapped = false, fps = false;
    for (auto& d : eng().renderer()->lastFrameDraws()) {
        if (d.what.find("每个人") != std::string::npos && d.what.find('\n') != std::string::npos) wrapped = true;
        if (d.what.find(" ticks") != std::string::npos) fps = true;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(fps);
    // What the screen holds: the disabled button's dimmed look, the slider's fill, the grid's cells, the
    // outline round the highlighted disc.
    Image img;
    ASSERT_TRUE(eng().renderer()->ReadPixels(img));
    const Color playBg = img.PixelAt(static_cast<int>(CentreOf(Find("Play")).x) - 80, static_cast<int>(CentreOf(Find("Play")).y));
    const Color offBg = img.PixelAt(static_cast<int>(CentreOf(Find("Disabled")).x) - 80, static_cast<int>(CentreOf(Find("Disabled")).y));
    EXPECT_GT(playBg.R8(), offBg.R8() + 40);
    int green = 0;
    for (int y = 300; y < 460; ++y)
        for (int x = 150; x < 420; ++x) {
            Color c = img.PixelAt(x, y);
            if (c.G8() > 240 && c.R8() < 30 && c.B8() < 30) ++green;
        }
    EXPECT_GT(green, 100);  // the highlight outline
    Shoot("gallery.png");
}

TEST_F(GalleryTest, ItsButtonsOpenTheAlertAndTheKeyboard) {
    Click(Find("Alert"));
    EXPECT_TRUE(ui::Dialogs::IsAlertShown());
    Step();
    EXPECT_TRUE(Drew("Censored Word Detected"));
    EXPECT_TRUE(Drew("Please use a different name 请换一个名字"));
    Shoot("gallery-alert.png");
    Input::Get().Inject(InputEvent::KeyPress(Key::Back));  // not cancelable
    Step();
    EXPECT_TRUE(ui::Dialogs::IsAlertShown());
    GameObject* ok = nullptr;
    for (auto& r : eng().scenes().persistentScene().roots())
        if (auto* o = r->FindDescendant("OK")) ok = o;
    ASSERT_TRUE(ok);
    Click(ok);
    EXPECT_FALSE(ui::Dialogs::IsAlertShown());
    Click(Find("Keyboard"));
    auto k = ui::TouchScreenKeyboard::Current();
    ASSERT_TRUE(k);
    Input::Get().Inject(InputEvent::Typed("你好 hello"));
    Step();
    EXPECT_EQ(k->text, "你好 hell");  // cut at the limit of 7 characters
    EXPECT_TRUE(Drew("你好 hell"));
    Shoot("gallery-keyboard.png");
    Input::Get().Inject(InputEvent::KeyPress(Key::Return));
    Step();
    EXPECT_EQ(k->status(), ui::TouchScreenKeyboard::Status::Done);
}

TEST_F(GalleryTest, TheDropdownAndTheScrollViewWork) {
    GameObject* dd = Find("Dropdown");
    Click(dd);
    auto* d = dd->GetComponent<ui::Dropdown>();
    ASSERT_TRUE(d->isExpanded());
    Click(d->listItems()[1]);
    EXPECT_EQ(d->value(), 1);
    Step();
    EXPECT_TRUE(Drew("Server two 服务器二"));
    auto* sv = Find("Scroll view")->GetComponent<ui::ScrollRect>();
    const Vec2 c = CentreOf(&sv->gameObject());
    Input::Get().Inject(InputEvent::MouseDown(c));
    Step();
    for (int i = 1; i <= 4; ++i) {
        Input::Get().Inject(InputEvent::MouseMove(c - Vec2(0, 40.f * i)));
        Step();
    }
    Input::Get().Inject(InputEvent::MouseUp(c - Vec2(0, 160)));
    Step(30);
    EXPECT_LT(sv->verticalNormalizedPosition(), 0.9f);
    EXPECT_TRUE(Drew("Row 9 第9行"));
}

// Frames of a quarter second: the seconds of a toast go by in a few frames.
class CoarseClockGalleryTest : public GalleryTest {
protected:
    EngineConfig Config() override {
        auto c = GalleryTest::Config();
        c.fixedDelta = 0.25f;
        return c;
    }
};

TEST_F(CoarseClockGalleryTest, TheWelcomeToastFadesAway) {
    EXPECT_TRUE(Drew("Welcome 欢迎 — toasts fade away"));
    Step(4 * 8);
    EXPECT_FALSE(Drew("Welcome 欢迎 — toasts fade away"));
    EXPECT_FALSE(Find("Toast"));
}

TEST_F(GalleryTest, TheOpenDropdownListCoversWhatLiesUnderIt) {
    // Another screen's canvas above the gallery's, with a red strip where the list opens.
    auto* d = Find("Dropdown")->GetComponent<ui::Dropdown>();
    ui::Canvas* hud = ui::CreateCanvas("HUD", 10);
    hud->referenceResolution = {1280, 720};
    hud->matchWidthOrHeight = 1;
    ui::Image* strip = ui::CreatePanel("Strip", &hud->gameObject(), Color(1, 0, 0, 1));
    strip->raycastTarget = false;
    strip->rectTransform()->Anchor({0, 0.5f}, {0, 0.5f}, {0, 0}, {1280, 300});
    Click(&d->gameObject());
    ASSERT_TRUE(d->isExpanded());
    Step();
    Image img;
    ASSERT_TRUE(eng().renderer()->ReadPixels(img));
    for (GameObject* item : d->listItems()) {
        const Vec2 c = CentreOf(item) + Vec2(90, 0);  // beside the option's text
        const Color seen = img.PixelAt(static_cast<int>(c.x), static_cast<int>(c.y));
        EXPECT_GT(seen.G8(), 150) << item->name() << " shows the strip under it";
        EXPECT_GT(seen.B8(), 150) << item->name();
    }
    Shoot("gallery-dropdown.png");
    // Choosing still works through the list's own canvas.
    Click(d->listItems()[2]);
    EXPECT_EQ(d->value(), 2);
    EXPECT_FALSE(Find("Dropdown Popup"));
}

TEST_F(GalleryTest, TheBackKeyClosesAnOpenDropdownFirst) {
    auto* d = Find("Dropdown")->GetComponent<ui::Dropdown>();
    Click(&d->gameObject());
    ASSERT_TRUE(d->isExpanded());
    // A cancelable alert comes up while the list is open: the first press closes the list only.
    bool canceled = false;
    ui::Dialogs::ShowAlert("Notice", "Text", {{"OK", nullptr}}, true, [&canceled] { canceled = true; });
    Step();
    Input::Get().Inject(InputEvent::KeyPress(Key::Back));
    Step();
    EXPECT_FALSE(d->isExpanded());
    EXPECT_EQ(d->value(), 0);
    EXPECT_TRUE(ui::Dialogs::IsAlertShown());
    EXPECT_FALSE(canceled);
    Input::Get().Inject(InputEvent::KeyPress(Key::Back));
    Step();
    EXPECT_FALSE(ui::Dialogs::IsAlertShown());
    EXPECT_TRUE(canceled);
}

TEST_F(GalleryTest, TheMouseWheelScrollsWhatADragScrolls) {
    auto* sv = Find("Scroll view")->GetComponent<ui::ScrollRect>();
    ASSERT_FLOAT_EQ(sv->verticalNormalizedPosition(), 1);
    // Over a row (a button) of the list, as a drag would start there.
    const Vec2 over = CentreOf(Find("Row 2"));
    Input::Get().Inject(InputEvent::MouseMove(over));
    Step();
    for (int i = 0; i < 3; ++i) {
        Input::Get().Inject(InputEvent::Wheel({0, -1}));
        Step();
    }
    Step(30);
    EXPECT_LT(sv->verticalNormalizedPosition(), 0.9f);
    const float down = sv->verticalNormalizedPosition();
    Input::Get().Inject(InputEvent::Wheel({0, 1}));
    Step(30);
    EXPECT_GT(sv->verticalNormalizedPosition(), down);
}

class SmallGalleryTest : public GalleryTest {
protected:
    EngineConfig Config() override {
        auto c = RenderTest::Config();
        c.width = 800;
        c.height = 500;
        return c;
    }
};

TEST_F(SmallGalleryTest, EveryColumnFitsAt800By500) {
    // Each widget of the right-hand column lies on the screen whole.
    for (const char* name : {"Fill vertical", "Rotated", "Loading", "Grid", "Row", "Faded", "Bump"}) {
        GameObject* o = Find(name);
        ASSERT_TRUE(o) << name;
        auto* rt = o->GetComponent<ui::RectTransform>();
        const Vec2 right = ui::LocalToScreen(*rt, {rt->rect().xMax(), rt->rect().center().y});
        EXPECT_LE(right.x, 800.f) << name;
    }
    Shoot("gallery-800x500.png");
}

TEST_F(GalleryTest, TheFrameRateTextStandsOutOnADarkBackground) {
    // The label sits on the top right corner, over the dark backdrop.
    Image img;
    ASSERT_TRUE(eng().renderer()->ReadPixels(img));
    int bright = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 1000; x < 1280; ++x)
            if (img.PixelAt(x, y).R8() + img.PixelAt(x, y).G8() + img.PixelAt(x, y).B8() > 450) ++bright;
    EXPECT_GT(bright, 60);
}

TEST_F(GalleryTest, ParticlesStayUnderAModalDialog) {
    Click(Find("Alert"));
    ASSERT_TRUE(ui::Dialogs::IsAlertShown());
    Step(45);
    // The alert's window and button lie over the particle emitter: there they look as they do far from it,
    // and below the window the shade keeps the particles at half their light or less.
    Image img;
    ASSERT_TRUE(eng().renderer()->ReadPixels(img));
    int changed = 0, bright = 0;
    for (int y = 380; y < 440; ++y)
        for (int x = 410; x < 520; ++x) {
            const Color here = img.PixelAt(x, y), far = img.PixelAt(850, y);
            if (std::abs(here.G8() - far.G8()) > 3 || std::abs(here.B8() - far.B8()) > 3) ++changed;
        }
    for (int y = 450; y < 520; ++y)
        for (int x = 380; x < 540; ++x)
            if (img.PixelAt(x, y).G8() + img.PixelAt(x, y).B8() > 260) ++bright;
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(bright, 0);
    Shoot("gallery-alert-particles.png");
}

}  // namespace
