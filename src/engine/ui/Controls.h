#pragma once
// Ready-made controls built from the toolkit's parts (flat coloured looks): what screens, dialogs and the
// gallery put together. Each returns its main component; the object is the last child of parent.
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine::ui {

struct Theme {
    static constexpr Color panel{0.16f, 0.18f, 0.22f, 0.95f};
    static constexpr Color button{0.86f, 0.88f, 0.92f, 1};
    static constexpr Color buttonText{0.1f, 0.1f, 0.12f, 1};
    static constexpr Color text{0.95f, 0.95f, 0.95f, 1};
    static constexpr Color field{1, 1, 1, 1};
    static constexpr Color placeholder{0.5f, 0.5f, 0.55f, 1};
    static constexpr Color accent{0.25f, 0.55f, 0.95f, 1};
    static constexpr Color track{0.35f, 0.37f, 0.42f, 1};
};

Image* CreatePanel(const std::string& name, GameObject* parent, Color color = Theme::panel);
Text* CreateText(const std::string& name, GameObject* parent, const std::string& text, int fontSize = 18,
                 Color color = Theme::text, TextAnchor alignment = TextAnchor::MiddleCenter);
// A button with a label stretched over it.
Button* CreateButton(const std::string& name, GameObject* parent, const std::string& label, int fontSize = 18);
// A toggle: a box with a check mark and a label to its right.
Toggle* CreateToggle(const std::string& name, GameObject* parent, const std::string& label, ToggleGroup* group = nullptr,
                     int fontSize = 18);
// A horizontal slider: track, fill and handle.
Slider* CreateSlider(const std::string& name, GameObject* parent, float min = 0, float max = 1, float value = 0);
InputField* CreateInputField(const std::string& name, GameObject* parent, const std::string& placeholder,
                             int fontSize = 18, int characterLimit = 0);
Dropdown* CreateDropdown(const std::string& name, GameObject* parent, const std::vector<std::string>& options,
                         int fontSize = 18);
// A scroll view: a clipping viewport with a content list that grows with its children (vertical or
// horizontal).
ScrollRect* CreateScrollView(const std::string& name, GameObject* parent, bool vertical = true, float spacing = 4);

}  // namespace engine::ui
