#pragma once
// The family board's forum client, as far as this client has it: its status, which the lobby reads to decide
// whether the family board is offered. It fails as soon as it starts, so the board stays switched off.
#include "core/Singleton.h"

namespace game {

class DiscourseManager : public Singleton<DiscourseManager, SingletonRule::FirstAwakeKept> {
public:
    enum class EStatus { Processing = 0, Success = 1, Failure = 2 };

    EStatus Status() const { return m_status; }
    void Start() override { m_status = EStatus::Failure; }

private:
    EStatus m_status = EStatus::Processing;
};

}  // namespace game
