/*
 * Starts several routines side by side from `Main::Start` and joins them through two flags. The
 * credit panels set `m_splashDisplayed`; the about dialog waits for that and sets
 * `m_aboutInfoDisplayed`; the waiting text and the way into the lobby wait for both. The way into
 * the lobby also waits until the account manager stops processing and the feature manager has
 * initialized. The profile fetch runs beside this and does not delay the lobby: its callback
 * schedules the next attempt from a failure counter that belongs to the process, not to the scene.
 */
#include "session/StartScene.h"

#include <algorithm>
#include <cmath>

#include "core/services/AccountManager.h"
#include "core/CultureManager.h"
#include "core/perks/LifeScoreManager.h"
#include "core/services/RatePrompt.h"
#include "core/ui/UiTemplate.h"
#include "customanim/CustomAnimManager.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Templates.h"
#include "lobby/AboutInformationUIController.h"
#include "lobby/GameServerManager.h"
#include "lineage/DeeplinkManager.h"
#include "lineage/DiscourseManager.h"
#include "lobby/LobbyTemplates.h"
#include "core/perks/FeatureManager.h"
#include "platform/GameStatisticsManager.h"
#include "privateservers/PrivateServerManager.h"
#include "world/PoolManager.h"

namespace game {

namespace {

// Failures in a row of the start-up profile fetch.
int s_failedProfileFetches = 0;

}  // namespace

void MasterAudioMixer::SetFloat(const std::string& parameter, float value) {
    if (parameter != "masterVolume") return;
    auto& audio = engine::AudioSystem::Get();
    // The gain is 10^(value/20): 0 dB gives 1, -20 dB gives 0.1, and a positive level is capped at
    // 1. Without the first branch, -80 dB would still leave a gain of 0.0001 instead of silence.
    audio.masterVolume = value <= -80.f ? 0.f : std::min(1.f, std::pow(10.f, value / 20.f));
}

void Main::Awake() {
    if (auto* t = waitingText.get()) t->gameObject().SetActive(false);
}

void Main::Start() {
    auto& eng = engine::Engine::Current();
    eng.time().SetRunInBackground(true);
    eng.time().SetVSyncCount(0);
    // A mixer assigned before the start is kept; otherwise one is made here, so the settings get a
    // usable mixer either way.
    if (!mainAudioMixer) mainAudioMixer = std::make_shared<MasterAudioMixer>();
    GlobalSettingsManager::SetAudioMixer(mainAudioMixer);
    auto& settings = GlobalSettingsManager::instance();
    settings.SetUseBWFForSpeeches(true);
    settings.SetFirstLanguage("zh");
    settings.SetSecondLanguage("");
    // Each flag is cleared before the routine that sets it is started. Cleared afterwards, it
    // could wipe out a result the routine had already set, and the routines waiting for it would
    // hang.
    m_splashDisplayed = false;
    StartRoutine(CreditPanels());
    m_aboutInfoDisplayed = false;
    StartRoutine(AboutInformation());
    AccountManager::CreateIfNotExist();
    DiscourseManager::CreateIfNotExist();
    // The clip store opens after the first frame (it reads and checks every stored clip; the panels do not
    // need it).
    StartRoutine(OpenClipStore());
    // The link the client was opened with.
    DeeplinkManager::CreateIfNotExist();
    // The rate prompt starts each process disarmed.
    RatePrompt::TakeShowOnce();
    PoolManager::instance().Purge();
    StartRoutine(EnterLobbyWhenReady());
    StartRoutine(WaitingText());
    CultureManager::instance();
}

engine::Routine Main::CreditPanels() {
    // With no panels the flag must still be set, because the about dialog, the waiting text and
    // the lobby wait for it.
    if (creditPanelsMissing) {
        m_splashDisplayed = true;
        co_return;
    }
    for (size_t i = 0; i < creditPanels.size(); ++i) {
        auto* panel = creditPanels[i].get();
        if (!panel) continue;
        panel->SetActive(true);
        auto* cover = panel->GetComponentInChildren<engine::ui::CanvasGroup>(true);
        if (cover) {
            cover->gameObject().SetActive(true);
            cover->alpha = 1.0f;
        }
        // The cover lies over the panel, so lowering its alpha reveals the panel. At 2 per second
        // the fade takes about half a second: a frame of 0.02 s takes off 0.04. The panel then
        // stays for its display time and the cover closes again. A panel without a cover skips
        // both fades and is just shown for that time.
        while (cover && cover->alpha > 0.001f) {
            cover->alpha -= std::clamp(kFadeSpeed * engine::Engine::Current().time().deltaTime(), 0.f, 1.f);
            co_await engine::NextFrame();
        }
        co_await engine::Seconds(kPanelSeconds);
        while (m_blockSplash) co_await engine::NextFrame();
        while (cover && cover->alpha < 0.999f) {
            cover->alpha += std::clamp(kFadeSpeed * engine::Engine::Current().time().deltaTime(), 0.f, 1.f);
            co_await engine::NextFrame();
        }
        // Looked up again through the reference, since the panel may have gone during the waits.
        if (auto* p = creditPanels[i].get()) p->SetActive(false);
    }
    m_splashDisplayed = true;
}

namespace {

// The clip store, once per process: it installs the default clips and checks every stored clip.
void OpenClipStoreNow() {
    // Reached from two places, the routine one frame after the start and the last step before the
    // lobby loads. Whichever comes first opens the store, and the `initialized()` check keeps the
    // other from doing it again.
    if (auto* clips = CustomAnimManager::Instance(); clips && !clips->initialized()) clips->Initialize();
}

}  // namespace

engine::Routine Main::OpenClipStore() {
    co_await engine::NextFrame();
    OpenClipStoreNow();
}

engine::Routine Main::AboutInformation() {
    co_await engine::Until([this] { return m_splashDisplayed; });
    // The about dialog is the lobby's; its templates are registered when it first shows.
    RegisterLobbyTemplates();
    auto& settings = GlobalSettingsManager::instance();
    // Once the settings have recorded the dialog as shown, the flag is set straight away so that
    // the lobby is not held up.
    if (settings.aboutInfoDisplayed()) {
        m_aboutInfoDisplayed = true;
        co_return;
    }
    auto* root = rootCanvas.get() ? rootCanvas.get() : &gameObject();
    auto* panel = engine::ui::InstantiateUnder(aboutPanelTemplate, root);
    auto* about = panel ? panel->GetComponent<AboutInformationUIController>() : nullptr;
    if (about) {
        m_aboutPanel = engine::Ref<engine::GameObject>(panel);
        about->Display(kAboutOkDelay);
        // The dialog counts as closed when its panel is deactivated or destroyed; the reference
        // gives null in the second case, which ends the wait too.
        co_await engine::While([this] {
            auto* p = m_aboutPanel.get();
            return p && p->activeSelf();
        });
    } else {
        engine::LogError("The start scene has no about panel.");
    }
    GlobalSettingsManager::instance().SetAboutInfoDisplayed(true);
    // Also reached when the panel could not be made, so a missing template costs a log line and
    // not a start that waits forever.
    m_aboutInfoDisplayed = true;
}

engine::Routine Main::WaitingText() {
    // The text appears one second after the start at the earliest, and later if the panels or the
    // dialog take longer.
    co_await engine::Seconds(1.0);
    co_await engine::Until([this] { return m_splashDisplayed && m_aboutInfoDisplayed; });
    if (auto* t = waitingText.get()) {
        t->text = Tr::ui("Connecting to server...");
        t->gameObject().SetActive(true);
    }
    m_pulse = true;
}

void Main::Update() {
    if (!m_pulse) return;
    if (auto* t = waitingText.get()) {
        auto c = t->color;
        // Maps the sine from -1..1 to an alpha of 0..1: a sine of 0 gives 0.5, and one pulse takes
        // about 3.1 seconds (2 pi / 2). It runs on real time, so it does not depend on the frame
        // rate.
        c.a = float((std::sin(2.0 * engine::Engine::Current().time().realtimeSinceStartup()) + 1.0) * 0.5);
        t->color = c;
    }
}

engine::Routine Main::EnterLobbyWhenReady() {
    // A missing account manager ends this wait as well, as there is then nothing to wait for.
    co_await engine::While([] {
        auto* a = AccountManager::singleton();
        return a && a->processing();
    });
    co_await engine::Until([this] { return m_splashDisplayed && m_aboutInfoDisplayed; });
    GameServerManager::CreateIfNotExist();
    // The registry of private servers, and in the background the user's profile from the root service, asked
    // again until it comes (it does not hold the lobby).
    if (!PrivateServerManager::singleton()) {
        // The first fetch is tied to the making of the registry. If the start scene runs again
        // while the registry exists, no second chain of retries starts beside the first.
        PrivateServerManager::CreateIfNotExist();
        s_failedProfileFetches = 0;
        if (auto* privates = PrivateServerManager::singleton())
            privates->RetrieveOwnedPrivateServers(&Main::CheckSyncResultAndRetryIfFailed);
    }
    if (!FeatureManager::singleton()) {
        FeatureManager::CreateIfNotExist();
        // The lobby is held here until the features are ready; this wait is skipped when the
        // manager existed already.
        co_await engine::While([] {
            auto* f = FeatureManager::singleton();
            return f && f->initializing();
        });
    }
    LifeScoreManager::CreateIfNotExist();
    // The play statistics the lobby's cooldown and the server classifiers read.
    GameStatisticsManager::CreateIfNotExist();
    OpenClipStoreNow();
    engine::Engine::Current().scenes().LoadScene(kLobbyScene);
}

namespace {

// Owned by the registry, which outlives the start scene.
engine::Routine FetchProfileAfter(double seconds) {
    // Unscaled time, so the pause does not stretch or shrink with the game's time scale.
    co_await engine::UnscaledSeconds(seconds);
    if (auto* privates = PrivateServerManager::singleton())
        privates->RetrieveOwnedPrivateServers(&Main::CheckSyncResultAndRetryIfFailed);
}

}  // namespace

double Main::ProfileRetrySeconds(int failures) {
    double seconds = kFirstProfileRetrySeconds;
    // One failure skips the loop and gives 2 s, and four give 16 s. Six double up to 64 s, which
    // the last line cuts to 60. The loop stops as soon as the limit is reached, so a long run of
    // failures cannot make the value grow without bound.
    for (int i = 1; i < failures && seconds < kLongestProfileRetrySeconds; ++i) seconds *= 2;
    return std::min(seconds, kLongestProfileRetrySeconds);
}

void Main::CheckSyncResultAndRetryIfFailed(EPrivateServerRequestResult result, std::optional<UserProfile>) {
    if (result == EPrivateServerRequestResult::Success) {
        s_failedProfileFetches = 0;
        return;
    }
    // The counter goes up before the pause is computed, so the first failure passes 1. The routine
    // is started on the registry and not on `Main`, which is gone once the lobby loads. Without a
    // registry the chain ends.
    if (auto* privates = PrivateServerManager::singleton())
        privates->StartRoutine(FetchProfileAfter(ProfileRetrySeconds(++s_failedProfileFetches)));
}

void BuildStartScene(engine::Scene&) {
    RegisterCreditPanelComponents();
    // Registered before the template is instantiated below, so that the binding exists when
    // "Start" is built. It copies the scene data from the template's references into the new
    // component.
    RegisterUiComponent("Main", [](engine::GameObject& node, const UiRefs& r) {
        auto* m = node.AddComponent<Main>();
        const auto panels = r.Objects("creditPanels");
        m->creditPanelsMissing = panels.empty();
        for (auto* p : panels) m->creditPanels.emplace_back(p);
        m->aboutPanelTemplate = r.String("aboutPanelTemplate");
        m->rootCanvas = engine::Ref<engine::GameObject>(r.Object("rootCanvas"));
        m->waitingText = r.RefOf<engine::ui::Text>("waitingText");
    });
    RegisterUiTemplate("UI/Start");
    if (!engine::Engine::Current().scenes().Instantiate("Start")) engine::LogError("The start scene has no template.");
}

}  // namespace game
