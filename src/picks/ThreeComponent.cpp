/*
 * Finds the polarisation of three-component traces and puts right the component numbers that their
 * grouping rests on. ComputeTracePolarization turns a window length into samples, reads the three
 * traces of a group and hands them either to ThreeComponentAzimuth or, two at a time, to
 * PolarizationAngle2C for each sample. Sample arrays count from 1. Trace size, sample count and
 * time increment are shared state, so a file opened here has its header read first.
 */
#include "picks/ThreeComponent.h"

#include "base/DataFileOperations.h"
#include "base/PairCommits.h"
#include "state/HeaderDataFiles.h"
#include "state/PairDocument.h"
#include "base/SampleNumbers.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "headers/EnsembleNumbering.h"
#include "platform/MessageDialogs.h"
#include "processing/filters/WindowStatistics.h"
#include "state/SlotHeaderReload.h"

#include <algorithm>
#include <cmath>
#include <memory>

void resetThreeComponentState()
{
    ExportPolarizationChoice = PolarizationChoice{};
    ExportPolarizationWindow = 0.0f;
}

// Looks at no more than the first six traces and expects 1, 2, 3, 1, 2, 3; a file of four traces
// is held to 1, 2, 3, 1. One mismatch is enough to renumber the whole file.
void CheckThreeComponentHeaders(const std::string& DataFileName)
{
    if (DataFileName.empty()) return;
    RecordFile f;
    {
        // The header read and the trace headers looked at are one commit's pair.
        const PairReadScope pair(DataFileName);
        if (!PairReadTaken(pair) || !ReadHeaderOfDataFile(DataFileName)) return;
        pair.betweenHeaderAndData();
        if (!f.openRead(DataFileName, static_cast<std::size_t>(TraceRecordSize()))) {
            ClearIOResult();
            return;
        }
    }
    const int traces = TracesHeldInFile(f, NumberOfTraces);
    if (traces < 3) return;
    std::vector<unsigned char> record(static_cast<std::size_t>(TraceRecordSize()));
    bool inOrder = true;
    for (int i = 1; i <= std::min(6, traces); ++i) {
        f.seek(i - 1);
        // A read that gives nothing ends the check with the verdict so far, so it never causes a
        // renumbering by itself.
        if (f.readRecord(record.data()) == 0) break;
        TraceHeader h{};
        TraceHeaderFromRecord(record.data(), h);
        const int component = h.FieldRecordNo;
        if (component != (i - 1) % 3 + 1) inOrder = false;
    }
    // Closed before the renumbering, which writes under the same name.
    f.close();
    ClearIOResult();
    if (inOrder) return;
    // The renumbering reads the pair as it is on disk and puts it in place under the folder's
    // lock, as this program's own write.
    bool failed = true;
    // failed starts as true, so a write that never reaches the callback shows no notice.
    WriteOwnPair(DataFileName, [&] {
        NumberEnsembles(DataFileName, EnsembleRule::Equidistant, 3, true, failed);
        return !failed;
    });
    if (!failed) ShowNotice("3component traceheader values (ensembleno and component) have been automatically set");
}

