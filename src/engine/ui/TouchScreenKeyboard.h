#pragma once
// The touch-screen keyboard's stand-in: an overlay at the bottom of the screen showing the entered text (or
// the placeholder), with Done and Cancel buttons. While it is open the platform's text input goes into it:
// typed text is added (up to the character limit), Backspace removes a character, Return finishes it (Done,
// unless multi-line), Escape or the back key cancels it (Canceled), and a press beside it or the window
// losing the focus ends it as LostFocus. One keyboard is open at a time: opening another ends the first as
// LostFocus.
#include <memory>
#include <string>

namespace engine {
class GameObject;
}

namespace engine::ui {

class TouchScreenKeyboard : public std::enable_shared_from_this<TouchScreenKeyboard> {
public:
    enum class Status { Visible, Done, Canceled, LostFocus };
    enum class Type { Default, ASCIICapable, NumberPad, URL, EmailAddress };

    struct Options {
        Type type = Type::Default;
        bool autocorrection = true;
        bool multiline = false;
        bool secure = false;
        bool alert = false;
        std::string placeholder;
        int characterLimit = 0;  // 0: none
    };

    static std::shared_ptr<TouchScreenKeyboard> Open(const std::string& text, const Options& options);
    static std::shared_ptr<TouchScreenKeyboard> Open(const std::string& text) { return Open(text, Options{}); }
    // The keyboard open now, or null.
    static std::shared_ptr<TouchScreenKeyboard> Current();

    std::string text;
    const Options& options() const { return m_options; }
    Status status() const { return m_status; }
    bool active() const { return m_status == Status::Visible; }
    // Switching it off closes it (as LostFocus when it was still open).
    void SetActive(bool on);
    bool visible() const { return active(); }
    int characterLimit() const { return m_options.characterLimit; }

    // Ends the keyboard with a status (the overlay's buttons and keys do this).
    void Finish(Status status);

private:
    Options m_options;
    Status m_status = Status::Visible;
    GameObject* m_overlay = nullptr;
    friend class KeyboardOverlay;
};

}  // namespace engine::ui
