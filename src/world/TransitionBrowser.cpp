/*
 * Runs a sliding panel that lists the transitions an object is used in, or those that create it. A
 * subject given to the panel's Display goes through SelectRules, which filters the hints and
 * removes repeats, into a queue from which Update builds one row per frame. Rows and header show
 * their objects through elements, and a click on one leads back to the panel's Display, with a
 * history for the way back. Preview objects are borrowed from the catalogue, so each element must
 * be cleared to return its own. The last part binds these components to template nodes.
 */
#include "world/TransitionBrowser.h"

#include <algorithm>
#include <random>
#include <set>
#include <unordered_set>

#include "core/CultureManager.h"
#include "core/GlobalSettingsManager.h"
#include "core/ui/UiTemplate.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/ui/Templates.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/TransitionManager.h"
#include "world/WorldMap.h"
#include "world/WorldViewer.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vec2;
namespace ui = engine::ui;

// The preview objects lie here, out of every camera's view; the book draws them into its papers.
constexpr float kPreviewPlace = -100000;

// One generator for the whole file, seeded on first use; it only varies papers and signs.
std::mt19937& Rng() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

// The range is inclusive, hence n - 1, which would wrap round for n = 0. The 0 returned then is no
// valid index, so callers check for an empty list before using it.
int RandomIndex(size_t n) { return n == 0 ? 0 : int(std::uniform_int_distribution<size_t>(0, n - 1)(Rng())); }

ObjectManager* Catalogue() { return ObjectManager::singleton(); }

// The kind behind an id; -1 and 0 are their own.
int Orig(int id) {
    if (id <= 0) return id;
    auto* m = Catalogue();
    // Without a catalogue a positive id becomes -1, and so has no definition in OrigDef.
    return m ? m->GetOriginalObjectId(id) : -1;
}

// The definition of exactly this id, whereas OrigDef goes to the kind behind it first.
const ObjectRawData* Def(int id) {
    if (id <= 0) return nullptr;
    auto* m = Catalogue();
    return m ? m->GetPrototypeRawData(id) : nullptr;
}

// The definition of an id's kind.
const ObjectRawData* OrigDef(int id) { return id > 0 ? Def(Orig(id)) : nullptr; }

// Without a manager every id is equally unreachable, so no depth comparison finds one deeper than
// another.
int Depth(int id) {
    auto* t = TransitionManager::singleton();
    return t ? t->GetObjectDepth(id) : TransitionManager::kUnreachable;
}

// The list grows along the axis it scrolls.
void FitContent(ui::RectTransform& content, bool horizontal) {
    // The orientation can change many times, so the fitter is added once and then reused.
    auto* fit = content.gameObject().GetComponent<ui::ContentSizeFitter>();
    if (!fit) fit = content.gameObject().AddComponent<ui::ContentSizeFitter>();
    using F = ui::ContentSizeFitter::Fit;
    fit->horizontalFit = horizontal ? F::PreferredSize : F::Unconstrained;
    fit->verticalFit = horizontal ? F::Unconstrained : F::PreferredSize;
}

std::string TrimmedName(const ObjectRawData* def) { return def ? ObjectManager::TrimComments(def->description) : ""; }

}  // namespace

// ---------------------------------------------------------------- element

void TransElementController::Awake() {
    m_button = Ref<TransButton>(gameObject().GetComponent<TransButton>());
    if (auto* b = m_button.get()) {
        // The button must not restyle itself on a press: LateUpdate swaps the paper sprites
        // instead.
        b->transition = ui::Selectable::Transition::None;
        m_click = b->onClick().Subscribe([this] { OnButtonClicked(); });
    }
}

ObjectController* TransElementController::previewObj() const { return m_previewObj.get(); }

// Names the ids that have no object. Their meaning depends on the side: -1 is time as an actor and
// bare ground as a target, 0 is the bare hand or the mouth.
std::string TransElementController::Label(int id, bool isActor) {
    if (id == -1) return Tr::ui(isActor ? "Time" : "Bare ground");
    if (id == 0) return Tr::ui(isActor ? "Bare hand" : "Mouth");
    return isActor ? Tr::ui("Unknown") : "Shouldn't happen";
}

// Creates the preview and fits it to the paper. A false return has changed nothing, so the caller
// can fall back to a label. A preview already held would be overwritten without being released, so
// Clear has to come first: rows are cleared when they are put aside, the header before each
// display.
bool TransElementController::ShowObject(int id, TransitionPreviewController& browser, bool eventually) {
    Vec2 size, offset;
    auto* obj = browser.CreatePreviewObject(id, size, offset);
    if (!obj) return false;
    m_previewObj = Ref<ObjectController>(obj);
    m_shownId = id;
    // 150 is the upper limit, and the tighter side decides: a 2 by 0.5 object on a 120 by 120
    // anchor allows 60 and 240, so it gets 60. A side of zero length sets no limit and is never
    // divided by.
    float scale = 150;
    if (auto* anchor = unpressedObjectRect.get()) {
        const Vec2 a = anchor->size();
        if (size.x > 0) scale = std::min(scale, a.x / size.x);
        if (size.y > 0) scale = std::min(scale, a.y / size.y);
    }
    obj->gameObject().SetLocalScale({scale, scale, 1});
    // CreatePreviewObject measured the offset at scale 1, while LateUpdate needs it at the shown
    // size.
    m_offset = offset * scale;
    if (auto* view = objectView.get()) view->target = Ref<GameObject>(&obj->gameObject());
    SetDescription(Tr::objects(TrimmedName(&obj->rawData())), eventually);
    return true;
}

