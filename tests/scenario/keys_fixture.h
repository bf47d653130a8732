// The window fixture with a scenario record for the adventure's key pollers and navigators.
#pragma once
#include "scenario/scenario_state.h"
#include "tests/core/window_fixture.h"

namespace scenariotest {

class KeysTest : public coretest::WindowTest {
protected:
    void SetUp() override
    {
        coretest::WindowTest::SetUp();
        state = new ScenarioState{};
    }
    void TearDown() override
    {
        delete state;
        coretest::WindowTest::TearDown();
    }

    ScenarioState* state = nullptr;
};

}  // namespace scenariotest
