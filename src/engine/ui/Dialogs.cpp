/*
 * Builds alerts and toasts from the stock controls and puts them on overlay roots, one layer for
 * each kind. Two private components do the work over time: one watches the back key for an alert,
 * the other fades and removes a toast. IsAlertShown keeps no flag but looks for active alert views
 * under the dialog root. OpenURL and Share only log and append to one shared list, which opened()
 * exposes.
 */
#include "engine/ui/Dialogs.h"

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Overlay.h"

namespace engine::ui {

namespace {

// Created on first use and shared by the functions below. Callers of opened() get a reference to
// this same list, so it changes under them with later calls, and references to single entries may
// not survive an append.
std::vector<std::string>& Opened() {
    static std::vector<std::string> list;
    return list;
}

// Closes its alert on the back key (when cancelable).
class AlertView : public Component {
public:
    bool cancelable = true;
    std::function<void()> onCancel;
    void Update() override {
        if (!cancelable) return;
        Input& in = Input::Get();
        if (in.GetKeyDown(Key::Back) || in.GetKeyDown(Key::Escape)) {
            // Only the topmost alert takes the key.
            GameObject* root = gameObject().parent();
            // The last child is the newest alert. One that is not cancelable still holds this
            // place, so the back key does nothing for the cancelable alerts beneath it either.
            if (root && root->GetChild(root->childCount() - 1) != gameObjectPtr()) return;
            // Hidden before the callback runs, so a callback that asks IsAlertShown no longer
            // counts this alert.
            Close(gameObjectPtr());
            if (onCancel) onCancel();
        }
    }
    static void Close(GameObject* alert) {
        // IsAlertShown skips inactive objects, so the alert stops counting here, whenever the
        // destruction itself takes effect.
        alert->SetActive(false);
        GameObject::Destroy(alert);
    }
};

// Fades a toast out at its end and removes it.
class ToastView : public Component {
public:
    double until = 0;
    void Update() override {
        // Unscaled time lets a toast run out even while game time is slowed or stopped.
        const double now = Engine::Current().time().unscaledTime();
        auto* g = GetComponent<CanvasGroup>();
        const double left = until - now;
        // Fully opaque until the last 0.3 seconds, then linear: with 0.15 seconds left the alpha
        // is 0.5.
        if (g) g->alpha = static_cast<float>(std::clamp(left / 0.3, 0.0, 1.0));
        if (left <= 0) {
            gameObject().SetActive(false);
            GameObject::Destroy(gameObjectPtr());
        }
    }
};

}  // namespace

GameObject* Dialogs::ShowAlert(const std::string& title, const std::string& message, std::vector<AlertButton> buttons,
                               bool cancelable, std::function<void()> onCancel) {
    // An alert always gets a button, so one that is not cancelable can still be closed. With a
    // null callback, pressing it just closes the alert.
    if (buttons.empty()) buttons.push_back({"OK", nullptr});
    if (buttons.size() > 2) buttons.resize(2);
    GameObject* root = OverlayRoot(OverlayLayer::Dialogs);
    Image* blocker = CreatePanel("Alert: " + title, root, Color(0, 0, 0, 0.5f));
    // The dimmed panel fills the layer and takes the hits outside the window, which is what makes
    // the alert modal.
    blocker->rectTransform()->Stretch();
    auto* view = blocker->gameObject().AddComponent<AlertView>();
    view->cancelable = cancelable;
    view->onCancel = std::move(onCancel);
    Image* window = CreatePanel("Window", &blocker->gameObject(), Color(0.97f, 0.97f, 0.98f, 1));
    // Only the width is fixed. The fitter works out the height from the title, message and button
    // row.
    window->rectTransform()->sizeDelta = {520, 0};
    auto* layout = window->gameObject().AddComponent<VerticalLayoutGroup>();
    layout->padding = {24, 24, 20, 20};
    layout->spacing = 14;
    auto* fit = window->gameObject().AddComponent<ContentSizeFitter>();
    fit->verticalFit = ContentSizeFitter::Fit::PreferredSize;
    Text* t = CreateText("Title", &window->gameObject(), title, 26, Theme::buttonText);
    Text* m = CreateText("Message", &window->gameObject(), message, 20, Color(0.25f, 0.25f, 0.28f, 1));
    (void)t;
    (void)m;
    auto* row = GameObject::Create("Buttons", &window->gameObject());
    RectOf(row);
    auto* rowLayout = row->AddComponent<HorizontalLayoutGroup>();
    rowLayout->spacing = 16;
    rowLayout->childForceExpandWidth = true;
    row->AddComponent<LayoutElement>()->preferredHeight = 48;
    GameObject* alert = &blocker->gameObject();
    for (auto& b : buttons) {
        Button* button = CreateButton(b.label, row, b.label, 22);
        // The listener holds a Ref and tests it, so an alert already gone by then is not closed
        // twice. The callback is copied because the buttons vector ends with this call.
        Ref<GameObject> alertRef(alert);
        auto fn = b.onPress;
        button->onClick().AddListener([alertRef, fn] {
            // Closes first, so the callback may open another alert. A button press does not run
            // onCancel.
            if (auto* a = alertRef.get()) AlertView::Close(a);
            if (fn) fn();
        });
    }
    LogInfo("alert: " + title);
    return alert;
}

bool Dialogs::IsAlertShown() {
    GameObject* root = OverlayRoot(OverlayLayer::Dialogs);
    for (auto& ch : root->children())
        if (ch->activeSelf() && ch->GetComponent<AlertView>()) return true;
    return false;
}

void Dialogs::ShowToast(const std::string& text, float seconds) {
    GameObject* root = OverlayRoot(OverlayLayer::Toasts);
    Image* bg = CreatePanel("Toast", root, Color(0.1f, 0.1f, 0.12f, 0.85f));
    bg->raycastTarget = false;
    // Bottom centre, raised by 90 units. The zero size is filled in by the fitter from the text
    // and the padding.
    bg->rectTransform()->Anchor({0.5f, 0}, {0.5f, 0}, {0, 90}, {0, 0});
    auto* layout = bg->gameObject().AddComponent<HorizontalLayoutGroup>();
    layout->padding = {20, 20, 10, 10};
    auto* fit = bg->gameObject().AddComponent<ContentSizeFitter>();
    fit->horizontalFit = fit->verticalFit = ContentSizeFitter::Fit::PreferredSize;
    Text* t = CreateText("Text", &bg->gameObject(), text, 20, Theme::text);
    t->horizontalOverflow = Text::Overflow::Overflow;
    // This group does two jobs: it lets presses through to whatever is below, and its alpha is
    // what ToastView fades.
    bg->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
    // The fade is part of the given time: 2 seconds means 1.7 opaque and 0.3 fading.
    bg->gameObject().AddComponent<ToastView>()->until = Engine::Current().time().unscaledTime() + seconds;
    LogInfo("toast: " + text);
}

void Dialogs::OpenURL(const std::string& url) {
    LogInfo("open address: " + url);
    Opened().push_back(url);
}

void Dialogs::Share(const std::string& subject, const std::string& text, const std::string& url) {
    // Both separators stay even when a part is empty, so the fields keep their places: "Hi", ""
    // and "u" give "Hi |  | u".
    const std::string line = subject + " | " + text + " | " + url;
    LogInfo("share: " + line);
    Opened().push_back(line);
}

const std::vector<std::string>& Dialogs::opened() { return Opened(); }

}  // namespace engine::ui
