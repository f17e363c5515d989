// TEMPORARY stand-ins for the conversion driver that is landing.
#include "import/DriverPending.h"
void ConvertImportFiles(int, bool& ImportFailed, int) { ImportFailed = true; }
bool ConversionRunning() { return false; }
int ImportFormatCodeOf(const std::string& name) { return name == "FREE 16BIT" ? 23 : 0; }