// For an ingredient or result: an id that yields no object gets a text label on flat paper and
// cannot be clicked.
void TransElementController::Display(int id, bool isActor, TransitionPreviewController& browser, bool eventually) {
    if (!ShowObject(id, browser, eventually)) {
        m_shownId = id;
        SetDescription(Label(id, isActor), false);
        SetButtonImages(false);
        return;
    }
    SetButtonImages(true);
}

// For the header's subject, which has to be a real object. There is no label to fall back on, so a
// failure is logged and only the paper is set.
void TransElementController::Display(int id, TransitionPreviewController& browser, bool clickable) {
    SetButtonImages(clickable);
    if (id <= 0 || !OrigDef(id) || !ShowObject(id, browser, false)) {
        engine::LogError("ObjectId MUST be valid here!");
        return;
    }
}

void TransElementController::DisplayNothing() {
    m_shownId = 0;
    SetDescription(Tr::ui("Nothing"), false);
    SetButtonImages(false);
}

// Picks the paper once per display and remembers its index, which refers to unpressedButtons for a
// button and to flatPapers otherwise. An element asked to be clickable but without button sprites
// becomes flat paper.
void TransElementController::SetButtonImages(bool clickable) {
    m_isButton = clickable && !unpressedButtons.empty();
    if (m_isButton) m_paper = RandomIndex(unpressedButtons.size());
    else m_paper = RandomIndex(flatPapers.size());
    if (auto* b = m_button.get()) b->interactable = m_isButton;
    if (auto* img = buttonImage.get()) {
        img->SetEnabled(true);
        if (m_isButton) img->sprite = unpressedButtons[size_t(m_paper)];
        else if (!flatPapers.empty()) img->sprite = flatPapers[size_t(m_paper)];
    }
}

void TransElementController::SetDescription(const std::string& text, bool eventually) {
    auto* t = descText.get();
    if (!t) return;
    const std::string& lang = GlobalSettingsManager::instance().firstLanguage();
    // Korean shares the wider line spacing with Chinese and Japanese but is not sent through
    // CJLangReformat.
    t->lineSpacing = lang == "zh" || lang == "ja" || lang == "ko" ? 1.f : 0.8f;
    std::string shown = lang == "zh" || lang == "ja" ? CultureManager::CJLangReformat(text, 8, 3, " ") : text;
    // Added after the reformatting, so the suffix is not rearranged with the name.
    if (eventually) shown += " " + Tr::ui("(Eventually)");
    t->text = shown;
}

void TransElementController::Clear(TransitionPreviewController& browser) {
    if (auto* obj = m_previewObj.get()) {
        // Undoes the scale set by ShowObject before the object goes back to the catalogue.
        obj->gameObject().SetLocalScale({1, 1, 1});
        browser.ReleasePreviewObject(m_previewObj);
    }
    m_previewObj = {};
    if (auto* view = objectView.get()) view->target = {};
    if (auto* img = buttonImage.get()) img->SetEnabled(false);
    if (auto* t = descText.get()) t->text.clear();
    m_shownId = 0;
}

void TransElementController::OnButtonClicked() {
    // Raises the id of the object actually shown; a label has no preview and so raises nothing.
    if (auto* obj = m_previewObj.get()) clickedEvent.Raise(obj->id());
}

void TransElementController::LateUpdate() {
    auto* b = m_button.get();
    // Flat paper counts as pressed and therefore uses the pressed anchor all the time.
    const bool down = !m_isButton || (b && b->pressed());
    if (auto* img = buttonImage.get(); img && m_isButton && size_t(m_paper) < unpressedButtons.size()) {
        // The same index serves both lists, so the pressed sprites are used only when there is one
        // for each unpressed sprite.
        const auto& pressedList = pressedButtons.size() == unpressedButtons.size() ? pressedButtons : unpressedButtons;
        img->sprite = down ? pressedList[size_t(m_paper)] : unpressedButtons[size_t(m_paper)];
    }
    auto* view = objectView.get();
    auto* anchor = (down ? pressedObjectRect : unpressedObjectRect).get();
    if (!view || !anchor) return;
    auto* rt = view->rectTransform();
    if (!rt) return;
    // The view takes over the whole layout of the current anchor, so the object moves with the
    // paper when it is pressed.
    rt->anchorMin = anchor->anchorMin;
    rt->anchorMax = anchor->anchorMax;
    rt->pivot = anchor->pivot;
    rt->anchoredPosition = anchor->anchoredPosition;
    rt->sizeDelta = anchor->sizeDelta;
    // The object's visual centre sits on the anchor's centre.
    const engine::Rect r = anchor->rect();
    // m_offset leads from the object's origin to the centre of its bounds: a centre of (60, 60)
    // and an offset of (0, 15) put the origin at (60, 45).
    view->at = r.center() - m_offset;
}

// ---------------------------------------------------------------- row

void TransQuaterController::SetRandomSprite(ui::Image* image, const std::vector<engine::Sprite>& sprites) {
    if (!image || sprites.empty()) return;
    image->sprite = sprites[size_t(RandomIndex(sprites.size()))];
}

// Creates the two elements and listens to their clicks. A slot that is already filled is left
// alone, so a second call adds neither elements nor subscriptions.
void TransQuaterController::Init(TransitionPreviewController& browser) {
    m_parent = &browser;
    auto* root = elementRoot.get();
    if (!root) root = gameObjectPtr();
    auto make = [&](Ref<TransElementController>& slot, int siblingIndex) {
        if (slot) return;
        auto* o = ui::InstantiateUnder(elementTemplate, root);
        auto* e = o ? o->GetComponentInChildren<TransElementController>(true) : nullptr;
        if (!e) {
            engine::LogError("Transition row: the element template " + elementTemplate + " makes no element");
            return;
        }
        if (siblingIndex >= 0) o->SetSiblingIndex(siblingIndex);
        slot = Ref<TransElementController>(e);
        m_subs += e->clickedEvent.Subscribe([this](int id) { OnElementClicked(id); });
    };
    // The row reads: left image, source, right image, result.
    const int afterLeft = leftImage ? leftImage->gameObject().siblingIndex() + 1 : 0;
    make(m_sourceElement, afterLeft);
    // -1 skips the move, so the result stays where InstantiateUnder placed it.
    make(m_resultElement, -1);
}

