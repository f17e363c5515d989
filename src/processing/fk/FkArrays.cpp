#include "processing/fk/FkArrays.h"

#include "base/Progress.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/Transforms.h"
#include "base/TraceBatches.h"
#include "base/WorkerThreads.h"
#include "platform/MessageDialogs.h"
#include "processing/fk/FkVolume.h"
#include "processing/fk/PolygonMasks.h"
#include "processing/fk/ProfileWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <complex>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <sys/mman.h>

void* AllocateArrayValues(std::size_t bytes)
{
    constexpr std::size_t Line = 64, HugePage = std::size_t(2) << 20;
    if (bytes < HugePage) return std::aligned_alloc(Line, std::max((bytes + Line - 1) / Line * Line, Line));
    const std::size_t whole = (bytes + HugePage - 1) / HugePage * HugePage;
    void* values = std::aligned_alloc(HugePage, whole);
    if (values) ::madvise(values, whole, MADV_HUGEPAGE); // a hint: without huge pages the block is as good
    return values;
}

void ClearValues(float* values, std::size_t count)
{
    constexpr std::size_t Part = std::size_t(1) << 18; // values (1 MiB)
    const int parts = static_cast<int>((count + Part - 1) / Part);
    ParallelFor(parts, WorkerThreadsFor(parts), [&](int part, int) {
        const std::size_t first = static_cast<std::size_t>(part) * Part;
        std::fill_n(values + first, std::min(Part, count - first), 0.0f);
    });
}

void ProfileArray::AlignedRelease::operator()(float* values) const { std::free(values); }

ProfileArray::Values ProfileArray::allocate(std::size_t count)
{
    Values values(static_cast<float*>(AllocateArrayValues(count * sizeof(float))));
    if (!values) throw std::bad_alloc();
    return values;
}

ProfileArray::ProfileArray(const ProfileArray& other)
    : rows_(other.rows_), columns_(other.columns_), generation_(other.generation_)
{
    const std::size_t n = static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_);
    if (other.values_) {
        values_ = allocate(n);
        std::copy_n(other.values_.get(), n, values_.get());
    }
}

ProfileArray& ProfileArray::operator=(const ProfileArray& other)
{
    if (this != &other) *this = ProfileArray(other);
    return *this;
}

bool ProfileArray::create(int rows, int columns)
{
    if (!createForOverwrite(rows, columns)) return false;
    std::fill_n(values_.get(), static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0.0f);
    return true;
}

