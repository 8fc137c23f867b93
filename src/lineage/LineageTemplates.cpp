/*
 * Connects the UI templates of the lineage viewer and the family board to their controllers. A
 * binder receives a template's node and its named references, adds the controller and fills the
 * controller's members by looking those names up. RegisterLineageTemplates enters the binders
 * under their component names and then registers the templates. The strings are the only link
 * between the two sides, so renaming a reference or component means changing the template and this
 * code together.
 */
#include "lineage/LineageTemplates.h"

#include "core/ui/UiTemplate.h"
#include "engine/ui/RendererView.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "lineage/CreateLineageLinkUIController.h"
#include "lineage/FamilyboardPostElement.h"
#include "lineage/FamilyboardUIController.h"
#include "lineage/GenerationRowController.h"
#include "lineage/LineageUIController.h"
#include "lineage/PersonElementController.h"
#include "world/WorldMap.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Ref;
namespace ui = engine::ui;

// LineageUIController::Awake reads several of these references, among them previewWorld,
// objectRoot and treeView, so they have to be filled in before it runs.
void BindViewer(GameObject& node, const UiRefs& r) {
    WorldMap* world = nullptr;
    // An existing WorldMap on the node is reused and one is added only when there is none, so the
    // node does not end up with two. Without the node, `world` stays null and Awake skips the
    // preview setup.
    if (auto* o = r.Object("previewWorld")) {
        world = o->GetComponent<WorldMap>();
        if (!world) world = o->AddComponent<WorldMap>();
    }
    ui::RendererView* view = nullptr;
    if (auto* o = r.Object("treeView")) {
        view = o->GetComponent<ui::RendererView>();
        if (!view) view = o->AddComponent<ui::RendererView>();
    }
    auto* c = node.AddComponent<LineageUIController>();
    // The templates for cards and rows are kept by name, not as objects; the controller
    // instantiates them when it needs a new card or row.
    c->personTemplate = r.String("personTemplate");
    c->rowTemplate = r.String("rowTemplate");
    c->previewWorld = Ref<WorldMap>(world);
    c->treeView = Ref<ui::RendererView>(view);
    // The three roots have different jobs: objectRoot holds the curves and is what the tree view
    // shows, activeElementRoot holds the generation rows, and disabledElementRoot takes rows that
    // are being cleared away.
    c->objectRoot = Ref<GameObject>(r.Object("objectRoot"));
    c->activeElementRoot = Ref<GameObject>(r.Object("activeElementRoot"));
    c->disabledElementRoot = Ref<GameObject>(r.Object("disabledElementRoot"));
    c->headerText = r.RefOf<ui::Text>("headerText");
    c->errorText = r.RefOf<ui::Text>("errorText");
    c->retryButton = r.RefOf<ui::Button>("retryButton");
    c->createLineageLinkPanel = r.RefOf<CreateLineageLinkUIController>("createLineageLinkPanel");
    c->panel = Ref<GameObject>(r.Object("panel"));
    c->closeButton = r.RefOf<ui::Button>("closeButton");
    c->leftButton = r.RefOf<ui::Button>("leftButton");
    c->rightButton = r.RefOf<ui::Button>("rightButton");
}

// The speech bubble is a member of the card and not a component of its own, so its text and button
// come from the card's references.
void BindCard(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<PersonElementController>();
    c->unpressedPersonRect = r.RefOf<ui::RectTransform>("unpressedPersonRect");
    c->pressedPersonRect = r.RefOf<ui::RectTransform>("pressedPersonRect");
    c->descText = r.RefOf<ui::Text>("descText");
    c->personButton = r.RefOf<ui::Button>("personButton");
    c->focusIndicator = Ref<GameObject>(r.Object("focusIndicator"));
    c->killerButton = r.RefOf<ui::Button>("killerButton");
    c->observeButton = r.RefOf<ui::Button>("observeButton");
    c->linkButton = r.RefOf<ui::Button>("linkButton");
    c->bloodyEffect = Ref<GameObject>(r.Object("bloodyEffect"));
    c->speechBubble.text = r.RefOf<ui::Text>("speechBubbleText");
    c->speechBubble.button = r.RefOf<ui::Button>("speechBubbleButton");
}

