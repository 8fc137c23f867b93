#pragma once
// The "Report a problem" button: opens a mail to the support address with a description of the device and the
// user's account id enciphered. The address and the pass phrase are deployment settings ("SupportAddress",
// "SupportPassPhrase"); without a pass phrase the mail carries no account id.
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace game {

class SupportButtonController : public engine::Component {
public:
    static constexpr const char* kAddressSetting = "SupportAddress";
    static constexpr const char* kDefaultAddress = "support@hearthgrid.invalid";
    static constexpr const char* kPassPhraseSetting = "SupportPassPhrase";

    engine::Ref<engine::ui::Button> button;
    engine::Ref<engine::ui::Text> text;
    std::string email_address;

    void Awake() override;
    void Start() override;
    void EmailUs();
    // The mail body as the mail handler gets it: escaped as a form value, blanks as "%20".
    static std::string MyEscapeURL(const std::string& url);
    // The body before escaping, for this device and an enciphered id.
    static std::string MailBody(const std::string& encryptedUid);
    // The support address of this deployment.
    static std::string SupportAddress();

private:
    engine::Subscription m_click;
};

}  // namespace game
