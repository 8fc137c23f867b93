/*
 * Ties the component names written in UI templates to functions that add the component to a node
 * and fill its public fields. Each binder reads its values by key through UiRefs: numbers and
 * strings, some with a fallback, and references to other nodes or their components.
 * RegisterCustomAnimTemplates enters the binders and the template paths, leaving the tracks and
 * their recorders to RegisterTracks. Names and keys are plain strings that the compiler can't
 * check, so renaming a class or field here doesn't rename it in a template.
 */
#include "customanim/CustomAnimTemplates.h"

#include "core/ui/PointerEventDetector.h"
#include "core/ui/UiTemplate.h"
#include "customanim/AngleAnimRecorder.h"
#include "customanim/AnimationFileRowController.h"
#include "customanim/CustomAnimEditingUIController.h"
#include "customanim/CustomAnimSelectionUIController.h"
#include "customanim/DragFollower.h"
#include "customanim/FlipAnimRecorder.h"
#include "customanim/FlipAnimationTrackController.h"
#include "customanim/HingeAnimationTrackController.h"
#include "customanim/JointConstraints.h"
#include "customanim/LimbAnimationTrackController.h"
#include "customanim/RagdollHingeController.h"
#include "customanim/RagdollLimbController.h"
#include "customanim/RagdollSpeechController.h"
#include "customanim/RagdollUIController.h"
#include "customanim/SpeechAnimRecorder.h"
#include "customanim/SpeechAnimationTrackController.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace game {

using engine::GameObject;

