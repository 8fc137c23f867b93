#pragma once
// The crafting-hint book: for one subject object, one row per crafting rule, either what can be done with the
// object (the use view: the other ingredient and the result) or how it is made (the creation view: the two
// ingredients). Every object shown is a real instance of the catalogue, made in the book's own one-cell world
// map and drawn into its paper button; tapping one makes it the new subject in the creation view, and the
// header's back button walks back through the subjects seen. The panel slides in from the left in landscape
// and from the bottom in portrait and moves the camera so that the player stays in the free part of the
// screen. Rows come one per frame from a queue and are pooled, never destroyed.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RendererView.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "world/EPickedLocation.h"
#include "world/TransitionData.h"

namespace game {

class ObjectController;
class TransitionPreviewController;
class WorldMap;
class WorldViewer;

// A button that also tells whether it is held down now.
class TransButton : public engine::ui::Button {
public:
    bool pressed() const { return isPressed() && IsInteractable(); }
};

// One object on a paper button (or a label on a flat paper for the ids that are not objects).
class TransElementController : public engine::Component {
public:
    // ---- set in the template
    engine::Ref<engine::ui::RectTransform> unpressedObjectRect, pressedObjectRect;
    engine::Ref<engine::ui::Text> descText;
    engine::Ref<engine::ui::Image> buttonImage;
    std::vector<engine::Sprite> unpressedButtons, pressedButtons, flatPapers;
    // The node that draws the preview object.
    engine::Ref<engine::ui::RendererView> objectView;

    engine::Event<int> clickedEvent;  // the shown object's id

    void Awake() override;
    void LateUpdate() override;

    // The header's form: a button when clickable; without an object logs an error and leaves the caption.
    void Display(int id, TransitionPreviewController& browser, bool clickable);
    // The row form: ids that are not objects show their labels on a flat paper.
    void Display(int id, bool isActor, TransitionPreviewController& browser, bool eventually);
    void DisplayNothing();
    void SetButtonImages(bool clickable);
    void SetDescription(const std::string& text, bool eventually);
    void Clear(TransitionPreviewController& browser);
    void OnButtonClicked();

    ObjectController* previewObj() const;
    int shownId() const { return m_shownId; }
    bool isButton() const { return m_isButton; }
    TransButton* button() const { return m_button.get(); }
    engine::Vec2 offset() const { return m_offset; }
    // The label shown for an id that is not an object.
    static std::string Label(int id, bool isActor);

private:
    bool ShowObject(int id, TransitionPreviewController& browser, bool eventually);

    engine::Ref<ObjectController> m_previewObj;
    engine::Vec2 m_offset{};
    engine::Ref<TransButton> m_button;
    bool m_isButton = false;
    int m_paper = 0;
    int m_shownId = 0;
    engine::Subscription m_click;
};

// One rule: two elements with a plus sign or an arrow between them.
class TransQuaterController : public engine::Component {
public:
    // ---- set in the template
    std::string elementTemplate;
    engine::Ref<engine::GameObject> elementRoot;
    engine::Ref<engine::ui::Image> leftImage, rightImage;
    std::vector<engine::Sprite> rightArrows, plusSigns;

    void Init(TransitionPreviewController& browser);
    void Display(const TransitionData& rule, int subjectId, EPickedLocation location);
    void Clear();
    static void SetRandomSprite(engine::ui::Image* image, const std::vector<engine::Sprite>& sprites);
    void OnElementClicked(int id);

    TransElementController* sourceElement() const { return m_sourceElement.get(); }
    TransElementController* resultElement() const { return m_resultElement.get(); }

private:
    engine::Ref<TransElementController> m_sourceElement, m_resultElement;
    engine::SubscriptionSet m_subs;
    TransitionPreviewController* m_parent = nullptr;
};

// The subject at the top: its element, its title, an arrow and the back button.
class TransHeaderController : public engine::Component {
public:
    // ---- set in the template
    engine::Ref<TransElementController> subjectElement;
    engine::Ref<engine::ui::Text> headerText;
    engine::Ref<engine::ui::Image> arrowImage;
    engine::Ref<engine::ui::Button> goBackButton;

