#pragma once
// Puts every program-wide variable back to its start value, so each test begins from the state
// the program starts in. Fixtures call it before and after every test.

void ResetProgramState();
