#pragma once
// The velocity models live in display/ (the depth axis draws with them); this name stays for
// the files that still include it from here.
#include "display/VelocityModels.h"
