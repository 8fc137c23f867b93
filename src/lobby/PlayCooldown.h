#pragma once
// The play cooldown: after several public games in a short time the lobby's play button waits a while.
// ProgressiveCooldown turns the entry times of recent games and a progression of waits into a remaining wait;
// CooldownHandler feeds it, counts the wait down once per second of unscaled time and announces every value;
// CooldownButton shows the remaining time as minutes and seconds and is not interactable while it runs, unless
// the lobby can lift the wait (a rewarded video): then a press goes through and the lobby's join offers it.
//
// Times are milliseconds since 1970-01-01 UTC.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace game {

class ITimeProvider {
public:
    virtual ~ITimeProvider() = default;
    virtual int64_t Now() const = 0;
};

class ProgressiveCooldown {
public:
    explicit ProgressiveCooldown(const ITimeProvider& clock) : _clock(clock) {}

    engine::Event<>& onUsageTimesChanged() { return m_onUsageTimesChanged; }

    // Entry k is the wait (seconds) when k + 1 usages lie inside the window; the window is the last entry.
    void Init(const std::optional<std::vector<int>>& progression);
    void Reset();
    std::vector<int64_t> Times() const { return _resourceUsage; }
    void SetTimes(const std::vector<int64_t>& times);
    void ResourceUsedAt(int64_t time);
    void PurgeExpiredUsages();
    bool IsAvailable();
    // The remaining wait in whole seconds. A usage in the future (the clock set back) counts as made now, so
    // the wait never exceeds its progression entry.
    int WaitTime();

private:
    engine::Event<> m_onUsageTimesChanged;
    const ITimeProvider& _clock;
    std::optional<std::vector<int>> _progression;
    int64_t _maxCooldownMs = 0;
    std::vector<int64_t> _resourceUsage;
};

class CooldownHandler {
public:
    // The device's UTC clock (of the current engine).
    class UTCTime : public ITimeProvider {
    public:
        int64_t Now() const override;
    };
    using UsageSource = std::function<std::vector<int64_t>()>;

    // owner runs the countdown; recentGames gives the entry times of the recent public games, oldest first;
    // clock defaults to UTCTime.
    CooldownHandler(engine::Component* owner, UsageSource recentGames, std::shared_ptr<ITimeProvider> clock = nullptr);
    // Stops a running countdown.
    ~CooldownHandler();
    CooldownHandler(const CooldownHandler&) = delete;
    CooldownHandler& operator=(const CooldownHandler&) = delete;

    engine::Event<int>& onCooldownTick() { return m_onCooldownTick; }
    void SetCooldownProgression(const std::optional<std::vector<int>>& progression);
    void Start();
    void StartTimer(int cd);
    bool counting() const { return _timer != nullptr; }
    ProgressiveCooldown& cooldown() { return *_cooldown; }

private:
    engine::Routine Countdown(int seconds);

    engine::Event<int> m_onCooldownTick;
    engine::Ref<engine::Component> _owner;
    UsageSource m_recentGames;
    std::shared_ptr<ITimeProvider> m_clock;
    std::unique_ptr<ProgressiveCooldown> _cooldown;
    std::shared_ptr<engine::RoutineState> _timer;
};

class CooldownButton : public engine::Component {
public:
    bool OverrideCooldown = false;

    void Awake() override;
    // While set, the button stays interactable during the countdown (its time still shown).
    void SetWaitCanBeLifted(bool on);
    bool waitCanBeLifted() const { return m_waitCanBeLifted; }
    engine::Event<>& onClick();
    bool interactable() const;
    void setInteractable(bool on);
    int Cooldown() const { return _cooldown; }
    void SetCooldown(int seconds);
    void UpdateState();
    std::string FormatTime(int seconds) const;

private:
    int _cooldown = 0;
    bool m_waitCanBeLifted = false;
    engine::Ref<engine::ui::Text> _number;
    engine::Ref<engine::ui::Button> _button;
};

}  // namespace game
