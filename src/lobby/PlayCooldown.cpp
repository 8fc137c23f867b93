/*
 * Computes a wait from the times of recent uses, counts it down in a coroutine and shows it on a
 * button. The handler passes times from its source to the progressive cooldown, asks that for the
 * remaining wait, and raises one tick event per value; the button only displays the number it is
 * given through SetCooldown. The usage list is purged on each change and each query, because its
 * entries expire merely by time passing. A progression has to be set before a wait can arise.
 */
#include "lobby/PlayCooldown.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace game {

namespace {

// Rounds to the nearest integer, halves to the even one.
int64_t RoundHalfEven(double v) {
    const double f = std::floor(v);
    const double diff = v - f;
    if (diff > 0.5) return int64_t(f) + 1;
    if (diff < 0.5) return int64_t(f);
    // Only an exact half gets here: 2.5 has the even floor 2 and gives 2, while 3.5 has the odd
    // floor 3 and gives 4.
    return (int64_t(f) % 2 == 0) ? int64_t(f) : int64_t(f) + 1;
}

}  // namespace

// ---- ProgressiveCooldown

void ProgressiveCooldown::Init(const std::optional<std::vector<int>>& progression) {
    // This drops the usages too, so the caller has to supply them again with SetTimes, as
    // SetCooldownProgression does.
    Reset();
    _progression = progression;
    // The last entry is in seconds, the window in milliseconds: a progression of 0, 60, 300 keeps
    // usages for 300000 ms.
    if (_progression && !_progression->empty()) _maxCooldownMs = int64_t(_progression->back()) * 1000;
    PurgeExpiredUsages();
}

void ProgressiveCooldown::Reset() {
    _progression.reset();
    _resourceUsage.clear();
    _maxCooldownMs = 0;
}

void ProgressiveCooldown::SetTimes(const std::vector<int64_t>& times) {
    _resourceUsage = times;
    PurgeExpiredUsages();
}

void ProgressiveCooldown::ResourceUsedAt(int64_t time) {
    _resourceUsage.push_back(time);
    PurgeExpiredUsages();
}

// Keeps the usages younger than the window, then drops from the front until there are no more
// usages than progression entries. That bound is what makes the index n - 1 in WaitTime valid. A
// time in the future has a negative age and is kept.
void ProgressiveCooldown::PurgeExpiredUsages() {
    if (!_progression || _progression->empty()) return;
    const int64_t now = _clock.Now();
    std::vector<int64_t> kept;
    for (int64_t t : _resourceUsage)
        if (now - t < _maxCooldownMs) kept.push_back(t);
    while (kept.size() > _progression->size()) kept.erase(kept.begin());
    // The event is raised only when the purge removed something, so a query that changes nothing
    // does not notify listeners.
    if (kept == _resourceUsage) return;
    _resourceUsage = std::move(kept);
    m_onUsageTimesChanged.Raise();
}

bool ProgressiveCooldown::IsAvailable() {
    PurgeExpiredUsages();
    if (_resourceUsage.empty()) return true;
    // With as many usages as entries the progression is used up, and only the expiry of a usage
    // makes the resource available again.
    if (!_progression || _resourceUsage.size() >= _progression->size()) return false;
    const double elapsed = double(_clock.Now() - _resourceUsage.front()) / 1000.0;
    return elapsed >= double((*_progression)[_resourceUsage.size() - 1]);
}

int ProgressiveCooldown::WaitTime() {
    if (!_progression || _progression->empty()) return 0;
    PurgeExpiredUsages();
    const size_t n = _resourceUsage.size();
    if (n == 0) return 0;
    // The wait runs from the front usage, the oldest when times are given in order. With the
    // progression 0, 60, 300 and two usages, the front one 20 s old, the entry is 60 and the wait
    // 40.
    const double elapsed = std::max(0.0, double(_clock.Now() - _resourceUsage.front()) / 1000.0);
    const int64_t wait = RoundHalfEven(double((*_progression)[n - 1]) - elapsed);
    return int(std::max<int64_t>(0, wait));
}

// ---- CooldownHandler

int64_t CooldownHandler::UTCTime::Now() const { return engine::Engine::Current().time().UtcNowMillis(); }

