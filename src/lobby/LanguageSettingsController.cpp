/*
 * Fills a language drop-down and reports the choice through a callback. Show empties and refills
 * the list, selects the entry for the given code and only then subscribes, so setting the first
 * value reports nothing. Choices are matched by name and not by index, because an extra language
 * puts "None" first.
 */
#include "lobby/LanguageSettingsController.h"

#include "core/CultureManager.h"
#include "engine/Log.h"

namespace game {

// (The Russian name starts with the Latin capital P, as the table has always had it.)
const std::vector<LanguageSettingsController::LanguageOption> LanguageSettingsController::kAllOptions = {
    {"English", "en"},  {"Español", "es"},          {"Português", "pt"}, {"Français", "fr"}, {"Deutsch", "de"},
    {"Pусский", "ru"}, {"简体中文", "zh"}, {"日本語", "ja"},        {"한국어", "ko"},
};

void LanguageSettingsController::Show(bool firstLanguage, const std::string& code,
                                      std::function<void(bool, const std::string&)> changeCB) {
    gameObject().SetActive(true);
    // The last call's handler goes first, or refilling the list could report to the old callback.
    m_change.Reset();
    auto* drop = options.get();
    if (!drop) return;
    std::vector<std::string> names;
    if (!firstLanguage) names.push_back(Tr::ui("None"));
    for (const auto& o : kAllOptions) names.push_back(o.language);
    drop->ClearOptions();
    drop->AddOptions(names);
    if (auto* t = titleText.get()) t->text = Tr::ui(firstLanguage ? "Main Language:" : "Extra Language:");
    auto bind = [&] {
        m_change = drop->onValueChanged().Subscribe([this, firstLanguage, cb = std::move(changeCB)](int index) {
            auto* d = options.get();
            if (!d || index < 0 || index >= int(d->options.size()) || !cb) return;
            // Index 1 is English in the extra list but Español in the main one; the text is right
            // for both.
            for (const auto& o : kAllOptions)
                if (o.language == d->options[size_t(index)].text) {
                    cb(firstLanguage, o.code);
                    return;
                }
            cb(firstLanguage, "");
        });
    };
    if (!firstLanguage && code.empty()) {
        drop->SetValue(0, false);
        bind();
        return;
    }
    const std::string wanted = code.empty() ? "en" : code;
    const LanguageOption* entry = &kAllOptions.front();
    bool found = false;
    for (const auto& o : kAllOptions)
        if (o.code == wanted) {
            entry = &o;
            found = true;
            break;
        }
    // An unknown code leaves entry at the first option, English.
    if (!found) engine::LogError("Unsupported language code: " + wanted);
    int index = -1;
    // With "es" wanted this gives 1 for the main language and 2 for an extra one.
    for (size_t i = 0; i < drop->options.size(); ++i)
        if (drop->options[i].text == entry->language) index = int(i);
    if (index < 0) {
        engine::LogError("Fail to find the language from drop down.");
        index = 0;
    }
    drop->SetValue(index, false);
    bind();
}

}  // namespace game
