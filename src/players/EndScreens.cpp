/*
 * Builds the death and rejection scenes in code and runs the controllers behind them. Each builder
 * lays out the texts and the button below an opaque backdrop, puts the controller on that backdrop
 * and hands it references to what it made. The controller's Start launches a coroutine that fills
 * the texts from a record singleton, waits and then subscribes the button. The record must be
 * complete by then, because the texts are set once and not refreshed. Both ways out end in
 * ReturnToLobby; a manual quit takes that way without a click.
 */
#include "players/EndScreens.h"

#include <cmath>

#include "core/CultureManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "core/perks/LifeScoreManager.h"
#include "core/services/RatePrompt.h"
#include "core/publisher/SdkManager.h"
#include "core/publisher/SdkTools.h"
#include "players/PlayerDeathInfoManager.h"
#include "world/ObjectManager.h"

namespace game {

namespace {

using engine::ui::Text;

// A reference that yields null is skipped, so a scene lacking one of the labels still gets the
// rest of its texts.
void SetText(const engine::Ref<Text>& t, const std::string& s) {
    if (auto* p = t.get()) p->text = s;
}
void SetShown(const engine::Ref<Text>& t, bool on) {
    if (auto* p = t.get()) p->gameObject().SetActive(on);
}

// Swaps each space for the two UTF-8 bytes of U+00A0, so "34 years" can't wrap between the number
// and the word. Going byte by byte is fine for translated text, since 0x20 never occurs inside a
// multi-byte UTF-8 sequence.
std::string NoBreakSpaces(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == ' ')
            out += "\xC2\xA0";
        else
            out += c;
    }
    return out;
}

}  // namespace

void ReturnToLobby() {
    auto& eng = engine::Engine::Current();
    if (eng.scenes().Has("lobby")) {
        eng.scenes().LoadScene("lobby");
    } else {
        engine::LogInfo("No lobby in this run: the client ends.");
        eng.Quit();
    }
}

// ---- death screen

std::string DeathUIController::ReasonText() {
    auto& r = PlayerDeathInfoManager::instance();
    switch (r.deathReason) {
        case EDeathReason::NursingHunger: return Tr::ui("Nursing hunger");
        case EDeathReason::Hunger: return Tr::ui("Starvation");
        case EDeathReason::OldAge: return Tr::ui("Old age");
        case EDeathReason::Disconnected: return Tr::ui("Connection lost");
        case EDeathReason::Killed:
        case EDeathReason::Succumbed: {
            // Comments are cut off before the lookup, so the object texts are asked for the bare
            // description. A record without a killer puts the translated "Unknown" into the {0}
            // slot.
            const std::string killer = r.killerRawDescription
                                           ? Tr::objects(ObjectManager::TrimComments(*r.killerRawDescription))
                                           : Tr::ui("Unknown");
            return CultureManager::Format(Tr::ui("Killed by {0:people or object}"), {killer});
        }
        case EDeathReason::ServerShutdown: return Tr::ui("Server Shutdown");
        case EDeathReason::Apocalypse: return Tr::ui("The Apocalypse");
        case EDeathReason::NobodyAvailable: return Tr::ui("No Players");
        case EDeathReason::TargetUnavailable: return Tr::ui("Player Died");
        // Show leaves the screen for this reason before it asks for a text, so this empty string
        // isn't displayed.
        case EDeathReason::ManuallyQuit: return "";
        case EDeathReason::CursedGlobal:
        case EDeathReason::CursedLocal: return Tr::ui("Banishment");
        default: return Tr::ui("Unknown");
    }
}

void DeathUIController::Start() { StartRoutine(Show()); }

