// The format table of the conversion driver: every import format code with its names and
// its reader. A format whose reader is not built yet has no maker; the driver then tells the
// user that the format is not available.

#include "import/ConversionDriver.h"
#include "import/FormatReaders.h"

#include <algorithm>

// Makers of the readers (src/import/readers/).
std::unique_ptr<FormatReader> MakeFreeFormatReader(int code);
std::unique_ptr<FormatReader> MakeRadanReader(int code);
std::unique_ptr<FormatReader> MakePulseEkkoReader(int code);
// Serves codes 20 and 47, so the code passed in tells the reader which variant is meant.
std::unique_ptr<FormatReader> MakeSegyReader(int code);
// Serves codes 8 and 33: RD3 and RD7 share code 8, while RD6 has a code of its own.
std::unique_ptr<FormatReader> MakeMalaReader(int code);
// Shared by eight formats: codes 3, 4, 6, 9, 11, 14, 24 and 26.
std::unique_ptr<FormatReader> MakeDriverDecodedReader(int code);
// Serves codes 7, 12, 15, 17 and 18.
std::unique_ptr<FormatReader> MakeBgrReader(int code);
std::unique_ptr<FormatReader> MakeGeoscan32Reader(int code);
std::unique_ptr<FormatReader> MakeIdsReader(int code);
std::unique_ptr<FormatReader> MakeGsfReader(int code);
std::unique_ptr<FormatReader> MakeViyReader(int code);
std::unique_ptr<FormatReader> MakeSeg2Reader(int code);
std::unique_ptr<FormatReader> MakeNicoletReader(int code);
// Serves the six ASCII layouts, codes 30, 31, 32, 34, 37 and 39.
std::unique_ptr<FormatReader> MakeAsciiReader(int code);
std::unique_ptr<FormatReader> MakeWavefieldReader(int code);
std::unique_ptr<FormatReader> MakeNetworkSweepReader(int code);
std::unique_ptr<FormatReader> MakeYokogawaReader(int code);
std::unique_ptr<FormatReader> MakeInfrasenseReader(int code);
std::unique_ptr<FormatReader> MakeSesReader(int code);
std::unique_ptr<FormatReader> MakeUwbMeodatReader(int code);
std::unique_ptr<FormatReader> MakeKgsReader(int code);
std::unique_ptr<FormatReader> MakeJsfReader(int code);
std::unique_ptr<FormatReader> MakePs3Reader(int code);
std::unique_ptr<FormatReader> MakeBitmapReader(int code);

const std::vector<ImportFormat>& ImportFormatTable()
{
    // Built once, on the first call, and constant afterwards, so references and pointers into it
    // stay valid while the program runs. The codes have gaps (43, 44, 48 and 49 are not used), so
    // a code must not be taken as an index: code 45 stands directly behind code 42.
    static const std::vector<ImportFormat> table = {
        {1, {"RADAN", "RADAN_ANALOG"}, MakeRadanReader},
        {2, {"FREE 8BIT"}, MakeFreeFormatReader},
        {3, {"CSP"}, MakeDriverDecodedReader},
        {4, {"BISON-2"}, MakeDriverDecodedReader},
        {5, {"PULSEEKKO"}, MakePulseEkkoReader},
        {6, {"TRS2000"}, MakeDriverDecodedReader},
        {7, {"BGREMR"}, MakeBgrReader},
        {8, {"RAMAC", "MALA RD3", "MALA RD7"}, MakeMalaReader},
        {9, {"ABEM"}, MakeDriverDecodedReader},
        {10, {"GEOSCAN32"}, MakeGeoscan32Reader},
        {11, {"NWF"}, MakeDriverDecodedReader},
        {12, {"BGREMRNEW"}, MakeBgrReader},
        {13, {"NICOLET"}, MakeNicoletReader},
        {14, {"UTSI"}, MakeDriverDecodedReader},
        {15, {"BGREMRHELI"}, MakeBgrReader},
        {16, {"INFRASENSE"}, MakeInfrasenseReader},
        {17, {"DMTKR"}, MakeBgrReader},
        {18, {"BGRBHRU"}, MakeBgrReader},
        {19, {"IDS"}, MakeIdsReader},
        {20, {"SEGY"}, MakeSegyReader},
        {21, {"SEG2", "SEG2-RADAR"}, MakeSeg2Reader},
        {22, {"YOKOGAWA"}, MakeYokogawaReader},
        {23, {"FREE 16BIT"}, MakeFreeFormatReader},
        {24, {"RADSYS"}, MakeDriverDecodedReader},
        {25, {"FREE 32BIT"}, MakeFreeFormatReader},
        {26, {"OSU DZ2"}, MakeDriverDecodedReader},
        {27, {"KGS"}, MakeKgsReader},
        {28, {"JSF"}, MakeJsfReader},
        {29, {"PS3-Sonne"}, MakePs3Reader},
        {30, {"ASCII-MATRIX"}, MakeAsciiReader},
        {31, {"ASCII-1COLUM"}, MakeAsciiReader},
        {32, {"ASCII-1COLUM-ALPS"}, MakeAsciiReader},
        {33, {"MALA RD6"}, MakeMalaReader},
        {34, {"ASCII-3D-KOEHLER"}, MakeAsciiReader},
        {35, {"FD-total wavefield"}, MakeWavefieldReader},
        {36, {"SES"}, MakeSesReader},
        {37, {"ASCII-3COLUMS"}, MakeAsciiReader},
        {38, {"UWB-MEODAT"}, MakeUwbMeodatReader},
        {39, {"ASCII-GEOTOMCG"}, MakeAsciiReader},
        {40, {"HP-network"}, MakeNetworkSweepReader},
        {41, {"FREE 64BIT FP"}, MakeFreeFormatReader},
        {42, {"FREE 32BIT FP"}, MakeFreeFormatReader},
        {45, {"GEOSCANNERS_GSF"}, MakeGsfReader},
        {46, {"VIY"}, MakeViyReader},
        {47, {"SEGY-PRISM"}, MakeSegyReader},
        {50, {"BITMAP"}, MakeBitmapReader},
    };
    return table;
}

// Returns nullptr for a code without an entry, such as 43, so callers have to test the result.
const ImportFormat* FindImportFormat(int code)
{
    const auto& table = ImportFormatTable();
    const auto it = std::find_if(table.begin(), table.end(), [code](const ImportFormat& f) { return f.code == code; });
    // Points at the entry in the static table itself; the caller must not delete it.
    return it == table.end() ? nullptr : &*it;
}

// The name must match exactly, including case and blanks: "SEGY" gives 20, "segy" gives 0. Each of
// the names of an entry leads to the same code, so "MALA RD3" and "MALA RD7" both give 8.
int ImportFormatCodeOf(const std::string& name)
{
    // The first entry holding the name wins, so a name added to two entries would never reach the
    // second one.
    for (const ImportFormat& f : ImportFormatTable())
        if (std::find(f.names.begin(), f.names.end(), name) != f.names.end()) return f.code;
    // No entry uses code 0, so it can stand for an unknown name.
    return 0;
}
