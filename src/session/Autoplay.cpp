/*
 * Drives the running game through its own interface. Start opens the log and launches Road, which
 * finds objects by component or name, waits for each expected state, clicks with injected pointer
 * events and saves screenshots, while Update paces the frames. The steps are tied together by
 * m_failed: WaitFor and ClickOn set it, nothing clears it, and Road tests it after its waits.
 * Success and failure both end in the same closing steps, which quit the engine.
 */
#include "session/Autoplay.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "lobby/AboutInformationUIController.h"
#include "lobby/GameServerBrowserUIController.h"
#include "lobby/GameServerInfoRowController.h"
#include "lobby/GameServerManager.h"
#include "lobby/LobbyUIController.h"
#include "players/EndScreens.h"
#include "platform/FeatureUIController.h"
#include "platform/SingleFeatureRowController.h"
#include "players/PlayerManager.h"

namespace game {

namespace {

// The steady clock does not jump when the system time is changed. Its starting point is arbitrary,
// so only differences between two readings mean something.
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string ActiveScene() {
    auto* s = engine::Engine::Current().scenes().activeScene();
    return s ? s->name() : std::string();
}

// Searches depth first and tests an object before its children, so the first match in child order
// wins. An inactive object ends its whole branch.
engine::GameObject* FindBelow(engine::GameObject* o, const std::string& name) {
    if (!o || !o->activeInHierarchy()) return nullptr;
    if (o->name() == name) return o;
    for (auto& ch : o->children())
        if (auto* f = FindBelow(ch.get(), name)) return f;
    return nullptr;
}

// An object without a Selectable counts as usable as soon as it is active; one that has it must
// also be interactable.
bool Usable(engine::GameObject* o) {
    if (!o || !o->activeInHierarchy()) return false;
    auto* s = o->GetComponent<engine::ui::Selectable>();
    return !s || s->IsInteractable();
}

// The row the road joins: the named one, else the first that can be selected.
GameServerInfoRowController* TargetRow(const std::string& name) {
    // Gives null until the browser is shown, so it can serve as a wait condition. Road looks the
    // row up again before clicking instead of keeping the pointer from the wait.
    auto* browser = engine::Engine::Current().FindObjectOfType<GameServerBrowserUIController>();
    if (!browser || !browser->shown()) return nullptr;
    for (const auto& r : browser->rows()) {
        if (!r || !r->info()) continue;
        // Formatting tags are removed so that the configured name is compared with the text a user
        // sees.
        const std::string shown = r->serverIdText ? engine::ui::StripRichText(r->serverIdText->text) : std::string();
        // By its shown name, or by the name of its record (a description may show another).
        if (name.empty() ? r->MaybeSelected() : (shown == name || r->info()->DisplayName() == name)) return r.get();
    }
    return nullptr;
}

// The alert on screen: its object, named "Alert: " and its title.
engine::GameObject* ShownAlert() {
    // Climbs from a text named "Message" through its window to the alert, the same layout that
    // NoteAndClose walks downwards with "Window/Message".
    if (!engine::ui::Dialogs::IsAlertShown()) return nullptr;
    for (auto* t : engine::Engine::Current().FindObjectsOfType<engine::ui::Text>(false)) {
        auto* window = t->gameObject().parent();
        auto* alert = window ? window->parent() : nullptr;
        if (t->gameObject().name() == "Message" && alert && alert->name().rfind("Alert: ", 0) == 0) return alert;
    }
    return nullptr;
}

// Keeps each entry of the log on a single line, even when a message has several.
std::string OneLine(std::string text) {
    for (auto& c : text)
        if (c == '\n') c = ' ';
    return text;
}

// A perk row as a line: id, title, time, and its video button.
std::string PerkRowLine(const SingleFeatureRowController& row) {
    auto text = [](const engine::Ref<engine::ui::Text>& t) { return t ? OneLine(t->text) : std::string(); };
    std::string button = "no button";
    // A missing or hidden button leaves "no button". A visible one is described by whether it can
    // be pressed, followed by its caption.
    if (auto* b = row.watchAdButton.get(); b && b->gameObject().activeInHierarchy())
        button = (b->IsInteractable() ? "offers a video: " : "offers nothing: ") + text(row.buttonText);
    return "perk " + std::to_string(row.id()) + ": " + text(row.headerText) + " | " + text(row.gaugeText) + " | " +
           button;
}

}  // namespace

Autoplay* Autoplay::Create(const std::string& outputDir) {
    auto* o = engine::GameObject::Create("Autoplay");
    // Road belongs to this component and runs through several scene loads, so its object must
    // outlive them.
    engine::GameObject::DontDestroyOnLoad(o);
    auto* a = o->AddComponent<Autoplay>();
    // Must be set before Start runs, which creates the folder and opens the log there.
    a->outputDir = outputDir;
    return a;
}

engine::GameObject* Autoplay::FindInScene(const std::string& name) {
    auto* s = engine::Engine::Current().scenes().activeScene();
    if (!s) return nullptr;
    for (auto& root : s->roots())
        if (auto* f = FindBelow(root.get(), name)) return f;
    return nullptr;
}

void Autoplay::Start() {
    std::error_code ec;
    // This overload reports through ec instead of throwing. A folder that could not be made shows
    // up when the log fails to open, and the road is still played without its file.
    std::filesystem::create_directories(outputDir, ec);
    m_log.open(std::filesystem::path(outputDir) / "road.txt");
    if (!m_log) engine::LogError("autoplay: cannot write into " + outputDir);
    StartRoutine(Road());
}

// Keeps sixty frames a second of wall clock, so that the waits of the road and the peers' timings agree.
void Autoplay::Update() {
    const double now = WallSeconds();
    if (m_paceStart < 0) m_paceStart = now;
    ++m_pacedFrames;
    // Each frame is due at a fixed distance from the start, so small delays do not add up. With a
    // start at 100.0, frame 30 is due at 100.5; at 100.49 the thread sleeps 0.01 seconds, and at
    // 100.6 it does not sleep, so the following frames catch up. More than a second of delay
    // restarts the count from now.
    const double due = m_paceStart + m_pacedFrames / 60.0;
    if (due > now) std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
    else if (now - due > 1) m_paceStart = now, m_pacedFrames = 0;  // a long frame: no catching up
}

void Autoplay::Note(const std::string& line) {
    engine::LogInfo("autoplay: " + line);
    // std::endl flushes each line, so the log is complete up to the last step even if the run ends
    // abruptly.
    if (m_log) m_log << line << std::endl;
}

bool Autoplay::Shot(const std::string& name) {
    auto* r = engine::Engine::Current().renderer();
    const std::string file = (std::filesystem::path(outputDir) / (name + ".png")).string();
    // A missing renderer or a failed save is only noted; it does not set m_failed, so the road
    // goes on.
    const bool ok = r && r->SaveScreenshot(file);
    Note(ok ? "screenshot " + file : "could not write " + file);
    return ok;
}

// Tests the condition once a frame and before the time limit, so a state already reached costs no
// frame. Giving up only ends this routine: the caller must look at m_failed afterwards. The text
// and the condition are taken by value, so they live as long as the wait.
engine::Routine Autoplay::WaitFor(std::string what, std::function<bool()> done) {
    const double until = WallSeconds() + kStepTimeout;
    while (!done()) {
        if (WallSeconds() > until) {
            m_failed = true;
            Note("gave up waiting for " + what + " (scene " + ActiveScene() + ")");
            engine::LogError("autoplay: gave up waiting for " + what);
            co_return;
        }
        co_await engine::NextFrame();
    }
    Note("reached " + what + " (scene " + ActiveScene() + ")");
}

engine::Routine Autoplay::NoteAndClose(engine::GameObject* alert) {
    auto* message = alert->FindChild("Window/Message");
    auto* text = message ? message->GetComponent<engine::ui::Text>() : nullptr;
    // Skips the seven characters of "Alert: ", so "Alert: Reward" is written as "Reward". The
    // object must therefore come from ShownAlert, which checks that prefix.
    Note("alert: " + alert->name().substr(7) + " | " + (text ? OneLine(text->text) : std::string()));
    auto* buttons = alert->FindChild("Window/Buttons");
    // An alert without buttons passes null, which ClickOn records as a failure.
    co_await ClickOn(buttons && !buttons->children().empty() ? buttons->children().front().get() : nullptr);
}

engine::Routine Autoplay::ClickOn(engine::GameObject* target) {
    auto* rt = target ? target->GetComponent<engine::ui::RectTransform>() : nullptr;
    if (!rt) {
        m_failed = true;
        Note("nothing to click");
        co_return;
    }
    const engine::Rect r = rt->rect();
    // The centre is taken in the rectangle's own coordinates, whose origin need not be a corner: x
    // -50 with width 100 gives 0. Only then is it converted to the screen.
    const engine::Vec2 p = engine::ui::LocalToScreen(*rt, {r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    auto& input = engine::Input::Get();
    Note("click " + target->name() + " at " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    // Move, press and release each get a frame of their own, so the interface sees the pointer
    // arrive before the press and the press before the release. The target is not touched after
    // the first wait, so a click may destroy it.
    input.Inject(engine::InputEvent::MouseMove(p));
    co_await engine::NextFrame();
    input.Inject(engine::InputEvent::MouseDown(p));
    co_await engine::NextFrame();
    input.Inject(engine::InputEvent::MouseUp(p));
    co_await engine::NextFrame();
}

engine::Routine Autoplay::Road() {
    auto& eng = engine::Engine::Current();
    const std::string server = eng.prefs().GetString(kServerSetting, "");
    auto inLobby = [] {
        return ActiveScene() == "lobby" && engine::Engine::Current().FindObjectOfType<LobbyUIController>() &&
               Usable(FindInScene("GetBorn"));
    };
    // The loop runs once; it exists so that a break from any step reaches the closing lines below.
    // A missed click also ends the road, at the check after the next wait, because m_failed stays
    // set even if that wait succeeds.
    do {
        // The start scene shows the about information once per version: read, then closed with its OK.
        auto aboutOrLobby = [inLobby] {
            auto* about = engine::Engine::Current().FindObjectOfType<AboutInformationUIController>();
            return inLobby() || (about && about->okButton && Usable(&about->okButton->gameObject()));
        };
        co_await WaitFor("the about information or the lobby", aboutOrLobby);
        if (m_failed) break;
        if (!inLobby()) {
            Shot("0-about");
            auto* about = eng.FindObjectOfType<AboutInformationUIController>();
            co_await ClickOn(&about->okButton->gameObject());
        }
        co_await WaitFor("the lobby", inLobby);
        if (m_failed) break;
        // Unscaled time keeps this pause the same length whatever the game's time scale is.
        co_await engine::UnscaledSeconds(1.5);
        Shot("1-lobby");
        co_await ClickOn(FindInScene("GetBorn"));

        auto withPing = [server] {
            auto* row = TargetRow(server);
            // A row whose ping text is still "..." does not count as ready.
            return row && row->pingTimeText && row->pingTimeText->text != "...";
        };
        co_await WaitFor("the server list with pings", withPing);
        if (m_failed) break;
        co_await engine::UnscaledSeconds(0.5);
        Shot("2-servers");
        auto* row = TargetRow(server);
        co_await ClickOn(row ? &row->gameObject() : nullptr);
        auto selected = [] {
            auto* m = GameServerManager::singleton();
            return m && m->selected();
        };
        co_await WaitFor("a selected server", selected);
        if (m_failed) break;
        auto* browser = eng.FindObjectOfType<GameServerBrowserUIController>();
        co_await ClickOn(browser && browser->playButton ? &browser->playButton->gameObject() : nullptr);

        auto inWorld = [] {
            auto* players = PlayerManager::singleton();
            return ActiveScene() == "game" && players && players->selfPlayer();
        };
        // While the play cooldown runs, the join may offer a rewarded video to play at once: taken.
        co_await WaitFor("the world with the self player or an offer", [inWorld] { return inWorld() || ShownAlert(); });
        if (m_failed) break;
        // The world takes precedence: an alert is handled only when the self player is not there
        // yet. After the alert a second wait is needed, and the check below covers both.
        if (auto* alert = inWorld() ? nullptr : ShownAlert()) {
            co_await NoteAndClose(alert);
            co_await WaitFor("the world with the self player", inWorld);
        }
        if (m_failed) break;
        co_await engine::UnscaledSeconds(3);
        Shot("3-world");

        // The road does nothing in the world to bring this about; it waits for the life to end,
        // within the usual time limit.
        auto dead = [] { return ActiveScene() == "death" && engine::Engine::Current().FindObjectOfType<DeathUIController>(); };
        co_await WaitFor("the death screen", dead);
        if (m_failed) break;
        co_await engine::UnscaledSeconds(1.5);
        Shot("4-death");
        auto* death = eng.FindObjectOfType<DeathUIController>();
        co_await ClickOn(death && death->okButton ? &death->okButton->gameObject() : nullptr);

        co_await WaitFor("the lobby again", inLobby);
        if (m_failed) break;
        co_await engine::UnscaledSeconds(1.5);
        Shot("5-lobby-again");

        // The life's reward, if it earned one: the lobby's alert, closed with its first button.
        if (auto* alert = ShownAlert())
            co_await NoteAndClose(alert);
        else
            Note("no alert");
        // The perk panel from the Upgrades button: a line per row.
        auto* lobby = eng.FindObjectOfType<LobbyUIController>();
        co_await ClickOn(lobby && lobby->featuresButton ? &lobby->featuresButton->gameObject() : nullptr);
        auto menuShown = [] {
            auto* menu = engine::Engine::Current().FindObjectOfType<FeatureUIController>();
            return menu && menu->gameObject().activeInHierarchy();
        };
        co_await WaitFor("the perk panel", menuShown);
        if (m_failed) break;
        co_await engine::UnscaledSeconds(0.5);
        // Looks at the direct children only and passes over those without a row component.
        if (auto* menu = eng.FindObjectOfType<FeatureUIController>(); menu && menu->SingleFeatureRoot)
            for (auto& child : menu->SingleFeatureRoot->children())
                if (auto* row = child->GetComponent<SingleFeatureRowController>()) Note(PerkRowLine(*row));
        Shot("6-perks");
    } while (false);
    // The extra picture shows the screen on which the road stopped.
    if (m_failed) Shot("failed");
    Note(m_failed ? "the road stopped" : "the road is done");
    eng.Quit();
}

}  // namespace game
