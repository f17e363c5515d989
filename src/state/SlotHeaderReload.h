#pragma once
// Bringing the header of a file slot back into the header variables, after an operation has
// read or written another file: the layer show, the trace-header table, the data export, the
// interpretation views and the analysis window call it for slot 1 (the primary file).

// Nothing happens for an empty slot (or a slot outside 1..12). Otherwise ParameterFilePath
// := the header of SlotFileName[slot] by the name rule (second-to-last character "A" or "a":
// the last three characters become "PAR", else the last one becomes "R"; LINE1.DAT gives
// LINE1.PAR, line1.dat line1.PAR, LINE1.03T LINE1.03R), SecondParameterFilePath := the same,
// and ReadParameterFile(slot, 1, 0) reads it with the slot's values, leaving the plot mode
// alone. A header that cannot be read is reported by ReadParameterFile.
void ReloadSlotParameterFile(int slot);
