#pragma once

// Whether a check of the render values passed, for the tables of cases:
// every refusal must be the one invalidOptions error.

#include "recorder/project/RecorderRenderError.h"

#include <gtest/gtest.h>

namespace pierlane::test {

template <typename Check>
bool passes(Check&& check)
{
    try {
        check();
        return true;
    } catch (const RecorderRenderException& e) {
        EXPECT_EQ(e.error(), RecorderRenderError::invalidOptions());
        return false;
    }
}

} // namespace pierlane::test
