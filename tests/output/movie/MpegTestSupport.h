#pragma once
// Reading back what the MPEG-1 writer wrote: the bits of a byte string, start codes found by
// bits, and the peer tools ffprobe and ffmpeg.

#include "support/CommandOutput.h"

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The bits of a byte string, most significant first, as '0' and '1'.
inline std::string BitsOf(const std::string& bytes)
{
    std::string bits;
    bits.reserve(bytes.size() * 8);
    for (unsigned char c : bytes)
        for (int i = 7; i >= 0; --i) bits.push_back(((c >> i) & 1) ? '1' : '0');
    return bits;
}

inline std::string BinaryOf(unsigned value, int length)
{
    std::string s;
    for (int i = length - 1; i >= 0; --i) s.push_back(((value >> i) & 1u) ? '1' : '0');
    return s;
}

// Bit offsets of every start-code prefix (23 zero bits and a 1) followed by `code`.
inline std::vector<std::size_t> StartCodeOffsets(const std::string& bits, int code)
{
    const std::string pattern = std::string(23, '0') + "1" + BinaryOf(unsigned(code), 8);
    std::vector<std::size_t> offsets;
    for (std::size_t at = bits.find(pattern); at != std::string::npos; at = bits.find(pattern, at + 1))
        offsets.push_back(at);
    return offsets;
}

inline bool PeerToolsPresent() { return std::system("ffprobe -version > /dev/null 2>&1") == 0; }

// A 32-bit picture of one colour.
inline QImage Filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}