void TransQuaterController::OnElementClicked(int id) {
    if (!m_parent) return;
    // Opens the creation view of the clicked object. This clears and shelves the very row that is
    // handling the click; rows are pooled, not destroyed, so the handler can still go on to the
    // sound.
    m_parent->Display(id, EPickedLocation::Ingredient);
    m_parent->PlayClick();
}

void TransQuaterController::Clear() {
    // Elements hand their previews back through the browser, so before Init there is nothing to
    // clear.
    if (!m_parent) return;
    if (auto* e = m_sourceElement.get()) e->Clear(*m_parent);
    if (auto* e = m_resultElement.get()) e->Clear(*m_parent);
}

// In the creation view the header shows the product, so the row shows both ingredients. Otherwise
// the header shows one ingredient, and the row shows the other one and the result.
void TransQuaterController::Display(const TransitionData& rule, int subjectId, EPickedLocation location) {
    auto* src = m_sourceElement.get();
    auto* res = m_resultElement.get();
    if (!m_parent || !src || !res) return;
    TransitionPreviewController& b = *m_parent;
    // Kinds are used for comparing, so that variants of one object count as equal; the elements
    // still receive the rule's own ids.
    const int oA = Orig(rule.oriActor), oT = Orig(rule.oriTarget), oNA = Orig(rule.newActor),
              oNT = Orig(rule.newTarget);
    if (location == EPickedLocation::Ingredient) {
        if (auto* l = leftImage.get()) l->gameObject().SetActive(false);
        if (auto* r = rightImage.get()) {
            r->gameObject().SetActive(true);
            SetRandomSprite(r, plusSigns);
        }
        // The target comes first here, so the row reads as the object plus Time.
        if (oA == -1 && oNA == 0) {  // a rule of time
            src->Display(rule.oriTarget, false, b, false);
            res->Display(rule.oriActor, true, b, false);
        } else {
            src->Display(rule.oriActor, true, b, false);
            res->Display(rule.oriTarget, false, b, false);
        }
        return;
    }
    if (auto* l = leftImage.get()) {
        l->gameObject().SetActive(true);
        SetRandomSprite(l, plusSigns);
    }
    if (auto* r = rightImage.get()) {
        r->gameObject().SetActive(true);
        SetRandomSprite(r, rightArrows);
    }
    const ObjectRawData* actorDef = OrigDef(oA);
    // The other ingredient.
    if (oA == Orig(subjectId)) {
        // Eating is stored as use on -1 that leaves 0. Passing 0 as the target makes the label say
        // Mouth, where -1 would say Bare ground.
        if (oT == -1 && oNT == 0 && actorDef && actorDef->foodValue >= 1)
            src->Display(0, false, b, false);  // the mouth
        else
            src->Display(rule.oriTarget, false, b, false);
    } else {
        src->Display(rule.oriActor, true, b, false);
    }
    // The result.
    const bool actorChanged = oNA >= 1 && oNA != oA;
    const bool targetChanged = oNT >= 1 && oNT != oT;
    // If one result has no definition, the other side is shown, whatever it is.
    if (rule.newActor > 0 && !OrigDef(rule.newActor)) {
        res->Display(rule.newTarget, false, b, false);
    } else if (rule.newTarget > 0 && !OrigDef(rule.newTarget)) {
        res->Display(rule.newActor, true, b, false);
    } else if (actorChanged && targetChanged) {
        // Both sides changed but there is room for one. The new actor wins if the hand was bare or
        // it is deeper than the old actor, then the new target if deeper than the old target, then
        // the deeper of the two, with a tie going to the target. With actor depths 3 to 2 and
        // target depths 4 to 5 the new target is shown.
        if (oA == 0 || Depth(oNA) > Depth(oA))
            res->Display(rule.newActor, true, b, false);
        else if (Depth(oNT) > Depth(oT))
            res->Display(rule.newTarget, false, b, false);
        else if (Depth(oNA) > Depth(oNT))
            res->Display(rule.newActor, true, b, false);
        else
            res->Display(rule.newTarget, false, b, false);
    } else if (targetChanged) {
        res->Display(rule.newTarget, false, b, false);
    } else if (actorChanged) {
        res->Display(rule.newActor, true, b, false);
    } else if (oNT >= 1) {
        // Neither side became another kind, but the target is still there, so it stands as the
        // result.
        res->Display(rule.newTarget, false, b, false);
    } else {
        // A food with uses left, eaten from the hand: what its last use turns into.
        const TransitionData* last = nullptr;
        auto* m = Catalogue();
        auto* t = TransitionManager::singleton();
        if (m && t && oA >= 1 && oT == -1 && actorDef && actorDef->foodValue >= 1 && oA == oNA &&
            actorDef->numUses >= 2)
            last = t->GetTransFromSource(m->GetLastUseDummyId(oA), -1);
        // The last argument adds the "(Eventually)" suffix, as this outcome comes only with the
        // final use.
        if (last && last->newActor >= 1)
            res->Display(last->newActor, true, b, true);
        else if (last && last->newTarget >= 1)
            res->Display(last->newTarget, false, b, true);
        else
            res->DisplayNothing();
    }
}

