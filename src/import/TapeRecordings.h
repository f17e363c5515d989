#pragma once
// RADAN recordings as they lie on a SCSI tape: one recording per tape file of 1024-byte
// blocks, its header in the first block (RADAN layout, little-endian), the scans after it;
// tape file 1 may hold a directory of the recordings. These are the tape window's decoders:
// the header with its comment, the directory entries and their dates, the scans with their
// markers, and the assembly of scans from blocks.

#include "base/SharedState.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr int TapeBlockSize = 1024;
inline constexpr int TapeMaxSamples = 8192;   // samples kept of a scan
inline constexpr int TapeHeaderMaxSamples = 16000;
inline constexpr int TapeMaxChannels = 8;
inline const std::string DamagedTapeHeaderText = "No Radan Header or Radan Header damaged";

struct TapeRadanHeader {
    int DataOffset = 0;
    int Samples = 0;       // as stated (1..16000)
    int BitsPerSample = 0; // 8..32
    float ScansPerMetre = 0.0f;
    float MetresPerMark = 0.0f;
    float Position = 0.0f;
    float Range = 0.0f;
    std::array<std::uint8_t, 4> Created{};
    int Channels = 1;      // 0 or more than 8 count as 1
    std::string Name;      // the recording's name (at most 20 characters)
    std::string Comment;   // the comment text as stored

    // Bytes of one scan of one channel: a sample of more than 8 bits takes whole bytes enough
    // for its bits (12 bits two bytes, as the scan is decoded as words).
    int scanBytes() const { return std::min(Samples, TapeMaxSamples) * ((BitsPerSample + 7) / 8); }
};

// The header in the first block of a tape file; false when it is no RADAN header or is
// damaged: 0 or more than 16000 samples, bits per sample not 8 .. 32, or a range that is no
// number in 0 .. 32000.
bool ParseTapeRadanHeader(const std::uint8_t* block, TapeRadanHeader& header);

// Sets the header state from a tape header: SamplesPerTrace (at most 8192), PlotScale (0.0625
// for 16-bit data, else 1), TraceIncrement, HeaderReal524, StartTime (with "read starttime",
// else 0), TimeIncrement, TimeRange, TimeDimension "ns" with its axis title, the comment lines.
void ApplyTapeRadanHeader(const TapeRadanHeader& header);

// The comment lines from a comment text: all lines cleared, the characters 20 to a line from
// line 1 (codes 33 and below as blanks), the line number not going beyond 10, where every
// further 20 characters start afresh.
void StoreTapeComment(const std::string& text);

// "YYYY-MM-DD HH:MM:SS" of a packed date (b0 .. b3, least significant first).
std::string TapeDateText(const std::uint8_t date[4]);

// One entry of the tape's directory (file 1, from its second block on).
struct TapeDirectoryEntry {
    int FileNumber = 0;
    int FilePosition = 0;
    std::string Name; // the non-NUL characters of the 8
    std::array<std::uint8_t, 4> Created{};
};
TapeDirectoryEntry ParseTapeDirectoryBlock(const std::uint8_t* block);
// The listing line of an entry: number and position right-aligned in 10, the name, the date.
std::string TapeDirectoryLine(const TapeDirectoryEntry& entry);

// The marker range of 16-bit scans (import/ImportSettings.h MarkerRangeLow/High) and the codes.
// 16-bit: the second word in the range or 0xE100 gives 1, else 0xE500 or 0xD900 gives 2;
// 8-bit: the second byte 220..239 gives 1, 217 gives 2.
int TapeScanMarker(const std::uint8_t* scan, int bitsPerSample);

// Decodes the scans of one channel, keeping the marker state from scan to scan.
class TapeScanDecoder {
public:
    TapeScanDecoder(int samples, int bitsPerSample) : samples_(samples), bits_(bitsPerSample) {}
    // Decodes a scan into out[1 .. samples]; false for a blank scan (every sample from the
    // third on equal), which leaves out and the marker state alone. marker := the scan's code.
    bool decode(const std::uint8_t* scan, FilterArray& out, int& marker);

private:
    int samples_;
    int bits_;
    int lastSign_ = 0; // the sign of the last marker scan, until the scan after it
};

// Cuts the bytes of consecutive blocks into scans of a fixed size: a scan longer than a block
// is assembled from the blocks that hold it.
class TapeScanAssembler {
public:
    explicit TapeScanAssembler(int scanBytes) : scanBytes_(scanBytes) {}
    // Appends bytes; calls scan(bytes) for every complete scan; stops when it returns false.
    bool feed(const std::uint8_t* bytes, std::size_t count, const std::function<bool(const std::uint8_t*)>& scan);
    std::size_t pending() const { return buffer_.size(); }

private:
    int scanBytes_;
    std::vector<std::uint8_t> buffer_;
};

// The image column of trace t (from 1) in an image usableWidth wide (a multiple of 10): once t
// has reached the width, the image scrolls left by 10 at every t that is a multiple of 10
// (scrolled grows by 10, scroll := true) before the column is drawn at t - scrolled.
int TapeImageColumn(int t, int usableWidth, int& scrolled, bool& scroll);
