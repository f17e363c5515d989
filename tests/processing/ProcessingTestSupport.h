#pragma once
// Fixtures of the processing tests: every test starts and ends with the program's start state;
// the step of a label with the values its reference suggests.

#include "processing/StepParameterRules.h"
#include "processing/StepReference.h"
#include "support/ProgramState.h"

#include <gtest/gtest.h>

#include <string>

class ProcessingStateTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
};

// The same for a table of cases.
template <typename Case>
class ProcessingStateTableTest : public ProcessingStateTest, public ::testing::WithParamInterface<Case> {};

// The step of a label as the step form fills it in: every number the step reference lists at
// the value it suggests, the others 0.
inline StepParameters ReferenceDefaultStep(const std::string& label)
{
    StepParameters s;
    s.ProcessingLabel = label;
    const auto entry = FindStepReference(label);
    EXPECT_TRUE(entry) << label;
    if (!entry) return s;
    s.GroupCode = entry->GroupCode;
    for (const StepParameterInfo& p : entry->Parameters)
        if (p.Name != "file") SetStepParameterValue(s, p.Name, std::stod(p.Default));
    return s;
}
