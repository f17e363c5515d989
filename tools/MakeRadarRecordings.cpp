// Writes foreign radar recordings of the example line for trying the import by hand:
// FOLDER/LINE1.gpr (GEOSCAN32: float samples, 50 mm spacing, a marker every 100 traces) and
// FOLDER/dat_0001.dt (IDS: 32-bit samples, 0.05 m spacing, a comment mark at trace 200 and
// GPS marks every 50 traces) with its marker file FOLDER/mark0001.txt (traces 100 and 300),
// and FOLDER/LINE1.SES (SES: one channel of 480 unsigned samples, the line's 256 samples
// above a level of 16384 followed by that level, receiver x every 0.05 m as text).
// All hold the 400 traces of 256 samples of the example profile (0.2 ns apart).
// FOLDER/tape/ is a tape for the tape window's fake drive (QUODAX_FAKE_TAPE=FOLDER/tape):
// 01.BIN a directory of the two recordings in 02.BIN (the line) and 03.BIN (its second half),
// RADAN headers and 16-bit scans in 1024-byte blocks, a marker every 100 scans.

#include "display/SyntheticProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class Bytes {
public:
    template <typename T> void at(std::size_t offset, T v)
    {
        if (b_.size() < offset + sizeof v) b_.resize(offset + sizeof v, 0);
        std::memcpy(b_.data() + offset, &v, sizeof v);
    }
    template <typename T> void add(T v) { at(b_.size(), v); }
    void text(std::size_t offset, const std::string& s, std::size_t width)
    {
        if (b_.size() < offset + width) b_.resize(offset + width, 0);
        for (std::size_t k = 0; k < width; ++k) b_[offset + k] = k < s.size() ? static_cast<std::uint8_t>(s[k]) : ' ';
    }
    std::size_t size() const { return b_.size(); }
    bool write(const std::string& path) const
    {
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(b_.data()), static_cast<std::streamsize>(b_.size()));
        return static_cast<bool>(f);
    }

private:
    std::vector<std::uint8_t> b_;
};

const SyntheticProfile Line = ExampleProfileLayout();

bool writeGeoscan32(const std::string& path)
{
    // 9 August 2016 09:00:00 UTC as a file time; traces 0.1 s apart.
    const std::uint64_t start = 131152068000000000ULL;
    Bytes b;
    b.at<std::int32_t>(4, 2);
    b.at<std::int32_t>(24, Line.Traces);
    b.at<std::int32_t>(28, Line.Samples);
    b.at<std::uint32_t>(36, static_cast<std::uint32_t>(std::lround(Line.Samples * Line.TimeIncrement)));
    b.at<std::uint32_t>(44, 50);
    b.at<std::int64_t>(48, 0);
    b.at<std::uint64_t>(80, start);
    b.at<std::uint8_t>(1536 + 4 * static_cast<std::size_t>(Line.Samples) - 1, 0);
    for (int k = 1; k <= Line.Traces; ++k) {
        b.add<std::uint64_t>(start + static_cast<std::uint64_t>(k) * 1000000ULL);
        b.add<std::int32_t>((k - 1) * 50);
        b.add<std::int32_t>((k - 1) * 50);
        b.add<std::int32_t>(0);
        b.add<std::int32_t>(0);
        b.add<std::int32_t>(0);
        b.add<std::int32_t>(k % 100 == 0 ? 1 : 0);
        b.add<std::int32_t>(0);
        b.add<std::int32_t>(0);
        b.add<std::int32_t>(0);
        for (int i = 1; i <= Line.Samples; ++i) b.add<float>(ExampleProfileSample(k, i));
    }
    return b.write(path);
}

bool writeIds(const std::string& path)
{
    Bytes b;
    b.at<std::int16_t>(4, 64);
    b.text(64, "C000", 4);
    b.text(128, "FX00", 4);
    b.text(132, "0", 16); // profile start
    b.text(192, "FQ00FM00AC10", 12);
    b.text(220, "AM00L", 5);
    b.text(225, "0", 16); // along-track: cross-line position 0
    b.text(241, "0", 16);
    // One antenna pair at the array's centre.
    b.text(260, "ATR0", 4);
    for (std::size_t k = 0; k < 2; ++k) b.text(264 + 53 * k, "0", 53);
    b.text(372, "AA00", 4);
    b.text(376, "H000", 4);
    std::int32_t words[11] = {};
    words[1] = Line.Traces;
    words[2] = Line.Samples;
    for (std::size_t k = 0; k < 11; ++k) b.at(380 + 4 * k, words[k]);
    char text[161];
    std::snprintf(text, sizeof text, "IDS example 0 %.6E 0 0 0 %.3f 0.01", Line.Samples * Line.TimeIncrement * 1e-9,
                  Line.TraceIncrement);
    b.text(424, text, 160);
    for (int k = 1; k <= Line.Traces; ++k) {
        const std::int32_t mark = k == 200 ? 0x952 : k % 50 == 0 ? 0x752 : 0x52;
        b.add<std::int32_t>(mark + 0x303000);
        for (int i = 1; i <= Line.Samples; ++i)
            b.add<std::int32_t>(static_cast<std::int32_t>(std::lround(ExampleProfileSample(k, i))));
    }
    return b.write(path);
}