// ---------------------------------------------------------------- header

void TransHeaderController::Awake() {
    if (auto* b = goBackButton.get()) m_subs += b->onClick().Subscribe([this] { OnBackButtonClicked(); });
    if (auto* e = subjectElement.get()) m_subs += e->clickedEvent.Subscribe([this](int id) { OnSubjectClicked(id); });
}

void TransHeaderController::Display(int id, EPickedLocation location) {
    // 0 stands for no subject, as it does for the panel's m_srcObjId.
    if (id == 0) {
        Clear();
        return;
    }
    auto* e = subjectElement.get();
    if (e && m_parent) {
        // Returns the previous subject's preview before ShowObject replaces the reference to it.
        e->Clear(*m_parent);
        // Clicking the subject opens its creation view, so it is no button when that view is
        // already open.
        e->Display(id, *m_parent, location != EPickedLocation::Ingredient);
        if (auto* obj = e->previewObj()) obj->SetHighlighted(-2);
    }
    const ObjectRawData* def = OrigDef(id);
    const std::string name = Tr::objects(TrimmedName(def));
    std::string pattern;
    // Only the kind itself, with a map chance above zero, is called a natural resource; a variant
    // id of the same kind still gets the "Create" text.
    if (location == EPickedLocation::Ingredient)
        pattern = Orig(id) == id && def && def->mapChance > 0 ? Tr::ui("{0:object name} is a natural resource")
                                                              : Tr::ui("Create {0:object name}");
    else
        pattern = Tr::ui("Use {0:object name}");
    if (auto* t = headerText.get()) t->text = CultureManager::Format(pattern, {name});
    SetupIndicatorImage(true, location);
    SetupButton(location);
}

// Falls back to the HandHeld state, in which both the arrow and the back button are hidden.
void TransHeaderController::Clear() {
    if (auto* e = subjectElement.get(); e && m_parent) e->Clear(*m_parent);
    if (auto* t = headerText.get()) t->text.clear();
    SetupIndicatorImage(false, EPickedLocation::HandHeld);
    SetupButton(EPickedLocation::HandHeld);
}

void TransHeaderController::SetupIndicatorImage(bool on, EPickedLocation location) {
    if (auto* a = arrowImage.get()) a->gameObject().SetActive(on && location == EPickedLocation::Ingredient);
}

void TransHeaderController::SetupButton(EPickedLocation location) {
    if (auto* b = goBackButton.get()) b->gameObject().SetActive(location == EPickedLocation::Ingredient);
}

void TransHeaderController::OnSubjectClicked(int id) {
    if (!m_parent) return;
    m_parent->Display(id, EPickedLocation::Ingredient);
    m_parent->PlayClick();
}

void TransHeaderController::OnBackButtonClicked() {
    goBackClicked.Raise();
    if (m_parent) m_parent->PlayClick();
}

// ---------------------------------------------------------------- panel

void TransitionPreviewController::Awake() {
    if (auto* w = previewWorld.get()) w->InitDimension(1);
    // Shelved rows are parented under this node, so switching it off hides them all.
    if (auto* idle = disabledQuaterRoot.get()) idle->SetActive(false);
    if (auto* root = objectRoot.get()) root->SetPosition({kPreviewPlace, kPreviewPlace, 0});
    // 1 is fully slid out and 0 fully open. With both visibility flags equal, Update starts no
    // slide.
    m_uiOffset = 1;
    m_lastVisible = m_currVisible = false;
}

void TransitionPreviewController::Start() {
    // Without a viewer there is no orientation to ask for, so landscape is assumed; SetViewer has
    // otherwise laid the panel out already.
    if (!m_viewer) SetLandscape(true);
    if (auto* panel = uiPanel.get()) panel->anchoredPosition = CalculateAnchoredPos(m_uiOffset);
}

void TransitionPreviewController::PlayClick() {
    if (auto* a = clickAudio.get(); a && a->clip) a->PlayOneShot(a->clip);
}

void TransitionPreviewController::SetViewer(WorldViewer* viewer) {
    m_viewer = Ref<WorldViewer>(viewer);
    if (viewer) SetLandscape(viewer->isScreenLandScape());
}

// Makes an object the subject and remembers the one it replaces. Going from the uses of A to the
// creation of A and then of B leaves both A entries in the history, newest last. While the panel
// is inactive only the subject is stored, and Activate builds the rows later.
void TransitionPreviewController::Display(int32_t srcObjId, EPickedLocation loc) {
    // No subject yet means a new trail, so older steps are dropped.
    if (m_srcObjId == 0)
        m_history.clear();
    else if (m_doTrack)
        m_history.push_back({m_srcObjId, m_srcObjLoc});
    m_srcObjId = srcObjId;
    m_srcObjLoc = loc;
    if (active()) PopulateDelayedQueue();
}

void TransitionPreviewController::OnGoBackClicked() {
    // The back button shows only in the creation view, reached from a shown subject; an empty history is
    // guarded all the same.
    if (m_history.empty()) return;
    // Copied, because the pop destroys the entry.
    const HistoryPoint p = m_history.back();
    m_history.pop_back();
    // Display would otherwise record the subject being left, and going back twice would swap
    // between the same two.
    m_doTrack = false;
    Display(p.objectId, p.location);
    m_doTrack = true;
}

