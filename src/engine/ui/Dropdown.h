#pragma once
// A dropdown: shows the chosen option in its caption; pressing it opens the list of options below it (above
// when there is no room) over everything else, with a blocker behind that closes it; choosing an option sets
// the value, reports it and closes the list. The back key closes an open list before anything else sees it.
#include <string>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::ui {

class Dropdown : public Selectable {
public:
    // Where the open list is drawn among the canvases: over every screen, under the overlays.
    static constexpr int kPopupSortingOrder = 29000;
    struct Option {
        std::string text;
        std::optional<Sprite> image;
    };
    std::vector<Option> options;
    Ref<Text> captionText;
    Ref<Image> captionImage;
    // How many of the first options the open list offers (all when negative); the rest can only be set in code.
    int listedOptions = -1;
    float itemHeight = 32;
    int itemFontSize = 18;
    Color listColor{0.97f, 0.97f, 0.97f, 1};
    Color itemTextColor{0.15f, 0.15f, 0.15f, 1};
    Color checkedColor{0.75f, 0.85f, 1, 1};
    Event<int>& onValueChanged() { return m_onValueChanged; }

    int value() const { return m_value; }
    void SetValue(int v, bool notify = true);
    void RefreshShownValue();
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();

    bool isExpanded() const { return static_cast<bool>(m_list); }
    void Show();
    void Hide();
    // The list's option buttons while it is open (in option order).
    std::vector<GameObject*> listItems() const;

    void Start() override { RefreshShownValue(); }
    void OnDisable() override;
    void OnDestroy() override { Hide(); }
    uint32_t pointerEvents() const override { return Selectable::pointerEvents() | kPointerClick; }
    void OnPointerClick(PointerEventData&) override;

private:
    int m_value = 0;
    Ref<GameObject> m_list, m_blocker, m_popup;
    Subscription m_backKey;
    Event<int> m_onValueChanged;
};

}  // namespace engine::ui
