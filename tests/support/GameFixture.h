#pragma once
// An engine test whose process-wide game records start afresh.
#include "session/ProcessWideState.h"
#include "support/EngineFixture.h"

namespace testsupport {

class GameTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        game::ResetProcessWideState();
    }
    void TearDown() override {
        game::ResetProcessWideState();
        EngineTest::TearDown();
    }
};

}  // namespace testsupport
