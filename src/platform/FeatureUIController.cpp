/*
 * Fills the panel with one row per perk and keeps the rows in step with the perk holder. Show
 * activates the panel and builds rows only if there are none; a change of the clock's verdict
 * destroys them and builds them anew if the panel is visible. A row's watched video comes back
 * through OnWatchedAd, which adds the time in the perk holder and hands the new expiry to the row.
 */
#include "platform/FeatureUIController.h"

#include <algorithm>

#include "core/services/AccountManager.h"
#include "core/perks/FeatureManager.h"
#include "core/publisher/AnalyticsUtils.h"
#include "core/ui/TransformExtensions.h"
#include "engine/Engine.h"
#include "engine/ui/Templates.h"
#include "platform/SingleFeatureRowController.h"

namespace game {

void FeatureUIController::Awake() {
    gameObject().SetActive(false);
    if (auto* b = CloseButton.get()) m_close = b->onClick().Subscribe([this] { gameObject().SetActive(false); });
    Subscribe();
}

// The perk holder may come after the panel (a lobby made before the start scene's managers, in tests).
void FeatureUIController::Start() { Subscribe(); }

void FeatureUIController::Subscribe() {
    // Awake, Start and Show all come here, so an active subscription ends the call; a second one
    // would rebuild the rows twice for each change.
    if (m_legalTime.active()) return;
    if (auto* perks = FeatureManager::singleton())
        m_legalTime = perks->legalTimeChangedEvent().Subscribe([this](bool legal) { OnFeatureLegalTimeChanged(legal); });
}

void FeatureUIController::Show() {
    gameObject().SetActive(true);
    Subscribe();
    ConfigureFeatures();
}

void FeatureUIController::ConfigureFeatures() {
    auto* account = AccountManager::singleton();
    if (!account || !account->gameConfig()) return;
    // Only an empty root is filled, so showing the panel again adds no duplicate rows.
    auto* root = SingleFeatureRoot.get();
    if (root && root->childCount() == 0) AddSingleFeatures(account->gameConfig()->features);
}

void FeatureUIController::RebuildFeatureMenu() {
    // The old rows must go first, since ConfigureFeatures leaves a root with children alone. A
    // hidden panel stays empty until the next Show.
    TransformExtensions::DestroyChildren(SingleFeatureRoot.get());
    if (gameObject().activeInHierarchy()) ConfigureFeatures();
}

void FeatureUIController::OnFeatureLegalTimeChanged(bool) { RebuildFeatureMenu(); }

void FeatureUIController::AddSingleFeatures(const FeatureConfigs& features) {
    auto* perks = FeatureManager::singleton();
    auto* root = SingleFeatureRoot.get();
    if (!perks || !root) return;
    const int64_t now = engine::Engine::Current().time().UtcNowMillis();
    // Ends as the smallest cap among the timed rows made below, and at most 720; the permanent
    // rows take it as their gauge cap. Caps of 600 and 480 give 480, no timed row gives 720.
    int smallestCap = 720;
    auto makeRow = [this, root]() -> SingleFeatureRowController* {
        auto* o = engine::ui::InstantiateUnder(singleRowPrefab, root);
        return o ? o->GetComponent<SingleFeatureRowController>() : nullptr;
    };
    for (const auto& c : features.commercials) {
        if (c.deprecated || perks->IsPermanent(c.id)) continue;
        int64_t left = 0, inactiveLeft = 0;
        perks->IsAccessible(c.id, left);
        perks->IsWithinInactiveTimeFrame(c.id, inactiveLeft);
        const int64_t expireTime = now + left;
        int64_t inactiveExpireTime = now + inactiveLeft;
        // While the perk still runs, its inactive window is counted from its expiry, not from now.
        if (expireTime > now) inactiveExpireTime = expireTime + SingleFeatureRowController::kInactiveWindow;
        if (!c.alwaysVisible && expireTime <= now && inactiveExpireTime <= now) continue;
        auto* row = makeRow();
        if (!row) return;
        row->Init(c, expireTime, inactiveExpireTime, [this](SingleFeatureRowController& r) { OnWatchedAd(r); });
        smallestCap = std::min(smallestCap, c.cap);
    }
    for (int id : perks->features()) {
        auto it = std::find_if(features.commercials.begin(), features.commercials.end(),
                               [id](const FeatureConfigs::ComFeature& c) { return c.id == id; });
        // The list also holds running timed perks, which already have their row above; ids unknown
        // to the configuration are skipped too.
        if (it == features.commercials.end() || !perks->IsPermanent(id)) continue;
        int64_t left = 0;
        perks->IsAccessible(id, left);
        auto* row = makeRow();
        if (!row) return;
        row->Init(id, now + left, smallestCap, true, &*it);
    }
}

void FeatureUIController::OnWatchedAd(SingleFeatureRowController& row) {
    if (!row.feature()) return;
    auto* perks = FeatureManager::singleton();
    if (!perks) return;
    // Read before Refresh moves the row's expiry, because the minutes depend on the time left.
    const int minutes = row.getTimeToAdd();
    const bool legal = perks->legalTime();
    const int64_t newExpire = perks->AddTimeToFeature(row.feature()->id, int64_t(minutes) * FeatureManager::kMinuteMs);
    row.Refresh(newExpire, newExpire + SingleFeatureRowController::kInactiveWindow);
    // Only a video that added time counts as a perk acquired (no time is added while the clock is illegal).
    if (legal) AnalyticsUtils::OnFeatureAcquiredFromCommercial(FeatureId::Print(row.feature()->id));
}

}  // namespace game
