#pragma once
// A language drop-down over the nine languages the client speaks, for the main language or an extra one ("None"
// first). Made for the start scene's language choice, which this client never opens.
#include <functional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Text.h"

namespace game {

class LanguageSettingsController : public engine::Component {
public:
    struct LanguageOption {
        std::string language;  // the language's own name, shown untranslated
        std::string code;
    };
    static const std::vector<LanguageOption> kAllOptions;

    engine::Ref<engine::ui::Text> titleText;
    engine::Ref<engine::ui::Dropdown> options;

    // Reports (firstLanguage, chosen code); the code is empty for "None".
    void Show(bool firstLanguage, const std::string& code, std::function<void(bool, const std::string&)> changeCB);

private:
    engine::Subscription m_change;
};

}  // namespace game