// Filter for the view of uses: every real ingredient needs a definition. Undefined results drop
// the rule only when both sides have one, since the row can show the other side.
bool TransitionPreviewController::PassesValidity(const TransitionData& r) const {
    if (r.oriActor > 0 && !OrigDef(r.oriActor)) return false;
    if (r.oriTarget > 0 && !OrigDef(r.oriTarget)) return false;
    if (r.newActor > 0 && r.newTarget > 0 && !OrigDef(r.newActor) && !OrigDef(r.newTarget)) return false;
    return true;
}

// Filter for the creation view: drops rules that make the product from something deeper than
// itself.
bool TransitionPreviewController::PassesCreation(const TransitionData& r) const {
    const int a = r.oriActor, t = r.oriTarget;
    // m_srcObjId must be the id the hints were fetched for, which is why SelectRules replaces it
    // before filtering.
    const int p = r.newActor == m_srcObjId ? r.newActor : r.newTarget;
    if ((a > 0 && !OrigDef(a)) || (t > 0 && !OrigDef(t)) || (p > 0 && !OrigDef(p))) return false;
    const int dp = Depth(p);
    // Both the kind and the id itself must be deeper than the product. For a product at depth 3,
    // an actor with 5 and 5 drops the rule, one with 5 and 2 keeps it.
    if (a > 0 && Depth(Orig(a)) > dp && Depth(a) > dp) return false;
    // A target that is no object, such as -1 or 0, never disqualifies a rule, whatever depth is
    // reported for it.
    if (Depth(Orig(t)) > dp && Depth(t) > dp) return t <= 0;
    return true;
}

// Fetches, completes, filters and thins out the rules for the current subject. It can change
// m_srcObjId, so whatever shows the subject must run after it.
std::vector<TransitionData> TransitionPreviewController::SelectRules() {
    std::vector<TransitionData> out;
    auto* transitions = TransitionManager::singleton();
    if (!transitions || m_srcObjId == 0) return out;
    const bool creation = m_srcObjLoc == EPickedLocation::Ingredient;
    // Copies the rules themselves, since the list is edited below and the manager's own must stay
    // as it is. A missing list stays missing.
    auto copy = [](const std::optional<std::vector<const TransitionData*>>& list) {
        std::optional<std::vector<TransitionData>> c;
        if (!list) return c;
        c.emplace();
        for (auto* r : *list) c->push_back(*r);
        return c;
    };
    auto rules = copy(transitions->GetHintables(m_srcObjId, !creation));
    const ObjectRawData* def = OrigDef(m_srcObjId);
    if (!creation && def && def->foodValue > 0) {
        // Looks for a rule in which an object is used on -1 and leaves no target, the stored form
        // of eating.
        const bool eaten = rules && std::any_of(rules->begin(), rules->end(), [](const TransitionData& r) {
                               return r.oriActor > 0 && r.oriTarget == -1 && r.newTarget == 0;
                           });
        if (!eaten) {
            if (!rules) rules.emplace();
            // Food without such a rule gets one made up, with nothing left on either side. It goes
            // first, so it heads the list and wins against later rules with the same ingredients.
            rules->insert(rules->begin(), TransitionData{m_srcObjId, -1, 0, 0, false, false, false});
        }
    }
    if (creation) {
        // An object with several uses may have creation rules only for its full-use id. When its
        // own id yields none and it does not occur naturally, the subject switches to that id, for
        // the filter and the header as well.
        if ((!rules || rules->empty()) && def && def->mapChance <= 0 && def->numUses > 1) {
            if (auto* m = Catalogue()) m_srcObjId = m->GetFullUseDummyId(Orig(m_srcObjId));
            rules = copy(transitions->GetHintables(m_srcObjId, false));
        }
        if (rules) std::erase_if(*rules, [this](const TransitionData& r) { return !PassesCreation(r); });
    } else if (rules) {
        std::erase_if(*rules, [this](const TransitionData& r) { return !PassesValidity(r); });
    }
    if (!rules) return out;
    // The first rule of each ingredient pair, and of each pair of ingredient names, wins.
    std::unordered_set<uint64_t> keys;
    std::set<std::string> names;
    for (const auto& r : *rules) {
        const int x = Orig(r.oriActor), y = Orig(r.oriTarget);
        // Ordering the pair makes the key independent of roles: 5 used on 9 and 9 used on 5 both
        // give 5 and 9, hence one row. The cast to 32 bits keeps a negative id inside its own half
        // of the key.
        const int lo = std::min(x, y), hi = std::max(x, y);
        const uint64_t key = (uint64_t(uint32_t(lo)) << 32) | uint64_t(uint32_t(hi));
        if (!keys.insert(key).second) continue;
        // Ids that are no objects contribute an empty name, so they do not tell two pairs apart
        // here.
        const std::string nameKey = TrimmedName(Def(lo)) + TrimmedName(Def(hi));
        if (!names.insert(nameKey).second) continue;
        out.push_back(r);
    }
    return out;
}

// Replaces the whole list. The rules are selected first because that can change the subject id,
// which the header then shows. The queue must exist: Activate creates it beforehand, and Display
// checks active().
void TransitionPreviewController::PopulateDelayedQueue() {
    m_selected = SelectRules();
    ClearActives();
    for (const auto& r : m_selected) m_delayed->push_back(r);
    if (auto* h = m_currHeader.get()) h->Display(m_srcObjId, m_srcObjLoc);
    if (auto* s = scrollRect.get()) {
        s->StopMovement();
        // One start position serves both the sideways and the upright list.
        s->SetNormalizedPosition({0, 1});
    }
}

std::vector<TransitionData> TransitionPreviewController::SelectedRules() const { return m_selected; }

