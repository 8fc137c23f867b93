/*
 * Runs the program's main loop: RunClient turns the command line into options and builds an App,
 * whose constructor starts SDL and the engine. Run then loads a scene and repeats frames until
 * something asks to quit. In each frame PumpPlatformEvents turns SDL's events into input events
 * before the engine steps, so a frame sees the input that arrived before it. Headless runs share
 * this path but use a fixed time step, a hand-driven clock and no sleeping. Teardown goes the
 * other way, the engine first and SDL last.
 */
#include "engine/App.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "engine/Audio.h"
#include "engine/FrameRateCounter.h"
#include "engine/HeapTrim.h"
#include "engine/Input.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Maps the keys that edit or navigate; the rest give Key::None, which the caller drops. Characters
// don't come this way: they arrive as SDL_TEXTINPUT, already shaped by keyboard layout and
// modifiers.
Key ToKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_ESCAPE: return Key::Back;  // the desktop's back key
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        case SDLK_TAB: return Key::Tab;
        case SDLK_AC_BACK: return Key::Back;
        default: return Key::None;
    }
}

}  // namespace

bool PumpPlatformEvents(Engine& eng, Input& input) {
    // Window coordinates to renderer pixels (they differ on high-density screens).
    Vec2 scale{1, 1}, size{static_cast<float>(eng.config().width), static_cast<float>(eng.config().height)};
    // With a renderer, its real output size replaces the configured one. A window 800 wide with
    // 1600 pixels of output gives a scale of 2, so a click at x 100 is injected at 200. The scale
    // stays 1 when no window has focus or its size is zero, which also avoids a division by zero.
    if (auto* r = eng.renderer()) {
        const Vec2Int out = r->outputSize();
        size = {static_cast<float>(out.x), static_cast<float>(out.y)};
        if (SDL_Window* w = SDL_GetMouseFocus() ? SDL_GetMouseFocus() : SDL_GetKeyboardFocus()) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(w, &ww, &wh);
            if (ww > 0 && wh > 0) scale = {out.x / static_cast<float>(ww), out.y / static_cast<float>(wh)};
        }
    }
    // Input's button numbers: left 0, right 1, and 2 for the middle or another button.
    auto button = [](uint8_t b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : 2; };
    bool open = true;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: open = false; break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (ev.button.which == SDL_TOUCH_MOUSEID) break;  // touches come as fingers
                Vec2 p{ev.button.x * scale.x, ev.button.y * scale.y};
                input.Inject(ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseDown(p, button(ev.button.button))
                                                            : InputEvent::MouseUp(p, button(ev.button.button)));
                break;
            }
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                input.Inject(InputEvent::MouseMove({ev.motion.x * scale.x, ev.motion.y * scale.y}));
                break;
            case SDL_MOUSEWHEEL: {
                if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
                // The wheel turns what lies under the pointer, also before the pointer has moved in the window.
                input.Inject(InputEvent::MouseMove({ev.wheel.mouseX * scale.x, ev.wheel.mouseY * scale.y}));
                // With flipped (natural) scrolling SDL reports the opposite sign; multiplying by
                // -1 gives both settings the same meaning.
                const float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
                input.Inject(InputEvent::Wheel({flip * ev.wheel.preciseX, flip * ev.wheel.preciseY}));
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse is finger 0 already
                // SDL gives finger positions as fractions of the window, so they are multiplied by
                // the output size and not by the scale: 0.5 on an output 1600 wide is pixel 800.
                Vec2 p{ev.tfinger.x * size.x, ev.tfinger.y * size.y};
                const int64_t f = static_cast<int64_t>(ev.tfinger.fingerId);
                input.Inject(ev.type == SDL_FINGERDOWN     ? InputEvent::FingerDown(f, p)
                             : ev.type == SDL_FINGERMOTION ? InputEvent::FingerMove(f, p)
                                                           : InputEvent::FingerUp(f, p));
                break;
            }
            case SDL_KEYDOWN: {
                Key k = ToKey(ev.key.keysym.sym);
                if (k != Key::None) input.Inject(InputEvent::KeyPress(k));
                break;
            }
            case SDL_TEXTINPUT: input.Inject(InputEvent::Typed(ev.text.text)); break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.Inject(InputEvent{InputEvent::Kind::FocusLost});
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    input.Inject(InputEvent{InputEvent::Kind::FocusGained});
                break;
            // Mobile systems report going to the background rather than losing focus; both are
            // passed on as the same input event.
            case SDL_APP_DIDENTERBACKGROUND: input.Inject(InputEvent{InputEvent::Kind::FocusLost}); break;
            case SDL_APP_DIDENTERFOREGROUND: input.Inject(InputEvent{InputEvent::Kind::FocusGained}); break;
            default: break;
        }
    }
    // The queue is drained even after SDL_QUIT, so events behind it are still injected.
    return open;
}

