/*
 * Keeps the rows of the clip list in step with the store and turns clicks and drags on them into
 * store changes. Refresh pairs rows with clips by guid, which is also the name of the row's
 * object. Loading, saving, deleting and topping up all work on the selected row, while a guid to
 * be selected is parked in a field until Refresh has a row for it. A user's pick goes out as an
 * event first, and the selection changes when SelectAnimation is called in answer. A drag runs
 * from TryStartShuffle through ShuffleAround to StopShuffle, with a placeholder keeping the row's
 * slot in the list.
 */
#include "customanim/CustomAnimSelectionUIController.h"

#include <algorithm>

#include "core/CultureManager.h"
#include "customanim/AnimationFileRowController.h"
#include "customanim/CustomAnimData.h"
#include "customanim/CustomAnimManager.h"
#include "customanim/TrackPayloads.h"
#include "engine/Log.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Templates.h"

namespace game {

using Row = AnimationFileRowController;

namespace {

// Takes an element out of its list now (the list lays itself out without it) and destroys it.
void RemoveAndDestroy(engine::GameObject* obj) {
    if (!obj) return;
    obj->SetActive(false);
    // Detaching lowers the list's child count at once. Refresh removes surplus rows until the
    // count fits, so its loop depends on this.
    obj->SetParent(nullptr, false);
    engine::GameObject::Destroy(obj);
}

// The middle is given in canvas coordinates, so that it can be compared with the handle of a row
// under another parent.
float CentreHeight(engine::GameObject* obj) {
    auto* rt = engine::ui::RectOf(obj);
    const engine::Rect r = rt->rect();
    return rt->LocalToCanvas().Apply({r.x + r.width * 0.5f, r.y + r.height * 0.5f}).y;
}

}  // namespace

void CustomAnimSelectionUIController::Awake() {
    if (auto* close = closeButton.get()) m_subs += close->onClick().Subscribe([this] { SetOpen(false); });
}

void CustomAnimSelectionUIController::Initialize() {
    if (auto* store = CustomAnimManager::singleton()) {
        const auto guids = store->animGuids();
        // A first clip that is not permanent gets no row, so Refresh then drops this wish and
        // selects nothing.
        if (!guids.empty()) m_toBeSelectedGuid = guids.front();
    }
    Refresh();
}

bool CustomAnimSelectionUIController::open() const { return gameObject().activeSelf(); }

void CustomAnimSelectionUIController::SetOpen(bool value) {
    gameObject().SetActive(value);
    if (value) Refresh();
}

std::string CustomAnimSelectionUIController::selectedGuid() const {
    auto* row = m_selected.get();
    return row ? row->guid : std::string();
}

// Guid and object name must change together: Refresh searches by name, and a row under an old name
// would be replaced by a new one and removed.
void CustomAnimSelectionUIController::SetSelectedGuid(const std::string& guid) {
    auto* row = m_selected.get();
    if (!row) return;
    row->guid = guid;
    row->gameObject().SetName(guid);
}

std::string CustomAnimSelectionUIController::selectedName() const {
    auto* row = m_selected.get();
    return row ? row->fileName() : std::string();
}

// Gives null for an empty position and for an element without a row component; the drag code
// relies on that to stop its search.
Row* CustomAnimSelectionUIController::RowAt(size_t position) const {
    auto* root = fileListRoot.get();
    auto* child = root ? root->GetChild(position) : nullptr;
    return child ? child->GetComponent<Row>() : nullptr;
}

// Rows before position p are already settled, so the search starts at p and a found row is moved
// there. With rows A, B, C and a store order of C, A, the first pass gives C, A, B, the second
// leaves A at 1, and B is then beyond p and removed. Clips that are not permanent get no row.
void CustomAnimSelectionUIController::Refresh() {
    auto* store = CustomAnimManager::singleton();
    auto* root = fileListRoot.get();
    if (!store || !root) return;
    size_t p = 0;
    Row* toSelect = nullptr;
    for (const auto& guid : store->animGuids()) {
        std::string name;
        bool permanent = false;
        if (!store->GetAnimationInfo(guid, name, permanent) || !permanent) continue;
        Row* row = nullptr;
        for (size_t i = p; i < root->childCount() && !row; ++i)
            if (root->GetChild(i)->name() == guid) row = root->GetChild(i)->GetComponent<Row>();
        if (!row) {
            auto* made = engine::ui::InstantiateUnder(fileRowPrefab, root);
            row = made ? made->GetComponent<Row>() : nullptr;
            if (!row) {
                // Leaving here keeps the parked guid, so a later Refresh can still select it.
                engine::LogError("The clip list's row template " + fileRowPrefab + " makes no row.");
                if (made) RemoveAndDestroy(made);
                return;
            }
            made->SetName(guid);
            row->Initialize(this, guid, name);
        }
        row->SetFileName(name);
        row->gameObject().SetSiblingIndex(static_cast<int>(p));
        ++p;
        if (guid == m_toBeSelectedGuid) toSelect = row;
    }
    while (root->childCount() > p) RemoveAndDestroy(root->GetChild(root->childCount() - 1));
    // Cleared before selecting, so a wish lasts for one pass, whether or not its clip was found.
    m_toBeSelectedGuid.clear();
    if (toSelect) SelectAnimation(toSelect);
}

// Null clears the selection. Choosing the present row again raises no event, and the field is
// switched before the event so that listeners read the new selection.
void CustomAnimSelectionUIController::SelectAnimation(Row* row) {
    if (row == m_selected.get()) return;
    if (auto* old = m_selected.get()) old->SetSelected(false);
    m_selected = engine::Ref<Row>(row);
    if (row) row->SetSelected(true);
    selectedChangedEvent.Raise();
}

void CustomAnimSelectionUIController::TrySelectAnimation(Row* row) { trySelectAnimationEvent.Raise(row); }

bool CustomAnimSelectionUIController::GetSelectedDataPack(AnimDataPack& pack, std::string& name) const {
    auto* store = CustomAnimManager::singleton();
    const std::string guid = selectedGuid();
    if (!store || guid.empty()) return false;
    std::string raw, version;
    if (!store->LoadAnimation(guid, raw, version, name)) return false;
    // Decoded into a local pack, so the caller's pack stays untouched when the bytes are bad. The
    // name has been passed to the store by then and may already be changed.
    AnimDataPack read;
    if (!read.DeserializeFromBytes(raw, version)) {
        engine::LogError("The clip " + guid + " does not decode; it is not loaded.");
        return false;
    }
    pack = std::move(read);
    return true;
}

void CustomAnimSelectionUIController::SetSelectedDataPack(const AnimDataPack& pack,
                                                          const std::optional<std::string>& nameOverride) {
    auto* store = CustomAnimManager::singleton();
    if (!store) return;
    // With no row selected the guid is empty and the clip is saved as a new one. The guid that
    // comes back is the one to keep: a selected row takes it over, otherwise Refresh makes the row
    // and selects it.
    const std::string saved = store->SaveAnimation(selectedGuid(), pack.SerializeToBytes(), AnimDataPack::version(),
                                                   nameOverride);
    if (m_selected.get()) {
        SetSelectedGuid(saved);
    } else {
        m_toBeSelectedGuid = saved;
        Refresh();
    }
}

void CustomAnimSelectionUIController::FillupFileCapacity() {
    auto* store = CustomAnimManager::singleton();
    if (!store) return;
    const std::string remembered = selectedGuid();
    const int count = store->permanentCount();
    // The number to add is fixed before the loop: 13 stored clips give two passes. Each save
    // selects the clip it made, so every pass must first ask for an empty selection again, or the
    // next save would go into the clip just added.
    if (count < maxFilesAllowed) {
        for (int i = 0; i < maxFilesAllowed - count; ++i) {
            TrySelectAnimation(nullptr);
            // An empty clip is only ever saved as a new one: a selection the editor kept is never overwritten.
            if (m_selected.get()) {
                engine::LogWarning("The clip list keeps its selection; no empty clip is added.");
                break;
            }
            SetSelectedDataPack(AnimDataPack{}, std::nullopt);
        }
    }
    m_toBeSelectedGuid = remembered;
    Refresh();
}

void CustomAnimSelectionUIController::DeleteAnimation(Row* row) {
    if (!row) return;
    // The user answers after this method has returned, when the list or the row may be gone. The
    // callback therefore looks both up again and does nothing if either is lost.
    const engine::Ref<Row> target(row);
    const engine::Ref<CustomAnimSelectionUIController> self(this);
    using CM = CultureManager;
    engine::ui::Dialogs::ShowAlert(
        "", CM::Tr::ui(kDeleteMessage),
        {{CM::Tr::ui(kCancelLabel), nullptr},
         {CM::Tr::ui(kDeleteLabel),
          [self, target] {
              if (auto* panel = self.get())
                  if (auto* r = target.get()) panel->ConfirmedDelete(r);
          }}});
}

void CustomAnimSelectionUIController::ConfirmedDelete(Row* row) {
    if (auto* store = CustomAnimManager::singleton()) store->DeleteAnimation(row->guid);
    if (row == m_selected.get()) {
        // The neighbour is chosen while the deleted row still counts among the children. Of three
        // rows, deleting the one at 2 selects 1, and deleting the one at 0 selects 1, which moves
        // up afterwards.
        auto* root = fileListRoot.get();
        const size_t count = root ? root->childCount() : 0;
        const int at = row->gameObject().siblingIndex();
        if (count <= 1)
            SelectAnimation(nullptr);
        else if (at + 1 >= static_cast<int>(count))
            SelectAnimation(RowAt(static_cast<size_t>(at - 1)));
        else
            SelectAnimation(RowAt(static_cast<size_t>(at + 1)));
    }
    RemoveAndDestroy(&row->gameObject());
    // A failed save ends here as a log entry; the deletion itself has already been done and
    // stands.
    try {
        FillupFileCapacity();
    } catch (const ClipStoreError& e) {
        engine::LogError(std::string("The clip list could not add an empty clip: ") + e.what());
    }
}

void CustomAnimSelectionUIController::MoveKeepingPlace(engine::GameObject* element, engine::GameObject* parent,
                                                       bool stretch) {
    if (!element || !parent) return;
    auto* rt = engine::ui::RectOf(element);
    // Position and size are read before the parent changes, because both are worked out from the
    // present parent.
    const engine::Vec2 at = engine::ui::CanvasPosition(*rt);
    const engine::Rect r = rt->rect();
    element->SetParent(parent, false);
    if (stretch) {
        rt->Stretch();
    } else {
        // With both anchors on one point sizeDelta is the size itself, so a 200 by 40 row stays
        // 200 by 40 under any parent. The position is set last, since changing the anchors would
        // shift it.
        rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
        rt->sizeDelta = {r.width, r.height};
    }
    engine::ui::SetCanvasPosition(*rt, at);
}

bool CustomAnimSelectionUIController::TryStartShuffle(Row* row) {
    auto* root = fileListRoot.get();
    if (!row || m_dragged.get() || !root) return false;
    // The placeholder goes in at the row's own index before the row leaves. For a row at 2 the
    // placeholder takes 2 and the row moves to 3, then out, so the other rows keep their places.
    const int at = row->gameObject().siblingIndex();
    auto* space = engine::ui::InstantiateUnder(emptyRowPrefab, root, at);
    if (!space) {
        engine::LogError("The clip list's space template " + emptyRowPrefab + " is missing.");
        return false;
    }
    m_dragged = engine::Ref<Row>(row);
    m_placeholder = engine::Ref<engine::GameObject>(space);
    MoveKeepingPlace(&row->gameObject(), overlayRoot.get() ? overlayRoot.get() : &gameObject(), false);
    row->gameObject().SetAsLastSibling();
    return true;
}

// The handle's height against the placeholder's middle decides the direction, and the placeholder
// then jumps past as many rows as needed in one call.
void CustomAnimSelectionUIController::ShuffleAround(Row* row) {
    auto* root = fileListRoot.get();
    auto* space = m_placeholder.get();
    if (!row || row != m_dragged.get() || !root || !space) return;
    const int p = space->siblingIndex();
    const int count = static_cast<int>(root->childCount());
    auto higherThan = [&](int i) {
        auto* other = RowAt(static_cast<size_t>(i));
        return other && row->CompareVerticlePos(*other) > 0;
    };
    if (row->handleHeight() > CentreHeight(space)) {
        // With the placeholder at 3 and the dragged row above rows 2 and 1 but not 0, i stops at 0
        // and the target is 1. The two rows passed now sit at 2 and 3, which are the ones to
        // slide.
        int i = p - 1;
        while (i >= 0 && higherThan(i)) --i;
        const int to = i + 1;
        if (to >= p) return;
        space->SetSiblingIndex(to);
        for (int k = to + 1; k <= p; ++k)
            if (auto* moved = RowAt(static_cast<size_t>(k))) moved->SnapVisuals(0.1f);
    } else {
        // With the placeholder at 1 and the dragged row not above rows 2 and 3 but above 4, j
        // stops at 3 and the passed rows end at 1 and 2. RowAt is tested separately because
        // higherThan is also false for a missing row.
        int j = p;
        while (j + 1 < count && RowAt(static_cast<size_t>(j + 1)) && !higherThan(j + 1)) ++j;
        if (j <= p) return;
        space->SetSiblingIndex(j);
        for (int k = p; k < j; ++k)
            if (auto* moved = RowAt(static_cast<size_t>(k))) moved->SnapVisuals(0.1f);
    }
}

void CustomAnimSelectionUIController::StopShuffle(Row* row) {
    auto* root = fileListRoot.get();
    if (!row || row != m_dragged.get() || !root) return;
    auto* space = m_placeholder.get();
    // If the placeholder is gone, the row goes to the end of the list.
    const int at = space ? space->siblingIndex() : static_cast<int>(root->childCount());
    row->gameObject().SetParent(root, false);
    row->gameObject().SetSiblingIndex(at);
    RemoveAndDestroy(space);
    m_placeholder = {};
    m_dragged = {};
    auto* store = CustomAnimManager::singleton();
    if (!store) return;
    // The store's order can hold clips without a row, so it is edited rather than rebuilt from the
    // rows. With A, x, B, C in the store and no row for x, dropping C above B gives A, x, C, B.
    // With no row below, the clip goes last. The placeholder must be gone by now, or it would be
    // taken for the next element.
    auto order = store->animGuids();
    std::erase(order, row->guid);
    const Row* next = RowAt(static_cast<size_t>(row->gameObject().siblingIndex() + 1));
    auto before = next ? std::find(order.begin(), order.end(), next->guid) : order.end();
    order.insert(before, row->guid);
    store->ShuffleIndexBasedOn(order);
}

void CustomAnimSelectionUIController::RecalibrateTextSize() {
    auto* store = CustomAnimManager::singleton();
    if (!store) return;
    for (const auto& guid : store->animGuids()) {
        std::string name, raw, version;
        bool permanent = false;
        if (!store->GetAnimationInfo(guid, name, permanent) || !permanent) continue;
        AnimDataPack pack;
        if (!store->LoadAnimation(guid, raw, version, name) || !pack.DeserializeFromBytes(raw, version)) continue;
        // Only the first speech track is rewritten. A clip without one, or with data that does not
        // decode, is skipped and not saved.
        auto track = std::find_if(pack.tracks.begin(), pack.tracks.end(),
                                  [](const TrackData& t) { return t.t == ECustomAnimatable::Speech; });
        std::vector<SpeechAnimData> spans;
        if (track == pack.tracks.end() || !TrackPayloads::DecodeSpeech(track->d, spans)) continue;
        for (auto& span : spans) span.s = 1;
        track->d = TrackPayloads::EncodeSpeech(spans);
        const std::string saved = store->SaveAnimation(guid, pack.SerializeToBytes(), AnimDataPack::version());
        // The save can return a different guid, and the selected row must carry it for later loads
        // and saves to reach the clip.
        if (guid == selectedGuid()) SetSelectedGuid(saved);
    }
}

}  // namespace game
