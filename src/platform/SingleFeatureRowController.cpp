/*
 * Draws one perk's row: its texts, a gauge for the time left or the inactive window, and the
 * button that plays a video for more time. One Init sets up a timed row and the other a row
 * without a video callback; both must come before the drawing has anything to show. While enabled,
 * a routine redraws the row every frame from its two stored expiry times. A watched video calls
 * back to the panel, which answers with Refresh and new times.
 */
#include "platform/SingleFeatureRowController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/CultureManager.h"
#include "core/perks/FeatureManager.h"
#include "core/publisher/AdUtils.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace game {

namespace {

int64_t Now() { return engine::Engine::Current().time().UtcNowMillis(); }

std::string TwoDigits(int64_t v) {
    // Room for any 64-bit value with its sign. Two is the least width, not the most: 5 gives "05"
    // and 123 gives "123".
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
    return buf;
}

void SetShown(const engine::Ref<engine::ui::Button>& b, bool shown) {
    if (auto* p = b.get()) p->gameObject().SetActive(shown);
}

// While the perk clock is illegal a video would add no time: none is offered.
bool VideosEarnTime() {
    auto* perks = FeatureManager::singleton();
    return perks && perks->legalTime();
}

}  // namespace

void SingleFeatureRowController::Init(const FeatureConfigs::ComFeature& feature, int64_t expireTime,
                                      int64_t inactiveExpireTime,
                                      std::function<void(SingleFeatureRowController&)> adWatchCB) {
    m_feature = feature;
    m_adWatchCB = std::move(adWatchCB);
    m_id = feature.id;
    m_gaugeCap = feature.cap;
    m_expireTime = expireTime;
    m_inactiveExpireTime = inactiveExpireTime;
    m_permanent = false;
    if (auto* b = watchAdButton.get()) {
        // A listener from an earlier Init is removed, else one click would play several videos.
        b->onClick().Clear();
        b->gameObject().SetActive(true);
        b->onClick().AddListener([this] { OnWatchAdClicked(); });
    }
    SetText();
}

void SingleFeatureRowController::Init(int id, int64_t expireTime, int gaugeCap, bool permanent,
                                      const FeatureConfigs::ComFeature* feature) {
    // The perk's data is copied, so the row does not depend on the caller's pointer. A null
    // pointer is allowed and leads to the "Missing" texts.
    m_feature = feature ? std::optional<FeatureConfigs::ComFeature>(*feature) : std::nullopt;
    m_adWatchCB = nullptr;
    m_id = id;
    m_gaugeCap = gaugeCap;
    m_expireTime = expireTime;
    m_permanent = permanent;
    if (auto* b = watchAdButton.get()) {
        b->onClick().Clear();
        b->gameObject().SetActive(false);
    }
    SetText();
}

void SingleFeatureRowController::SetText() {
    // An empty text is treated like an absent one.
    auto pick = [](const std::optional<std::string>& t, const char* missing) {
        return t && !t->empty() ? *t : Tr::ui(missing);
    };
    if (auto* t = headerText.get()) t->text = pick(m_feature ? m_feature->head.text() : std::nullopt, "Missing title");
    if (auto* t = descriptionText.get())
        t->text = pick(m_feature ? m_feature->desc.text() : std::nullopt, "Missing description");
}

void SingleFeatureRowController::OnEnable() { m_redraw = StartRoutine(RedrawEveryFrame()); }

void SingleFeatureRowController::OnDisable() {
    // Stopping the routine here keeps a row that is enabled again from being redrawn by two of
    // them.
    if (m_redraw) StopRoutine(m_redraw);
    m_redraw.reset();
}

engine::Routine SingleFeatureRowController::RedrawEveryFrame() {
    for (;;) {
        // An id of -1 marks a row with nothing to draw yet.
        if (m_id != -1) Refresh(m_expireTime, m_inactiveExpireTime);
        co_await engine::NextFrame();
    }
}

int SingleFeatureRowController::MinutesLeft() const {
    // Rounded up, so a started minute counts whole: 61 seconds give 2. A past expiry gives 0.
    const double minutes = double(m_expireTime - Now()) / 60000.0;
    return std::max(0, int(std::ceil(minutes)));
}

int SingleFeatureRowController::getTimeToAdd() const {
    if (!m_feature) return 0;
    const int left = MinutesLeft();
    // The addition is cut where it would pass the cap: with a cap of 720, 700 minutes left and 60
    // per video, 20 are added.
    return m_feature->mins + left > m_gaugeCap ? m_gaugeCap - left : m_feature->mins;
}

void SingleFeatureRowController::SetRectTransformRight(engine::ui::RectTransform& rect, float right) {
    // offsets from the anchors: min = position - size * pivot, max = position + size * (1 - pivot)
    const float left = rect.anchoredPosition.x - rect.sizeDelta.x * rect.pivot.x;
    // Keeps the left edge and moves the right one to `right` units inside its anchor. From
    // position 0, size 0 and pivot 0.5, a right of 30 gives size -30 and position -15, so the
    // edges lie at 0 and -30.
    const float newMax = -right;
    rect.sizeDelta.x = newMax - left;
    rect.anchoredPosition.x = left + rect.sizeDelta.x * rect.pivot.x;
}

void SingleFeatureRowController::Refresh(int64_t expireTime, int64_t inactiveExpireTime) {
    m_expireTime = expireTime;
    m_inactiveExpireTime = inactiveExpireTime;
    Redraw();
}