// Works in two passes, since the correlation at one sample needs the radial values of its
// neighbours. The first finds the axis of greatest energy in the B-C plane for each window and
// projects the centre sample on it; the second correlates these projections with A. Both outputs
// need SampleCount + 1 entries.
void ThreeComponentAzimuth(int SampleCount, int WindowSamples, int NegateSecond, const float* ComponentA,
                           const float* ComponentB, const float* ComponentC, float AzimuthOffset, float* MeasureOut,
                           float* AngleOut)
{
    const int n = SampleCount;
    // Half width without the centre: 5 samples give 2 and 4 give 1, so an even length works like
    // the next lower odd one. With 100 samples and a window of 5, k runs from 3 to 98.
    const int h = (WindowSamples + 1) / 2 - 1;
    const int first = h + 1;
    const int last = n - (WindowSamples - 1) / 2;
    for (int k = 1; k <= n; ++k) MeasureOut[k] = AngleOut[k] = 0.0f;
    if (WindowSamples < 1 || first > last) return;
    const double sign = NegateSecond == 1 ? -1.0 : 1.0;
    auto B = [&](int j) { return sign * double(ComponentB[j]); };
    std::vector<double> radial(static_cast<std::size_t>(n) + 1, 0.0);
    for (int k = first; k <= last; ++k) {
        double Sbb = 0, Scc = 0, Sbc = 0, Sab = 0, Sac = 0;
        for (int j = k - h; j <= k + h; ++j) {
            const double a = ComponentA[j], b = B(j), c = ComponentC[j];
            Sbb += b * b, Scc += c * c, Sbc += b * c, Sab += a * b, Sac += a * c;
        }
        const double d = Scc - Sbb;
        double a1 = 0.0, a2 = 0.0;
        // The energy is greatest or least where t = tan a solves Sbc * t * t - d * t - Sbc = 0;
        // the two roots are perpendicular. Sbb = Scc = Sbc = 1 gives d = 0, r = 2 and angles of 45
        // and -45 degrees, with energies 2 and 0.
        if (Sbc != 0.0) {
            const double r = std::sqrt(d * d + 4.0 * Sbc * Sbc);
            a1 = std::atan((d + r) / (2.0 * Sbc));
            a2 = std::atan((d - r) / (2.0 * Sbc));
        } else {
            a2 = M_PI / 2.0; // the axes themselves: B at 0, C at 90 degrees
        }
        auto energy = [&](double a) {
            const double c = std::cos(a), s = std::sin(a);
            return Sbb * c * c + 2.0 * Sbc * c * s + Scc * s * s;
        };
        double angle = energy(a2) > energy(a1) ? a2 : a1;
        // An axis has two directions: the one correlating positively with A is kept, otherwise
        // half a turn is added. A sum of 0 is turned too, so a silent window gives 180 degrees
        // plus the offset.
        if (!(Sab * std::cos(angle) + Sac * std::sin(angle) > 0.0)) angle += M_PI;
        double degrees = angle * 180.0 / M_PI + AzimuthOffset;
        // 270 degrees with an offset of 200 gives 470 and is stored as 110; exactly 360 stays 360.
        if (degrees > 360.0) degrees -= 360.0;
        if (degrees < 0.0) degrees += 360.0;
        AngleOut[k] = static_cast<float>(degrees);
        radial[std::size_t(k)] = std::cos(angle) * B(k) + std::sin(angle) * ComponentC[k];
    }
    for (int k = first; k <= last; ++k) {
        double N = 0, Sr = 0, Sa = 0, Srr = 0, Saa = 0, Sra = 0;
        // radial is filled only from first to last, so the window is cut there instead of taking
        // in the zeros outside; N counts what is left.
        for (int j = std::max(first, k - h); j <= std::min(last, k + h); ++j) {
            const double r = radial[std::size_t(j)], a = ComponentA[j];
            N += 1, Sr += r, Sa += a, Srr += r * r, Saa += a * a, Sra += r * a;
        }
        const double product = (N * Srr - Sr * Sr) * (N * Saa - Sa * Sa);
        // The product is 0 when either signal is constant over the window, where a correlation has
        // no value.
        MeasureOut[k] = product > 0.0 ? static_cast<float>((N * Sra - Sr * Sa) * 100.0 / std::sqrt(product)) : 0.0f;
    }
}

