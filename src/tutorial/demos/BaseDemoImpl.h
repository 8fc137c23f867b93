#pragma once
// The common base of a gesture demo: it replays its recording of game-server messages through the playback
// device, and at every pause mark of the recording its OnPause routine shows one gesture with the hand cursor
// (a tap, a swipe to a thing, a swipe up from a thing), then lets the recording go on. It fades in from black
// at the start and out to black at the end, shows "Control Gestures", its number and its title, and offers
// next and quit buttons. Every player command of the demo's world is accepted and ignored.
#include <functional>
#include <string>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "tutorial/engine/IgnoredCommands.h"

namespace game {

class DemoOverlayUI;
class HighlightController;
class IServerMessageProcessor;
class MessagePlaybackDevice;
class ObjectController;
class PlayerController;
class WorldMap;
class WorldViewer;

class BaseDemoImpl : public engine::Component, public IgnoredCommands {
public:
    static constexpr float kOpeningFadeRate = 2;  // cover alpha a second
    static constexpr float kClosingFadeEnd = 0.9999f;
    static constexpr float kFinishDelay = 3;

    // Set by the template.
    std::string recording;                           // the recording's JSON text
    std::string overlayTemplate;                     // the overlay template's name

    void Initialize(WorldMap* map, WorldViewer* viewer, IServerMessageProcessor* processor,
                    HighlightController* highlighter, MessagePlaybackDevice* device);
    virtual void StartDemo(int currIndex, int totalNum, std::function<void()> finishCB, std::function<void()> jumpCB,
                           std::function<void()> quitCB);
    // Starts the closing fade (once).
    virtual void FinishDemo();
    // Finishes the demo three seconds from now.
    void AboutToFinish();
    virtual void SetHandCursorVisible(bool visible);
    // The animations, routines that the caller starts.
    virtual engine::Routine PlaySwipeToAnim(ObjectController* target);
    virtual engine::Routine PlaySwipeFromAnim(ObjectController* source);
    virtual engine::Routine PlayTapAnim(ObjectController* target);
    // Places the hand over the world point m_currPos.
    virtual void OnOrientationChanged();

    // The demo's translated title.
    virtual std::string title() const = 0;

    void Update() override;

    // ---- for the demos and their tests
    WorldMap* map() const;
    PlayerController* self() const;
    engine::Vec2Int dest() const { return m_dest; }
    void SetDest(engine::Vec2Int d) { m_dest = d; }
    bool doneMoving() const;
    DemoOverlayUI* overlay() const;
    engine::GameObject* handObject() const;
    engine::Vec2 currPos() const { return m_currPos; }
    engine::Vec2 targetPos() const { return m_targetPos; }
    std::string titleText() const;
    float coverAlpha() const;
    bool coverShown() const;
    MessagePlaybackDevice* device() const;
    HighlightController* highlighter() const;

protected:
    // The routine a pause mark starts.
    virtual engine::Routine OnPause() = 0;

    // The hand shown at a point (a gesture's start).
    void ShowHandAt(engine::Vec2 p);
    // The end of every gesture step: the hand hidden and the recording resumed.
    void HideHandAndResume();
    // Moves the hand from m_currPos to m_targetPos in about a second, whatever the distance.
    engine::Routine MoveHand();
    // One gesture step: the animation started, two seconds, the hand hidden and the recording resumed; a
    // step that ends the demo then finishes it three seconds later.
    engine::Routine ShowGesture(engine::Routine animation, bool ends);
    // A swipe from m_currPos to m_targetPos that highlights the thing when the finger touches down or when it
    // arrives.
    engine::Routine PlaySwipe(ObjectController* thing, bool highlightOnPress);
    // A pause mark passed at once (the hand stays hidden).
    void PassPause();
    // The lowest point of an object under its position; the body point of the self player.
    static engine::Vec2 BottomPoint(const ObjectController& obj);
    engine::Vec2 SelfBodyPoint() const;

    engine::Vec2 m_targetPos{}, m_currPos{};

private:
    enum class Fade { None, Opening, Closing };
    void StepFade(float dt);

    IServerMessageProcessor* m_cliScene = nullptr;
    engine::Ref<WorldMap> m_map;
    engine::Ref<HighlightController> m_highlighter;
    engine::Ref<WorldViewer> m_viewer;
    engine::Ref<MessagePlaybackDevice> m_device;
    engine::Vec2Int m_dest{};
    bool m_landscape = false;
    engine::Ref<DemoOverlayUI> m_overlay;
    std::function<void()> m_finishCB;
    Fade m_fade = Fade::None;
    bool m_finishing = false;
    engine::SubscriptionSet m_buttonSubs;
};

}  // namespace game