// Moves every row to the idle pool, drops rules still waiting and empties the header.
void TransitionPreviewController::ClearActives() {
    while (!m_actives.empty()) {
        auto row = m_actives.back();
        m_actives.pop_back();
        if (auto* q = row.get()) {
            // Shelved rows must not keep their previews, so these go back to the catalogue now.
            q->Clear();
            if (auto* idle = disabledQuaterRoot.get()) q->gameObject().SetParent(idle, false);
            m_idles.push_back(row);
        }
    }
    if (m_delayed) m_delayed->clear();
    if (auto* h = m_currHeader.get()) h->Clear();
}

// Takes a row from the pool, skipping any that were destroyed meanwhile, and instantiates one only
// when the pool is used up.
TransQuaterController* TransitionPreviewController::NewActiveQuater() {
    TransQuaterController* q = nullptr;
    while (!q && !m_idles.empty()) {
        q = m_idles.back().get();
        m_idles.pop_back();
    }
    if (!q) {
        auto* o = ui::InstantiateUnder(transQuaterTemplate, activeQuaterRoot.get());
        q = o ? o->GetComponentInChildren<TransQuaterController>(true) : nullptr;
        if (!q) {
            engine::LogError("Transition browser: the row template " + transQuaterTemplate + " makes no row");
            return nullptr;
        }
        // Only for new rows: a pooled one still has its elements and subscriptions.
        q->Init(*this);
    }
    q->gameObject().SetParent(activeQuaterRoot.get(), false);
    // Keeps the rows on screen in the order of the rules.
    q->gameObject().SetAsLastSibling();
    m_actives.emplace_back(q);
    return q;
}

// Makes a still object for display and measures it. The size and the offset from its origin to the
// centre of its bounds hold for scale 1; both stay zero when it has no bounds.
ObjectController* TransitionPreviewController::CreatePreviewObject(int objectId, Vec2& wdSize, Vec2& offset) {
    wdSize = offset = {};
    auto* world = previewWorld.get();
    if (objectId <= 0 || !world || !OrigDef(objectId)) return nullptr;
    ObjectController* obj = world->CreateNewObject(objectId);
    if (!obj) return nullptr;
    GameObject& go = obj->gameObject();
    go.SetParent(objectRoot.get(), false);
    // A plain pose and unit scale come before the measuring, so the bounds are not distorted by an
    // earlier use.
    go.SetLocalPosition({0, 0, 0});
    go.SetLocalScale({1, 1, 1});
    // The bounds of every part, those of each age set too.
    obj->MakeWaitingParts();
    engine::Physics2D::MakeLateColliders(go, true);
    // Every collider is switched on so that the merged bounds cover all parts.
    for (auto* c : go.GetComponentsInChildren<engine::Collider2D>(true)) c->SetEnabled(true);
    if (auto bounds = engine::Physics2D::MergedBounds(go)) {
        wdSize = {bounds->width, bounds->height};
        // The bounds are in world coordinates, far out at the preview place, so the object's
        // position is taken off.
        offset = bounds->center() - go.position().xy();
    }
    obj->SetHighlighted(-1);
    // Only after the measuring, which depends on the colliders.
    obj->SetCollidable(false);
    obj->SetAnimPaused(true);
    return obj;
}

// Gives the object back for reuse instead of destroying it, and empties the caller's reference
// even if the object is already gone.
void TransitionPreviewController::ReleasePreviewObject(Ref<ObjectController>& obj) {
    if (auto* o = obj.get())
        if (auto* m = Catalogue()) m->RecycleObject(o);
    obj = {};
}

void TransitionPreviewController::Activate(bool on) {
    if (on == active()) return;
    if (on) {
        // The queue has to exist before it is filled; on the way out it is dropped only after
        // ClearActives has emptied it.
        m_delayed.emplace();
        PopulateDelayedQueue();
    } else {
        ClearActives();
        m_delayed.reset();
    }
}

// Differing flags mean that a slide is under way. Turning round in the middle keeps them
// different, so the panel runs back from where it is. The content is built as soon as opening
// begins, but Update removes it only once the panel is fully out.
void TransitionPreviewController::SetVisible(bool v) {
    if (v == m_currVisible) return;
    m_lastVisible = m_currVisible;
    m_currVisible = v;
    if (v) Activate(true);
}

void TransitionPreviewController::Update() {
    if (auto* viewer = m_viewer.get(); viewer && viewer->isScreenLandScape() != m_landscape)
        SetLandscape(viewer->isScreenLandScape());
    if (m_lastVisible != m_currVisible) {
        const float dt = engine::Engine::Current().time().deltaTime();
        // Two units per second, so a full slide takes half a second; a frame of 0.1 s moves it by
        // 0.2.
        m_uiOffset = std::clamp(m_uiOffset + (m_currVisible ? -2 : 2) * dt, 0.f, 1.f);
        if (auto* panel = uiPanel.get()) panel->anchoredPosition = CalculateAnchoredPos(m_uiOffset);
        if (!m_currVisible && m_uiOffset >= 1) {
            // Equal flags end the slide.
            m_lastVisible = m_currVisible;
            Activate(false);
        } else if (m_currVisible && m_uiOffset <= 0) {
            m_lastVisible = m_currVisible;
        }
        OffsetViewer();
    }
    if (m_delayed && !m_delayed->empty()) {
        // One row per frame spreads the cost of creating previews. The rule is copied because the
        // pop destroys it.
        const TransitionData rule = m_delayed->front();
        m_delayed->pop_front();
        if (auto* q = NewActiveQuater()) q->Display(rule, m_srcObjId, m_srcObjLoc);
    }
}

// The panel position for a hidden share f: along x in landscape, along y in portrait. A panel 520
// wide at f = 0.5 stands at -260.
Vec2 TransitionPreviewController::CalculateAnchoredPos(float f) const {
    auto* panel = uiPanel.get();
    if (!panel) return {};
    const Vec2 size = panel->size();
    return m_landscape ? Vec2{-size.x * f, 0} : Vec2{0, -size.y * f};
}

