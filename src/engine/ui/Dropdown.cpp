#include "engine/ui/Dropdown.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/Input.h"

namespace engine::ui {

void Dropdown::SetValue(int v, bool notify) {
    v = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    if (v == m_value) {
        RefreshShownValue();
        return;
    }
    m_value = v;
    RefreshShownValue();
    if (notify) m_onValueChanged.Raise(v);
}

void Dropdown::RefreshShownValue() {
    const Option* o = m_value >= 0 && m_value < static_cast<int>(options.size()) ? &options[m_value] : nullptr;
    if (auto* t = captionText.get()) t->text = o ? o->text : "";
    if (auto* i = captionImage.get()) {
        i->sprite = o ? o->image : std::nullopt;
        i->SetEnabled(o && o->image);
    }
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (auto& t : texts) options.push_back({t, std::nullopt});
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    m_value = 0;
    RefreshShownValue();
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    if (isExpanded())
        Hide();
    else
        Show();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    Hide();
}

std::vector<GameObject*> Dropdown::listItems() const {
    std::vector<GameObject*> out;
    if (GameObject* list = m_list.get())
        for (auto& ch : list->children()) out.push_back(ch.get());
    return out;
}

void Dropdown::Show() {
    if (isExpanded() || options.empty()) return;
    Canvas* canvas = CanvasOf(&gameObject());
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!canvas || !rt) return;
    // The blocker and the list go on a canvas of their own, scaled as the dropdown's and drawn over every
    // screen's canvases (below toasts and dialogs), so the list covers whatever lies under it.
    Canvas* popup = CreateCanvas("Dropdown Popup", kPopupSortingOrder);
    popup->scaleMode = canvas->scaleMode;
    popup->referenceResolution = canvas->referenceResolution;
    popup->matchWidthOrHeight = canvas->matchWidthOrHeight;
    popup->constantScale = canvas->constantScale;
    m_popup = popup->gameObject().ref();
    GameObject* root = &popup->gameObject();
    // A blocker over the whole canvas closes the list when pressed.
    Image* blocker = CreatePanel("Blocker", root, Color::Clear());
    blocker->rectTransform()->Stretch();
    auto* blockButton = blocker->gameObject().AddComponent<Button>();
    blockButton->transition = Transition::None;
    Ref<Dropdown> self(this);
    blockButton->onClick().AddListener([self] {
        if (auto* d = self.get()) d->Hide();
    });
    m_blocker = blocker->gameObject().ref();
    // The list, as wide as the dropdown, below it or above when the canvas has no room below.
    const Rect b = rt->CanvasBounds();
    const size_t listed = listedOptions >= 0 ? std::min(options.size(), static_cast<size_t>(listedOptions)) : options.size();
    const float h = itemHeight * listed;
    const Vec2 cs = canvas->canvasSize();
    const Vec2 pivot = root->GetComponent<RectTransform>()->pivot;
    const float canvasBottom = -pivot.y * cs.y;
    Image* list = CreatePanel("Dropdown List", root, listColor);
    const bool below = b.y - h >= canvasBottom;
    list->rectTransform()->Anchor(pivot, {0, below ? 1.f : 0.f}, {b.x, below ? b.y : b.yMax()}, {b.width, h});
    auto* layout = list->gameObject().AddComponent<VerticalLayoutGroup>();
    layout->childForceExpandWidth = true;
    for (size_t i = 0; i < listed; ++i) {
        Button* item = CreateButton("Item " + std::to_string(i) + ": " + options[i].text, &list->gameObject(),
                                    options[i].text, itemFontSize);
        auto* le = item->gameObject().AddComponent<LayoutElement>();
        le->preferredHeight = itemHeight;
        if (auto* img = dynamic_cast<Image*>(item->targetGraphic.get()))
            img->color = static_cast<int>(i) == m_value ? checkedColor : listColor;
        if (auto* t = item->gameObject().GetComponentInChildren<Text>()) {
            t->color = itemTextColor;
            t->alignment = TextAnchor::MiddleLeft;
            t->rectTransform()->Stretch(10, 0, 10, 0);
        }
        const int index = static_cast<int>(i);
        item->onClick().AddListener([self, index] {
            if (auto* d = self.get()) {
                d->Hide();
                d->SetValue(index);
            }
        });
    }
    m_list = list->gameObject().ref();
    // Read once the frame's input is in, before any component's update: an alert or screen under the list
    // that also answers the back key does not see this press.
    m_backKey = Input::Get().processedEvent().Subscribe([self] {
        auto* d = self.get();
        if (d && d->isExpanded() && Input::Get().UseKeyDown(Key::Back)) d->Hide();
    });
}

void Dropdown::Hide() {
    for (GameObject* o : {m_list.get(), m_blocker.get(), m_popup.get()})
        if (o) {
            o->SetActive(false);
            GameObject::Destroy(o);
        }
    m_list.reset();
    m_blocker.reset();
    m_popup.reset();
    m_backKey.Reset();
}

}  // namespace engine::ui