// A coroutine, so that it can pause between filling the texts and listening to the button without
// blocking the frame loop.
engine::Routine DeathUIController::Show() {
    auto& r = PlayerDeathInfoManager::instance();
    // An observer had no life of their own: age and score are hidden and the title changes, but
    // the reason below is still shown.
    if (r.observerMode) {
        SetShown(ageLabelText, false);
        SetShown(ageValueText, false);
        if (auto* v = lifeScoreView.get()) v->SetActive(false);
        SetText(titleText, Tr::ui("Ending Observation"));
    } else {
        // Counts completed years only: an age of 34.9 is shown as 34.
        const int years = int(std::floor(r.deathAge));
        SetText(ageValueText,
                NoBreakSpaces(CultureManager::Format(Tr::ui("{0:number} years{:player's age}"), {std::to_string(years)})));
        if (auto* v = lifeScoreView.get()) v->SetActive(true);
        SetText(lifeScoreLabel, Tr::ui("Life Score:"));
        auto* scores = LifeScoreManager::singleton();
        SetText(lifeScoreValue, std::to_string(scores ? scores->LifeScore() : 0));
    }
    // Someone who quit on purpose gets no cause of death. Calling OnClicked directly keeps the
    // rating check of a normal exit, and co_return skips the interstitial, the wait and the
    // subscription.
    if (r.deathReason == EDeathReason::ManuallyQuit) {
        SetShown(reasonLabelText, false);
        SetShown(reasonValueText, false);
        OnClicked();
        co_return;
    }
    SetText(reasonValueText, ReasonText());
    // an interstitial request at game over ends without effect
    if (SdkTools::IFGameOverShowInterstitial()) SdkManager::Instance()->ShowInterstitialAd(nullptr);
    co_await engine::Seconds(1.0);
    // The subscription lives in a member because a local would end with this coroutine, while the
    // click comes later.
    if (auto* b = okButton.get()) m_ok = b->onClick().Subscribe([this] { OnClicked(); });
}

void DeathUIController::OnClicked() {
    auto& r = PlayerDeathInfoManager::instance();
    // The prompt is armed before ReturnToLobby, which may load another scene or quit. It takes a
    // session that wasn't a tutorial, a sessionTime of at least 900 (899 isn't enough) and a
    // channel with a rating address.
    if (!r.tutorialMode && r.sessionTime >= 900.f && RatePrompt::HasRatingAddress(SdkManager::Instance()->channelName()))
        RatePrompt::ArmShowOnce();
    ReturnToLobby();
}

// ---- rejection screen

std::string RejectionUIController::ReasonText() {
    auto& r = PlayerRejectionInfoManager::instance();
    switch (r.rejectionReason) {
        case ERejectionReason::Shutdown: return Tr::ui("Server Shutdown");
        case ERejectionReason::ServerFull: return Tr::ui("Server Full");
        case ERejectionReason::ServerBusy:
            // The line break is passed in as argument {0}, so each translation can place it where
            // its own wording needs it.
            return CultureManager::Format(Tr::ui("Data Backup in Progress{0: new line}Try Again Later"), {"\n"});
        case ERejectionReason::SocketException:
            // 10060 is the Winsock code for a timed-out connection and gets a plain sentence.
            // Other codes are shown as numbers: 10061 gives "Socket error: 10061".
            if (r.exceptionCode == 10060) return Tr::ui("Connection timed out");
            return CultureManager::Format(Tr::ui("Socket error: {0:number}"), {std::to_string(r.exceptionCode)});
        case ERejectionReason::UnknownException: return Tr::ui("Unknown error");
        case ERejectionReason::InvalidTicket: return Tr::ui("Invalid Ticket");
        case ERejectionReason::MissingTicket: return Tr::ui("Ticket Required");
        case ERejectionReason::VersionMismatch: return Tr::ui("Version Mismatch");
        case ERejectionReason::LoginCodeMismatch: return Tr::ui("Invitation Recalled");
        case ERejectionReason::VerificationFailure: return Tr::ui("Internal error");
        case ERejectionReason::Banned: return Tr::ui("You are currently banned");
        case ERejectionReason::GuestsFull: return Tr::ui("Too many guest players");
        default: return "";
    }
}

void RejectionUIController::Start() { StartRoutine(Show()); }

