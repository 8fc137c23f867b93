#pragma once
// The clip editor's file list: one row per stored clip in the store's order, the selected clip marked. The user
// picks the clip to edit (a request the editor answers after saving its changes), reorders clips by dragging a
// row's handle (the new order is saved at once) and deletes a clip after confirming it. Whenever the editor is
// open the store holds at least maxFilesAllowed clips: the list tops it up with empty ones.
#include <optional>
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"

namespace engine::ui {
class Button;
}

namespace game {

class AnimationFileRowController;
class AnimDataPack;

class CustomAnimSelectionUIController : public engine::Component {
public:
    static constexpr int maxFilesAllowed = 15;
    static constexpr const char* kDeleteMessage = "This will delete the file!";
    static constexpr const char* kCancelLabel = "Cancel";
    static constexpr const char* kDeleteLabel = "Delete";

    // ---- authored on the panel template
    std::string fileRowPrefab;   // a row (AnimationFileRowController)
    std::string emptyRowPrefab;  // the space kept where a dragged row will land
    engine::Ref<engine::GameObject> fileListRoot;  // the rows, in list order
    engine::Ref<engine::GameObject> overlayRoot;   // drawn above the list: the dragged row, sliding rows
    engine::Ref<engine::ui::Button> closeButton;

    // A request to select a row (none: select nothing, a new clip); the editor answers with SelectAnimation.
    engine::Event<AnimationFileRowController*> trySelectAnimationEvent;
    engine::Event<> selectedChangedEvent;

    void Awake() override;

    // Schedules the store's first clip for selection and refreshes; once, when the editor starts.
    void Initialize();
    bool open() const;
    void SetOpen(bool open);

    std::string selectedGuid() const;
    // Gives the selected row (when there is one) the guid, and its object the guid as its name.
    void SetSelectedGuid(const std::string& guid);
    bool selectedValid() const { return !selectedGuid().empty(); }
    std::string selectedName() const;
    AnimationFileRowController* selected() const { return m_selected.get(); }
    AnimationFileRowController* dragged() const { return m_dragged.get(); }

    // Tops the store up to maxFilesAllowed stored clips with empty ones, and selects again what was selected.
    // A ClipStoreError of a save goes to the caller.
    void FillupFileCapacity();
    // The selected clip's pack and name: false when nothing is selected, the store does not know it or its
    // bytes do not decode.
    bool GetSelectedDataPack(AnimDataPack& pack, std::string& name) const;
    // Saves the pack as the selected clip (a new clip when nothing is selected, then selected). A ClipStoreError
    // goes to the caller.
    void SetSelectedDataPack(const AnimDataPack& pack, const std::optional<std::string>& nameOverride);
    void TrySelectAnimation(AnimationFileRowController* row);
    void CreateNewFile() { TrySelectAnimation(nullptr); }
    void SelectAnimation(AnimationFileRowController* row);
    // Asks for confirmation, then deletes the row's clip and tops the store up again.
    void DeleteAnimation(AnimationFileRowController* row);

    // The drag-reorder steps, called by the rows.
    bool TryStartShuffle(AnimationFileRowController* row);
    void ShuffleAround(AnimationFileRowController* row);
    void StopShuffle(AnimationFileRowController* row);

    // Rewrites every stored clip's speech spans to size level 1.
    void RecalibrateTextSize();

    // Moves an element under another parent where it is drawn now, at its present size (stretched over the new
    // parent's rectangle when asked, offset so that it stays in place).
    static void MoveKeepingPlace(engine::GameObject* element, engine::GameObject* parent, bool stretch);

private:
    void Refresh();
    void ConfirmedDelete(AnimationFileRowController* row);
    AnimationFileRowController* RowAt(size_t position) const;

    engine::Ref<AnimationFileRowController> m_selected;
    engine::Ref<AnimationFileRowController> m_dragged;
    engine::Ref<engine::GameObject> m_placeholder;
    std::string m_toBeSelectedGuid;
    engine::SubscriptionSet m_subs;
};

}  // namespace game
