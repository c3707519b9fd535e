#include "base/error/error.hpp"

#include <gtest/gtest.h>

using namespace tessaryn;

TEST(Error, ContextKeepsOutermostMessageAndChain)
{
    Result<int> inner = fail("Permission denied");
    auto outer = context("Failed to write config", inner.error());
    EXPECT_EQ(outer.message(), "Failed to write config");
    ASSERT_NE(outer.cause(), nullptr);
    EXPECT_EQ(outer.cause()->message(), "Permission denied");
    EXPECT_EQ(context("Failed to persist hotkey", outer).chain(),
        "Failed to persist hotkey: Failed to write config: Permission denied");
}