    engine::Event<> goBackClicked;

    void Awake() override;
    void Init(TransitionPreviewController& browser) { m_parent = &browser; }
    void Display(int id, EPickedLocation location);
    void Clear();
    void SetupIndicatorImage(bool on, EPickedLocation location);
    void SetupButton(EPickedLocation location);
    void OnSubjectClicked(int id);
    void OnBackButtonClicked();

private:
    TransitionPreviewController* m_parent = nullptr;
    engine::SubscriptionSet m_subs;
};

class TransitionPreviewController : public engine::Component {
public:
    struct HistoryPoint {
        int32_t objectId = 0;
        EPickedLocation location = EPickedLocation::HandHeld;
    };
    static constexpr float kUIMoveTime = 0.5f;

    // ---- set in the template
    std::string transQuaterTemplate, landscapeHeaderTemplate, portraitHeaderTemplate;
    engine::Ref<WorldMap> previewWorld;
    engine::Ref<engine::GameObject> objectRoot, activeQuaterRoot, disabledQuaterRoot, headerRoot;
    engine::Ref<engine::ui::RectTransform> uiPanel;
    engine::Ref<engine::ui::ScrollRect> scrollRect;
    engine::Ref<engine::AudioSource> clickAudio;
    float rowHeight = 200;  // the height of a row, the landscape list's bottom padding

    void Awake() override;
    void Start() override;
    void Update() override;

    void Display(int32_t srcObjId, EPickedLocation loc);
    bool visible() const { return m_currVisible; }
    void SetVisible(bool v);
    bool landscape() const { return m_landscape; }
    void SetLandscape(bool b);
    void SetViewer(WorldViewer* viewer);

    // A preview instance of the id (none for -1, 0 and ids that name nothing), with its size and the offset of
    // its visual centre from its position.
    ObjectController* CreatePreviewObject(int objectId, engine::Vec2& wdSize, engine::Vec2& offset);
    void ReleasePreviewObject(engine::Ref<ObjectController>& obj);
    void OnGoBackClicked();
    void PlayClick();

    // ---- views
    int32_t subjectId() const { return m_srcObjId; }
    EPickedLocation subjectLocation() const { return m_srcObjLoc; }
    bool active() const { return m_delayed.has_value(); }
    size_t pendingCount() const { return m_delayed ? m_delayed->size() : 0; }
    const std::vector<engine::Ref<TransQuaterController>>& actives() const { return m_actives; }
    size_t idleCount() const { return m_idles.size(); }
    const std::vector<HistoryPoint>& history() const { return m_history; }
    TransHeaderController* header() const { return m_currHeader.get(); }
    float uiOffset() const { return m_uiOffset; }
    // The rules the current subject shows, in order (what the queue was filled with).
    std::vector<TransitionData> SelectedRules() const;

private:
    void Activate(bool on);
    void PopulateDelayedQueue();
    std::vector<TransitionData> SelectRules();
    void ClearActives();
    TransQuaterController* NewActiveQuater();
    void SetupHeader(const std::string& headerTemplate);
    void SetupLandscapeMode(float top, float width, float extraW);
    void SetupPortraitMode(float height, float extraH);
    engine::Vec2 CalculateAnchoredPos(float fraction) const;
    void OffsetViewer();
    bool PassesValidity(const TransitionData& r) const;
    bool PassesCreation(const TransitionData& r) const;

    std::vector<engine::Ref<TransQuaterController>> m_actives, m_idles;
    std::optional<std::deque<TransitionData>> m_delayed;
    int32_t m_srcObjId = 0;
    EPickedLocation m_srcObjLoc = EPickedLocation::HandHeld;
    bool m_lastVisible = false, m_currVisible = false;
    float m_uiOffset = 1;
    engine::Ref<WorldViewer> m_viewer;
    bool m_landscape = true;
    engine::Ref<TransHeaderController> m_currHeader;
    std::vector<HistoryPoint> m_history;
    bool m_doTrack = true;
    std::vector<TransitionData> m_selected;
};

// Registers the book's components with the interface templates and its templates.
void RegisterTransitionBrowserTemplates();

}  // namespace game