// Uses the same reuse-or-add step as BindViewer for the map and the input field; a missing node
// leaves the matching reference empty.
void BindBoard(GameObject& node, const UiRefs& r) {
    WorldMap* world = nullptr;
    if (auto* o = r.Object("map")) {
        world = o->GetComponent<WorldMap>();
        if (!world) world = o->AddComponent<WorldMap>();
    }
    ui::InputField* input = nullptr;
    if (auto* o = r.Object("inputField")) {
        input = o->GetComponent<ui::InputField>();
        if (!input) input = o->AddComponent<ui::InputField>();
        // The field's text and placeholder are found by the child names "Text" and "Placeholder"
        // instead of through the references, so those two names in the template matter as well.
        if (auto* t = o->FindChild("Text")) input->textComponent = Ref<ui::Text>(t->GetComponent<ui::Text>());
        if (auto* p = o->FindChild("Placeholder")) input->placeholder = Ref<ui::Graphic>(p->GetComponent<ui::Text>());
    }
    auto* c = node.AddComponent<FamilyboardUIController>();
    c->map = Ref<WorldMap>(world);
    c->inputField = Ref<ui::InputField>(input);
    c->panel = Ref<GameObject>(r.Object("panel"));
    c->CloseButton = r.RefOf<ui::Button>("CloseButton");
    c->ReplyButton = r.RefOf<ui::Button>("ReplyButton");
    c->CancelButton = r.RefOf<ui::Button>("CancelButton");
    c->InputBar = Ref<GameObject>(r.Object("InputBar"));
    c->scrollView = r.RefOf<ui::ScrollRect>("scrollView");
    c->ContentAnchor = Ref<GameObject>(r.Object("ContentAnchor"));
    c->BottomRollingIndicator = Ref<GameObject>(r.Object("BottomRollingIndicator"));
    c->objectRoot = Ref<GameObject>(r.Object("objectRoot"));
    // Like the viewer's templates, these two are names and not objects.
    c->PostPrefab = r.String("PostPrefab");
    c->ActivityUnderwayPrefab = r.String("ActivityUnderwayPrefab");
}

// The avatar's parts are members of the post element, so the template lists them flat, next to the
// post's own text and buttons.
void BindPost(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<FamilyboardPostElement>();
    c->text = r.RefOf<ui::Text>("text");
    c->likesCounter = r.RefOf<ui::Text>("likesCounter");
    c->LikeButton = r.RefOf<ui::Button>("LikeButton");
    c->FlagButton = r.RefOf<ui::Button>("FlagButton");
    c->DeleteButton = r.RefOf<ui::Button>("DeleteButton");
    c->avatar.playerName = r.RefOf<ui::Text>("playerName");
    c->avatar.relation = r.RefOf<ui::Text>("relation");
    c->avatar.death = r.RefOf<ui::Text>("death");
    c->avatar.avatarAnchor = r.RefOf<ui::RectTransform>("avatarAnchor");
    c->avatar.avatarRoot = Ref<GameObject>(r.Object("avatarRoot"));
}

}  // namespace

// The first argument of RegisterUiComponent is the component name and the second the binder for
// it. The two components with few references are bound by lambdas in place.
void RegisterLineageTemplates() {
    RegisterUiComponent("FamilyboardUIController", BindBoard);
    RegisterUiComponent("FamilyboardPostElement", BindPost);
    RegisterUiComponent("LineageUIController", BindViewer);
    RegisterUiComponent("PersonElementController", BindCard);
    RegisterUiComponent("GenerationRowController", [](GameObject& node, const UiRefs& r) {
        node.AddComponent<GenerationRowController>()->generationText = r.RefOf<ui::Text>("generationText");
    });
    RegisterUiComponent("CreateLineageLinkUIController", [](GameObject& node, const UiRefs& r) {
        auto* c = node.AddComponent<CreateLineageLinkUIController>();
        c->descriptionText = r.RefOf<ui::Text>("descriptionText");
        c->linkURLText = r.RefOf<ui::Text>("linkURLText");
        c->createButton = r.RefOf<ui::Button>("createButton");
        c->returnButton = r.RefOf<ui::Button>("returnButton");
    });
    // The names cover the viewer, the board and the pieces they are filled with, such as rows,
    // cards and posts. A new template has to be added to this list, and a new controller needs a
    // binder above.
    for (const char* t : {"UI/LineageViewer", "UI/GenerationRow", "UI/PersonCard", "UI/FamilyBoard", "UI/FamilyboardPost",
                          "UI/ActivityUnderway"})
        RegisterUiTemplate(t);
}

}  // namespace game