App::App(LaunchOptions options) : m_options(std::move(options)) {
    // The dummy drivers have to be in the environment before SDL starts, since SDL reads these
    // variables when it picks a driver.
    if (m_options.headless) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    if (!m_options.logFile.empty()) LogToFile(m_options.logFile);
    // A headless run leaves out the video subsystem and asks for events alone.
    if (SDL_Init(SDL_INIT_EVENTS | (m_options.headless ? 0 : SDL_INIT_VIDEO)) != 0)
        LogError(std::string("SDL_Init failed: ") + SDL_GetError());
    EngineConfig cfg;
    cfg.headless = m_options.headless;
    cfg.withRenderer = true;
    cfg.width = m_options.width;
    cfg.height = m_options.height;
    cfg.title = "Hearthgrid";
    cfg.dataDir = m_options.dataDir.empty() ? DataFolder::DefaultRoot("hearthgrid").value_or("") : m_options.dataDir;
    cfg.resourcesDir = m_options.resourcesDir;
    cfg.manualClock = m_options.headless;
    m_engine = std::make_unique<Engine>(cfg);
    // A headless run steps its clock by hand, from the wall clock's present: stored dates and a server's time
    // check agree with it.
    if (auto* clock = m_engine->manualClock()) clock->SetUtcStart(RealClock().UtcMillis());
    // Overrides are set before Run calls setup or loads a scene, so both already see them.
    for (auto& [k, v] : m_options.settings) m_engine->prefs().SetOverride(k, v);
}

App::~App() {
    // Left to the member's own destruction, the engine would outlive SDL_Quit, because members are
    // destroyed after this body has run.
    m_engine.reset();
    SDL_Quit();
}

