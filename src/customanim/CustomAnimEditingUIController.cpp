/*
 * Runs the clip editor: it keeps one track per animated part, a time cursor and a selection, and
 * turns puppet gestures and button clicks into edits of the tracks. Awake wires the controls, then
 * Initialize binds the puppet and the selector and loads the selected clip. Cursor moves end in
 * OnTimeChanged, which hands the time to the tracks and refreshes the buttons. In full mode a part
 * is recorded while it is held and the cursor runs; in simple mode a release takes a snapshot and
 * saves it. Clips come in through ResetStates and go out through ExtractStates.
 */
#include "customanim/CustomAnimEditingUIController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/CultureManager.h"
#include "customanim/AnimationSectionUIController.h"
#include "customanim/BaseAnimationTrack.h"
#include "customanim/ClipTime.h"
#include "customanim/CustomAnimManager.h"
#include "customanim/CustomAnimSelectionUIController.h"
#include "customanim/RagdollHingeController.h"
#include "customanim/RagdollLimbController.h"
#include "customanim/RagdollSpeechController.h"
#include "customanim/RagdollUIController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Templates.h"
#include "engine/ui/Text.h"

namespace game {

using Tr = CultureManager::Tr;

namespace {

// The standard tracks, in the order a clip's parts are saved in.
constexpr ECustomAnimatable kStandardTracks[] = {
    ECustomAnimatable::Head,    ECustomAnimatable::Body,     ECustomAnimatable::LeftArm, ECustomAnimatable::RightArm,
    ECustomAnimatable::LeftLeg, ECustomAnimatable::RightLeg, ECustomAnimatable::Flip,    ECustomAnimatable::Speech};

// A layout may leave a button out: an empty reference is skipped here, so callers need no check.
void Interactable(const engine::Ref<engine::ui::Button>& button, bool on) {
    if (auto* b = button.get()) b->interactable = on;
}

void Shown(const engine::Ref<engine::ui::Button>& button, bool on) {
    if (auto* b = button.get()) b->gameObject().SetActive(on);
}

// Gives nothing without a renderer. The colour's option is still added to the dropdown then, only
// without a picture, so option indexes keep matching colorOptions.
std::optional<engine::Sprite> OnePixel(engine::Color c) {
    auto* renderer = engine::Engine::Current().renderer();
    if (!renderer) return std::nullopt;
    engine::Image image;
    image.width = image.height = 1;
    image.rgba = {c.R8(), c.G8(), c.B8(), c.A8()};
    engine::Sprite sprite;
    sprite.texture = renderer->CreateTexture(image, "speech colour");
    sprite.rect = {0, 0, 1, 1};
    return sprite;
}

}  // namespace

// ---- creation

void CustomAnimEditingUIController::MakeControls() {
    namespace ui = engine::ui;
    // Each control is built only where its root is given and its reference is still empty, so one
    // that came with the layout is kept.
    if (auto* at = timeCursorRoot.get(); at && !timeCursor) {
        auto* slider = ui::CreateSlider("Slider", at, 0, totalLength, 0);
        ui::RectOf(&slider->gameObject())->Stretch();
        timeCursor = engine::Ref<ui::Slider>(slider);
    }
    if (auto* at = inputFieldRoot.get(); at && !inputField) {
        auto* field = ui::CreateInputField("Field", at, "", 18, kSpeechCharacterLimit);
        ui::RectOf(&field->gameObject())->Stretch();
        inputField = engine::Ref<ui::InputField>(field);
    }
    if (auto* at = textColorDropdownRoot.get(); at && !textColorDropdown) {
        auto* list = ui::CreateDropdown("Colors", at, {}, 16);
        ui::RectOf(&list->gameObject())->Stretch();
        auto* swatch = ui::CreatePanel("Swatch", &list->gameObject(), engine::Color::White());
        swatch->rectTransform()->Stretch(8, 8, 30, 8);
        // Lets clicks pass through the swatch to the dropdown under it.
        swatch->raycastTarget = false;
        list->captionImage = engine::Ref<ui::Image>(swatch);
        textColorDropdown = engine::Ref<ui::Dropdown>(list);
    }
}

// MakeControls runs first, because the wiring below skips controls that do not exist. The handlers
// capture this, so their subscriptions are kept in m_subs for OnDestroy to clear.
void CustomAnimEditingUIController::Awake() {
    MakeControls();
    auto click = [this](const engine::Ref<engine::ui::Button>& button, void (CustomAnimEditingUIController::*handler)()) {
        if (auto* b = button.get()) m_subs += b->onClick().Subscribe([this, handler] { (this->*handler)(); });
    };
    if (auto* slider = timeCursor.get()) {
        // A slider that came with the layout was not built by MakeControls, so its range is set
        // here as well.
        slider->minValue = 0;
        slider->maxValue = totalLength;
        m_subs += slider->onValueChanged().Subscribe([this](float v) { OnTimeChanged(v); });
    }
    click(deleteSelectedButton, &CustomAnimEditingUIController::OnDeleteSelectedClicked);
    click(trimSelectedHeadButton, &CustomAnimEditingUIController::OnTrimHeadClicked);
    click(trimSelectedTailButton, &CustomAnimEditingUIController::OnTrimTailClicked);
    click(moveToSelectedEndButton, &CustomAnimEditingUIController::OnMoveToEndClicked);
    click(moveToSelectedStartButton, &CustomAnimEditingUIController::OnMoveToStartClicked);
    click(lockTrackButton, &CustomAnimEditingUIController::OnLockClicked);
    click(borderTypeButton, &CustomAnimEditingUIController::OnBorderClicked);
    click(playButton, &CustomAnimEditingUIController::OnPlayClicked);
    click(resetTimeButton, &CustomAnimEditingUIController::OnResetTimeClicked);
    click(recordModeButton, &CustomAnimEditingUIController::OnRecordModeClicked);
    click(snapshotButton, &CustomAnimEditingUIController::OnSnapshotClicked);
    // Save returns a bool and does not fit the void handlers that click takes; the kind switches
    // below need a lambda for their argument.
    if (auto* b = saveButton.get()) m_subs += b->onClick().Subscribe([this] { Save(); });
    click(returnButton, &CustomAnimEditingUIController::OnReturnClicked);
    click(forwardTimeButton, &CustomAnimEditingUIController::OnForwardClicked);
    click(backwardTimeButton, &CustomAnimEditingUIController::OnBackwardClicked);
    if (auto* b = switchToJumpButton.get())
        m_subs += b->onClick().Subscribe([this] { OnKindSwitchClicked(ECustomAnimKind::Jump); });
    if (auto* b = switchToStandButton.get())
        m_subs += b->onClick().Subscribe([this] { OnKindSwitchClicked(ECustomAnimKind::Normal); });
    if (auto* d = textColorDropdown.get()) {
        d->ClearOptions();
        for (const auto& c : colorOptions) d->options.push_back({"", OnePixel(c)});
        d->SetValue(0, false);
        d->RefreshShownValue();
        // Subscribed only after the list is filled and its first option set, so the setup cannot
        // reach OnColorOptionChanged.
        m_subs += d->onValueChanged().Subscribe([this](int i) { OnColorOptionChanged(i); });
    }
    if (auto* g = trackSpecificsRoot.get()) g->SetActive(false);
    if (auto* field = inputField.get()) {
        field->characterLimit = kSpeechCharacterLimit;
        if (auto* placeholder = dynamic_cast<engine::ui::Text*>(field->placeholder.get()))
            placeholder->text = CultureManager::Format(Tr::ui("Up to {0:number} characters this time"),
                                                       {std::to_string(kSpeechCharacterLimit)});
    }
    // The cover stays up until the last step of Initialize, when the puppet, the selector and the
    // clip are in place.
    if (auto* cover = waitingPanel.get()) {
        cover->SetActive(true);
        if (auto* label = cover->GetComponentInChildren<engine::ui::Text>(true)) label->text = Tr::ui("loading...");
    }
}

// The groups are separate because Initialize renews the puppet's and the selector's on each call,
// while m_subs lasts from Awake until here.
void CustomAnimEditingUIController::OnDestroy() {
    m_subs.Clear();
    m_puppetSubs.Clear();
    m_selectorSubs.Clear();
}

// May be called again: old puppet and selector handlers are cleared before new ones go in, so a
// gesture is not handled twice. Either argument may be null; its bindings are then skipped, and
// without a selector the editor starts with fresh tracks.
void CustomAnimEditingUIController::Initialize(RagdollUIController* ragdoll, CustomAnimSelectionUIController* selector) {
    m_ragdoll = engine::Ref<RagdollUIController>(ragdoll);
    m_puppetSubs.Clear();
    if (ragdoll) {
        const std::pair<RagdollPart*, ECustomAnimatable> parts[] = {
            {ragdoll->leftArm, ECustomAnimatable::LeftArm}, {ragdoll->rightArm, ECustomAnimatable::RightArm},
            {ragdoll->leftLeg, ECustomAnimatable::LeftLeg}, {ragdoll->rightLeg, ECustomAnimatable::RightLeg},
            {ragdoll->head, ECustomAnimatable::Head},       {ragdoll->body, ECustomAnimatable::Body}};
        for (auto [part, kind] : parts)
            if (part)
                m_puppetSubs += part->pressChangeEvent.Subscribe([this, kind = kind](bool p) { OnPartPressChange(kind, p); });
        m_puppetSubs += ragdoll->flipChangeEvent.Subscribe([this](bool, bool user) { OnFlipStateChange(user); });
        if (auto* speech = ragdoll->speechCtrl) {
            m_puppetSubs += speech->textChangedEvent.Subscribe(
                [this](const std::string& text, bool user) { OnRagdollSpeechChanged(text, user); });
            m_puppetSubs += speech->colorChangedEvent.Subscribe([this](engine::Color c) { OnTextColorChanged(c); });
        }
        ragdoll->SetUserInputField(inputField.get());
        ragdoll->SetAnimationKind(m_animationKind);
    }
    m_selector = engine::Ref<CustomAnimSelectionUIController>(selector);
    m_selectorSubs.Clear();
    if (selector) {
        if (auto* root = fileMenuRoot.get()) selector->gameObject().SetParent(root, false);
        selector->SetOpen(false);
        if (auto* b = fileMenuButton.get()) {
            // Drops the handlers the button already had, so that a click does nothing but open
            // this selector.
            b->onClick().Clear();
            m_selectorSubs += b->onClick().Subscribe([this] { OnFileMenuClicked(); });
        }
        m_selectorSubs += selector->trySelectAnimationEvent.Subscribe(
            [this](AnimationFileRowController* row) { OnTrySelectAnimation(row); });
        m_selectorSubs += selector->selectedChangedEvent.Subscribe([this] { OnRefreshStatesFromSelected(); });
        // A store failure is logged and goes no further, so the editor still opens.
        try {
            selector->FillupFileCapacity();
        } catch (const ClipStoreError& e) {
            engine::LogError(std::string("The clip store could not keep the empty clips: ") + e.what());
        }
    }
    // Must follow the binding of the puppet and the selector: the clip is read from the selector,
    // and each new track gets its puppet part through PartOf.
    OnRefreshStatesFromSelected();
    UpdateButtonStates();
    // Simple mode starts without a Flip track and takes its snapshots after each gesture, so the
    // facing buttons and the snapshot button are hidden.
    if (simpleMode) {
        if (ragdoll) {
            if (ragdoll->faceLeftButton) ragdoll->faceLeftButton->gameObject().SetActive(false);
            if (ragdoll->faceRightButton) ragdoll->faceRightButton->gameObject().SetActive(false);
        }
        ParkCursorAtPassEnd();
        Shown(snapshotButton, false);
    }
    if (auto* cover = waitingPanel.get()) cover->SetActive(false);
}

// ---- tracks

engine::Component* CustomAnimEditingUIController::PartOf(ECustomAnimatable kind) const {
    auto* r = m_ragdoll.get();
    if (!r) return nullptr;
    switch (kind) {
        case ECustomAnimatable::Head: return r->head;
        case ECustomAnimatable::Body: return r->body;
        case ECustomAnimatable::LeftArm: return r->leftArm;
        case ECustomAnimatable::RightArm: return r->rightArm;
        case ECustomAnimatable::LeftLeg: return r->leftLeg;
        case ECustomAnimatable::RightLeg: return r->rightLeg;
        // Facing belongs to the puppet as a whole, so the puppet controller itself is the target.
        case ECustomAnimatable::Flip: return r;
        case ECustomAnimatable::Speech: return r->speechCtrl;
        default: return nullptr;
    }
}

const std::string& CustomAnimEditingUIController::TemplateOf(ECustomAnimatable kind) const {
    switch (kind) {
        case ECustomAnimatable::Head: return headAnimationTrackPrefab;
        case ECustomAnimatable::Body: return bodyAnimationTrackPrefab;
        case ECustomAnimatable::Flip: return flipAnimationTrackPrefab;
        case ECustomAnimatable::Speech: return speechAnimationTrackPrefab;
        // The four limbs share one template and are told apart by the type given to the track's
        // Initialize.
        default: return limbAnimationTrackPrefab;
    }
}

BaseAnimationTrack* CustomAnimEditingUIController::FindTrack(ECustomAnimatable type) const {
    for (const auto& ref : m_tracks)
        if (auto* t = ref.get(); t && t->type() == type) return t;
    return nullptr;
}

// Builds a new list of the live tracks, so a caller's loop is not upset when TryAddAnimTrack grows
// m_tracks.
std::vector<IAnimationTrack*> CustomAnimEditingUIController::tracks() const {
    std::vector<IAnimationTrack*> out;
    for (const auto& ref : m_tracks)
        if (auto* t = ref.get()) out.push_back(t);
    return out;
}

// Returns the part's track, building it from its template on first use, so gesture handlers can
// call this every time. Null means that the template gave no usable track; callers then skip the
// work that needs one.
BaseAnimationTrack* CustomAnimEditingUIController::TryAddAnimTrack(ECustomAnimatable kind) {
    if (auto* existing = FindTrack(kind)) return existing;
    auto* parent = trackRoot.get() ? trackRoot.get() : &gameObject();
    auto* obj = engine::ui::InstantiateUnder(TemplateOf(kind), parent);
    auto* track = obj ? obj->GetComponent<BaseAnimationTrack>() : nullptr;
    if (!track) {
        engine::LogError("The clip editor has no track template for part " + std::to_string(static_cast<int>(kind)));
        // The object already hangs under the track root, so it must go or a dead row would stay in
        // the list.
        if (obj) engine::GameObject::Destroy(obj);
        return nullptr;
    }
    // Indexed by the enum's number, so the names must keep the order of ECustomAnimatable: Flip is
    // 5 and reads "Facing".
    static const char* const kNames[] = {"Head", "Back arm", "Front arm", "Back leg", "Front leg", "Facing", "Body", "Speech"};
    if (auto* label = obj->FindChild("Label"))
        if (auto* text = label->GetComponent<engine::ui::Text>()) text->text = Tr::ui(kNames[static_cast<int>(kind)]);
    // Done before the track joins m_tracks, so loops over tracks() meet it with its type, length,
    // target and time already set.
    track->Initialize(kind, totalLength, PartOf(kind), cursor(), this);
    track->allowPlayback(true);
    m_tracks.emplace_back(track);
    return track;
}

// Rebuilds the rows from nothing. m_tracks is emptied first; otherwise TryAddAnimTrack would find
// the old tracks and build no new ones.
void CustomAnimEditingUIController::ResetAllTracks() {
    m_tracks.clear();
    // The selection lies on the tracks that go.
    m_selectedSection.reset();
    m_selectedTrack.reset();
    if (auto* g = trackSpecificsRoot.get()) g->SetActive(false);
    if (auto* root = trackRoot.get()) {
        // The children are copied out first, because detaching one changes the list being walked.
        // Detaching before Destroy also takes the old rows off the root before new ones are added,
        // whenever the destruction takes effect.
        std::vector<engine::GameObject*> children;
        for (const auto& c : root->children()) children.push_back(c.get());
        for (auto* c : children) {
            c->SetParent(nullptr, false);
            engine::GameObject::Destroy(c);
        }
    }
    // Simple mode leaves Flip out here, but a clip that contains one, or a turn of the puppet,
    // still adds it later.
    for (auto kind : kStandardTracks)
        if (kind != ECustomAnimatable::Flip || !simpleMode) TryAddAnimTrack(kind);
}

// Replaces the tracks and the kind with those of the pack. Standard tracks that the pack lacks
// stay as freshly made. The cursor is not moved; callers place it afterwards.
void CustomAnimEditingUIController::ResetStates(const AnimDataPack& pack) {
    ResetAllTracks();
    SetAnimationKind(pack.kind);
    for (const auto& part : pack.tracks) {
        const int t = static_cast<int>(part.t);
        // The number comes from stored bytes and may lie outside the enum. A part numbered 8 has
        // no name or type here, so it is passed over and the rest of the clip still loads.
        if (t < 0 || t > 7) continue;
        if (auto* track = TryAddAnimTrack(part.t)) track->DeserializeFromBytes(part.d);
    }
}

// Writes one part for each live track, in the order the tracks were added. The dirty flags stay
// set; Save clears them once the store has taken the pack.
AnimDataPack CustomAnimEditingUIController::ExtractStates() {
    AnimDataPack pack;
    pack.kind = m_animationKind;
    for (auto* t : tracks()) {
        TrackData part;
        part.t = t->type();
        part.d = t->SerializeToBytes();
        pack.tracks.push_back(std::move(part));
    }
    return pack;
}

void CustomAnimEditingUIController::OnRefreshStatesFromSelected() {
    AnimDataPack pack;
    std::string name;
    auto* selector = m_selector.get();
    if (selector && selector->selectedValid() && selector->GetSelectedDataPack(pack, name))
        ResetStates(pack);
    else
        ResetAllTracks();
    // ResetCursor also stops a running advance. Without that, the next Update would pull the
    // cursor away from the pass end again.
    ResetCursor();
    ParkCursorAtPassEnd();
    if (auto* r = m_ragdoll.get()) r->StopAnimationForCharacter();
    StartRoutine(ShowCursorPoseNextFrame());
}

engine::Routine CustomAnimEditingUIController::ShowCursorPoseNextFrame() {
    // Once the new tracks stand, every track shows the pose at the cursor.
    co_await engine::NextFrame();
    // Called directly, because setting the cursor to the time it already has need not report a
    // change, and the new tracks would then show nothing.
    OnTimeChanged(cursor());
}

// ---- derived values

float CustomAnimEditingUIController::globalEndTime() const {
    float end = 0;
    for (auto* t : tracks()) end = std::max(end, t->endTime());
    return end;
}

float CustomAnimEditingUIController::passEndTime() const {
    // One time is threaded through the tracks: each may move it on, and the next starts from that
    // answer. With tracks ending at 0.4 and 1.0, the first one is asked about 1.0, not about its
    // own 0.4.
    float t = globalEndTime();
    for (auto* track : tracks()) t = track->MoveTimeAfterEnd(t);
    return t;
}

bool CustomAnimEditingUIController::anyDirtyTrack() const {
    for (auto* t : tracks())
        if (t->dirty()) return true;
    return false;
}

bool CustomAnimEditingUIController::anyInconsistentTrack() const {
    for (auto* t : tracks())
        if (!t->consistentWithTargetStates()) return true;
    return false;
}

IAnimationTrack* CustomAnimEditingUIController::selectedTrack() const { return m_selectedTrack.get(); }
AnimationSectionUIController* CustomAnimEditingUIController::selectedSection() const { return m_selectedSection.get(); }

// Keeps the puppet's kind in step with the editor's. Without a puppet the value waits in
// m_animationKind until Initialize passes it on.
void CustomAnimEditingUIController::SetAnimationKind(ECustomAnimKind kind) {
    m_animationKind = kind;
    if (auto* r = m_ragdoll.get()) r->SetAnimationKind(kind);
}

// Besides the button, the flag decides whether a gesture in simple mode is snapshotted and saved.
void CustomAnimEditingUIController::SetSnapshotAllowed(bool allowed) {
    m_snapshotAllowed = allowed;
    Interactable(snapshotButton, allowed);
}

// ---- the time cursor

float CustomAnimEditingUIController::cursor() const {
    // With a slider, the slider itself holds the time. m_cursor counts only without one and is not
    // kept in step with it.
    if (auto* s = timeCursor.get()) return s->value();
    return m_cursor;
}

// With a slider, its change event leads on to OnTimeChanged; without one, the clamping and the
// call happen here. With a totalLength of 10, a time of 10.4 becomes 10, and asking for 10.4 again
// returns early because nothing changed.
void CustomAnimEditingUIController::SetCursor(float time) {
    if (auto* s = timeCursor.get()) {
        s->SetValue(time);
        return;
    }
    time = std::clamp(time, 0.0f, totalLength);
    if (time == m_cursor) return;
    m_cursor = time;
    OnTimeChanged(time);
}

void CustomAnimEditingUIController::ParkCursorAtPassEnd() { SetCursor(passEndTime()); }

void CustomAnimEditingUIController::ResetCursor() {
    AutoForwardTime(false);
    SetCursor(0);
}

// Order matters: the tracks take the time first, then the selection is matched to it, and the
// buttons, which depend on both, come last. Edits call this with an unmoved cursor, so that the
// pose is played again from the changed spans.
void CustomAnimEditingUIController::OnTimeChanged(float time) {
    for (auto* t : tracks()) t->currentTime(time);
    // Skipped during an advance, which starts by clearing the selection.
    if (!advancing())
        if (auto* section = m_selectedSection.get())
            if (auto* track = section->track()) track->SelectSectionOnCurrentTime(section);
    UpdateButtonStates();
}

void CustomAnimEditingUIController::AutoForwardTime(bool on) {
    // The clock and the cursor are noted once at the start, and Update works out each time from
    // this pair instead of adding up frame steps, so rounding errors do not pile up. A start of -1
    // marks a cursor that is not advancing.
    if (on) {
        m_startMovingTime = static_cast<float>(engine::Engine::Current().time().unscaledTime());
        m_savedCursorTime = cursor();
        // Clears the track selection too: with a null section, both ways through SelectAnimation
        // hand the null track to SelectTrack.
        SelectAnimation(nullptr, false, nullptr);
    } else {
        m_startMovingTime = -1;
    }
    UpdateButtonStates();
}

void CustomAnimEditingUIController::Update() {
    if (!advancing()) return;
    const float now = static_cast<float>(engine::Engine::Current().time().unscaledTime());
    // With a saved cursor of 2.0 and a start at clock time 50.0, clock time 50.75 gives 2.75.
    // Unscaled time keeps this at real speed whatever the time scale is.
    SetCursor(m_savedCursorTime + (now - m_startMovingTime));
    // A held part keeps the cursor running, since a recording must be able to go past the old end
    // of the clip. Otherwise full mode returns to 0, and simple mode rests at the pass end.
    if (cursor() >= globalEndTime() && m_pressRefCount == 0) {
        if (!simpleMode) {
            ResetCursor();
        } else {
            AutoForwardTime(false);
            ParkCursorAtPassEnd();
        }
    }
}

void CustomAnimEditingUIController::OnForwardClicked() {
    // Lands on a multiple of timeMinQuantity. With a step of 0.25 and the cursor at 0.6, floor
    // gives 2, so the cursor goes to 3 * 0.25 = 0.75.
    SetCursor((std::floor(cursor() / timeMinQuantity) + 1) * timeMinQuantity);
}

void CustomAnimEditingUIController::OnBackwardClicked() {
    SetCursor((std::floor(cursor() / timeMinQuantity) - 1) * timeMinQuantity);
}

void CustomAnimEditingUIController::OnResetTimeClicked() { ResetCursor(); }

void CustomAnimEditingUIController::OnPlayClicked() {
    // In simple mode the puppet plays the tracks by itself and the cursor stays put. In full mode
    // the button toggles the advance, so a second click stops it.
    if (simpleMode) {
        if (auto* r = m_ragdoll.get()) r->PlayAnimationForCharacter(tracks(), m_animationKind);
        return;
    }
    AutoForwardTime(!advancing());
}

// ---- recording and snapshots

void CustomAnimEditingUIController::OnRecordModeClicked() {
    m_snapshotMode = !m_snapshotMode;
    // A snapshot needs a standing cursor, so entering that mode ends a running advance.
    if (m_snapshotMode) AutoForwardTime(false);
    UpdateButtonStates();
}

void CustomAnimEditingUIController::OnOtherLegPress(ECustomAnimatable kind, bool pressed) {
    auto* r = m_ragdoll.get();
    if (!r) return;
    RagdollLimbController* other = kind == ECustomAnimatable::RightLeg  ? r->leftLeg
                                   : kind == ECustomAnimatable::LeftLeg ? r->rightLeg
                                                                         : nullptr;
    // A leg that is itself held is left alone. Otherwise pressing one leg straightens the other
    // and blocks it, and the release frees it again. For parts other than legs there is no other
    // leg, and nothing happens.
    if (!other || other->pressed()) return;
    other->EnableInteraction(!pressed);
    if (pressed) other->Straighten();
}

// In full mode m_pressRefCount counts the held parts, so several can be recorded in one advance.
// If an arm goes down, the count is 1 and the cursor starts; a leg makes it 2; the arm's release
// leaves 1 and the cursor running; the leg's release gives 0 and stops it.
void CustomAnimEditingUIController::OnPartPressChange(ECustomAnimatable kind, bool pressed) {
    auto* track = TryAddAnimTrack(kind);
    if (simpleMode) {
        if (m_animationKind == ECustomAnimKind::Normal) OnOtherLegPress(kind, pressed);
    } else if (!m_snapshotMode && track) {
        if (pressed) {
            if (track->TryStartRecording() && m_pressRefCount == 0) AutoForwardTime(true);
            // Counted even when the track refuses to record, because the release lowers the count
            // either way.
            ++m_pressRefCount;
        } else {
            // A press made in snapshot mode is not counted, yet its release may come after a
            // switch to record mode. The floor of 0 keeps the count from going negative.
            m_pressRefCount = std::max(0, m_pressRefCount - 1);
            const float stop = track->StopRecording();
            if (m_pressRefCount == 0) {
                // The advance is stopped before the cursor moves to the recording's end; otherwise
                // Update would set the time from the clock again.
                AutoForwardTime(false);
                SetCursor(stop);
            }
        }
    }
    UpdateButtonStates();
    if (simpleMode && m_snapshotAllowed && !pressed) SnapshotAndSave();
}

void CustomAnimEditingUIController::OnFlipStateChange(bool userInput) {
    auto* track = TryAddAnimTrack(ECustomAnimatable::Flip);
    // A turn has no length, so its recording is started and stopped in one go. Turns not made by
    // the user are left out, or playing a clip would record it again.
    if (!m_snapshotMode && userInput && track && track->TryStartRecording()) SetCursor(track->StopRecording());
    UpdateButtonStates();
    if (simpleMode && userInput && m_snapshotAllowed) SnapshotAndSave();
}

void CustomAnimEditingUIController::OnRagdollSpeechChanged(const std::string&, bool userInput) {
    UpdateButtonStates();
    if (simpleMode && userInput && m_snapshotAllowed) SnapshotAndSave();
}

// Full mode adds a snapshot to every track at the cursor and leaves the cursor there. Simple mode
// works at a fixed time: it replaces the span there with the puppet's present pose and then moves
// to the end of the result.
void CustomAnimEditingUIController::OnSnapshotClicked() {
    if (!simpleMode) {
        if (!m_snapshotMode) return;
        float passEnd = 0;
        for (auto* t : tracks()) t->TakeSnapshot(-1, passEnd);
        UpdateButtonStates();
        return;
    }
    if (auto* r = m_ragdoll.get()) r->StopAnimationForCharacter();
    if (!m_snapshotMode) return;
    const bool jump = m_animationKind == ECustomAnimKind::Jump;
    const auto all = tracks();
    // Playback must be off while the cursor moves. Otherwise the tracks would put their stored
    // pose on the puppet, and the user's new pose would be gone before TakeSnapshot reads it.
    for (auto* t : all) t->allowPlayback(false);
    SetCursor(jump ? 0.0f : 0.2f);
    float a = cursor();
    for (auto* t : all) {
        // The old span goes first, so that the snapshot finds its place free.
        if (auto* under = t->GetCurr(cursor())) t->DeleteAnimSection(under);
        float passEnd = 0;
        t->TakeSnapshot(jump ? -1.0f : 0.2f, passEnd);
        // Keeps the latest end. From a cursor of 0.2, answers of 0.3 and 0.25 leave 0.3; a track
        // that leaves passEnd at 0 changes nothing.
        a = std::max(a, passEnd);
        t->allowPlayback(true);
    }
    // Playback is on again for all tracks by now, so this move shows the stored pose.
    SetCursor(a);
    UpdateButtonStates();
}

void CustomAnimEditingUIController::SnapshotAndSave() {
    OnSnapshotClicked();
    Save();
}

// ---- kinds and colours

void CustomAnimEditingUIController::OnKindSwitchClicked(ECustomAnimKind kind) {
    // Only a real change goes on, because a switch throws the present tracks away.
    if (kind != m_animationKind) DoSwitchAnimationKind(kind);
}

// Swaps the whole clip but carries over the speech text, colour and size. They are read before
// ResetStates and written back after the cursor is parked, since new tracks may put their own
// speech on the puppet as they take the time. The closing snapshot then stores the restored speech
// in the new clip.
void CustomAnimEditingUIController::DoSwitchAnimationKind(ECustomAnimKind kind) {
    auto* r = m_ragdoll.get();
    auto* speech = r ? r->speechCtrl : nullptr;
    const std::string text = speech ? speech->text() : "";
    const engine::Color color = speech ? speech->color() : engine::Color::Black();
    const int size = speech ? speech->sizeLevel() : 0;
    if (kind == ECustomAnimKind::Jump) {
        auto* store = CustomAnimManager::singleton();
        // Without the manager a Jump clip starts from an empty pack. The kind is set explicitly,
        // so it does not depend on what the default pack carries.
        AnimDataPack pack = store ? store->defaultJumpState() : AnimDataPack{};
        pack.kind = ECustomAnimKind::Jump;
        ResetStates(pack);
    } else {
        AnimDataPack empty;
        empty.kind = ECustomAnimKind::Normal;
        ResetStates(empty);
    }
    ParkCursorAtPassEnd();
    if (speech) {
        speech->SetText(text);
        speech->SetColor(color);
        speech->SetSizeLevel(size);
    }
    SnapshotAndSave();
}

void CustomAnimEditingUIController::OnColorOptionChanged(int index) {
    if (index < 0 || index >= static_cast<int>(colorOptions.size())) return;
    auto* r = m_ragdoll.get();
    auto* speech = r ? r->speechCtrl : nullptr;
    const engine::Color c = colorOptions[static_cast<size_t>(index)];
    // Picking the colour that is already in use ends here, which spares simple mode a needless
    // snapshot and save.
    if (!speech || speech->color() == c) return;
    speech->SetColor(c);
    if (simpleMode && m_snapshotAllowed) SnapshotAndSave();
}

// The speech colour need not be one of the options, so the dropdown shows the nearest by squared
// distance in red, green and blue; alpha is ignored, and the first of equals wins. With black and
// white on offer, a grey of 0.4 is 0.48 from black and 1.08 from white, so black is shown.
void CustomAnimEditingUIController::OnTextColorChanged(engine::Color color) {
    if (colorOptions.empty()) return;
    size_t best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < colorOptions.size(); ++i) {
        const auto& o = colorOptions[i];
        const float d = (o.r - color.r) * (o.r - color.r) + (o.g - color.g) * (o.g - color.g) +
                        (o.b - color.b) * (o.b - color.b);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    // Set without a change event; with one, OnColorOptionChanged would write the nearest option
    // over the puppet's real colour.
    if (auto* d = textColorDropdown.get()) d->SetValue(static_cast<int>(best), false);
}

// ---- selecting

void CustomAnimEditingUIController::SelectAnimation(AnimationSectionUIController* section, bool toggle,
                                                    IAnimationTrack* track) {
    // A different section, null included, takes over the selection together with its track. The
    // same section with toggle clears it. With no section before or after and no toggle, just the
    // track is passed on. Choosing the selected section again without toggle changes nothing.
    AnimationSectionUIController* current = m_selectedSection.get();
    if (section != current) {
        if (current) current->Highlight(false);
        m_selectedSection = engine::Ref<AnimationSectionUIController>(section);
        if (section) {
            section->Highlight(true);
            // Dropping the track first makes the next call highlight it anew, even when the
            // section lies on the track already selected.
            if (toggle) SelectTrack(nullptr, false);
            SelectTrack(section->track(), false);
        } else {
            SelectTrack(track, toggle);
        }
        return;
    }
    if (toggle && current)
        SelectAnimation(nullptr, toggle, nullptr);
    else if (!toggle && !current && !section)
        SelectTrack(track, toggle);
}

void CustomAnimEditingUIController::SelectTrack(IAnimationTrack* track, bool toggle) {
    // Null, or a track of another family, gives a null base, which clears the selection below.
    auto* base = dynamic_cast<BaseAnimationTrack*>(track);
    BaseAnimationTrack* current = m_selectedTrack.get();
    if (base && base == current) {
        if (toggle) {
            current->highlighted(false);
            m_selectedTrack.reset();
        }
    } else {
        if (current) current->highlighted(false);
        m_selectedTrack = engine::Ref<BaseAnimationTrack>(base);
        if (base) base->highlighted(true);
    }
    if (auto* g = trackSpecificsRoot.get()) g->SetActive(static_cast<bool>(m_selectedTrack));
    UpdateButtonStates();
}

// ---- editing the selection

void CustomAnimEditingUIController::OnDeleteSelectedClicked() {
    auto* section = m_selectedSection.get();
    if (!section || !section->track()) return;
    IAnimationTrack* track = section->track();
    // The neighbour is looked up while the section still has its place on the track. In a row A,
    // B, C, deleting B selects C, and deleting C instead selects B.
    AnimationSectionUIController* next = track->GetNext(section);
    if (!next) next = track->GetPrev(section);
    track->DeleteAnimSection(section);
    // Reset before the next selection, so that SelectAnimation does not touch the deleted section.
    m_selectedSection.reset();
    if (next)
        SelectAnimation(next, false, nullptr);
    else
        UpdateButtonStates();
    OnTimeChanged(cursor());
}

void CustomAnimEditingUIController::OnTrimHeadClicked() {
    auto* section = m_selectedSection.get();
    if (!section || !section->track()) return;
    // The track trims at its own current time, which matches the cursor because OnTimeChanged
    // hands each new time to every track.
    section->track()->TrimHeadBasedOnCurrentTime(section);
    OnTimeChanged(cursor());
}

void CustomAnimEditingUIController::OnTrimTailClicked() {
    auto* section = m_selectedSection.get();
    if (!section || !section->track()) return;
    section->track()->TrimTailBasedOnCurrentTime(section);
    OnTimeChanged(cursor());
}

void CustomAnimEditingUIController::OnMoveToEndClicked() {
    auto* section = m_selectedSection.get();
    if (!section || !section->track()) return;
    IAnimationTrack* track = section->track();
    // A click at the end moves on to the next section, or past the last one to the time the track
    // gives. With sections 0 to 1 and 2 to 3 and the first selected, a click at 0.5 goes to 1 and
    // a click at 1 goes to 3. The comparison allows for rounding in the slider's value.
    if (ApproximatelyEqual(cursor(), section->end())) {
        auto* next = track->GetNext(section);
        if (!next) {
            SetCursor(track->MoveTimeAfterEnd(cursor()));
            return;
        }
        SelectAnimation(next, false, nullptr);
    }
    // Read again, because SelectAnimation may have put the next section in its place.
    if (auto* s = m_selectedSection.get()) SetCursor(s->end());
}

void CustomAnimEditingUIController::OnMoveToStartClicked() {
    auto* section = m_selectedSection.get();
    if (!section || !section->track()) return;
    IAnimationTrack* track = section->track();
    // The mirror of OnMoveToEndClicked, working with starts: with sections 0 to 1 and 2 to 3 and
    // the second selected, a click at 2 goes to 0.
    if (ApproximatelyEqual(cursor(), section->start())) {
        auto* prev = track->GetPrev(section);
        if (!prev) {
            SetCursor(track->MoveTimeBeforeStart(cursor()));
            return;
        }
        SelectAnimation(prev, false, nullptr);
    }
    if (auto* s = m_selectedSection.get()) SetCursor(s->start());
}

void CustomAnimEditingUIController::OnLockClicked() {
    auto* track = m_selectedTrack.get();
    if (!track) return;
    track->locked(!track->locked());
    // Besides giving the tracks their time again, this refreshes the buttons that depend on the
    // lock.
    OnTimeChanged(cursor());
}

void CustomAnimEditingUIController::OnBorderClicked() {
    auto* track = m_selectedTrack.get();
    if (!track) return;
    // Cycles from Stop to Mirror to Repeat and back to Stop. Repeat falls under default, as would
    // an unexpected value, so the cycle cannot get stuck.
    switch (track->border()) {
        case ECustomAnimBorder::Stop: track->border(ECustomAnimBorder::Mirror); break;
        case ECustomAnimBorder::Mirror: track->border(ECustomAnimBorder::Repeat); break;
        default: track->border(ECustomAnimBorder::Stop); break;
    }
    OnTimeChanged(cursor());
}

// ---- saving and leaving

bool CustomAnimEditingUIController::Save() {
    auto* selector = m_selector.get();
    if (!selector) return false;
    auto* r = m_ragdoll.get();
    // The speech text doubles as the clip's name; it is empty without a puppet.
    const std::string name = r && r->speechCtrl ? r->speechCtrl->text() : "";
    try {
        selector->SetSelectedDataPack(ExtractStates(), name);
    } catch (const ClipStoreError& e) {
        // The changes stay in the tracks, still marked as unsaved.
        engine::LogError(std::string("The clip could not be saved: ") + e.what());
        UpdateButtonStates();
        return false;
    }
    // Reached only when the store has taken the pack, so after a failure SaveIfDirty will try
    // again.
    for (auto* t : tracks()) t->ClearDirty();
    UpdateButtonStates();
    return true;
}

// True means that no unsaved change is left and the caller may go on. Save is not called when no
// track is dirty.
bool CustomAnimEditingUIController::SaveIfDirty() { return !anyDirtyTrack() || Save(); }

void CustomAnimEditingUIController::OnReturnClicked() {
    // Leaving after a failed save would lose the changes: the editor stays open.
    if (!SaveIfDirty()) return;
    engine::Engine::Current().scenes().LoadScene(kLobbyScene);
}

void CustomAnimEditingUIController::OnFileMenuClicked() {
    if (auto* s = m_selector.get()) s->SetOpen(true);
}

void CustomAnimEditingUIController::OnTrySelectAnimation(AnimationFileRowController* row) {
    auto* selector = m_selector.get();
    // The present clip must be saved before the selection moves, because Save writes to whichever
    // clip is selected. If that fails, the selection stays and the menu remains open.
    if (!selector || !SaveIfDirty()) return;
    selector->SelectAnimation(row);
    selector->SetOpen(false);
}

// ---- buttons

void CustomAnimEditingUIController::UpdateButtonStates() {
    // Works out the buttons afresh from the selection, the lock, the cursor and the dirty flags,
    // so a handler only has to call it after a change. A locked track blocks edits, but moving and
    // the lock button stay available, so that it can be unlocked.
    auto* section = m_selectedSection.get();
    auto* track = m_selectedTrack.get();
    if (section) {
        const bool l = !(section->track() && section->track()->locked());
        const float c = cursor();
        // Strictly inside, because a trim at an edge would cut nothing or leave nothing. For a
        // section from 1 to 2, a cursor at 1.5 counts, while 1 and 2 do not.
        const bool inside = section->start() < c && c < section->end();
        Interactable(deleteSelectedButton, l);
        Interactable(moveToSelectedEndButton, true);
        Interactable(moveToSelectedStartButton, true);
        Interactable(lockTrackButton, true);
        Interactable(borderTypeButton, l);
        Interactable(trimSelectedHeadButton, l && inside);
        Interactable(trimSelectedTailButton, l && inside);
    } else {
        for (auto* b : {&deleteSelectedButton, &trimSelectedHeadButton, &trimSelectedTailButton,
                        &moveToSelectedEndButton, &moveToSelectedStartButton, &borderTypeButton})
            Interactable(*b, false);
        // The lock acts on the track, so it works with a track selected and no section.
        Interactable(lockTrackButton, track != nullptr);
    }
    Interactable(playButton, true);
    Interactable(resetTimeButton, true);
    Interactable(recordModeButton, true);
    const float c = cursor();
    // The approximate check also turns the button off when rounding leaves the cursor a hair away
    // from the end of the range.
    Interactable(backwardTimeButton, !(c <= 0 || ApproximatelyEqual(c, 0)));
    Interactable(forwardTimeButton, !(c >= totalLength || ApproximatelyEqual(c, totalLength)));
    Interactable(saveButton, anyDirtyTrack());
    // One switch shows at a time, the one that leads to the other kind.
    Shown(switchToJumpButton, m_animationKind == ECustomAnimKind::Normal);
    Shown(switchToStandButton, m_animationKind == ECustomAnimKind::Jump);
}

}  // namespace game
