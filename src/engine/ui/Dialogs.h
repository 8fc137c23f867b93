#pragma once
// Dialogs drawn by the engine: a modal alert (title, message, one or two buttons, each with its callback;
// the back key or Escape cancels it unless it is not cancelable), short toasts near the bottom of the
// screen, and the stand-ins for opening a web address or a share sheet, which log what they would open.
#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine::ui {

struct AlertButton {
    std::string label;
    std::function<void()> onPress;
};

class Dialogs {
public:
    // Shows an alert over everything (up to two buttons; the rest are left out). onCancel runs when the back
    // key closes it. Returns the alert's object.
    static GameObject* ShowAlert(const std::string& title, const std::string& message, std::vector<AlertButton> buttons,
                                 bool cancelable = true, std::function<void()> onCancel = nullptr);
    static bool IsAlertShown();
    static void ShowToast(const std::string& text, float seconds = 2);
    // Logs "open address: <url>" and remembers it.
    static void OpenURL(const std::string& url);
    // Logs "share: <subject> | <text> | <url>" and remembers it.
    static void Share(const std::string& subject, const std::string& text, const std::string& url);
    // What was opened or shared, in order (tests and tools read it).
    static const std::vector<std::string>& opened();
};

}  // namespace engine::ui
