// The main function's restart and the story frame loop's result codes.
#include "app/main_loop.h"

#include "app_fixture.h"

namespace {

class MainLoopTest : public apptest::AppTest {};

TEST_F(MainLoopTest, Placeholder) { SUCCEED(); }

}  // namespace
