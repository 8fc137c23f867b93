/*
 * Builds the keyboard's overlay, feeds it typed text and keys each frame, and ends it with a
 * status. Open creates the panel, its buttons and a KeyboardOverlay component that holds the
 * keyboard; Update edits the text and Refresh shows it. Buttons, keys, lost focus and a second
 * Open all end in Finish, which takes effect once, removes the overlay and turns text input off.
 */
#include "engine/ui/TouchScreenKeyboard.h"

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Localization.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Overlay.h"
#include "engine/Utf8.h"

namespace engine::ui {

namespace {
// Held weakly: while the keyboard is open the overlay's component owns it, even if the caller of
// Open drops the result.
std::weak_ptr<TouchScreenKeyboard>& OpenKeyboard() {
    static std::weak_ptr<TouchScreenKeyboard> k;
    return k;
}
}  // namespace

// Feeds the platform's text input to the open keyboard and shows its text.
class KeyboardOverlay : public Component {
public:
    std::shared_ptr<TouchScreenKeyboard> keyboard;
    Ref<Text> shown;
    std::string placeholder;

    void Update() override {
        // This copy keeps the keyboard alive through Finish, which destroys the object whose
        // component holds the member.
        auto k = keyboard;
        if (!k || k->status() != TouchScreenKeyboard::Status::Visible) return;
        Input& in = Input::Get();
        for (auto& typed : in.typedText()) {
            std::u32string cur = DecodeUtf8(k->text);
            for (char32_t c : DecodeUtf8(typed)) {
                if ((c == U'\n' || c == U'\r') && !k->options().multiline) continue;
                // The limit counts code points, not bytes: with a limit of 5 and "abcd" entered,
                // typing "ef" adds the e and drops the f.
                if (k->characterLimit() > 0 && cur.size() >= static_cast<size_t>(k->characterLimit())) break;
                cur.push_back(c);
            }
            k->text = EncodeUtf8(cur);
        }
        for (Key key : in.keysDown()) {
            if (key == Key::Backspace) {
                // Decoding first removes a whole code point, such as a two-byte é, and not just
                // its last byte.
                std::u32string cur = DecodeUtf8(k->text);
                if (!cur.empty()) cur.pop_back();
                k->text = EncodeUtf8(cur);
            } else if (key == Key::Return) {
                if (k->options().multiline)
                    k->text += "\n";
                else
                    k->Finish(TouchScreenKeyboard::Status::Done);
            } else if (key == Key::Escape || key == Key::Back) {
                k->Finish(TouchScreenKeyboard::Status::Canceled);
            }
            // Once a key has ended the keyboard, the frame's remaining keys and a loss of focus
            // are ignored, so the first ending counts.
            if (!k->active()) return;
        }
        if (in.focusLost()) {
            k->Finish(TouchScreenKeyboard::Status::LostFocus);
            return;
        }
        Refresh();
    }

    void Refresh() {
        auto* t = shown.get();
        if (!t || !keyboard) return;
        const bool empty = keyboard->text.empty();
        // A secure text shows one asterisk per code point; the placeholder is not masked.
        t->text = empty ? placeholder
                        : keyboard->options().secure ? std::string(Utf8Length(keyboard->text), '*') : keyboard->text;
        t->color = empty ? Theme::placeholder : Theme::buttonText;
    }
};

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Current() {
    auto k = OpenKeyboard().lock();
    return k && k->active() ? k : nullptr;
}

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text, const Options& options) {
    // The old keyboard must end first: its Finish turns text input off, which would otherwise undo
    // the SetTextInput(true) below.
    if (auto old = Current()) old->Finish(Status::LostFocus);
    auto k = std::make_shared<TouchScreenKeyboard>();
    k->m_options = options;
    k->text = options.characterLimit > 0 ? Utf8Prefix(text, static_cast<size_t>(options.characterLimit)) : text;
    OpenKeyboard() = k;

    GameObject* root = OverlayRoot(OverlayLayer::Keyboard);
    // A press beside the keyboard ends it.
    Image* blocker = CreatePanel("Keyboard", root, Color(0, 0, 0, 0.35f));
    blocker->rectTransform()->Stretch();
    auto* outside = blocker->gameObject().AddComponent<Button>();
    outside->transition = Selectable::Transition::None;
    // The listeners hold the keyboard weakly, so they neither keep it alive nor reach it once it
    // is gone.
    std::weak_ptr<TouchScreenKeyboard> weak = k;
    auto finish = [weak](Status s) {
        return [weak, s] {
            if (auto kb = weak.lock()) kb->Finish(s);
        };
    };
    outside->onClick().AddListener(finish(Status::LostFocus));
    Image* bar = CreatePanel("Bar", &blocker->gameObject(), Color(0.82f, 0.84f, 0.88f, 1));
    bar->rectTransform()->anchorMin = {0, 0};
    bar->rectTransform()->anchorMax = {1, 0};
    bar->rectTransform()->pivot = {0.5f, 0};
    bar->rectTransform()->sizeDelta = {0, 72};
    bar->rectTransform()->anchoredPosition = {0, 0};
    bar->gameObject().AddComponent<Button>()->transition = Selectable::Transition::None;  // presses on it stay
    Image* field = CreatePanel("Field", &bar->gameObject(), Theme::field);
    // The 232 clears the buttons: Cancel reaches 120 + 100 = 220 from the right edge, and 12 more
    // is the gap.
    field->rectTransform()->Stretch(12, 12, 232, 12);
    field->raycastTarget = false;
    Text* shown = CreateText("Text", &field->gameObject(), "", 22, Theme::buttonText, TextAnchor::MiddleLeft);
    shown->rectTransform()->Stretch(10, 0, 10, 0);
    shown->horizontalOverflow = Text::Overflow::Overflow;
    // The bar's labels in the user's language.
    const Localization& words = Localization::Current();
    Button* cancel = CreateButton("Cancel", &bar->gameObject(), words.GetTranslation("ui/Cancel"), 20);
    cancel->rectTransform()->Anchor({1, 0.5f}, {1, 0.5f}, {-120, 0}, {100, 48});
    cancel->onClick().AddListener(finish(Status::Canceled));
    Button* done = CreateButton("Done", &bar->gameObject(), words.GetTranslation("ui/Done"), 20);
    done->rectTransform()->Anchor({1, 0.5f}, {1, 0.5f}, {-12, 0}, {100, 48});
    done->onClick().AddListener(finish(Status::Done));
    auto* overlay = blocker->gameObject().AddComponent<KeyboardOverlay>();
    overlay->keyboard = k;
    overlay->shown = Ref<Text>(shown);
    overlay->placeholder = options.placeholder;
    // Shows the starting text or the placeholder at once, without waiting for the first Update.
    overlay->Refresh();
    k->m_overlay = &blocker->gameObject();
    Input::Get().SetTextInput(true);
    return k;
}

// Passing true does nothing: a finished keyboard is not opened again.
void TouchScreenKeyboard::SetActive(bool on) {
    if (!on && active()) Finish(Status::LostFocus);
}

void TouchScreenKeyboard::Finish(Status status) {
    if (m_status != Status::Visible) return;
    m_status = status;
    // Without a current engine only the status and the pointer change; neither the overlay nor the
    // input is touched.
    if (m_overlay && Engine::HasCurrent()) {
        m_overlay->SetActive(false);
        GameObject::Destroy(m_overlay);
    }
    m_overlay = nullptr;
    if (Engine::HasCurrent()) Input::Get().SetTextInput(false);
}

}  // namespace engine::ui