namespace {

// The fallbacks of -180 and 180 degrees give a joint the whole turn when its template sets no
// limits.
void BindJoint(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<JointConstraints>();
    c->minRotationDegrees = r.Number("minRotationDegrees", -180);
    c->maxRotationDegrees = r.Number("maxRotationDegrees", 180);
}

// A hinge is a single joint, so it takes one drag handle prototype and one set of limits. The
// limits are fetched as a JointConstraints component, the type that BindJoint adds.
void BindHinge(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<RagdollHingeController>();
    c->hingeDragPrototype = r.Object("hingeDragPrototype");
    c->hingeConstraints = r.Get<JointConstraints>("hingeConstraints");
}

// A limb has two joints, upper and lower, each with its own handle prototype and limits; keep the
// pairs matched when editing.
void BindLimb(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<RagdollLimbController>();
    c->upperDragPrototype = r.Object("upperDragPrototype");
    c->lowerDragPrototype = r.Object("lowerDragPrototype");
    c->upperConstraints = r.Get<JointConstraints>("upperConstraints");
    c->lowerConstraints = r.Get<JointConstraints>("lowerConstraints");
}

void BindSpeech(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<RagdollSpeechController>();
    // The component's own initial value is passed as the fallback, so a template without this key
    // keeps it.
    c->bubbleTemplate = r.String("bubbleTemplate", c->bubbleTemplate);
}

// Gathers the puppet from parts bound by the functions above: head and body are hinges, arms and
// legs are limbs. The type in each Get must be the controller that the part's node carries.
void BindRagdoll(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<RagdollUIController>();
    c->head = r.Get<RagdollHingeController>("head");
    c->body = r.Get<RagdollHingeController>("body");
    c->leftArm = r.Get<RagdollLimbController>("leftArm");
    c->rightArm = r.Get<RagdollLimbController>("rightArm");
    c->leftLeg = r.Get<RagdollLimbController>("leftLeg");
    c->rightLeg = r.Get<RagdollLimbController>("rightLeg");
    c->speechCtrl = r.Get<RagdollSpeechController>("speechCtrl");
    c->visualRoot = r.Object("visualRoot");
    c->scaler = r.Object("scaler");
    c->faceLeftButton = r.Get<engine::ui::Button>("faceLeftButton");
    c->faceRightButton = r.Get<engine::ui::Button>("faceRightButton");
}

// The editing panel: its settings, track templates and controls (the time cursor, the speech field and the
// colour list are made over their nodes when the panel wakes).
void BindEditor(GameObject& node, const UiRefs& r) {
    namespace ui = engine::ui;
    auto* c = node.AddComponent<CustomAnimEditingUIController>();
    // Templates give numbers here, not booleans: a missing key reads as 0 and leaves simple mode
    // off, any other number turns it on.
    c->simpleMode = r.Number("simpleMode", 0) != 0;
    // The current field value is the fallback, so the defaults stay in the controller class and
    // aren't repeated here.
    c->totalLength = r.Number("totalLength", c->totalLength);
    c->timeMinQuantity = r.Number("timeMinQuantity", c->timeMinQuantity);
    // The built-in colours are replaced only when the template lists at least one text. A text
    // that doesn't parse is skipped and later colours move up: with the second of three
    // unreadable, the third becomes option 1, counting from 0.
    if (auto colors = r.Strings("colorOptions"); !colors.empty()) {
        c->colorOptions.clear();
        for (const auto& text : colors)
            if (auto color = ParseHexColor(text)) c->colorOptions.push_back(*color);
    }
    // Track templates are kept as names, not objects. Limbs share a single key; there is none per
    // arm or leg.
    c->headAnimationTrackPrefab = r.String("headAnimationTrackPrefab");
    c->bodyAnimationTrackPrefab = r.String("bodyAnimationTrackPrefab");
    c->limbAnimationTrackPrefab = r.String("limbAnimationTrackPrefab");
    c->flipAnimationTrackPrefab = r.String("flipAnimationTrackPrefab");
    c->speechAnimationTrackPrefab = r.String("speechAnimationTrackPrefab");
    c->trackRoot = engine::Ref<GameObject>(r.Object("trackRoot"));
    c->ragdollPanel = engine::Ref<GameObject>(r.Object("ragdollPanel"));
    c->fileMenuRoot = engine::Ref<GameObject>(r.Object("fileMenuRoot"));
    c->waitingPanel = engine::Ref<GameObject>(r.Object("waitingPanel"));
    c->trackSpecificsRoot = engine::Ref<GameObject>(r.Object("trackSpecificsRoot"));
    // Pairs the address of each button field with its template key, which repeats the field's
    // name. A new button needs a field in the controller and one entry here.
    const std::pair<engine::Ref<ui::Button>*, const char*> buttons[] = {
        {&c->snapshotButton, "snapshotButton"}, {&c->saveButton, "saveButton"},
        {&c->recordModeButton, "recordModeButton"}, {&c->returnButton, "returnButton"},
        {&c->fileMenuButton, "fileMenuButton"}, {&c->switchToJumpButton, "switchToJumpButton"},
        {&c->switchToStandButton, "switchToStandButton"}, {&c->playButton, "playButton"},
        {&c->resetTimeButton, "resetTimeButton"}, {&c->forwardTimeButton, "forwardTimeButton"},
        {&c->backwardTimeButton, "backwardTimeButton"}, {&c->deleteSelectedButton, "deleteSelectedButton"},
        {&c->trimSelectedHeadButton, "trimSelectedHeadButton"}, {&c->trimSelectedTailButton, "trimSelectedTailButton"},
        {&c->moveToSelectedEndButton, "moveToSelectedEndButton"},
        {&c->moveToSelectedStartButton, "moveToSelectedStartButton"}, {&c->lockTrackButton, "lockTrackButton"},
        {&c->borderTypeButton, "borderTypeButton"}};
    // The binding copies the pair, but field is a pointer, so the assignment still reaches the
    // controller's own member.
    for (auto [field, key] : buttons) *field = r.RefOf<ui::Button>(key);
    // For these three the key lacks the field's "Root" ending: they hold the bare nodes over which
    // the panel makes its controls.
    c->timeCursorRoot = engine::Ref<GameObject>(r.Object("timeCursor"));
    c->inputFieldRoot = engine::Ref<GameObject>(r.Object("inputField"));
    c->textColorDropdownRoot = engine::Ref<GameObject>(r.Object("textColorDropdown"));
}

void BindFileList(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<CustomAnimSelectionUIController>();
    // Both row kinds are stored as template names, while the list root and overlay are nodes
    // already in this template.
    c->fileRowPrefab = r.String("fileRowPrefab");
    c->emptyRowPrefab = r.String("emptyRowPrefab");
    c->fileListRoot = r.Object("fileListRoot");
    c->overlayRoot = r.Object("overlayRoot");
    c->closeButton = r.Get<engine::ui::Button>("closeButton");
}

void BindFileRow(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<AnimationFileRowController>();
    c->nameLabel = r.Get<engine::ui::Text>("nameLabel");
    c->deleteButton = r.Get<engine::ui::Button>("deleteButton");
    // The handle's node must carry a PointerEventDetector, which templates can name because it is
    // registered below.
    c->dragHandle = r.Get<PointerEventDetector>("dragHandle");
    c->visualRoot = r.Object("visualRoot");
}

// What every track's template gives: the strip's section root, the lock indicator, the highlighter and the
// section templates (empty: plain sections).
template <typename Track>
Track* AddTrack(GameObject& node, const UiRefs& r) {
    // Works for any Track type that has the six fields set here. The typed pointer is returned so
    // that the caller can go on to set the recorder fields, whose names and number differ between
    // tracks.
    auto* c = node.AddComponent<Track>();
    c->sectionRoot = engine::Ref<GameObject>(r.Object("sectionRoot"));
    c->lockIndicator = engine::Ref<GameObject>(r.Object("lockIndicator"));
    c->highlighter = engine::Ref<GameObject>(r.Object("highlighter"));
    c->sectionTemplate = r.String("sectionTemplate");
    c->repeatMarkerTemplate = r.String("repeatMarkerTemplate");
    c->mirrorMarkerTemplate = r.String("mirrorMarkerTemplate");
    return c;
}

// Registers the recorders, the track controllers that refer to them, and the track templates. A
// new kind of track needs an entry in each group.
void RegisterTracks() {
    // The recorders take nothing from the template, so their UiRefs parameter is left unnamed.
    RegisterUiComponent("AngleAnimRecorder", [](GameObject& node, const UiRefs&) { node.AddComponent<AngleAnimRecorder>(); });
    RegisterUiComponent("FlipAnimRecorder", [](GameObject& node, const UiRefs&) { node.AddComponent<FlipAnimRecorder>(); });
    RegisterUiComponent("SpeechAnimRecorder", [](GameObject& node, const UiRefs&) { node.AddComponent<SpeechAnimRecorder>(); });
    RegisterUiComponent("HingeAnimationTrackController", [](GameObject& node, const UiRefs& r) {
        // The track doesn't create its recorder; it refers to one that the template carries under
        // this key.
        AddTrack<HingeAnimationTrackController>(node, r)->hingeAnim = r.RefOf<AngleAnimRecorder>("hingeAnim");
    });
    RegisterUiComponent("LimbAnimationTrackController", [](GameObject& node, const UiRefs& r) {
        // A limb records its two joints separately, so it needs two angle recorders where a hinge
        // track needs one.
        auto* c = AddTrack<LimbAnimationTrackController>(node, r);
        c->upperAnim = r.RefOf<AngleAnimRecorder>("upperAnim");
        c->lowerAnim = r.RefOf<AngleAnimRecorder>("lowerAnim");
    });
    RegisterUiComponent("FlipAnimationTrackController", [](GameObject& node, const UiRefs& r) {
        AddTrack<FlipAnimationTrackController>(node, r)->flipAnim = r.RefOf<FlipAnimRecorder>("flipAnim");
    });
    RegisterUiComponent("SpeechAnimationTrackController", [](GameObject& node, const UiRefs& r) {
        AddTrack<SpeechAnimationTrackController>(node, r)->speechAnim = r.RefOf<SpeechAnimRecorder>("speechAnim");
    });
    // Five templates use four controllers, since head and body are both hinge tracks.
    for (const char* t : {"UI/CustomAnimTrackHead", "UI/CustomAnimTrackBody", "UI/CustomAnimTrackLimb",
                          "UI/CustomAnimTrackFlip", "UI/CustomAnimTrackSpeech"})
        RegisterUiTemplate(t);
}

}  // namespace