CooldownHandler::CooldownHandler(engine::Component* owner, UsageSource recentGames, std::shared_ptr<ITimeProvider> clock)
    : _owner(owner), m_recentGames(std::move(recentGames)), m_clock(clock ? std::move(clock) : std::make_shared<UTCTime>()) {
    // The cooldown holds a reference to the clock. m_clock is declared before _cooldown in the
    // class and is therefore destroyed after it; keep that order.
    _cooldown = std::make_unique<ProgressiveCooldown>(*m_clock);
}

CooldownHandler::~CooldownHandler() {
    // The running countdown uses this handler's members, so it must not outlive it. The owner may
    // already be gone, hence the check.
    if (auto* owner = _owner.get(); owner && _timer) owner->StopRoutine(_timer);
}

void CooldownHandler::SetCooldownProgression(const std::optional<std::vector<int>>& progression) {
    _cooldown->Init(progression);
    _cooldown->SetTimes(m_recentGames ? m_recentGames() : std::vector<int64_t>{});
}

void CooldownHandler::Start() {
    _cooldown->SetTimes(m_recentGames ? m_recentGames() : std::vector<int64_t>{});
    const int wait = _cooldown->WaitTime();
    if (wait > 0) StartTimer(wait);
    // Raised for a wait of 0 as well, so that listeners can clear an earlier number.
    m_onCooldownTick.Raise(wait);
}

void CooldownHandler::StartTimer(int cd) {
    if (cd == 0) return;
    auto* owner = _owner.get();
    if (!owner) return;
    // Replaces a running countdown; two at once would raise interleaved values.
    if (_timer) owner->StopRoutine(_timer);
    _timer = owner->StartRoutine(Countdown(cd));
}

engine::Routine CooldownHandler::Countdown(int seconds) {
    auto& time = engine::Engine::Current().time();
    // Marks advance by exactly one second from the start, so late frames do not add up: started at
    // 10.0, a tick handled at 11.3 is still followed by one due at 12.0.
    double mark = time.unscaledTime() + 1.0;
    while (seconds > 0) {
        co_await engine::Until([&time, &mark] { return time.unscaledTime() >= mark; });
        --seconds;
        m_onCooldownTick.Raise(seconds);
        mark += 1.0;
    }
    // Cleared after the tick for 0, so counting() is still true while listeners handle that tick.
    _timer.reset();
}

// ---- CooldownButton

void CooldownButton::Awake() {
    OverrideCooldown = false;
    _number = engine::Ref<engine::ui::Text>(gameObject().GetComponentInChildren<engine::ui::Text>(true));
    _button = engine::Ref<engine::ui::Button>(gameObject().GetComponent<engine::ui::Button>());
    _cooldown = 0;
    UpdateState();
}

engine::Event<>& CooldownButton::onClick() {
    static engine::Event<> none;
    auto* b = _button.get();
    return b ? b->onClick() : none;
}

bool CooldownButton::interactable() const {
    auto* b = _button.get();
    return b && b->interactable;
}

void CooldownButton::setInteractable(bool on) {
    if (auto* b = _button.get()) b->interactable = on;
}

void CooldownButton::SetCooldown(int seconds) {
    _cooldown = seconds;
    UpdateState();
}

void CooldownButton::SetWaitCanBeLifted(bool on) {
    if (on == m_waitCanBeLifted) return;
    m_waitCanBeLifted = on;
    UpdateState();
}

void CooldownButton::UpdateState() {
    auto* number = _number.get();
    if (_cooldown != 0) {
        setInteractable(OverrideCooldown || m_waitCanBeLifted);
        if (number) {
            number->gameObject().SetActive(true);
            number->text = FormatTime(_cooldown);
        }
    } else {
        setInteractable(true);
        if (number) number->gameObject().SetActive(false);
    }
}

std::string CooldownButton::FormatTime(int seconds) const {
    // 125 seconds give 2 and 5, shown as "2:05".
    const int minutes = seconds / 60, rest = seconds % 60;
    std::string s = std::to_string(minutes) + ":" + (rest < 10 && rest >= 0 ? "0" : "") + std::to_string(rest);
    if (OverrideCooldown) s += "\n(DEV)";
    return s;
}

}  // namespace game
