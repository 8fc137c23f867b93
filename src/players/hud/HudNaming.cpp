/*
 * Takes names and spoken lines from an on-screen keyboard and passes them to InteractionManager.
 * The pending naming action links the parts: a birth, a name update, a carried player or AskName
 * sets it, the name button shows it, and HandlePlayerNaming reads it once to choose the prompt and
 * again to decide where the text goes. Naming and typing run as routines on the HUD and share
 * m_currKeyboard, so a click on either button is ignored while a keyboard is open. For an Eve the
 * steps chain: family name, given name, then a companion's name if one is unnamed.
 */
#include "players/hud/HudNaming.h"

#include <optional>

#include "core/BadWordFilter.h"
#include "core/CultureManager.h"
#include "core/ui/UiTemplate.h"
#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/Utf8.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/TouchScreenKeyboard.h"
#include "players/InteractionManager.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/hud/GameUIController.h"
#include "players/hud/HudWidgets.h"
#include "players/hud/PetCommandsUIController.h"
#include "world/ControlledObjectController.h"

namespace game {

namespace {

using engine::ui::TouchScreenKeyboard;

// Null without a PlayerManager as well as without a self player, so callers test one pointer for
// both.
PlayerController* SelfPlayer() {
    auto* players = PlayerManager::singleton();
    return players ? players->selfPlayer() : nullptr;
}

std::string FamilyLanguage() {
    auto* players = PlayerManager::singleton();
    return players ? players->selfFamilyLanguage() : std::string();
}

// The limit is compared with Utf8Length, not with the byte size. With a limit of 15, a text of
// length 18 keeps its first 15 and one of length 15 comes back unchanged.
std::string CutTo(const std::string& text, int limit) {
    return int(engine::Utf8Length(text)) > limit ? engine::Utf8Prefix(text, size_t(limit)) : text;
}

// The keyboard as the HUD opens it: empty, default layout, one line, no autocorrection, no limit of its own.
// It is visible and active as soon as it is open.
std::shared_ptr<TouchScreenKeyboard> OpenKeyboard(const std::string& placeholder) {
    TouchScreenKeyboard::Options o;
    o.type = TouchScreenKeyboard::Type::Default;
    o.autocorrection = false;
    o.multiline = false;
    o.secure = false;
    o.alert = false;
    o.placeholder = placeholder;
    // With 0 here the cutting is left to the two routines: naming cuts on every pass of its loop,
    // typing when the entry is done.
    o.characterLimit = 0;
    return TouchScreenKeyboard::Open("", o);
}

}  // namespace

void HudNaming::SetNamingAction(ENamingAction action) {
    m_namingAction = action;
    const bool pending = action != ENamingAction::None;
    if (auto* b = nameButton.get()) {
        // The name button pulses while a name is wanted.
        AddBumpAnimator(b->gameObject())->SetBool(kBumpParameter, pending);
        // Going from one pending action to the next, such as family name to given name, leaves the
        // button active, so SetActive is called only on a real change.
        if (b->gameObject().activeSelf() != pending) b->gameObject().SetActive(pending);
    }
}

// An observer has no self player to follow, so nothing is subscribed and no baby's name is ever
// asked for here.
void HudNaming::Listen() {
    if (m_hud.mode().observer) return;
    if (auto* players = PlayerManager::singleton())
        m_subs += players->selfHeldPlayerChangeEvent.Subscribe([this](PlayerController* p) { OnSelfHeldPlayerChanged(p); });
}

void HudNaming::Start() {
    if (m_hud.mode().observer) {
        Show(keyboardButton, false);
    } else {
        if (auto* b = keyboardButton.get()) m_subs += b->onClick().Subscribe([this] { KeyboardButtonClicked(); });
        if (auto* b = nameButton.get()) m_subs += b->onClick().Subscribe([this] { NameButtonClicked(); });
    }
    // Goes through the setter rather than the field so that the button is hidden too, whatever
    // state the template left it in.
    SetNamingAction(ENamingAction::None);
}

// A routine still waiting on the keyboard holds its own shared pointer, so dropping m_currKeyboard
// here doesn't destroy the keyboard under it.
void HudNaming::OnDestroy() {
    if (m_currKeyboard) {
        m_currKeyboard->SetActive(false);
        m_currKeyboard.reset();
    }
    m_subs.Clear();
}

void HudNaming::Reset() {
    OnDestroy();
    m_blockNamingSelf = false;
    m_namingAction = ENamingAction::None;
    m_cachedFamilyName.clear();
    m_directChild = false;
}

// The name event is filed under this player in the HUD's player subscriptions, not in m_subs, so
// OnDestroy here doesn't end it. Subscribing before the check starts means that a name arriving
// during the check is heard.
void HudNaming::OnSelfBorn(PlayerController* self) {
    m_hud.playerSubscriptions().Add(self, self->nameChangeEvent().Subscribe([this](PlayerController* p, const std::string& name) {
        UpdateSelfNamingAction(p, name);
    }));
    m_hud.StartRoutine(CheckOwnName(self));
}

void HudNaming::AskName(ENamingAction action) {
    SetNamingAction(action);
    m_hud.StartRoutine(HandlePlayerNaming());
}

void HudNaming::NameButtonClicked() {
    if (m_currKeyboard || m_namingAction == ENamingAction::None) return;
    m_hud.StartRoutine(HandlePlayerNaming());
}

void HudNaming::KeyboardButtonClicked() {
    if (m_currKeyboard) return;
    m_hud.StartRoutine(HandlePlayerTyping());
}

void HudNaming::UnblockNameSelfButton(PlayerController*) { m_blockNamingSelf = false; }

// Once unblocked, looks for an Eve up to 10 times, half a second apart, so about 5 seconds in all.
// A self player that isn't an Eve by then is asked for nothing. The player is fetched anew on each
// pass because it may be gone after a wait.
engine::Routine HudNaming::CheckOwnName(PlayerController*) {
    co_await engine::Until([this] { return !m_blockNamingSelf; });
    for (int attempt = 0; attempt < 10; ++attempt) {
        auto* self = SelfPlayer();
        if (!self) co_return;
        if (self->isEve()) {
            SetNamingAction(ENamingAction::SelfFamilyName);
            // Skips the steps already answered: an Eve who has both names goes from SelfFamilyName
            // through SelfGivenName to None within this call.
            UpdateSelfNamingAction(self, self->displayName());
            co_return;
        }
        co_await engine::Seconds(0.5);
    }
}

// Moves the pending self-name step forward by the names the player now has. It loops because one
// update can settle two steps: with both names set, the first pass caches the family name and
// moves to SelfGivenName, the second moves to None, the third returns. Other actions, such as a
// child's or companion's name, are left alone.
void HudNaming::UpdateSelfNamingAction(PlayerController* self, const std::string&) {
    while (self && self->hasName()) {
        if (m_namingAction == ENamingAction::SelfFamilyName) {
            if (self->familyName().empty()) return;
            // SelfGivenName sends this cached name along with the given one, so it has to be
            // filled before the action moves on.
            m_cachedFamilyName = self->familyName();
            SetNamingAction(ENamingAction::SelfGivenName);
        } else if (m_namingAction == ENamingAction::SelfGivenName) {
            if (!self->givenName().empty()) SetNamingAction(ENamingAction::None);
            return;
        } else {
            return;
        }
    }
}

void HudNaming::OnSelfHeldPlayerChanged(PlayerController* other) {
    if (other) {
        // A self or companion name still pending isn't pushed aside by picking up a baby.
        if (other->hasName() || m_namingAction != ENamingAction::None) return;
        SetNamingAction(other->isMaleCharacter() ? ENamingAction::SonGivenName : ENamingAction::DaughterGivenName);
        auto* self = SelfPlayer();
        m_directChild = self && self->IsDirectParentOf(other);
    } else if (m_namingAction == ENamingAction::SonGivenName || m_namingAction == ENamingAction::DaughterGivenName) {
        SetNamingAction(ENamingAction::None);
    }
}

// The spoken sentence and the name inside it are both built in the family's language, not in the
// language of the UI.
void HudNaming::SendSelfNameToServer(const std::string& familyName, const std::string& givenName) {
    const std::string language = FamilyLanguage();
    const std::string display = CultureManager::GetDisplayName(givenName, familyName, language);
    const std::string speech = CultureManager::Format(Tr::ui("I am {0:player's name}", language), {display});
    if (auto* im = InteractionManager::singleton()) im->NameSelf(givenName, familyName, speech);
}

engine::Routine HudNaming::HandlePlayerNaming() {
    std::string prompt;
    switch (m_namingAction) {
        case ENamingAction::None: co_return;
        case ENamingAction::SelfFamilyName: prompt = Tr::ui("Enter your family name"); break;
        case ENamingAction::SelfGivenName: prompt = Tr::ui("Enter your given name"); break;
        case ENamingAction::SonGivenName: prompt = Tr::ui(m_directChild ? "Name your son" : "Name this boy"); break;
        case ENamingAction::DaughterGivenName:
            prompt = Tr::ui(m_directChild ? "Name your daughter" : "Name this girl");
            break;
        case ENamingAction::CompanionName: prompt = Tr::ui("Name your pet"); break;
    }
    const std::shared_ptr<TouchScreenKeyboard> keyboard = OpenKeyboard(prompt);
    m_currKeyboard = keyboard;
    TouchScreenKeyboard* k = keyboard.get();

    std::optional<std::string> text;
    while (!text) {
        // Cutting comes before the status is read, so a Done entry is within the limit too. Cancel
        // and lost focus both give an empty text, which ends the loop just as Done does.
        k->text = CutTo(k->text, kNameLengthLimit);
        switch (k->status()) {
            case TouchScreenKeyboard::Status::Done: text = k->text; break;
            case TouchScreenKeyboard::Status::Canceled:
            case TouchScreenKeyboard::Status::LostFocus: text = std::string(); break;
            case TouchScreenKeyboard::Status::Visible: co_await engine::NextFrame(); break;
        }
    }
    const std::shared_ptr<TouchScreenKeyboard> last = keyboard;
    // The shared pointer is cleared only if it still refers to this routine's keyboard; OnDestroy
    // may have cleared it, and another may have been opened since.
    if (m_currKeyboard == keyboard) m_currKeyboard.reset();
    // A cancelled or empty entry leaves the naming pending: the name button offers it again.
    if (text->empty()) co_return;
    // A refused name returns before any action changes, so the name button still offers the same
    // naming.
    if (BadWordFilter::instance().Contains(*text, BadWordFilter::AllLists()) ||
        CultureManager::instance().containsBannedWord(*text)) {
        engine::ui::Dialogs::ShowAlert(Tr::ui("Censored Word Detected"), Tr::ui("Please use a different name"),
                                       {{Tr::ui("OK"), nullptr}}, false);
        co_return;
    }
    auto* im = InteractionManager::singleton();
    const std::string language = FamilyLanguage();
    // The action is read again because it may have changed while the player typed. If a carried
    // baby was put down meanwhile, it is None and the text is dropped.
    switch (m_namingAction) {
        case ENamingAction::None: break;
        case ENamingAction::SelfFamilyName: {
            m_cachedFamilyName = *text;
            auto* self = SelfPlayer();
            const std::string given = self ? self->givenName() : std::string();
            if (given.empty()) {
                SetNamingAction(ENamingAction::SelfGivenName);
                // The next keyboard is opened only once this one is no longer active. The pointer
                // k stays valid through the wait because the routine's own shared pointer holds
                // the keyboard.
                co_await engine::Until([k] { return !k->active(); });
                m_hud.StartRoutine(HandlePlayerNaming());
            } else {
                SendSelfNameToServer(m_cachedFamilyName, given);
                SetNamingAction(ENamingAction::None);
            }
            break;
        }
        case ENamingAction::SelfGivenName:
            // The action stays until the server's name update clears it.
            SendSelfNameToServer(m_cachedFamilyName, *text);
            // Moving on to the companion replaces SelfGivenName, so the server's later name update
            // finds another action and leaves it pending.
            if (m_hud.companion().hasUnnamedCompanion()) {
                SetNamingAction(ENamingAction::CompanionName);
                co_await engine::Until([k] { return !k->active(); });
                m_hud.StartRoutine(HandlePlayerNaming());
            }
            break;
        case ENamingAction::SonGivenName:
        case ENamingAction::DaughterGivenName: {
            const std::string speech = CultureManager::Format(Tr::ui("You are {0:player's name}", language), {*text});
            if (im) im->NameChild(*text, speech);
            SetNamingAction(ENamingAction::None);
            break;
        }
        case ENamingAction::CompanionName: {
            const std::string speech = CultureManager::Format(Tr::ui("You are {0:pet's name}!", language), {*text});
            SetNamingAction(ENamingAction::None);
            auto* pets = m_hud.companion().petCommandsController.get();
            if (im && pets) im->NameObject(pets->Target(), *text, speech);
            break;
        }
    }
}

// Takes one spoken line. Without an InteractionManager the limit shown falls back to the one for
// 0, and the text is dropped at the end, as there is nothing to send it to.
engine::Routine HudNaming::HandlePlayerTyping() {
    auto* im = InteractionManager::singleton();
    const int limit = im ? im->currentTextLengthLimit() : PlayerController::GetSpeechTextLengthLimit(0);
    const std::shared_ptr<TouchScreenKeyboard> keyboard = OpenKeyboard(
        CultureManager::Format(Tr::ui("Up to {0:number} characters this time"), {std::to_string(limit)}));
    m_currKeyboard = keyboard;
    TouchScreenKeyboard* k = keyboard.get();

    std::optional<std::string> text;
    while (!text) {
        switch (k->status()) {
            case TouchScreenKeyboard::Status::Done: text = CutTo(k->text, limit); break;
            case TouchScreenKeyboard::Status::Canceled:
            case TouchScreenKeyboard::Status::LostFocus: text = std::string(); break;
            case TouchScreenKeyboard::Status::Visible: co_await engine::NextFrame(); break;
        }
    }
    if (m_currKeyboard == keyboard) m_currKeyboard.reset();
    if (text->empty()) co_return;
    // The player may have aged while typing: the limit of now holds.
    im = InteractionManager::singleton();
    // The second cut can only shorten. If the limit was 10 at opening and is 12 now, the text
    // stays at 10; if it is 8 now, it is cut to 8.
    if (im) im->TypeText(CutTo(*text, im->currentTextLengthLimit()));
}

}  // namespace game