engine::Routine RejectionUIController::Show() {
    auto& r = PlayerRejectionInfoManager::instance();
    if (r.observerMode) SetText(titleText, Tr::ui("Unsuccessful"));
    const std::string reason = ReasonText();
    if (!reason.empty()) SetText(reasonValueText, reason);
    co_await engine::Seconds(1.0);
    if (auto* b = okButton.get()) m_ok = b->onClick().Subscribe([this] { OnClicked(); });
}

void RejectionUIController::OnClicked() { ReturnToLobby(); }

// ---- scene data

namespace {

// Places a text relative to the middle of its parent. The height is 2.4 times the font size, so
// size 26 gets 62.4 units, enough for the two-line busy message.
Text* Line(const std::string& name, engine::GameObject* parent, const std::string& text, int size, float y,
           float x = 0, float width = 560, engine::ui::TextAnchor align = engine::ui::TextAnchor::MiddleCenter) {
    auto* t = engine::ui::CreateText(name, parent, text, size, engine::ui::Theme::text, align);
    t->rectTransform()->Anchor({0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {width, float(size) * 2.4f});
    return t;
}

engine::ui::Button* OkButton(engine::GameObject* parent, float y) {
    auto* b = engine::ui::CreateButton("OK", parent, Tr::ui("OK"), 22);
    b->rectTransform()->Anchor({0.5f, 0.5f}, {0.5f, 0.5f}, {0, y}, {200, 48});
    return b;
}

// Returns the stretched panel, not the canvas, so that whatever callers add sits on top of the
// opaque colour.
engine::GameObject* Backdrop(const std::string& name) {
    auto* canvas = engine::ui::CreateCanvas(name);
    auto* panel = engine::ui::CreatePanel("Backdrop", &canvas->gameObject(), engine::Color(0.08f, 0.08f, 0.1f, 1));
    panel->rectTransform()->Stretch();
    return &panel->gameObject();
}

}  // namespace

void BuildDeathScene(engine::Scene&) {
    using engine::ui::TextAnchor;
    auto* root = Backdrop("DeathCanvas");
    auto* ui = root->AddComponent<DeathUIController>();
    ui->titleText = Line("Title", root, Tr::ui("You Died"), 40, 170);
    // Captions and values share a row without touching: 260 wide around x = -150 covers -280 to
    // -20, right-aligned, and around 150 covers 20 to 280, left-aligned.
    ui->ageLabelText = Line("AgeLabel", root, Tr::ui("Age:"), 24, 80, -150, 260, TextAnchor::MiddleRight);
    ui->ageValueText = Line("AgeValue", root, "", 24, 80, 150, 260, TextAnchor::MiddleLeft);
    ui->reasonLabelText = Line("ReasonLabel", root, Tr::ui("Cause:"), 24, 30, -150, 260, TextAnchor::MiddleRight);
    ui->reasonValueText = Line("ReasonValue", root, "", 24, 30, 150, 260, TextAnchor::MiddleLeft);
    // Both score texts hang below one object, so Show can switch them with a single SetActive.
    // Stretching it keeps their offsets counted from the middle of the screen.
    auto* score = engine::GameObject::Create("LifeScoreView", root);
    score->AddComponent<engine::ui::RectTransform>()->Stretch();
    ui->lifeScoreView = engine::Ref<engine::GameObject>(score);
    ui->lifeScoreLabel = Line("LifeScoreLabel", score, "", 24, -20, -150, 260, TextAnchor::MiddleRight);
    ui->lifeScoreValue = Line("LifeScoreValue", score, "", 24, -20, 150, 260, TextAnchor::MiddleLeft);
    ui->okButton = OkButton(root, -140);
}

void BuildRejectedScene(engine::Scene&) {
    auto* root = Backdrop("RejectedCanvas");
    auto* ui = root->AddComponent<RejectionUIController>();
    ui->titleText = Line("Title", root, Tr::ui("Could Not Join"), 40, 150);
    // No reference is kept, as the controller never changes this caption.
    Line("ReasonLabel", root, Tr::ui("Reason:"), 24, 60);
    ui->reasonValueText = Line("ReasonValue", root, "", 26, 0, 0, 600);
    ui->okButton = OkButton(root, -140);
}

}  // namespace game
