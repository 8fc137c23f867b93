/*
 * Builds stock controls as small object trees: a root under the given parent, child panels and
 * texts, and one behaviour component wired to them through Ref fields. CreatePanel and CreateText
 * are the bricks the other builders use, and Theme supplies the colours. The main component is
 * returned so that the caller can place the control and listen to it. Sizes set here are starting
 * values in canvas units.
 */
#include "engine/ui/Controls.h"

namespace engine::ui {

Image* CreatePanel(const std::string& name, GameObject* parent, Color color) {
    auto* o = GameObject::Create(name, parent);
    auto* img = o->AddComponent<Image>();
    img->color = color;
    return img;
}

// The default height follows the font at 1.6 times its size, so size 18 gives 28.8 units. Builders
// that fit the text to a parent replace this size with Stretch or Anchor.
Text* CreateText(const std::string& name, GameObject* parent, const std::string& text, int fontSize, Color color,
                 TextAnchor alignment) {
    auto* o = GameObject::Create(name, parent);
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = alignment;
    // Hit tests skip this graphic, so a press on a caption lands on the panel behind it. A text
    // that should take presses must switch this back on.
    t->raycastTarget = false;
    t->rectTransform()->sizeDelta = {160, static_cast<float>(fontSize) * 1.6f};
    return t;
}

Button* CreateButton(const std::string& name, GameObject* parent, const std::string& label, int fontSize) {
    Image* bg = CreatePanel(name, parent, Theme::button);
    bg->rectTransform()->sizeDelta = {160, 40};
    auto* b = bg->gameObject().AddComponent<Button>();
    b->targetGraphic = Ref<Graphic>(bg);
    Text* t = CreateText("Text", &bg->gameObject(), label, fontSize, Theme::buttonText);
    t->rectTransform()->Stretch();
    return b;
}

Toggle* CreateToggle(const std::string& name, GameObject* parent, const std::string& label, ToggleGroup* group,
                     int fontSize) {
    auto* o = GameObject::Create(name, parent);
    RectOf(o)->sizeDelta = {200, 32};
    auto* tg = o->AddComponent<Toggle>();
    Image* box = CreatePanel("Background", o, Theme::field);
    // Anchored and pivoted at the middle of the left edge, the box covers 2 to 28 units across.
    // The label's left inset of 36 therefore leaves a gap of 8.
    box->rectTransform()->Anchor({0, 0.5f}, {0, 0.5f}, {2, 0}, {26, 26});
    Image* check = CreatePanel("Checkmark", &box->gameObject(), Theme::accent);
    // An inset of 5 on each side leaves a 16 by 16 mark inside the 26 by 26 box.
    check->rectTransform()->Stretch(5, 5, 5, 5);
    check->raycastTarget = false;
    Text* t = CreateText("Label", o, label, fontSize, Theme::text, TextAnchor::MiddleLeft);
    t->rectTransform()->Stretch(36, 0, 0, 0);
    // CreateText switched this off. The root has no graphic of its own, so a press between the
    // words and the box reaches the toggle only through this label's rect.
    t->raycastTarget = true;  // the label takes presses too
    tg->targetGraphic = Ref<Graphic>(box);
    tg->graphic = Ref<Graphic>(check);
    if (group) tg->SetGroup(group);
    return tg;
}

Slider* CreateSlider(const std::string& name, GameObject* parent, float min, float max, float value) {
    auto* o = GameObject::Create(name, parent);
    RectOf(o)->sizeDelta = {200, 24};
    auto* s = o->AddComponent<Slider>();
    Image* track = CreatePanel("Background", o, Theme::track);
    // Insets of 8 above and below leave a bar 8 thick in the 24 high control; the fill area uses
    // the same insets to lie exactly over it.
    track->rectTransform()->Stretch(0, 8, 0, 8);
    auto* fillArea = GameObject::Create("Fill Area", o);
    RectOf(fillArea)->Stretch(0, 8, 0, 8);
    Image* fill = CreatePanel("Fill", fillArea, Theme::accent);
    fill->rectTransform()->sizeDelta = {0, 0};
    fill->raycastTarget = false;
    auto* handleArea = GameObject::Create("Handle Slide Area", o);
    RectOf(handleArea)->Stretch();
    Image* handle = CreatePanel("Handle", handleArea, Theme::button);
    handle->rectTransform()->sizeDelta = {16, 0};
    s->fillRect = Ref<RectTransform>(fill->rectTransform());
    s->handleRect = Ref<RectTransform>(handle->rectTransform());
    s->targetGraphic = Ref<Graphic>(handle);
    // The range and the part references are in place before SetValue, so the starting value is
    // applied to the finished slider.
    s->minValue = min;
    s->maxValue = max;
    s->SetValue(value, false);
    return s;
}

InputField* CreateInputField(const std::string& name, GameObject* parent, const std::string& placeholder, int fontSize,
                             int characterLimit) {
    Image* bg = CreatePanel(name, parent, Theme::field);
    bg->rectTransform()->sizeDelta = {240, 40};
    auto* f = bg->gameObject().AddComponent<InputField>();
    f->targetGraphic = Ref<Graphic>(bg);
    f->characterLimit = characterLimit;
    Text* ph = CreateText("Placeholder", &bg->gameObject(), placeholder, fontSize, Theme::placeholder,
                          TextAnchor::MiddleLeft);
    // Placeholder and typed text have the same insets and alignment, so one appears exactly where
    // the other does.
    ph->rectTransform()->Stretch(10, 2, 10, 2);
    Text* t = CreateText("Text", &bg->gameObject(), "", fontSize, Theme::buttonText, TextAnchor::MiddleLeft);
    t->rectTransform()->Stretch(10, 2, 10, 2);
    f->placeholder = Ref<Graphic>(ph);
    f->textComponent = Ref<Text>(t);
    return f;
}

Dropdown* CreateDropdown(const std::string& name, GameObject* parent, const std::vector<std::string>& options,
                         int fontSize) {
    Image* bg = CreatePanel(name, parent, Theme::button);
    bg->rectTransform()->sizeDelta = {200, 40};
    auto* d = bg->gameObject().AddComponent<Dropdown>();
    d->targetGraphic = Ref<Graphic>(bg);
    d->itemFontSize = fontSize;
    Text* caption = CreateText("Label", &bg->gameObject(), "", fontSize, Theme::buttonText, TextAnchor::MiddleLeft);
    // The wide right inset keeps long captions off the arrow, which takes up the last 26 units: 20
    // wide and 6 in from the edge.
    caption->rectTransform()->Stretch(10, 2, 30, 2);
    Text* arrow = CreateText("Arrow", &bg->gameObject(), "▼", fontSize - 4, Theme::buttonText);
    arrow->rectTransform()->Anchor({1, 0.5f}, {1, 0.5f}, {-6, 0}, {20, 20});
    // Must come before AddOptions, which refreshes the caption through this reference. Set later,
    // the first option would not show until the next refresh.
    d->captionText = Ref<Text>(caption);
    d->AddOptions(options);
    return d;
}

// The background holds a viewport inset by 4, and the viewport holds the content. At the default
// 240 by 200 the visible area is 232 by 192.
ScrollRect* CreateScrollView(const std::string& name, GameObject* parent, bool vertical, float spacing) {
    Image* bg = CreatePanel(name, parent, Theme::panel);
    bg->rectTransform()->sizeDelta = {240, 200};
    auto* sr = bg->gameObject().AddComponent<ScrollRect>();
    auto* viewport = GameObject::Create("Viewport", &bg->gameObject());
    RectOf(viewport)->Stretch(4, 4, 4, 4);
    // The mask clips what lies under the viewport for both drawing and hit tests, so rows scrolled
    // out of view can't be pressed.
    viewport->AddComponent<RectMask2D>();
    auto* content = GameObject::Create("Content", viewport);
    auto* crt = RectOf(content);
    auto* fitter = content->AddComponent<ContentSizeFitter>();
    if (vertical) {
        // Pinned to the top edge with the pivot there, the list grows downwards as rows are added.
        // The anchors span the viewport's width, so a zero width delta means exactly as wide as
        // the viewport.
        crt->anchorMin = {0, 1};
        crt->anchorMax = {1, 1};
        crt->pivot = {0.5f, 1};
        crt->sizeDelta = {0, 0};
        auto* g = content->AddComponent<VerticalLayoutGroup>();
        g->spacing = spacing;
        fitter->verticalFit = ContentSizeFitter::Fit::PreferredSize;
    } else {
        // The same idea turned sideways: pinned to the left edge, as high as the viewport, and
        // growing to the right.
        crt->anchorMin = {0, 0};
        crt->anchorMax = {0, 1};
        crt->pivot = {0, 0.5f};
        crt->sizeDelta = {0, 0};
        auto* g = content->AddComponent<HorizontalLayoutGroup>();
        g->spacing = spacing;
        g->childForceExpandHeight = true;
        fitter->horizontalFit = ContentSizeFitter::Fit::PreferredSize;
    }
    sr->content = Ref<RectTransform>(crt);
    sr->viewport = Ref<RectTransform>(RectOf(viewport));
    sr->horizontal = !vertical;
    sr->vertical = vertical;
    return sr;
}

}  // namespace engine::ui