void TransitionPreviewController::OffsetViewer() {
    auto* viewer = m_viewer.get();
    auto* own = ui::RectOf(gameObjectPtr());
    if (!viewer || !own) return;
    // The inverse share: a closed panel gives no offset, an open one its full size.
    const Vec2 p = CalculateAnchoredPos(1 - m_uiOffset);
    const Vec2 size = own->size();
    const Vec2 world = viewer->wdSize();
    // Half the covered width is the distance from the middle of the screen to the middle of what
    // stays uncovered. A panel of 520 on a width of 1040, with 10 world units in view, gives -520
    // / 1040 * 10 * 0.5 = -2.5. A size of zero gives no offset instead of a division by zero.
    viewer->SetWdTrackOffset({size.x > 0 ? p.x / size.x * world.x * 0.5f : 0,
                              size.y > 0 ? p.y / size.y * world.y * 0.5f : 0});
}

void TransitionPreviewController::SetLandscape(bool b) {
    m_landscape = b;
    if (b)
        SetupLandscapeMode(100, 520, 0);
    else
        SetupPortraitMode(680, 0);
    // The panel now covers the view along the other axis, so the offset is worked out again.
    OffsetViewer();
}

void TransitionPreviewController::SetupHeader(const std::string& headerTemplate) {
    if (auto* old = m_currHeader.get()) {
        // The subject's preview lies under objectRoot, not under the header, so destroying the
        // header alone would leave it behind.
        old->Clear();
        GameObject::Destroy(old->gameObjectPtr());
    }
    m_currHeader = {};
    auto* parent = headerRoot ? headerRoot.get() : (uiPanel ? uiPanel->gameObjectPtr() : gameObjectPtr());
    auto* o = ui::InstantiateUnder(headerTemplate, parent);
    auto* h = o ? o->GetComponentInChildren<TransHeaderController>(true) : nullptr;
    if (!h) {
        engine::LogError("Transition browser: the header template " + headerTemplate + " makes no header");
        return;
    }
    m_currHeader = Ref<TransHeaderController>(h);
    h->Init(*this);
    h->goBackClicked.Subscribe([this] { OnGoBackClicked(); }).Release();
    // The new header starts blank, so an open panel shows its subject again.
    if (active()) h->Display(m_srcObjId, m_srcObjLoc);
}

// Lays the panel out as a column on the left edge, with the header inside its top and one column
// of rows scrolling vertically.
void TransitionPreviewController::SetupLandscapeMode(float top, float width, float extraW) {
    SetupHeader(landscapeHeaderTemplate);
    auto* panel = uiPanel.get();
    if (!panel) return;
    panel->anchorMin = {0, 0};
    panel->anchorMax = {0, 1};
    panel->pivot = {0, 0};
    // The anchors span the parent's height, so the negative value shortens the panel: 1080 with a
    // top of 100 leaves 980.
    panel->sizeDelta = {width + extraW, -top};
    panel->anchoredPosition = CalculateAnchoredPos(m_uiOffset);
    // Taken before the anchors change, as the header keeps its template height and the list has to
    // leave that much room.
    const float headerH = m_currHeader ? ui::RectOf(m_currHeader->gameObjectPtr())->size().y : 0;
    if (auto* h = m_currHeader.get()) {
        auto* rt = ui::RectOf(h->gameObjectPtr());
        rt->anchorMin = {0, 1};
        rt->anchorMax = {1, 1};
        rt->pivot = {0, 1};
        rt->anchoredPosition = {0, 0};
        rt->sizeDelta = {0, headerH};
    }
    if (auto* s = scrollRect.get()) {
        s->horizontal = false;
        s->vertical = true;
        ui::RectOf(s->gameObjectPtr())->Stretch(0, 0, 0, headerH);
        if (auto* c = s->content.get()) {
            FitContent(*c, false);
            c->anchorMin = {0, 1};
            c->anchorMax = {1, 1};
            c->pivot = {0, 1};
            c->anchoredPosition = {};
            c->sizeDelta = {0, 0};
        }
    }
    if (auto* g = activeQuaterRoot ? activeQuaterRoot->GetComponent<ui::GridLayoutGroup>() : nullptr) {
        g->constraint = ui::GridLayoutGroup::Constraint::FixedColumnCount;
        g->constraintCount = 1;
        // One blank cell below the last row.
        g->padding.bottom = g->cellSize.y;
    }
}

// Lays the panel out as a strip along the bottom edge, with two lines of rows scrolling sideways.
void TransitionPreviewController::SetupPortraitMode(float height, float extraH) {
    SetupHeader(portraitHeaderTemplate);
    auto* panel = uiPanel.get();
    if (!panel) return;
    panel->anchorMin = {0, 0};
    panel->anchorMax = {1, 0};
    panel->pivot = {0, 0};
    panel->sizeDelta = {0, height + extraH};
    panel->anchoredPosition = CalculateAnchoredPos(m_uiOffset);
    if (auto* h = m_currHeader.get()) {
        auto* rt = ui::RectOf(h->gameObjectPtr());
        const float headerH = rt->size().y;
        rt->anchorMin = {0, 1};
        rt->anchorMax = {1, 1};
        // The bottom pivot on the panel's top edge puts the header above the panel, so the list
        // below can fill all of it.
        rt->pivot = {0, 0};
        rt->anchoredPosition = {0, 0};
        rt->sizeDelta = {0, headerH};
    }
    if (auto* s = scrollRect.get()) {
        s->horizontal = true;
        s->vertical = false;
        ui::RectOf(s->gameObjectPtr())->Stretch(0, 0, 0, 0);
        if (auto* c = s->content.get()) {
            FitContent(*c, true);
            c->anchorMin = {0, 0};
            c->anchorMax = {0, 1};
            c->pivot = {0, 1};
            c->anchoredPosition = {};
            c->sizeDelta = {0, 0};
        }
    }
    if (auto* g = activeQuaterRoot ? activeQuaterRoot->GetComponent<ui::GridLayoutGroup>() : nullptr) {
        g->constraint = ui::GridLayoutGroup::Constraint::FixedRowCount;
        g->constraintCount = 2;
        // Takes back the blank cell that the landscape layout may have set on the same grid.
        g->padding.bottom = 0;
    }
}

