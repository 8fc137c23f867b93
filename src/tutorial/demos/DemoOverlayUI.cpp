/*
 * Builds the overlay of a gesture demo from code and adapts it to the screen. The template creates
 * the hand as a world sprite and the title, buttons and cover on a canvas, and stores a Ref to
 * each in the component, through which the other methods reach them. A demo swaps the hand's
 * picture through ShowHandPicture. On one kind of device a routine also lays out the title strip
 * and the button row again whenever the orientation changes.
 */
#include "tutorial/demos/DemoOverlayUI.h"

#include "core/CultureManager.h"
#include "core/GlobalSettingsManager.h"
#include "engine/Engine.h"
#include "engine/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/RectTransform.h"

namespace game {

// Without a renderer the configured size is used instead. A square screen counts as landscape.
bool DemoOverlayUI::isScreenLandScape() {
    auto& eng = engine::Engine::Current();
    const engine::Vec2Int size =
        eng.renderer() ? eng.renderer()->outputSize() : engine::Vec2Int{eng.config().width, eng.config().height};
    return size.x >= size.y;
}

engine::SpriteRenderer* DemoOverlayUI::handRenderer() const {
    auto* hand = handObject.get();
    return hand ? hand->GetComponent<engine::SpriteRenderer>() : nullptr;
}

// Does nothing when the hand or its renderer is missing, so animations may call it without
// checking the hand.
void DemoOverlayUI::ShowHandPicture(bool onSurface) {
    if (auto* r = handRenderer()) r->sprite = onSurface ? onSurfaceImage : inAirImage;
}

void DemoOverlayUI::Start() {
    // Other devices keep the template's layout: a strip 140 high and the buttons at height 60.
    if (GlobalSettingsManager::instance().isiPhoneX()) StartRoutine(LayoutSafeArea());
}

// Applies the layout once at the start, then again after each turn of the screen. The Refs are
// read anew on every pass, so a part that has been destroyed is skipped.
engine::Routine DemoOverlayUI::LayoutSafeArea() {
    for (;;) {
        const bool landscape = isScreenLandScape();
        if (auto* top = topTextRect.get()) {
            // Changes the height only and keeps the width set by the template.
            auto size = top->sizeDelta;
            size.y = landscape ? 250.f : 330.f;
            top->sizeDelta = size;
        }
        if (auto* buttons = bottomButtonsRect.get())
            buttons->anchoredPosition = landscape ? engine::Vec2{0, 25} : engine::Vec2{0, 105};
        // The captured value is the orientation just laid out, so the wait ends only when the
        // screen differs from it; a resize that stays landscape triggers nothing.
        co_await engine::Until([landscape] { return isScreenLandScape() != landscape; });
    }
}

void DemoOverlayUI::RegisterTemplate() {
    engine::Engine::Current().scenes().RegisterTemplate(kTemplateName, [](engine::GameObject* parent) {
        auto* root = engine::GameObject::Create("DemoOverlay", parent);
        auto* overlay = root->AddComponent<DemoOverlayUI>();
        auto& res = engine::Engine::Current().resources();
        // The finger tip is the point the hand shows.
        overlay->inAirImage = res.LoadSprite("Tutorial/hand_up", {0.3f, 0.85f}, 128);
        // Both pictures share one pivot, so switching between them leaves the finger tip on the
        // same point.
        overlay->onSurfaceImage = res.LoadSprite("Tutorial/hand_down", {0.3f, 0.85f}, 128);
        auto* hand = engine::GameObject::Create("Hand", root);
        auto* renderer = hand->AddComponent<engine::SpriteRenderer>();
        renderer->sortingLayer = "Objects";
        renderer->sortingOrder = 30000;
        renderer->sprite = overlay->inAirImage;
        overlay->handObject = engine::Ref<engine::GameObject>(hand);

        auto* canvas = engine::ui::CreateCanvas("DemoCanvas", 20000, root);
        auto* top = engine::ui::CreatePanel("TopText", &canvas->gameObject(), engine::Color(0, 0, 0, 0.35f));
        top->raycastTarget = false;
        auto* topRect = top->rectTransform();
    // The strip spans the top edge. With the pivot at its top, a greater height set by
    // LayoutSafeArea extends it downwards.
    topRect->anchorMin = {0, 1};
    topRect->anchorMax = {1, 1};
    topRect->pivot = {0.5f, 1};
    topRect->anchoredPosition = {0, 0};
    topRect->sizeDelta = {0, 140};
        overlay->topTextRect = engine::Ref<engine::ui::RectTransform>(top->rectTransform());
        auto* title = engine::ui::CreateText("Title", &top->gameObject(), "", 34);
        title->rectTransform()->Stretch();
        title->raycastTarget = false;
        overlay->titleText = engine::Ref<engine::ui::Text>(title);

        auto* buttons = engine::GameObject::Create("BottomButtons", &canvas->gameObject());
        auto* row = buttons->AddComponent<engine::ui::RectTransform>();
        // The row is 520 wide, from -260 to 260 about its centre. The buttons are 220 wide and
        // centred at 130 and -130, so they cover 20 to 240 and -240 to -20, with a gap of 40
        // between them.
        row->Anchor({0.5f, 0}, {0.5f, 0}, {0, 60}, {520, 80});
        overlay->bottomButtonsRect = engine::Ref<engine::ui::RectTransform>(row);
        auto* next = engine::ui::CreateButton("JumpToNext", buttons, CultureManager::Tr::ui("Next"), 28);
        next->rectTransform()->Anchor({0.5f, 0.5f}, {0.5f, 0.5f}, {130, 0}, {220, 70});
        overlay->jumpToNextButton = engine::Ref<engine::ui::Button>(next);
        auto* quit = engine::ui::CreateButton("QuitDemo", buttons, CultureManager::Tr::ui("Quit"), 28);
        quit->rectTransform()->Anchor({0.5f, 0.5f}, {0.5f, 0.5f}, {-130, 0}, {220, 70});
        overlay->quitDemoButton = engine::Ref<engine::ui::Button>(quit);

        // Last, so that it covers everything while it is drawn; it lets clicks through.
        auto* cover = engine::ui::CreatePanel("OverlayCover", &canvas->gameObject(), engine::Color(0, 0, 0, 1));
        // Starts opaque, so the scene is black until the opening fade; at the demo's rate of 2 a
        // second, going from 1 to 0 takes about half a second.
        cover->rectTransform()->Stretch();
        cover->raycastTarget = false;
        overlay->overlayCover = engine::Ref<engine::ui::Image>(cover);
        return root;
    });
}

}  // namespace game
