#pragma once
// The slot header reload lives in state/ (the layers below the 3D views call it); this name
// stays for the files that still include it from here.
#include "state/SlotHeaderReload.h"