// Entry point that makes the names and templates known. The strings passed here are what templates
// must spell exactly.
void RegisterCustomAnimTemplates() {
    RegisterTracks();
    RegisterUiComponent("CustomAnimEditingUIController", BindEditor);
    RegisterUiTemplate("UI/CustomAnimEditor");
    RegisterUiComponent("JointConstraints", BindJoint);
    // DragFollower has no template values, so a lambda that only adds it is enough.
    RegisterUiComponent("DragFollower", [](GameObject& node, const UiRefs&) { node.AddComponent<DragFollower>(); });
    RegisterUiComponent("RagdollHingeController", BindHinge);
    RegisterUiComponent("RagdollLimbController", BindLimb);
    RegisterUiComponent("RagdollSpeechController", BindSpeech);
    RegisterUiComponent("RagdollUIController", BindRagdoll);
    RegisterUiComponent("PointerEventDetector",
                        [](GameObject& node, const UiRefs&) { node.AddComponent<PointerEventDetector>(); });
    RegisterUiComponent("CustomAnimSelectionUIController", BindFileList);
    RegisterUiComponent("AnimationFileRowController", BindFileRow);
    // The remaining templates: the puppet with its handle, and the file list with its rows.
    for (const char* t : {"UI/CustomAnimRagdoll", "UI/CustomAnimRagdollHandle", "UI/CustomAnimFileList",
                          "UI/CustomAnimFileRow", "UI/CustomAnimFileRowSpace"})
        RegisterUiTemplate(t);
}

}  // namespace game
