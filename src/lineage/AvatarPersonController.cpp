/*
 * Keeps one preview figure in step with a life log and a UI rectangle. Display borrows the figure
 * from a board or reuses the one it holds, CalculateScale fits it and scales its offset, and
 * LateUpdate turns that offset into a draw position. Clear returns the figure through the stored
 * board, so that reference may change only after Clear has run.
 */
#include "lineage/AvatarPersonController.h"

#include <algorithm>

#include "lineage/FamilyboardUIController.h"
#include "lineage/PersonElementController.h"
#include "lineage/PreviewPerson.h"
#include "world/ObjectController.h"

namespace game {

void AvatarPersonController::Awake() { View(); }

engine::ui::RendererView* AvatarPersonController::View() {
    auto* rect = unpressedPersonRect.get();
    if (!rect) return nullptr;
    auto* v = rect->gameObject().GetComponent<engine::ui::RendererView>();
    if (!v) v = rect->gameObject().AddComponent<engine::ui::RendererView>();
    return v;
}

ObjectController* AvatarPersonController::personObj() const { return m_personObj.get(); }

float AvatarPersonController::personAge() const { return PersonElementController::CalculatePersonAge(m_lifeLog.get()); }

void AvatarPersonController::Clear() {
    if (auto* board = m_familyBoard.get()) board->ReleasePreviewObject(m_personObj);
    m_personObj = {};
    if (auto* v = View()) v->target = {};
}

void AvatarPersonController::Display(LifeLogPtr log, FamilyboardUIController* board) {
    if (!log || !log->valid()) {
        Clear();
        m_familyBoard = engine::Ref<FamilyboardUIController>(board);
        m_lifeLog = std::move(log);
        return;
    }
    // A figure is kept when the player id matches and it still exists; then its age, target and
    // scale are just refreshed. Clear leaves m_lifeLog alone, so the empty figure reference is
    // what forces a new one for the same player.
    if (!m_lifeLog || m_lifeLog->playerId != log->playerId || !m_personObj.get()) {
        Clear();
        m_familyBoard = engine::Ref<FamilyboardUIController>(board);
        if (board)
            if (auto* p = board->CreatePreviewObject(log->displayId, m_objSize, m_objOffset))
                m_personObj = engine::Ref<ObjectController>(p);
    }
    // personAge reads m_lifeLog, so the new log has to be stored first.
    m_lifeLog = std::move(log);
    if (auto* p = m_personObj.get()) {
        p->SetCurrentAge(personAge());
        if (auto* v = View()) v->target = engine::Ref<engine::GameObject>(&p->gameObject());
    }
    CalculateScale();
}

void AvatarPersonController::CalculateScale() {
    auto* p = m_personObj.get();
    auto* rect = unpressedPersonRect.get();
    if (!p || !rect) return;
    const float s = PreviewPerson::FitScale(rect->size(), m_objSize);
    p->gameObject().SetLocalScale({s, s, 1});
    m_offset = {m_objOffset.x * s, m_objOffset.y * s, 0};
}

void AvatarPersonController::LateUpdate() {
    auto* rect = unpressedPersonRect.get();
    if (!rect || !m_personObj.get()) return;
    const engine::Vec2 size = rect->size();
    // m_lastSize starts at -1, so the first positive size triggers a fit; empty sizes are skipped.
    if (size.x > 0 && size.y > 0 && (size.x != m_lastSize.x || size.y != m_lastSize.y)) {
        m_lastSize = size;
        CalculateScale();
    }
    // The centre of the figure's bounds on the rectangle's centre.
    if (auto* v = View()) {
        const engine::Rect r = rect->rect();
        // With x 10, width 100 and offset 4, the figure goes to 10 + 50 - 4 = 56.
        v->at = {r.x + r.width / 2 - m_offset.x, r.y + r.height / 2 - m_offset.y};
    }
}

void AvatarPersonController::OnEnable() {
    if (auto* p = m_personObj.get()) p->gameObject().SetActive(true);
}

void AvatarPersonController::OnDisable() {
    if (auto* p = m_personObj.get()) p->gameObject().SetActive(false);
}

void AvatarPersonController::OnDestroy() { Clear(); }

}  // namespace game
