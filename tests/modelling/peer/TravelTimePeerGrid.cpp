// Writes the engine's travel times of the peer-check model as raw little-endian float32,
// column after column (x outer, z inner), nodes 1..nx × 1..nz:
//   v(x, z) = 1 + 0.3·sin(x/40)·cos(z/30) on 301 × 301 nodes, h = 1, source at the centre.
// Usage: TravelTimePeerGrid OUTPUT [cells]   (cells: the cell scheme with head waves, which the
// modelling run and the prestack migration take; otherwise the expanding squares)

#include "modelling/TravelTimeEngine.h"
#include "platform/MessageDialogs.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    const bool cellScheme = argc == 3 && std::string(argv[2]) == "cells";
    if (argc != 2 && !cellScheme) {
        std::cerr << "usage: TravelTimePeerGrid OUTPUT [cells]\n";
        return 2;
    }
    SetMessageResponder([](MessageKind, const std::string& text, MessageButtons buttons) {
        std::cerr << text << "\n";
        return static_cast<MessageButton>(buttons & (~buttons + 1));
    });
    const int cells = 300, nodes = cells + 1, source = 151;
    TravelTimeGrid grid(nodes + 2, nodes + 2);
    for (int i = 1; i <= nodes; ++i)
        for (int j = 1; j <= nodes; ++j) {
            const double x = i - 1.0, z = j - 1.0;
            grid.at(i, j) = static_cast<float>(1.0 / (1.0 + 0.3 * std::sin(x / 40.0) * std::cos(z / 30.0)));
        }
    GridTravelTimeArguments a;
    a.Params.CellsX = a.Params.CellsZ = cells;
    a.Params.GridIncrement = 1.0f;
    a.Params.CircleFitCells = 1;
    a.Params.UseCellScheme = cellScheme;
    a.SlownessSource = 1;
    a.NodeColumns[1] = a.NodeRows[1] = source;
    a.TravelTimes = &grid;
    if (ComputeGridTravelTimes(a) != TravelTimeStatus::Ok) return 1;
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) return 1;
    for (int i = 1; i <= nodes; ++i)
        if (std::fwrite(&grid.at(i, 1), sizeof(float), nodes, out) != static_cast<std::size_t>(nodes)) return 1;
    return std::fclose(out) == 0 ? 0 : 1;
}