// ---------------------------------------------------------------- templates

namespace {

// The rect transform of a referenced node.
Ref<ui::RectTransform> RectRef(const UiRefs& r, const std::string& key) {
    auto* o = r.Object(key);
    return Ref<ui::RectTransform>(o ? ui::RectOf(o) : nullptr);
}

void BindElement(GameObject& node, const UiRefs& r) {
    // The controller's Awake looks for a TransButton on its own node, so one is added where the
    // template has none.
    if (!node.GetComponent<TransButton>()) {
        auto* b = node.AddComponent<TransButton>();
        b->targetGraphic = Ref<ui::Graphic>(node.GetComponent<ui::Graphic>());
    }
    auto* c = node.AddComponent<TransElementController>();
    c->unpressedObjectRect = RectRef(r, "unpressedObjectRect");
    c->pressedObjectRect = RectRef(r, "pressedObjectRect");
    c->descText = r.RefOf<ui::Text>("descText");
    c->buttonImage = r.RefOf<ui::Image>("buttonImage");
    c->unpressedButtons = r.Sprites("unpressedButtons");
    c->pressedButtons = r.Sprites("pressedButtons");
    c->flatPapers = r.Sprites("flatPapers");
    if (auto* o = r.Object("objectView")) {
        // A view already on the node is kept, with whatever settings the template gave it.
        auto* v = o->GetComponent<ui::RendererView>();
        if (!v) v = o->AddComponent<ui::RendererView>();
        c->objectView = Ref<ui::RendererView>(v);
    }
}

void BindRow(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<TransQuaterController>();
    c->elementTemplate = r.String("elementTemplate");
    c->elementRoot = Ref<GameObject>(r.Object("elementRoot"));
    c->leftImage = r.RefOf<ui::Image>("leftImage");
    c->rightImage = r.RefOf<ui::Image>("rightImage");
    c->rightArrows = r.Sprites("rightArrows");
    c->plusSigns = r.Sprites("plusSigns");
}

void BindHeader(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<TransHeaderController>();
    c->subjectElement = r.RefOf<TransElementController>("subjectElement");
    c->headerText = r.RefOf<ui::Text>("headerText");
    c->arrowImage = r.RefOf<ui::Image>("arrowImage");
    c->goBackButton = r.RefOf<ui::Button>("goBackButton");
}

void BindBrowser(GameObject& node, const UiRefs& r) {
    GameObject* worldNode = r.Object("previewWorld");
    WorldMap* world = nullptr;
    if (worldNode) {
        world = worldNode->GetComponent<WorldMap>();
        if (!world) world = worldNode->AddComponent<WorldMap>();
    }
    auto* c = node.AddComponent<TransitionPreviewController>();
    c->transQuaterTemplate = r.String("transQuaterTemplate");
    c->landscapeHeaderTemplate = r.String("landscapeHeaderTemplate");
    c->portraitHeaderTemplate = r.String("portraitHeaderTemplate");
    c->previewWorld = Ref<WorldMap>(world);
    c->objectRoot = Ref<GameObject>(r.Object("objectRoot"));
    c->activeQuaterRoot = Ref<GameObject>(r.Object("activeQuaterRoot"));
    c->disabledQuaterRoot = Ref<GameObject>(r.Object("disabledQuaterRoot"));
    c->headerRoot = Ref<GameObject>(r.Object("headerRoot"));
    c->uiPanel = RectRef(r, "uiPanel");
    c->scrollRect = r.RefOf<ui::ScrollRect>("scrollRect");
    // The component's own default stays in force when the template gives no number.
    c->rowHeight = r.Number("rowHeight", c->rowHeight);
    if (auto* o = r.Object("clickAudio")) {
        auto* src = o->GetComponent<engine::AudioSource>();
        if (!src) src = o->AddComponent<engine::AudioSource>();
        const auto clip = r.String("clickClip");
        // Without a clip name nothing is loaded, and PlayClick stays silent unless the source
        // already has a clip.
        if (!clip.empty()) src->clip = engine::AudioSystem::Get().LoadClip(clip);
        c->clickAudio = Ref<engine::AudioSource>(src);
    }
}

}  // namespace

// Ties each component name to the function that binds it, then registers the five templates. The
// names are the link to the template data, so renaming one here alone breaks the binding.
void RegisterTransitionBrowserTemplates() {
    RegisterUiComponent("TransElementController", BindElement);
    RegisterUiComponent("TransQuaterController", BindRow);
    RegisterUiComponent("TransHeaderController", BindHeader);
    RegisterUiComponent("TransitionPreviewController", BindBrowser);
    for (const char* t : {"UI/TransitionPreview", "UI/TransQuater", "UI/TransElement", "UI/TransHeaderLandscape",
                          "UI/TransHeaderPortrait"})
        RegisterUiTemplate(t);
}

}  // namespace game
