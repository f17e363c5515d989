#pragma once
// The print settings live in state/ (the plot engine reads them); this name stays for the
// files that still include it from here.
#include "state/PrintSettings.h"
