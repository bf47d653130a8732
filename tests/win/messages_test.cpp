/*
 * Holds one Messages test that passes without checking anything.
 */
#include "platform/win/fake/fake_backends.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

TEST(Messages, Placeholder) { SUCCEED(); }
