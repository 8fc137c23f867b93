#pragma once
// One row of the clip editor's file list: the clip's name (red while it is the selected clip), a delete button
// and a drag handle that reorders the list. The row's object carries the clip's guid as its name. Its visible
// content can slide into the row's slot after the list moved the row.
#include <memory>
#include <string>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace game {

class CustomAnimSelectionUIController;
class PointerEventDetector;

class AnimationFileRowController : public engine::ui::PointerHandler {
public:
    // ---- authored on the row template
    engine::Ref<engine::ui::Text> nameLabel;
    engine::Ref<engine::ui::Button> deleteButton;
    engine::Ref<PointerEventDetector> dragHandle;
    engine::Ref<engine::GameObject> visualRoot;

    static constexpr engine::Color kSelectedColor{1, 0, 0, 1};
    static constexpr engine::Color kPlainColor{0, 0, 0, 1};

    std::string guid;

    void Initialize(CustomAnimSelectionUIController* panel, const std::string& guid, const std::string& name);
    std::string fileName() const;
    void SetFileName(const std::string& name);
    bool selected() const { return m_selected; }
    void SetSelected(bool selected);
    bool dragged() const { return m_dragged; }

    // 1 when this row's handle is higher on screen than the other's, -1 when lower, 0 when level.
    int CompareVerticlePos(const AnimationFileRowController& other) const;
    // The height of the row's handle in canvas units (up is higher).
    float handleHeight() const;
    // Lets the visible content slide from where it is drawn now into the row's slot over the given seconds.
    void SnapVisuals(float duration);

    uint32_t pointerEvents() const override { return engine::ui::kPointerClick; }
    void OnPointerClick(engine::ui::PointerEventData&) override;
    void Awake() override;
    void OnDestroy() override;

private:
    void OnDragStart(engine::Vec2 screen);
    void OnDragging(engine::Vec2 screen);
    void OnDragStop(engine::Vec2 screen);
    engine::Routine Snap(float duration);

    engine::Ref<CustomAnimSelectionUIController> m_parentUI;
    bool m_selected = false;
    bool m_dragged = false;
    std::shared_ptr<engine::RoutineState> m_snap;
    engine::SubscriptionSet m_subs;
};

}  // namespace game
