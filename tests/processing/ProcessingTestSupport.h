#pragma once
// Fixtures of the processing tests: every test starts and ends with the program's start state.

#include "support/ProgramState.h"

#include <gtest/gtest.h>

class ProcessingStateTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
};

// The same for a table of cases.
template <typename Case>
class ProcessingStateTableTest : public ProcessingStateTest, public ::testing::WithParamInterface<Case> {};