bool ProfileArray::createForOverwrite(int rows, int columns)
{
    release();
    try {
        values_ = allocate(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    } catch (const std::bad_alloc&) {
        release();
        return false;
    }
    rows_ = rows;
    columns_ = columns;
    generation_ = ++nextGeneration_;
    return true;
}

bool ProfileArray::createTouched(int rows, int columns)
{
    if (!createForOverwrite(rows, columns)) return false;
    ClearValues(values_.get(), static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    return true;
}

void ProfileArray::release()
{
    values_.reset();
    rows_ = 0;
    columns_ = 0;
    generation_ = ++nextGeneration_;
}

namespace {

constexpr int PollLines = 50;

// Values of a column finished together: the columns of a block share the cache lines of these
// rows.
constexpr int ColumnPiece = 256;

// Lines side by side transformed together (ComplexFFTSideBySideLines).
constexpr int ColumnGroup = 16;

// The threads for items that touch `values` values in all: `threads`, or the calling thread
// alone below ThreadedTransformValues (a profile filtered in parts of a hundred traces is many
// small transforms).
int threadsFor(std::int64_t values, int threads) { return values >= ThreadedTransformValues ? threads : 1; }

// The report of a pass after a block of lines: the status line, a step of the progress bar,
// the pump and the poll of Cancel (which sets Abort); false when Abort is set.
bool reportLines(const std::string& status, bool& Abort)
{
    ProgressReplaceLine(StatusLineIndex, status);
    ProgressStepIt();
    PumpEvents();
    if (CancelRequested) Abort = true;
    return !Abort;
}

} // namespace

namespace {

// Rows of a group moved together: a cache line of each of its lines in the buffer.
constexpr int GroupRows = 8;
// Rows ahead of the one moved whose values are asked for from memory beforehand: the rows lie
// far apart, and the processor does not see the next one coming.
constexpr int PrefetchRows = 16;

// line[i * n + r] := rows[r * stride + i] for the m (at most ColumnGroup) side-by-side values of
// each of the n rows, GroupRows rows at a time.
void gatherGroup(const std::complex<float>* rows, std::ptrdiff_t stride, std::complex<float>* line, int n, int m)
{
    std::complex<float> tile[GroupRows][ColumnGroup];
    for (int r0 = 0; r0 < n; r0 += GroupRows) {
        const int k = std::min(GroupRows, n - r0);
        for (int d = 0; d < k; ++d) {
            const std::complex<float>* row = rows + (r0 + d) * stride;
            if (r0 + d + PrefetchRows < n) {
                const char* ahead = reinterpret_cast<const char*>(row + PrefetchRows * stride);
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + m * sizeof(std::complex<float>) - 1);
            }
            for (int i = 0; i < m; ++i) tile[d][i] = row[i];
        }
        for (int i = 0; i < m; ++i)
            for (int d = 0; d < k; ++d) line[i * n + r0 + d] = tile[d][i];
    }
}

// The way back: rows[r * stride + i] := line[i * n + r].
void scatterGroup(const std::complex<float>* line, int n, int m, std::complex<float>* rows, std::ptrdiff_t stride)
{
    std::complex<float> tile[GroupRows][ColumnGroup];
    for (int r0 = 0; r0 < n; r0 += GroupRows) {
        const int k = std::min(GroupRows, n - r0);
        for (int i = 0; i < m; ++i)
            for (int d = 0; d < k; ++d) tile[d][i] = line[i * n + r0 + d];
        for (int d = 0; d < k; ++d) {
            std::complex<float>* row = rows + (r0 + d) * stride;
            if (r0 + d + PrefetchRows < n) {
                char* ahead = reinterpret_cast<char*>(row + PrefetchRows * stride);
                __builtin_prefetch(ahead, 1);
                __builtin_prefetch(ahead + m * sizeof(std::complex<float>) - 1, 1);
            }
            for (int i = 0; i < m; ++i) row[i] = tile[d][i];
        }
    }
}

// Work on the lines of one group, gathered into `buffer` (line i at complex value i * Length,
// its values one after another), which goes back into the array after it: the group's first
// line and its number of lines. `spare` is a second buffer of the same form for the work's own
// use (when asked for).
using LineGroupWork = std::function<void(float* buffer, float* spare, int firstLine, int lineCount)>;

// The side-by-side lines (LineDistance 1, Length a power of two) in groups of ColumnGroup, as
// ComplexFFTSideBySideLines cuts and shares them out: work(group) for each group, on its values
// gathered out of the rows into a buffer of the worker thread and put back after, and
// afterBlock after each block. Returns false when afterBlock stopped the work, no value when
// the buffers could not be made (nothing done).
std::optional<bool> forEachLineGroup(float* data, const ComplexLines& lines, int blockLines, bool spare,
                                     const LineGroupWork& work, const LineBlockDone& afterBlock)
{
    const int n = lines.Length;
    blockLines = std::clamp(blockLines, 1, lines.Count);
    const bool threaded = static_cast<std::int64_t>(blockLines) * n >= ThreadedTransformValues;
    // The groups of a block (each block cut into groups from its first line, as on one thread:
    // a line is transformed with the same neighbours whatever the threads); the blocks of a
    // chunk are transformed in one call, enough groups to keep every thread busy, and then
    // handed to afterBlock one by one.
    const int groupsPerBlock = (blockLines + ColumnGroup - 1) / ColumnGroup;
    const int blocks = (lines.Count + blockLines - 1) / blockLines;
    const int threads = threaded ? WorkerThreadsFor(blocks * groupsPerBlock) : 1;
    const int chunkBlocks = threads > 1 ? (4 * threads + groupsPerBlock - 1) / groupsPerBlock : 1;
    std::vector<ProfileArray> buffers(static_cast<std::size_t>(spare ? 2 * threads : threads));
    for (ProfileArray& b : buffers)
        if (!b.createForOverwrite(ColumnGroup, 2 * n)) return std::nullopt;
    auto* values = reinterpret_cast<std::complex<float>*>(data);
    for (int firstBlock = 0; firstBlock < blocks; firstBlock += chunkBlocks) {
        const int chunk = std::min(chunkBlocks, blocks - firstBlock);
        ParallelFor(chunk * groupsPerBlock, threads, [&](int item, int worker) {
            const int first = (firstBlock + item / groupsPerBlock) * blockLines;
            const int count = std::min(blockLines, lines.Count - first);
            const int column = first + item % groupsPerBlock * ColumnGroup, m = std::min(ColumnGroup, first + count - column);
            if (m <= 0) return;
            ProfileArray& buffer = buffers[static_cast<std::size_t>(worker)];
            float* spareValues = spare ? buffers[static_cast<std::size_t>(threads + worker)].data() : nullptr;
            auto* lineValues = reinterpret_cast<std::complex<float>*>(buffer.data());
            gatherGroup(values + column, lines.ValueStride, lineValues, n, m);
            work(buffer.data(), spareValues, column, m);
            scatterGroup(lineValues, n, m, values + column, lines.ValueStride);
        });
        for (int b = firstBlock; b < firstBlock + chunk; ++b) {
            const int first = b * blockLines;
            if (afterBlock && !afterBlock(first, std::min(blockLines, lines.Count - first))) return false;
        }
    }
    return true;
}

// The lines of a group as ComplexFFTLines takes them in the buffer of forEachLineGroup.
ComplexLines groupLines(int n, int m) { return ComplexLines{n, m, n, 1}; }

bool sideBySide(const ComplexLines& lines)
{
    const int n = lines.Length;
    return lines.LineDistance == 1 && n >= 2 && (n & (n - 1)) == 0 && lines.Count >= 1;
}

} // namespace

bool ComplexFFTSideBySideLines(float* data, const ComplexLines& lines, int isign, int blockLines,
                               const LineBlockDone& afterBlock)
{
    if (sideBySide(lines)) {
        const std::optional<bool> done = forEachLineGroup(
            data, lines, blockLines, false,
            [&](float* buffer, float*, int, int m) {
                ComplexFFTLines(buffer, groupLines(lines.Length, m), isign, m);
            },
            afterBlock);
        if (done) return *done;
    }
    return ComplexFFTLines(data, lines, isign, blockLines, afterBlock);
}

void TransposeLines(const float* from, std::ptrdiff_t fromLine, std::ptrdiff_t fromValue, float* to,
                    std::ptrdiff_t toLine, std::ptrdiff_t toValue, int lines, int values)
{
    float tile[TransposeTile][TransposeTile];
    lines = std::min(lines, TransposeTile);
    for (int v0 = 0; v0 < values; v0 += TransposeTile) {
        const int n = std::min(TransposeTile, values - v0);
        const float* source = from + v0 * fromValue;
        float* target = to + v0 * toValue;
        if (fromValue <= fromLine) {
            for (int l = 0; l < lines; ++l)
                for (int v = 0; v < n; ++v) tile[l][v] = source[l * fromLine + v * fromValue];
        } else {
            for (int v = 0; v < n; ++v)
                for (int l = 0; l < lines; ++l) tile[l][v] = source[l * fromLine + v * fromValue];
        }
        if (toValue <= toLine) {
            for (int l = 0; l < lines; ++l)
                for (int v = 0; v < n; ++v) target[l * toLine + v * toValue] = tile[l][v];
        } else {
            for (int v = 0; v < n; ++v)
                for (int l = 0; l < lines; ++l) target[l * toLine + v * toValue] = tile[l][v];
        }
    }
}

namespace {

// The values firstValue .. firstValue + valueCount - 1 of lines firstLine .. firstLine +
// lineCount - 1, as transformPass hands them to be finished.
struct LinePiece {
    int FirstLine, LineCount, FirstValue, ValueCount;
};

// One pass of the 2D transform over the lines of the array: transforms, lets finish(piece)
// scale or zero the values of a piece of the transformed lines (on the worker threads, so it
// touches only those values) and takes the largest value it returns into largest, and every
// 50 lines writes the status line, steps the progress bar, pumps and polls Abort (and Cancel).
// A set Abort ends the pass. Rows are finished whole, one per thread; columns, whose block of
// 50 lies side by side in every row, in pieces of rows across the whole block, one per thread.
using LineFinish = std::function<float(const LinePiece& piece)>;
void transformPass(ProfileArray& Array, const ComplexLines& lines, int isign, const std::string& prefix,
                   const std::string& suffix, const LineFinish& finish, float& largest, bool& Abort,
                   int shownCount = 0)
{
    // The count the status line names (the lines of the whole axis where only part is made).
    const int shown = shownCount > 0 ? shownCount : lines.Count;
    const bool columns = lines.ValueStride != 1;
    const int piece = columns ? std::min(lines.Length, ColumnPiece) : lines.Length;
    std::vector<float> itemLargest(static_cast<std::size_t>(std::max(PollLines, lines.Length / piece)));
    const int threads = WorkerThreadCount();
    const LineBlockDone afterBlock = [&](int first, int count) {
        const int items = columns ? lines.Length / piece : count;
        ParallelFor(items, threadsFor(static_cast<std::int64_t>(count) * lines.Length, threads), [&](int item, int) {
            itemLargest[static_cast<std::size_t>(item)] =
                columns ? finish({first, count, item * piece, piece}) : finish({first + item, 1, 0, lines.Length});
        });
        for (int i = 0; i < items; ++i) largest = std::max(largest, itemLargest[static_cast<std::size_t>(i)]);
        const int done = first + count;
        if (done % PollLines != 0) return true;
        return reportLines(prefix + std::to_string(done) + " of " + std::to_string(shown) + suffix, Abort);
    };
    if (columns)
        ComplexFFTSideBySideLines(Array.data(), lines, isign, PollLines, afterBlock);
    else
        ComplexFFTLines(Array.data(), lines, isign, PollLines, afterBlock);
}

ComplexLines rowLines(int NX, int NT) { return {NX, NT, NX, 1}; }
ComplexLines columnLines(int NX, int NT) { return {NT, NX, 1, NX}; }
// The columns of wavenumbers 0 .. NX/2, whose partners a Hermitian spectrum leaves out.
ComplexLines halfColumnLines(int NX, int NT) { return {NT, NX / 2 + 1, 1, NX}; }

// Complex value j (0-based) of a row or column line.
std::complex<float>* complexAt(ProfileArray& Array, const ComplexLines& lines, int line, int j)
{
    return reinterpret_cast<std::complex<float>*>(Array.data()) + line * lines.LineDistance + j * lines.ValueStride;
}

// Scales the values of a piece by s, value after value across its lines (along a row of the
// array where the lines are columns); returns 0.
float scaleLines(ProfileArray& Array, const ComplexLines& lines, const LinePiece& p, float s)
{
    for (int j = p.FirstValue; j < p.FirstValue + p.ValueCount; ++j)
        for (int l = p.FirstLine; l < p.FirstLine + p.LineCount; ++l) *complexAt(Array, lines, l, j) *= s;
    return 0.0f;
}

// A piece of columns of the forward transform: zero frequency := 0, scaled by s; the largest
// modulus of the piece.
float finishForwardColumns(ProfileArray& Array, const ComplexLines& columns, const LinePiece& p, float s)
{
    if (p.FirstValue == 0)
        for (int l = p.FirstLine; l < p.FirstLine + p.LineCount; ++l) *complexAt(Array, columns, l, 0) = 0.0f;
    // The modulus is that of std::abs (the square root of the norm in double, rounded to float),
    // which rises with the norm: the root is taken of the largest norm only.
    double largestNorm = 0.0;
    for (int j = p.FirstValue; j < p.FirstValue + p.ValueCount; ++j)
        for (int l = p.FirstLine; l < p.FirstLine + p.LineCount; ++l) {
            std::complex<float>& v = *complexAt(Array, columns, l, j);
            v *= s;
            const double re = v.real(), im = v.imag();
            largestNorm = std::max(largestNorm, re * re + im * im);
        }
    return static_cast<float>(std::sqrt(largestNorm));
}

} // namespace

void ForwardTransformFk2D(float& MaxAmplitude, int& NX, int& NT, ProfileArray& Array, bool& Abort)
{
    ProgressBegin(NT + NX, PollLines);
    Abort = false;
    MaxAmplitude = 0.0f;
    const ComplexLines rows = rowLines(NX, NT);
    const auto sx = static_cast<float>(1.0 / std::sqrt(static_cast<double>(NX)));
    transformPass(Array, rows, 1, "transform in frequency range - no: ", " points",
                  [&](const LinePiece& p) {
                      *complexAt(Array, rows, p.FirstLine, NX / 2) = 0.0f;
                      return scaleLines(Array, rows, p, sx);
                  },
                  MaxAmplitude, Abort);
    // A stop in the row pass (Abort stays set) lets the column pass run to its first poll.
    const ComplexLines columns = columnLines(NX, NT);
    const auto st = static_cast<float>(1.0 / std::sqrt(static_cast<double>(NT)));
    transformPass(Array, columns, 1, "transform in kx range - no: ", " traces",
                  [&](const LinePiece& p) { return finishForwardColumns(Array, columns, p, st); },
                  MaxAmplitude, Abort);
}

void ForwardRealRowFk2D(float* r, int NX)
{
    const auto sx = static_cast<float>(1.0 / std::sqrt(static_cast<double>(NX)));
    HalfSpectrumFFT(r, NX, 1);
    r[0] *= sx;
    r[1] = 0.0f;
    for (int j = 2; j < NX; j += 2) {
        r[j] *= sx;
        r[j + 1] = -r[j + 1] * sx;
    }
    r[NX] = r[NX + 1] = 0.0f;
}

namespace {

// A pass of real transforms over the rows of the array: row(first float of the row) for each
// row, on the worker threads, and after every 50 rows the status line, the progress step and
// the poll as in transformPass. On several threads the rows of a few blocks of 50 are
// transformed together (fewer waits for the threads) before the blocks are reported in turn.
void realRowPass(ProfileArray& Array, int NX, int NT, const std::string& prefix, const std::string& suffix,
                 bool& Abort, const std::function<void(float* row)>& row)
{
    const int threads = threadsFor(static_cast<std::int64_t>(PollLines) * NX, WorkerThreadCount());
    const int chunkRows = threads > 1 ? 4 * PollLines : PollLines;
    for (int first = 0; first < NT && !Abort; first += chunkRows) {
        const int count = std::min(chunkRows, NT - first);
        ParallelFor(count, threadsFor(static_cast<std::int64_t>(count) * NX, threads),
                    [&](int item, int) { row(Array.data() + 2 * static_cast<std::ptrdiff_t>(first + item) * NX); });
        for (int done = first + PollLines; done <= first + count && !Abort; done += PollLines)
            reportLines(prefix + std::to_string(done) + " of " + std::to_string(NT) + suffix, Abort);
    }
}

// ForwardTransformFk2D of an array whose row r holds the real samples of row r (one per trace)
// in its first NX floats, the rest of the row not yet written: the spectrum of real data is
// Hermitian, X(-f, -k) = conj X(f, k), so only the real transforms of the rows and the column
// transforms of wavenumbers 0..NX/2 are made and the other wavenumbers are their conjugates.
// The same spectrum as the complex route, within float rounding, and the same progress. With
// half, the other wavenumbers are not written; with rowsOnly, only the rows are transformed.
void forwardTransformRealFk2D(float& MaxAmplitude, int NX, int NT, ProfileArray& Array, bool& Abort, bool half,
                              bool rowsOnly)
{
    ProgressBegin(NT + NX, PollLines);
    Abort = false;
    MaxAmplitude = 0.0f;
    const auto st = static_cast<float>(1.0 / std::sqrt(static_cast<double>(NT)));
    auto* values = reinterpret_cast<std::complex<float>*>(Array.data());
    const auto row = [&](int r) { return values + static_cast<std::ptrdiff_t>(r) * NX; };
    // Rows, in place: the half spectrum (exp(-...)) holds the conjugates of the values k =
    // 0 .. NX/2 - 1 of the row; F_0 is real and F_NX/2 (the wavenumber Nyquist) is set to 0.
    realRowPass(Array, NX, NT, "transform in frequency range - no: ", " points", Abort,
                [&](float* r) { ForwardRealRowFk2D(r, NX); });
    if (rowsOnly) return;
    // Columns of wavenumbers 0 .. NX/2 (a stop in the row pass lets this pass run to its
    // first poll).
    const ComplexLines columns = halfColumnLines(NX, NT);
    transformPass(Array, columns, 1, "transform in kx range - no: ", " traces",
                  [&](const LinePiece& p) { return finishForwardColumns(Array, columns, p, st); },
                  MaxAmplitude, Abort, NX);
    if (Abort || half) return;
    // Wavenumbers NX/2 + 1 .. NX - 1 from their partners.
    ParallelFor(NT, threadsFor(static_cast<std::int64_t>(NT) * (NX / 2), WorkerThreadCount()), [&](int f, int) {
        std::complex<float>* to = row(f);
        const std::complex<float>* from = row(f == 0 ? 0 : NT - f);
        for (int k = NX / 2 + 1; k < NX; ++k) to[k] = std::conj(from[NX - k]);
    });
}

} // namespace

void InverseTransformFk2D(float& MaxAmplitude, int& NX, int& NT, ProfileArray& Array, bool& Abort)
{
    ProgressBegin(NT + NX, PollLines);
    Abort = false;
    MaxAmplitude = 0.0f;
    const ComplexLines columns = columnLines(NX, NT);
    const auto st = static_cast<float>(1.0 / std::sqrt(static_cast<double>(NT)));
    transformPass(Array, columns, -1, "transform in x range - no: ", " traces",
                  [&](const LinePiece& p) { return scaleLines(Array, columns, p, st); }, MaxAmplitude, Abort);
    const ComplexLines rows = rowLines(NX, NT);
    const auto sx = static_cast<float>(1.0 / std::sqrt(static_cast<double>(NX)));
    transformPass(Array, rows, -1, "transform in time range - no: ", " data points",
                  [&](const LinePiece& p) { return scaleLines(Array, rows, p, sx); }, MaxAmplitude, Abort);
}

namespace {

// Progress for the passes of the inverse Hermitian transform.
void beginInverseHermitian(float& MaxAmplitude, int NX, int NT, bool& Abort)
{
    ProgressBegin(NT + NX, PollLines);
    Abort = false;
    MaxAmplitude = 0.0f;
}

// The row pass of InverseTransformHermitianFk2D.
void inverseHermitianRows(int NX, int NT, ProfileArray& Array, bool& Abort)
{
    // Rows, in place: the first half of each row, conjugated, is the half spectrum (exp(+...))
    // whose inverse is NX times the real row (wavenumbers 0 and NX/2 taken as real); the real
    // row then spreads from the back to the real parts, 0 to the others.
    const auto sx = static_cast<float>(2.0 / std::sqrt(static_cast<double>(NX)));
    realRowPass(Array, NX, NT, "transform in time range - no: ", " data points", Abort, [&](float* r) {
        for (int j = 3; j < NX; j += 2) r[j] = -r[j];
        HalfSpectrumFFT(r, NX, -1);
        for (int j = NX - 1; j >= 0; --j) {
            const float v = r[j];
            r[2 * j + 1] = 0.0f;
            r[2 * j] = (0.5f * v) * sx;
        }
    });
}

} // namespace

void InverseTransformHermitianFk2D(float& MaxAmplitude, int& NX, int& NT, ProfileArray& Array, bool& Abort)
{
    beginInverseHermitian(MaxAmplitude, NX, NT, Abort);
    // Columns of wavenumbers 0 .. NX/2; the others are their conjugates and are not needed.
    const ComplexLines columns = halfColumnLines(NX, NT);
    const auto st = static_cast<float>(1.0 / std::sqrt(static_cast<double>(NT)));
    transformPass(Array, columns, -1, "transform in x range - no: ", " traces",
                  [&](const LinePiece& p) { return scaleLines(Array, columns, p, st); }, MaxAmplitude, Abort, NX);
    inverseHermitianRows(NX, NT, Array, Abort);
}

void MapColumnSpectraHermitianFk2D(int NX, int NT, ProfileArray& Array, bool& Abort, const ColumnSpectrumMap& map)
{
    float largest = 0.0f;
    beginInverseHermitian(largest, NX, NT, Abort);
    const ComplexLines columns = halfColumnLines(NX, NT);
    const auto st = static_cast<float>(1.0 / std::sqrt(static_cast<double>(NT)));
    // Each group goes out of the rows once and through the steps of the three passes it stands
    // for: the forward transform and its finish (forwardTransformRealFk2D), the map into a
    // second buffer of the same form, the inverse transform there and its scaling
    // (InverseTransformHermitianFk2D) back into the first buffer. The same operations on the
    // same values as those passes, in the same groups: the same bits.
    const auto work = [&](float* buffer, float* out, int first, int m) {
        auto* spectra = reinterpret_cast<std::complex<float>*>(buffer);
        auto* outSpectra = reinterpret_cast<std::complex<float>*>(out);
        ComplexFFTLines(buffer, groupLines(NT, m), 1, m);
        for (int i = 0; i < m; ++i) {
            std::complex<float>* line = spectra + static_cast<std::ptrdiff_t>(i) * NT;
            line[0] = 0.0f;
            for (int j = 0; j < NT; ++j) line[j] *= st;
            map(first + i + 1, line, outSpectra + static_cast<std::ptrdiff_t>(i) * NT);
        }
        ComplexFFTLines(out, groupLines(NT, m), -1, m);
        for (std::ptrdiff_t v = 0; v < static_cast<std::ptrdiff_t>(m) * NT; ++v) spectra[v] = outSpectra[v] * st;
    };
    const LineBlockDone afterBlock = [&](int first, int count) {
        const int done = first + count;
        if (done % PollLines != 0) return true;
        return reportLines("transform in kx range - no: " + std::to_string(done) + " of " + std::to_string(NX) + " traces",
                           Abort);
    };
    if (!forEachLineGroup(Array.data(), columns, PollLines, true, work, afterBlock)) {
        Abort = true; // no memory for the buffers, as the loader fails without one for the array
        return;
    }
    inverseHermitianRows(NX, NT, Array, Abort);
}

void LoadProfileTransformFk2D(int FirstTrace, int LastTrace, int FirstSample, int LastSample, int TraceLimit,
                              float& MaxAmplitude, float& FrequencyIncrement, float& WavenumberIncrement,
                              float& TimeStep, int& NX, int& NT, ProfileArray& Array, bool& Abort, bool Taper,
                              int Mode, bool HalfSpectrum, bool RowsOnly)
{
    ProfileWindowRequest request{FirstTrace, LastTrace, FirstSample, LastSample, TraceLimit, Mode, true};
    if (!PrepareProfileWindow(request, FrequencyIncrement, WavenumberIncrement, TimeStep, NX, NT, Abort)) return;
    if (NT > MaxFkLineLength || NX > MaxFkLineLength) {
        // The limit tested is 32768; the message has always named 32500.
        ShowErrorOK(NT > MaxFkLineLength ? "max. number of 32500 samples exceeded" : "max. number of 32500 traces exceeded");
        Abort = true;
        return;
    }
    const int workingLastSample = std::min(request.FirstSample + NT - 1, MaxSamplesPerTrace);
    const int nx = NX;
    const int nt = NT;
    if (Mode == 10) {
        // Every element of the padded window 1000 + 0i.
        ReadProfileWindow(
            request, NX, true, [&] { return Array.create(nt, 2 * nx); },
            [&](int k) {
                for (int r = 1; r <= nt; ++r) Array(r, 2 * k + 1) = 1000.0f;
            },
            Abort);
        return;
    }
    // The other modes put row r's real samples in the first NX floats of the row (every row and
    // trace written, zeros outside the data), which the real transform turns into the
    // spectrum. The traces are read in turn into a batch while the worker threads put the
    // batch before into the rows, the traces of a run of TraceRun together (a cache line of
    // each row at a time).
    constexpr int TraceRun = TransposeTile;
    const int batchTraces = std::clamp(static_cast<int>((std::size_t(2) << 20) / (sizeof(float) * static_cast<std::size_t>(nt))) /
                                           TraceRun * TraceRun,
                                       TraceRun, 64 * TraceRun);
    ProfileArray batches[2]; // a batch's traces are its rows
    RecordFile f;
    if (!OpenProfileWindow(f, request, true,
                           [&] {
                               for (auto& b : batches)
                                   if (!b.createTouched(batchTraces, nt)) return false;
                               return Array.createForOverwrite(nt, 2 * nx);
                           },
                           Abort))
        return;
    f.setBackgroundTransfer(true);
    const int from = std::max(1, WindowFirstSample);
    const int to = std::min<int>(SamplesPerTrace, WindowLastSample);
    TraceBatches frame;
    frame.Count = nx;
    frame.Batch = batchTraces;
    frame.Threads = WorkerThreadCount();
    frame.Read = [&](int first, int n, int slot) {
        for (int i = 0; i < n; ++i) {
            ReadProfileWindowTrace(f, request, nx, first + i, true);
            float* trace = batches[slot].data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(nt);
            for (int r = 1; r <= nt; ++r) {
                const int s = r + request.FirstSample - 1;
                trace[r - 1] = s >= from && s <= to ? TraceSamples[s] : 0.0f;
            }
        }
    };
    frame.Items = [&](int, int n) { return (n + TraceRun - 1) / TraceRun; };
    frame.Work = [&](int first, int n, int item, int, int slot) {
        const int run = item * TraceRun;
        TransposeLines(batches[slot].data() + static_cast<std::ptrdiff_t>(run) * nt, nt, 1,
                       Array.data() + first + run, 1, 2 * static_cast<std::ptrdiff_t>(nx),
                       std::min(TraceRun, n - run), nt);
    };
    RunTraceBatches(frame);
    f.close();
    ClearIOResult();
    if (Taper)
        ApplyEdgeTaper(NX, workingLastSample - request.FirstSample + 1, [&](int i, int j, double w) {
            Array(j, i) = static_cast<float>(Array(j, i) * w);
        });
    forwardTransformRealFk2D(MaxAmplitude, NX, NT, Array, Abort, HalfSpectrum, RowsOnly);
}

void resetFkArraysState()
{
    ProfileArray2D.release();
    FkSpectrumLeft = FkSpectrumRecord{};
    FkVolume3D.release();
    VolumeFirstTrace = 0;
    VolumeLastTrace = 0;
    VolumeFirstLine = 0;
    VolumeLastLine = 0;
    PolygonMask2D.release();
    PolygonWeights2D.release();
    WindowFirstTrace = 0;
    WindowLastTrace = 0;
    WindowFirstSample = 0;
    WindowLastSample = 0;
    FkTaperSwitch = false;
    FkTaperTraces = 10;
    FkTaperSamples = 10;
}
