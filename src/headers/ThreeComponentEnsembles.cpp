/*
 * Rewrites trace headers in passes over a whole file, or derives the file header from them. The
 * ensemble and marker operations copy records through a WorkFileRewrite, in the order begin, read
 * and write, finish; the file header update only reads the records. All of them lean on global
 * header state such as the sample format or trace count, so the data file's header has to be the
 * one loaded while its records are processed.
 */
#include "headers/ThreeComponentEnsembles.h"

#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"
#include "state/HeaderFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "headers/FileHeaderLine.h"
#include "headers/WorkFileRewrite.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

void SetThreeComponentEnsembles(const std::string& FileName, bool& Failed)
{
    Failed = false;
    WorkFileRewrite rewrite;
    if (!rewrite.begin(FileName)) {
        Failed = true;
        return;
    }
    const std::int64_t traces = rewrite.traces();
    // A group's mean is known only after its third trace, so three records and headers are held
    // back until then.
    std::array<std::vector<unsigned char>, 3> records;
    std::array<TraceHeader, 3> headers{};
    std::array<float, 3> v{};
    bool sorted = true;
    std::int64_t written = 0;
    for (std::int64_t i = 1; i <= traces; ++i) {
        const auto k = static_cast<std::size_t>((i - 1) % 3);
        if (!rewrite.read(i - 1, records[k], headers[k])) break;
        v[k] = static_cast<float>(headers[k].CMPX);
        if (headers[k].FieldRecordNo != static_cast<std::int32_t>(k + 1)) sorted = false;
        if (k != 2) continue;

        std::array<bool, 3> excluded{};
        for (std::size_t j = 0; j < 3; ++j) {
            const float q = std::nearbyint(v[j] / 90.0f);
            // The remainder lies between -45 and 45 and is kept only above 2. For 30, 50 and 91
            // the remainders are 30, -40 and 1, so the mean is 30.
            excluded[j] = v[j] - 90.0f * q <= 2.0f;
        }
        // Taking all three back in keeps `count` above 0 for the division below.
        if (excluded[0] && excluded[1] && excluded[2]) excluded = {false, false, false};
        float sum = 0;
        int count = 0;
        for (std::size_t j = 0; j < 3; ++j)
            if (!excluded[j]) sum += v[j], ++count;
        const float mean = sum / static_cast<float>(count);
        for (std::size_t j = 0; j < 3; ++j) {
            headers[j].CMPX = mean;
            // Traces 4 to 6 are complete at i = 6, and 5 / 3 + 1 in integers gives ensemble 2.
            headers[j].EnsembleNo = static_cast<std::int32_t>((i - 1) / 3 + 1);
            if (!rewrite.write(records[j], headers[j])) {
                Failed = true;
                return;
            }
        }
        written = i;
    }
    // An incomplete last group goes through unchanged.
    if (!rewrite.finish(written)) {
        Failed = true;
        return;
    }
    if (!sorted) ShowMessageDialog(MessageKind::Warning, "sorting not correct", mbOK);
}

void AssignSecondProfileMarkerHeaders(const std::string& FileName, const std::string& SecondFile, bool& Failed)
{
    Failed = true;
    if (!ReadHeaderOfDataFile(SecondFile)) return;
    // Format and record size are saved here because loading the header of FileName next replaces
    // the global values. That file must come last, as SamplesPerTrace is used for it below.
    const int secondFormat = SampleFormat;
    const auto secondRecordSize = static_cast<std::size_t>(TraceRecordSize());
    if (!ReadHeaderOfDataFile(FileName)) return;

    WorkFileRewrite rewrite;
    if (!rewrite.begin(FileName)) return;
    RecordFile second;
    if (!second.openRead(SecondFile, secondRecordSize)) {
        ClearIOResult();
        ShowErrorAbort(InputOpenFailureText(SecondFile));
        return;
    }
    const std::int64_t traces = rewrite.traces();
    std::vector<unsigned char> record;
    std::vector<unsigned char> other(secondRecordSize);
    TraceHeader& h = CurrentTraceHeader;
    for (std::int64_t i = 1; i <= traces; ++i) {
        if (!rewrite.read(i - 1, record, h)) break;
        if (h.Marker != 0) {
            const TraceHeader kept = h;
            bool found = false;
            TraceHeader partner{};
            // The second file is read on from where the previous search stopped and never rewound,
            // so the first marked trace pairs with the first, the second with the second. Once it
            // runs out, later marked traces find no partner.
            while (!found && second.readRecord(other.data()) == secondRecordSize) {
                DecodeTraceHeader(other.data(), secondFormat, partner);
                found = partner.Marker != 0;
            }
            // Running into the end of the second file is an expected outcome here, so its I/O
            // status is cleared before the rewrite goes on.
            ClearIOResult();
            if (found) {
                h = partner;
                // These fields belong to this record and its samples, which are not exchanged.
                h.TraceNumber = static_cast<std::int32_t>(i);
                h.SamplesInTrace = SamplesPerTrace;
                h.TimeDelay = kept.TimeDelay;
                h.Gain = kept.Gain;
            }
        }
        if (!rewrite.write(record, h)) return;
    }
    second.close();
    if (!rewrite.finish(traces)) return;
    Failed = false;
}

void UpdateFileHeaderFromTraceHeaders(const std::string& FileName, bool& Failed)
{
    Failed = true;
    if (FileName.empty()) {
        ShowErrorAbort("no file loaded");
        return;
    }
    if (!CheckSampleCountForTraces(FileName)) return;
    const auto recordSize = static_cast<std::size_t>(TraceRecordSize());
    RecordFile f;
    if (!f.openRead(FileName, recordSize)) {
        ClearIOResult();
        ShowErrorAbort(InputOpenFailureText(FileName));
        return;
    }
    // Bounded by the file's size too, in case the header promises more traces than are there.
    const std::int64_t traces = std::min<std::int64_t>(std::max(NumberOfTraces, 0), f.size());
    std::vector<unsigned char> record(recordSize);
    TraceHeader h{};
    FileHeaderLineFromTraces line(NumberOfTraces);
    for (std::int64_t i = 1; i <= traces; ++i) {
        if (f.readRecord(record.data()) != recordSize) break;
        DecodeTraceHeader(record.data(), SampleFormat, h);
        line.add(h);
    }
    ClearIOResult();
    f.close();
    // Asked before `apply`, so that a refusal leaves the global header state untouched.
    if (const std::string refusal = line.refusal("update from traceheader", FileName); !refusal.empty()) {
        ShowErrorOK(refusal);
        return;
    }
    line.apply();
    StepResultParameterFilePath = SecondParameterFilePath;
    Failed = !WriteParameterFile(false);
}