void ComputeTracePolarization(const std::string& DataFileName, RecordFile* File, float WindowLength, int TraceNumber,
                              int Component, std::vector<float>& AngleOut, std::vector<float>& MeasureOut,
                              bool Force, const PolarizationChoice& Choice)
{
    const int n = SamplesPerTrace;
    // Filled before any test, so each early return leaves a complete result of zeros.
    AngleOut.assign(static_cast<std::size_t>(n) + 1, 0.0f);
    MeasureOut.assign(static_cast<std::size_t>(n) + 1, 0.0f);
    if (DataFileName.empty() || !(WindowLength > 0.0f) || !(TimeIncrement > 0.0f)) return;
    // A window longer than twice the trace covers it whole wherever it is placed: held there, so
    // that a window typed far too long gives that result and never a count past the int range.
    const int w = ClippedRound(WindowLength / TimeIncrement, 0, 2 * n + 1);
    if (w <= 0) return;
    // The pair (first, second) and the component it leaves out.
    static const int pairs[3][3] = {{2, 1, 3}, {1, 3, 2}, {2, 3, 1}};
    const int* pair = pairs[std::clamp(Choice.Pair, 0, 2)];
    // Comes before the choice of method, so without Force it applies to the three-component
    // azimuth too.
    if (!Force && Component == pair[2]) return;
    // Trace 8 with component 2 belongs to the group starting at 8 - 2 + 1 = 7, that is traces 7 to
    // 9.
    const int firstTrace = TraceNumber - Component + 1;
    if (firstTrace < 1) return;

    const bool wasOpen = File != nullptr && File->isOpen();
    RecordFile own;
    RecordFile& f = wasOpen ? *File : own;
    if (!wasOpen) {
        // The header read and the traces read are one commit's pair.
        const PairReadScope pair(DataFileName);
        if (!PairReadTaken(pair) || !ReadHeaderOfDataFile(DataFileName)) {
            ClearIOResult();
            return;
        }
        pair.betweenHeaderAndData();
        if (!own.openRead(DataFileName, static_cast<std::size_t>(TraceRecordSize()))) {
            ClearIOResult();
            return;
        }
    }
    const std::int64_t position = f.position();
    // n sized the outputs before the header was read; the smaller count keeps the writes inside
    // them if SamplesPerTrace has changed.
    const int count = std::min<int>(n, SamplesPerTrace);
    std::unique_ptr<FilterArray> buffers[3];
    for (int c = 0; c < 3; ++c) {
        buffers[c] = std::make_unique<FilterArray>();
        buffers[c]->fill(0.0f);
        f.seek(firstTrace - 1 + c);
        ReadTraceRecord(f, *buffers[c], count);
    }
    if (Choice.ThreeComponents) {
        const float offset = static_cast<float>(Choice.OffsetFromCmpY ? CurrentTraceHeader.CMPY : CurrentTraceHeader.CMPX);
        ThreeComponentAzimuth(count, w, 0, buffers[0]->data(), buffers[1]->data(), buffers[2]->data(), offset,
                              MeasureOut.data(), AngleOut.data());
    } else {
        const FilterArray& X = *buffers[pair[0] - 1];
        const FilterArray& Y = *buffers[pair[1] - 1];
        for (int t = 1; t <= count; ++t) {
            // For w = 10 and t = 50 the bounds are 50 and 60, 45 and 55, or 40 and 50. Near the
            // start the window is shifted, not shortened (t = 3 centred gives 1 and 11); near the
            // end it is cut at count.
            int start = Choice.Placement == 1 ? t - w / 2 : Choice.Placement == 2 ? t - w : t;
            if (start < 1) start = 1;
            const int end = std::min(start + w, count);
            float degree = 0.0f, angle = 0.0f;
            PolarizationAngle2C(X, Y, start, end, degree, angle);
            AngleOut[std::size_t(t)] = static_cast<float>(angle * 57.295779513082320877);
            MeasureOut[std::size_t(t)] = degree * 100.0f;
        }
    }
    if (wasOpen) {
        f.seek(position);
    } else {
        own.close();
        // The header read above replaced shared values, so those of slot 1 are loaded again. With
        // the caller's open file no header was read, and putting back the position is enough.
        ReloadSlotParameterFile(1);
    }
    ClearIOResult();
}