bool writeSes(const std::string& path)
{
    Bytes b;
    b.at<std::uint8_t>(127, 0); // the file header
    for (int k = 1; k <= Line.Traces; ++k) {
        const std::size_t at = b.size();
        char x[16];
        std::snprintf(x, sizeof x, "%.2f", (k - 1) * Line.TraceIncrement);
        b.at<std::uint8_t>(at + 255, 0);
        for (std::size_t c = 0; x[c] != 0; ++c) b.at<std::uint8_t>(at + 92 + c, static_cast<std::uint8_t>(x[c]));
        b.at<std::uint8_t>(at + 116, 1);
        b.at<std::int32_t>(at + 125, 0);
        b.at<std::int32_t>(at + 129, 48); // 48 x 1000 / 1000 x 2: 96 ns over 480 samples
        b.at<std::uint16_t>(at + 238, 1000);
        b.add<std::uint16_t>(0);
        for (int i = 1; i <= 480; ++i) {
            const double v = i <= Line.Samples ? ExampleProfileSample(k, i) : 0.0;
            const long level = std::lround(std::clamp(v + 16384.0, 0.0, 32767.0));
            b.add<std::uint16_t>(static_cast<std::uint16_t>(2 * level));
        }
    }
    return b.write(path);
}

// A RADAN recording of tape traces first .. last of the line as 16-bit scans.
bool writeTapeRecording(const std::string& path, const std::string& name, int first, int last)
{
    const std::uint8_t created[4] = {0x5C, 0x64, 0x21, 0x2E}; // 2003-01-01 12:34:56
    Bytes b;
    b.at<std::uint16_t>(2, 1024);
    b.at<std::uint16_t>(4, static_cast<std::uint16_t>(Line.Samples));
    b.at<std::uint16_t>(6, 16);
    b.at<float>(14, 1.0f / Line.TraceIncrement);
    b.at<float>(26, Line.Samples * Line.TimeIncrement);
    for (std::size_t k = 0; k < 4; ++k) b.at<std::uint8_t>(32 + k, created[k]);
    const std::string comment = "example line from the tape";
    b.at<std::uint16_t>(44, 128);
    b.at<std::uint16_t>(46, static_cast<std::uint16_t>(comment.size()));
    b.at<std::uint16_t>(52, 1);
    for (std::size_t k = 0; k < name.size(); ++k) b.at<std::uint8_t>(114 + k, static_cast<std::uint8_t>(name[k]));
    for (std::size_t k = 0; k < comment.size(); ++k) b.at<std::uint8_t>(128 + k, static_cast<std::uint8_t>(comment[k]));
    b.at<std::uint8_t>(1023, 0);
    for (int k = first; k <= last; ++k)
        for (int i = 1; i <= Line.Samples; ++i) {
            const long v = i == 2 ? (k % 100 == 0 ? 0xE100 : 0x8000)
                                  : 32768 + std::lround(std::clamp(static_cast<double>(ExampleProfileSample(k, i)), -32768.0, 32767.0));
            b.add<std::uint16_t>(static_cast<std::uint16_t>(v));
        }
    return b.write(path);
}

bool writeTape(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    Bytes directory;
    directory.at<std::uint8_t>(1023, 0);
    const char* names[2] = {"LINE1", "LINE1B"};
    for (int k = 0; k < 2; ++k) {
        const std::size_t at = 1024 * static_cast<std::size_t>(k + 1);
        directory.at<std::uint8_t>(at + 1023, 0);
        directory.at<std::uint8_t>(at, static_cast<std::uint8_t>(k + 2));
        for (std::size_t c = 0; names[k][c] != 0; ++c)
            directory.at<std::uint8_t>(at + 1 + c, static_cast<std::uint8_t>(names[k][c]));
        const std::uint8_t created[4] = {0x5C, 0x64, 0x21, 0x2E};
        for (std::size_t c = 0; c < 4; ++c) directory.at<std::uint8_t>(at + 11 + c, created[c]);
        directory.at<std::uint8_t>(at + 35, static_cast<std::uint8_t>(k + 2));
    }
    return directory.write(folder + "/01.BIN") && writeTapeRecording(folder + "/02.BIN", "LINE1", 1, Line.Traces) &&
           writeTapeRecording(folder + "/03.BIN", "LINE1B", Line.Traces / 2 + 1, Line.Traces);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    // A folder that does not exist yet is made.
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    const bool ok = !made && writeGeoscan32(folder + "/LINE1.gpr") && writeIds(folder + "/dat_0001.dt") &&
                    static_cast<bool>(std::ofstream(folder + "/mark0001.txt") << "trace marker\n1 100\n2 300\n") &&
                    writeSes(folder + "/LINE1.SES") && writeTape(folder + "/tape");
    std::printf(ok ? "LINE1.gpr, dat_0001.dt, mark0001.txt, LINE1.SES and the tape folder tape/ written to %s\n"
                   : "writing into %s failed\n",
                folder.c_str());
    return ok ? 0 : 1;
}
