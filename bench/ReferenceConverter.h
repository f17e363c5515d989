#pragma once
// The reference a conversion is measured against: the least a converter of a big-endian SEG-Y
// file of IBM (code 1) or IEEE (code 5) singles into a float data file must do, in plain
// C++ and one thread. It reads the input in 1 MiB blocks, decodes the samples of each trace
// into a record of the output layout (a 154-byte trace header holding the trace number, sample
// slot 0 and the samples), writes the records in 1 MiB blocks under a work name, flushes the
// file with fsync and gives it its name.

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace reference_converter {

inline float ibmToFloat(std::uint32_t w)
{
    const std::uint32_t fraction = w & 0x00FFFFFFu;
    if (fraction == 0) return 0.0f;
    const int exponent = static_cast<int>((w >> 24) & 0x7F) - 64;
    const double v = std::ldexp(static_cast<double>(fraction), 4 * exponent - 24);
    return static_cast<float>((w & 0x80000000u) ? -v : v);
}

inline bool writeAll(int fd, const unsigned char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t put = ::write(fd, p, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

// Converts `in` (3600 bytes of file headers, then traces of 240 header bytes and `samples`
// samples) into `out`; false when a read, write, flush or rename failed.
inline bool ConvertSegy(const std::string& in, const std::string& out, int samples, bool ibm)
{
    constexpr std::size_t Block = std::size_t(1) << 20;
    constexpr std::size_t HeaderBytes = 154;
    const std::size_t traceBytes = 240 + 4 * static_cast<std::size_t>(samples);
    const std::size_t recordBytes = HeaderBytes + 4 * (static_cast<std::size_t>(samples) + 1);
    const int fi = ::open(in.c_str(), O_RDONLY);
    if (fi < 0) return false;
    const std::string work = out + ".work";
    const int fo = ::open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fo < 0) {
        ::close(fi);
        return false;
    }
    std::vector<unsigned char> input(Block + traceBytes), output(Block + recordBytes);
    std::size_t have = 0, written = 0;
    std::int64_t offset = 3600;
    std::int32_t trace = 0;
    bool ok = true;
    for (;;) {
        const ssize_t got = ::pread(fi, input.data() + have, Block, offset);
        if (got < 0) {
            ok = false;
            break;
        }
        offset += got;
        have += static_cast<std::size_t>(got);
        std::size_t at = 0;
        for (; at + traceBytes <= have; at += traceBytes) {
            unsigned char* record = output.data() + written;
            std::memset(record, 0, HeaderBytes + 4);
            ++trace;
            std::memcpy(record, &trace, sizeof trace);
            auto* values = reinterpret_cast<float*>(record + HeaderBytes + 4);
            const unsigned char* raw = input.data() + at + 240;
            for (int i = 0; i < samples; ++i) {
                std::uint32_t w;
                std::memcpy(&w, raw + 4 * i, 4);
                w = __builtin_bswap32(w);
                float v;
                if (ibm)
                    v = ibmToFloat(w);
                else
                    std::memcpy(&v, &w, 4);
                values[i] = v;
            }
            written += recordBytes;
            if (written >= Block) {
                if (!writeAll(fo, output.data(), written)) ok = false;
                written = 0;
            }
        }
        std::memmove(input.data(), input.data() + at, have - at);
        have -= at;
        if (got == 0 || !ok) break;
    }
    if (ok && written > 0) ok = writeAll(fo, output.data(), written);
    ok = ::fsync(fo) == 0 && ok;
    ok = ::close(fo) == 0 && ok;
    ::close(fi);
    ok = ok && ::rename(work.c_str(), out.c_str()) == 0;
    if (!ok) ::unlink(work.c_str());
    return ok;
}

} // namespace reference_converter
