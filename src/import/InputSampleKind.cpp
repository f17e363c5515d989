/*
 * Tells whether the samples of an input file count as floats, from the format name and, for SEG-Y
 * and SEG-2, from a few header bytes. The format name picks the check, which reads small pieces of
 * the file and decodes them in the byte order the file shows. A file that can't be opened or is
 * too short for its headers counts as not float.
 */
#include "import/InputSampleKind.h"

#include "import/ImportSettings.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

std::vector<std::uint8_t> ReadBytes(const std::string& path, std::int64_t at, std::size_t count)
{
    std::ifstream in(ResolveExistingPath(path), std::ios::binary);
    std::vector<std::uint8_t> bytes(count);
    if (!in || !in.seekg(at)) return {};
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    // Cut to what was really read, so that callers notice a file that ends early by the size.
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

unsigned Word(const std::uint8_t* p, bool bigEndian)
{
    return bigEndian ? (unsigned{p[0]} << 8 | p[1]) : (unsigned{p[1]} << 8 | p[0]);
}

std::uint32_t Long(const std::uint8_t* p, bool bigEndian)
{
    return bigEndian ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3])
                     : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
}

bool SegyHoldsFloats(const std::string& path)
{
    // Without the file header the window's data format item decides, and the file isn't opened.
    if (!ReadFileHeaderChecked) return SEGYDataFormatIndex == 0 || SEGYDataFormatIndex == 4;
    const std::vector<std::uint8_t> code = ReadBytes(path, 3224, 2);
    if (code.size() != 2) return false;
    // The byte order in which the code is one of the standard's.
    unsigned value = Word(code.data(), true);
    // Bytes 05 00 give 1280 as big-endian, which is out of range, so they are read again as
    // little-endian and give 5, a float code.
    if (value < 1 || value > 16) value = Word(code.data(), false);
    return value == 1 || value == 5 || value == 6;
}

bool Seg2HoldsFloats(const std::string& path)
{
    const std::vector<std::uint8_t> fixed = ReadBytes(path, 0, 36);
    if (fixed.size() != 36) return false;
    const bool bigEndian = fixed[0] == 0x3A && fixed[1] == 0x55;
    if (!bigEndian && !(fixed[0] == 0x55 && fixed[1] == 0x3A)) return false;
    // The first trace pointer follows the 32 fixed bytes; this one trace decides for the whole
    // file.
    const std::uint32_t pointer = Long(fixed.data() + 32, bigEndian);
    const std::vector<std::uint8_t> head = ReadBytes(path, pointer, 32);
    if (head.size() != 32 || Word(head.data(), bigEndian) != 0x4422) return false;
    const int code = head[12];
    if (code >= 3 && code <= 5) return true;
    if (!ReadFileHeaderChecked) return false; // "correct ampl." leaves the integers as they are
    // The block's size is a 16-bit word, so at most 65535 bytes are read. Integer samples with a
    // descaling factor in this block count as floats.
    const std::vector<std::uint8_t> block = ReadBytes(path, pointer, Word(head.data() + 2, bigEndian));
    const std::string_view text(reinterpret_cast<const char*>(block.data()), block.size());
    return text.find("DESCALING_FACTOR") != std::string_view::npos;
}

} // namespace

bool InputSamplesAreFloats(const std::string& formatName, const std::string& path)
{
    // Decided by the name alone, so this holds even while no file is chosen.
    if (formatName == "FREE 32BIT FP" || formatName == "FREE 64BIT FP") return true;
    if (path.empty()) return false;
    if (formatName == "SEGY" || formatName == "SEGY-PRISM") return SegyHoldsFloats(path);
    if (formatName == "SEG2" || formatName == "SEG2-RADAR") return Seg2HoldsFloats(path);
    return false;
}
