#pragma once
// The start-up installation of the two-dimensional steps into the step runners: the rows of
// the whole-file step table (which step each label calls) and the preparation of the velocity
// file of a velocity step. Every program that runs steps calls it once at start-up, before
// any flow or step runs; calling it again installs the same rows again.
void RegisterFilters2dSteps();
