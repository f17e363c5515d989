#pragma once
// Puts every program-wide variable back to its start value, so each test begins from the state
// the program starts in. The test main calls it before every test.

void ResetProgramState();