// Returns 0 after a normal run, 1 when a requested screenshot could not be written and 2 when the
// scene does not load. Setup must come first, because it registers the scenes that are looked up
// next.
int App::Run(const std::string& firstScene, const Setup& setup) {
    Engine& eng = *m_engine;
    if (setup) setup(*this);
    const std::string scene = m_options.startScene.empty() ? firstScene : m_options.startScene;
    if (!eng.scenes().LoadSceneNow(scene)) {
        std::cerr << "no such scene: " << scene << "\n";
        return 2;
    }
    const bool headless = m_options.headless;
    Input& input = Input::Get();
    input.textInputHook = [](bool on) {
        if (on)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    };
    // SDL can start with text input switched on on desktops; it stays off here until the hook asks
    // for it.
    SDL_StopTextInput();
    // Sound: silent headless, else SDL_mixer when the device opens.
    if (!eng.GetService<AudioSystem>()) {
        std::unique_ptr<IAudioBackend> audio = headless ? nullptr : CreateSdlMixerAudio();
        AudioSystem::Install(eng, audio ? std::move(audio) : CreateSilentAudio());
    }
    if (auto* r = eng.renderer()) LogInfo("renderer: SDL's \"" + r->backEndName() + "\" back end");
    int frames = 0;
    // Taken after the scene has loaded, so that loading time does not count in the first frame's
    // delta.
    auto last = std::chrono::steady_clock::now();
    FrameRateCounter frameRate;
    // Freed heap pages go back to the system after a scene loads and then every few seconds (see HeapTrim.h).
    HeapTrimSchedule heapTrim;
    // Declared after heapTrim and so destroyed before it: the handler holds a reference to
    // heapTrim and must not outlive it.
    Subscription trimOnLoad =
        eng.scenes().sceneLoadedEvent().Subscribe([&heapTrim](const std::string&) { heapTrim.SceneLoaded(); });
    while (!eng.quitRequested()) {
        const auto frameStart = std::chrono::steady_clock::now();
        // Platform events reach the input service, which reads them in the before-frame hook; closing the
        // window ends the loop.
        if (!PumpPlatformEvents(eng, input)) eng.Quit();
        // Asked again so that no further frame runs once the window has been closed.
        if (eng.quitRequested()) break;
        float delta = eng.config().fixedDelta;
        if (!headless) {
            auto now = std::chrono::steady_clock::now();
            delta = std::chrono::duration<float>(now - last).count();
            last = now;
            // After a long stall, such as a two-second pause, the game advances by only a quarter
            // of a second instead of jumping. Below four frames a second it therefore runs slower
            // than real time.
            if (delta > 0.25f) delta = 0.25f;
        }
        eng.Frame(delta);
        ++frames;
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        // The order matters for cost: the heap is measured only when a check is due.
        if (heapTrim.CheckDue(now) && heapTrim.WorthTrimming(HeapFreeBytes())) TrimHeap();
        if (m_options.fps) {
            const auto done = std::chrono::steady_clock::now();
            // Measured before the sleep below, so it is the time spent on the frame and not the
            // time between frames.
            const double work = std::chrono::duration<double>(done - frameStart).count();
            if (auto report =
                    frameRate.FrameEnded(std::chrono::duration<double>(done.time_since_epoch()).count(), work))
                LogInfo(report->Text());
        }
        // Zero means no limit. With a limit of 3 the loop ends right after the third frame,
        // without a last sleep.
        if (m_options.frames > 0 && frames >= m_options.frames) break;
        if (!headless) {
            const int fps = eng.time().targetFrameRate() > 0 ? eng.time().targetFrameRate() : 60;
            // Counts from this frame's start, so the work done is part of the interval: at 60
            // frames a second, 5 ms of work leaves about 11.7 ms to sleep. When the frame took
            // longer, the target has passed and sleep_until returns at once.
            auto target = last + std::chrono::duration<double>(1.0 / fps);
            std::this_thread::sleep_until(target);
        }
    }
    int status = 0;
    // Taken once the loop is over, while the renderer still exists, so it shows the end of the
    // run. A failure changes the exit status but does not keep the preferences from being saved.
    if (!m_options.screenshot.empty()) {
        if (!eng.renderer() || !eng.renderer()->SaveScreenshot(m_options.screenshot)) {
            LogError("could not write screenshot " + m_options.screenshot);
            status = 1;
        } else {
            LogInfo("screenshot written to " + m_options.screenshot);
        }
    }
    eng.prefs().Save();
    return status;
}

// Options that cannot be parsed end with status 2 and the usage text on standard error; asking for
// help prints the same text on standard output with status 0. Otherwise the status is Run's.
int RunClient(int argc, char** argv, const App::Setup& setup, const std::string& defaultScene) {
    SetClientAllocatorSettings();
    std::string error;
    auto opts = LaunchOptions::Parse(argc, argv, error);
    if (!opts) {
        std::cerr << error << "\n" << LaunchOptions::Usage(argv[0]);
        return 2;
    }
    if (opts->help) {
        std::cout << LaunchOptions::Usage(argv[0]);
        return 0;
    }
    // Stops that the user can mend, each with its reason on standard error and exit status 1.
    if (opts->dataDir.empty() && !DataFolder::DefaultRoot("hearthgrid")) {
        std::cerr << argv[0] << ": no folder for this user's data: neither HOME nor XDG_DATA_HOME is set. Set one "
                  << "of them, or give the folder with --data-dir DIR.\n";
        return 1;
    }
    // Opened here rather than left to App's constructor, which does not check the result, so that
    // a bad path stops the program before the engine is made.
    if (!opts->logFile.empty()) {
        if (!LogToFile(opts->logFile)) {
            std::cerr << argv[0] << ": cannot open the log file " << opts->logFile
                      << " for writing (its folder may not exist or may not be writable).\n";
            return 1;
        }
        opts->logFile.clear();  // open already
    }
    App app(*opts);
    return app.Run(defaultScene, setup);
}

}  // namespace engine
