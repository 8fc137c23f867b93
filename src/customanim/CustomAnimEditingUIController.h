#pragma once
// The clip editor's editing panel: it owns one timeline track per animated part of the puppet under a shared
// time cursor, the clip's kind and the save into the clip store through the file list. In full mode it is a
// timeline editor (live recording while a part is held in record mode, snapshots, trims, moves between
// sections, locks, border modes, play with an advancing cursor, an explicit save); in simple mode every change
// of the puppet at once rewrites the clip as one fresh snapshot and saves it, and play runs the clip on the
// character.
#include <string>
#include <vector>

#include "customanim/CustomAnimData.h"
#include "customanim/IAnimationTrack.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine::ui {
class Button;
class Dropdown;
class InputField;
class Slider;
}  // namespace engine::ui

namespace game {

class AnimationFileRowController;
class AnimationSectionUIController;
class BaseAnimationTrack;
class CustomAnimSelectionUIController;
class RagdollUIController;

class CustomAnimEditingUIController : public engine::Component, public IAnimationTrackOwner {
public:
    static constexpr int kSpeechCharacterLimit = 25;
    static constexpr const char* kLobbyScene = "lobby";

    // ---- authored
    bool simpleMode = false;
    float totalLength = 10;
    float timeMinQuantity = 0.5f;
    std::vector<engine::Color> colorOptions{engine::Color::Black()};
    std::string headAnimationTrackPrefab, bodyAnimationTrackPrefab, limbAnimationTrackPrefab, flipAnimationTrackPrefab,
        speechAnimationTrackPrefab;
    engine::Ref<engine::GameObject> trackRoot, ragdollPanel, fileMenuRoot, waitingPanel, trackSpecificsRoot;
    engine::Ref<engine::ui::Slider> timeCursor;
    engine::Ref<engine::ui::Button> snapshotButton, saveButton, recordModeButton, returnButton, fileMenuButton,
        switchToJumpButton, switchToStandButton, playButton, resetTimeButton, forwardTimeButton, backwardTimeButton,
        deleteSelectedButton, trimSelectedHeadButton, trimSelectedTailButton, moveToSelectedEndButton,
        moveToSelectedStartButton, lockTrackButton, borderTypeButton;
    engine::Ref<engine::ui::InputField> inputField;
    engine::Ref<engine::ui::Dropdown> textColorDropdown;
    // Where the panel makes the time cursor, the speech field and the colour list when the template has none.
    engine::Ref<engine::GameObject> timeCursorRoot, inputFieldRoot, textColorDropdownRoot;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Wires the panel to the puppet and the file list and loads the selected clip.
    void Initialize(RagdollUIController* ragdoll, CustomAnimSelectionUIController* selector);
    void SelectAnimation(AnimationSectionUIController* section, bool toggle, IAnimationTrack* track) override;
    void OnKindSwitchClicked(ECustomAnimKind kind);

    ECustomAnimKind animationKind() const { return m_animationKind; }
    void SetAnimationKind(ECustomAnimKind kind);
    bool snapshotAllowed() const { return m_snapshotAllowed; }
    void SetSnapshotAllowed(bool allowed);
    IAnimationTrack* selectedTrack() const;
    AnimationSectionUIController* selectedSection() const;
    float globalEndTime() const;
    // The first moment after the content the cursor can be parked on.
    float passEndTime() const;
    bool anyDirtyTrack() const;
    bool anyInconsistentTrack() const;
    bool snapshotMode() const { return m_snapshotMode; }
    bool advancing() const { return m_startMovingTime >= 0; }
    float cursor() const;
    // The tracks in creation order (the order of a saved clip's parts).
    std::vector<IAnimationTrack*> tracks() const;
    BaseAnimationTrack* FindTrack(ECustomAnimatable type) const;
    RagdollUIController* ragdoll() const { return m_ragdoll.get(); }

    // ---- the controls' handlers
    void OnTimeChanged(float time);
    void OnPlayClicked();
    void OnResetTimeClicked();
    void OnForwardClicked();
    void OnBackwardClicked();
    void OnRecordModeClicked();
    void OnSnapshotClicked();
    // Saves the clip; false (the tracks stay dirty) when the store could not write it.
    bool Save();
    void OnReturnClicked();
    void OnFileMenuClicked();
    void OnDeleteSelectedClicked();
    void OnTrimHeadClicked();
    void OnTrimTailClicked();
    void OnMoveToEndClicked();
    void OnMoveToStartClicked();
    void OnLockClicked();
    void OnBorderClicked();
    void OnColorOptionChanged(int index);
    void OnTextColorChanged(engine::Color color);
    void OnPartPressChange(ECustomAnimatable kind, bool pressed);
    void OnFlipStateChange(bool userInput);
    void OnRagdollSpeechChanged(const std::string& text, bool userInput);
    void OnTrySelectAnimation(AnimationFileRowController* row);
    void OnRefreshStatesFromSelected();

private:
    void MakeControls();
    BaseAnimationTrack* TryAddAnimTrack(ECustomAnimatable kind);
    void ResetAllTracks();
    void ResetStates(const AnimDataPack& pack);
    AnimDataPack ExtractStates();
    void DoSwitchAnimationKind(ECustomAnimKind kind);
    void SetCursor(float time);
    void ParkCursorAtPassEnd();
    void ResetCursor();
    void AutoForwardTime(bool on);
    void SelectTrack(IAnimationTrack* track, bool toggle);
    void UpdateButtonStates();
    void SnapshotAndSave();
    // Saves first when a track is dirty; false when that save failed.
    bool SaveIfDirty();
    // The puppet part a kind drives and the track template it is made from.
    engine::Component* PartOf(ECustomAnimatable kind) const;
    const std::string& TemplateOf(ECustomAnimatable kind) const;
    void OnOtherLegPress(ECustomAnimatable kind, bool pressed);
    engine::Routine ShowCursorPoseNextFrame();

    engine::Ref<RagdollUIController> m_ragdoll;
    engine::Ref<CustomAnimSelectionUIController> m_selector;
    std::vector<engine::Ref<BaseAnimationTrack>> m_tracks;
    float m_startMovingTime = -1;
    float m_savedCursorTime = 0;
    int m_pressRefCount = 0;
    bool m_snapshotMode = true;
    bool m_snapshotAllowed = true;
    engine::Ref<AnimationSectionUIController> m_selectedSection;
    engine::Ref<BaseAnimationTrack> m_selectedTrack;
    ECustomAnimKind m_animationKind = ECustomAnimKind::Normal;
    float m_cursor = 0;  // without a slider
    engine::SubscriptionSet m_subs;
    engine::SubscriptionSet m_puppetSubs;
    engine::SubscriptionSet m_selectorSubs;
};

}  // namespace game
