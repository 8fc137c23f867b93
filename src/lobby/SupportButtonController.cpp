/*
 * Opens a prefilled support mail when its button is clicked. Awake settles the address and
 * subscribes the click, and EmailUs then enciphers the account id, has MailBody gather the
 * machine's data, escapes the result and hands a mailto link to the system. The device readers
 * answer "unknown" instead of failing, so a mail can be opened on any machine.
 */
#include "lobby/SupportButtonController.h"

#include <sys/utsname.h>

#include <fstream>
#include <thread>

#include "core/services/AccountManager.h"
#include "core/CultureManager.h"
#include "core/StringCipher.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/web/HttpClient.h"
#include "engine/ui/Dialogs.h"

namespace game {

namespace {

// Without a key this gives the first line of the file. With one, it gives the text after the colon
// of the first line starting with that key, so "model name : Foo 3" yields "Foo 3". A file that
// cannot be opened yields "", as does a missing key.
std::string FirstLineOf(const std::string& path, const std::string& key = "") {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (key.empty()) return line;
        if (line.rfind(key, 0) == 0) {
            auto colon = line.find(':');
            // A matching line without a colon has no value, so the search goes on.
            if (colon == std::string::npos) continue;
            auto v = line.substr(colon + 1);
            while (!v.empty() && v.front() == ' ') v.erase(v.begin());
            return v;
        }
    }
    return "";
}

std::string ProcessorType() {
    auto t = FirstLineOf("/proc/cpuinfo", "model name");
    return t.empty() ? "unknown" : t;
}

std::string DeviceModel() {
    auto m = FirstLineOf("/sys/class/dmi/id/product_name");
    return m.empty() ? "unknown" : m;
}

std::string OperatingSystem() {
    utsname u{};
    if (uname(&u) != 0) return "unknown";
    return std::string(u.sysname) + " " + u.release;
}

// The renderer the platform layer reports for the screen (SDL's back end: "opengl", "software", ...).
std::string GraphicsName() {
    // MailBody is static and may run with no engine, so this is asked before Current().
    if (!engine::Engine::HasCurrent()) return "unknown";
    const engine::IRenderer* r = engine::Engine::Current().renderer();
    const std::string name = r ? r->backEndName() : std::string();
    return name.empty() ? "unknown" : name;
}

}  // namespace

std::string SupportButtonController::SupportAddress() {
    return engine::Engine::Current().prefs().GetString(kAddressSetting, kDefaultAddress);
}

void SupportButtonController::Awake() {
    // An address set before Awake wins over the setting.
    if (email_address.empty()) email_address = SupportAddress();
    if (auto* b = button.get()) m_click = b->onClick().Subscribe([this] { EmailUs(); });
}

void SupportButtonController::Start() {
    if (auto* t = text.get()) t->text = Tr::ui("Report a problem");
}

std::string SupportButtonController::MailBody(const std::string& encryptedUid) {
    // The standard lets this be 0 when the count is not known.
    const unsigned procs = std::thread::hardware_concurrency();
    return "\n\n\n\n________\n\nPlease Do Not Modify This\n\nProc count: " + std::to_string(procs) +
           "\n\nProc type: " + ProcessorType() + "\n\nGPU name: " + GraphicsName() + "\n\nModel: " +
           DeviceModel() + "\n\nOS: " + OperatingSystem() + "\n\nEncrypted UUID: " + encryptedUid + "\n\n________";
}

std::string SupportButtonController::MyEscapeURL(const std::string& url) {
    // Form escaping writes a blank as "+" and a "+" of the text as %2B; the mail wants blanks as %20.
    std::string out;
    for (char c : url) {
        if (c == ' ')
            out += "%20";
        else
            out += engine::UrlEscape(std::string(1, c));
    }
    return out;
}

void SupportButtonController::EmailUs() {
    std::string cipher;
    const std::string pass = engine::Engine::Current().prefs().GetString(kPassPhraseSetting, "");
    const auto* account = AccountManager::singleton();
    // Each way to miss the id leaves cipher empty, and the mail still opens with that field blank.
    if (pass.empty()) {
        engine::LogError("The support mail carries no account id: the setting " + std::string(kPassPhraseSetting) +
                         " is not set.");
    } else if (account && account->userUid()) {
        try {
            // A failed encryption must not keep the user from writing, so it is only logged.
            cipher = Utils::StringCipher::Encrypt(*account->userUid(), pass);
        } catch (const std::exception& e) {
            engine::LogError(std::string("The support mail carries no account id: ") + e.what());
        }
    }
    engine::ui::Dialogs::OpenURL("mailto:" + email_address + "?body=" + MyEscapeURL(MailBody(cipher)));
}

}  // namespace game
