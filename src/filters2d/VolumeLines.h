#pragma once
// The lines of a 3D data file: the traces read in file order, a trace whose ensemble number
// differs from the trace before it starting the next line at position 1, the others taking
// the next position in the line. The longest line sets the trace dimension of a volume;
// positions a shorter line does not reach hold 0.

#include <cstdint>

struct LineWalker {
    int line = 0, position = 0;
    std::int32_t ensemble = 0;
    // Line and position (from 1) of the next trace, whose ensemble number is ensembleNo.
    void next(std::int32_t ensembleNo)
    {
        if (line == 0 || ensembleNo != ensemble) {
            ++line;
            position = 1;
        } else {
            ++position;
        }
        ensemble = ensembleNo;
    }
};