void SingleFeatureRowController::Redraw() {
    auto* button = watchAdButton.get();
    if (button) button->interactable = true;
    const int64_t now = Now();
    const bool inactive = m_expireTime < now;
    // Counts down to the expiry while the perk runs, and afterwards to the end of the inactive
    // window. A span of 93,780,000 ms splits into 1 day, 2 hours and 3 minutes.
    const int64_t span = (inactive ? m_inactiveExpireTime : m_expireTime) - now;
    const int leftMinutes = std::max(0, int(std::ceil(double(span) / 60000.0)));
    const int64_t days = std::max<int64_t>(0, span / 86'400'000);
    const int64_t hours = std::max<int64_t>(0, (span / 3'600'000) % 24);
    const int64_t minutes = std::max<int64_t>(0, (span / 60'000) % 60);
    const bool alwaysVisible = m_feature && m_feature->alwaysVisible;

    if (auto* frame = frameObject.get())
        if (auto* image = frame->GetComponent<engine::ui::Image>())
            image->sprite = inactive ? inactiveGaugeBackground : gaugeBackground;
    // The full length of the gauge stands for the perk's cap while it runs and for the inactive
    // window afterwards.
    const int scale = inactive ? kInactiveGaugeMinutes : m_gaugeCap;
    auto* bar = gaugeImage.get();
    // Takes the filled share and turns it into the gap on the right: 0.25 of a parent 200 wide
    // leaves 150. The clamp keeps the bar within its parent.
    auto setRight = [bar](double fraction) {
        if (!bar) return;
        auto* rect = bar->gameObject().GetComponent<engine::ui::RectTransform>();
        if (!rect) return;
        auto* parent = rect->parentRect();
        const float width = parent ? parent->rect().width : 0.f;
        SetRectTransformRight(*rect, width * float(std::clamp(1.0 - fraction, 0.0, 1.0)));
    };
    // More time than the gauge can show: the bar is drawn full, and a running perk offers no video
    // because it is already above its cap.
    if (leftMinutes > scale) {
        if (bar) bar->sprite = inactive ? inactiveGaugeImage : fullGaugeImage;
        setRight(1.0);
        const bool offered = inactive && openForSale();
        SetShown(watchAdButton, offered);
        if (button) button->interactable = offered;
    } else {
        SetShown(watchAdButton, openForSale());
        if (button) button->interactable = openForSale();
        // A scale below 1 counts as full, which also avoids a division by zero.
        double fraction = scale < 1 ? 1.0 : double(leftMinutes) / double(scale);
        if (inactive) {
            if (bar) bar->sprite = inactiveGaugeImage;
            // The inactive gauge fills up as the window runs out, while an always visible perk
            // shows it empty.
            fraction = alwaysVisible ? 0.0 : 1.0 - fraction;
        } else if (bar) {
            bar->sprite = normalGaugeImage;
        }
        setRight(fraction);
    }

    if (auto* t = gaugeText.get()) {
        if (m_permanent) {
            t->text = Tr::ui("Owned");
        } else if (inactive && alwaysVisible) {
            t->text = Tr::ui("Inactive");
        } else if (inactive) {
            // The text tells the time passed, worked out from the time left in a window of 30
            // days: 20 days, 5 hours and 10 minutes left give "09:18:49". With 30 days or more
            // left it stays at zeros.
            const bool within = days <= 29;
            const std::string passed = TwoDigits(within ? 29 - days : 0) + ":" + TwoDigits(within ? 23 - hours : 0) +
                                       ":" + TwoDigits(within ? 59 - minutes : 0);
            t->text = CultureManager::Format(Tr::ui("Inactive for {0:time}"), {passed});
        } else if (days >= 1) {
            t->text = std::to_string(days) + ":" + TwoDigits(hours) + ":" + TwoDigits(minutes);
        } else {
            t->text = std::to_string(hours) + ":" + TwoDigits(minutes);
        }
    }

    // The label is renewed only for a button that can be pressed; here it may still be switched
    // off if no video can be had or none would earn time.
    if (button && button->interactable && m_feature) {
        auto& ads = AdUtils::GetManager();
        if (!ads.isVideoAdAllowed() || !ads.isVideoAdAvailable() || !VideosEarnTime()) {
            button->interactable = false;
            if (auto* t = buttonText.get()) t->text = Tr::ui("Not Available");
        } else if (auto* t = buttonText.get()) {
            const int mins = m_feature->mins;
            const int left = inactive ? 0 : MinutesLeft();
            // Tested first, as the video would then add only what is missing: 60 minutes on top of
            // 690 reach a cap of 720. Otherwise 90 is shown in minutes and 120 as 2 hours.
            if (mins + left >= m_gaugeCap)
                t->text = Tr::ui("Fill Timer");
            else if (mins % 60 != 0)
                t->text = CultureManager::Format(Tr::ui("Add {0:minutes} minutes"), {std::to_string(mins)});
            else if (mins == 60)
                t->text = Tr::ui("Add 1 Hour");
            else
                t->text = CultureManager::Format(Tr::ui("Add {0:hours} Hours"), {std::to_string(mins / 60)});
        }
    }

    // Both times must have passed, so a row outlives its perk by the inactive window. It comes
    // last, after the final use of the row's parts.
    if (!alwaysVisible && m_expireTime < now && m_inactiveExpireTime < now) engine::GameObject::Destroy(&gameObject());
}

void SingleFeatureRowController::OnWatchAdClicked() {
    // The video may end after the panel has rebuilt its rows, so the callback holds a Ref and
    // checks it instead of keeping a bare `this`. A cancelled video never reaches the panel and
    // adds no time.
    engine::Ref<SingleFeatureRowController> self(this);
    AdUtils::GetManager().playVideoAd([self](bool watched) {
        if (!watched) {
            engine::LogInfo("Player has cancelled a video ad");
            return;
        }
        auto* row = self.get();
        if (row && row->m_adWatchCB) row->m_adWatchCB(*row);
    });
}

}  // namespace game
