// "suppress multiples" (declared in SubSequenceSteps.h).

#include "filters2d/SubSequenceSteps.h"

#include "base/FileNames.h"
#include "base/PrivateWorkPair.h"
#include "base/TextNumbers.h"
#include "processing/ClippedSamples.h"
#include "platform/AtomicFile.h"
#include "state/HeaderFile.h"
#include "display/PickFiles.h"
#include "platform/MessageDialogs.h"
#include "processing/StepInputName.h"
#include "state/PlotSettings.h"
#include "platform/Paths.h"

#include <algorithm>
#include <filesystem>

namespace {

// The work files of a run, removed when it ends, and the pick set put back. Their names are the
// run's own, "Suppress_multiples-" and eight random letters and digits (Name), so that two runs
// in the project at once never read or write each other's copy or picks.
class MultiplesWork {
public:
    MultiplesWork()
    {
        std::error_code ec;
        const std::string stem = "Suppress_multiples-";
        std::string folder = ResolveExistingPath(ProjectDirectory + "/rohdata");
        std::filesystem::create_directories(folder, ec);
        // The run's record names each place the work files are made in, so that the files of a
        // run killed meanwhile go at the next start.
        const std::string picks = SplitAtEnding(ResolveExistingPath(PickFilePath(stem))).stem;
        Name = stem + UniqueWorkTail({folder + "/" + stem, ProjectDirectory + "/" + stem, picks});
        Copy = folder + "/" + Name + ".DAT";
        // The second file of the four steps has the same name, so that both steps that
        // correct the picked phase find the scaled picks under it.
        Other = ProjectDirectory + "/" + Name + ".DAT";
        ScaledPicks = PickFilePath(Name);
    }
    ~MultiplesWork()
    {
        MainPicks = savedPicks_;
        std::error_code ec;
        for (const std::string& data : {Copy, Other}) {
            std::filesystem::remove(data, ec);
            std::filesystem::remove(DataFilePairRule(data), ec);
        }
        std::filesystem::remove(ResolveExistingPath(ScaledPicks), ec);
    }
    MultiplesWork(const MultiplesWork&) = delete;
    MultiplesWork& operator=(const MultiplesWork&) = delete;

    std::string Name, Copy, Other, ScaledPicks;

private:
    PickSet savedPicks_ = MainPicks;
};

// Why the subtraction window of `order`, whose latest multiple of the picks lies at (order + 1)
// times `latest`, holds no sample of the trace: it ends before the trace's start (the end
// computed as the flattened copy's subtraction computes it, in single precision). Empty when it
// holds one.
std::string windowBeforeTraceRefusal(const StepParameterCells& Cells, int order, double latest)
{
    const float end = Cells.P4 - Cells.P5; // relative to the flattened multiple
    const auto multiple = static_cast<float>(latest * (order + 1));
    if (!(static_cast<double>(end) < StartTime - multiple)) return {};
    const std::string unit = TimeDimension.empty() ? "" : " " + std::string(TimeDimension);
    return "suppress multiples: p5 (start of the window before the event) = " + SingleValueText(Cells.P5) +
           " puts the subtraction window of order " + std::to_string(order) + " (p4 = " + SingleValueText(Cells.P4) +
           unit + " long, its multiple at up to " + ShortNumberText(multiple) + unit +
           ") before the trace's start at " + ShortNumberText(StartTime) + unit + ": it ends at " +
           ShortNumberText(static_cast<double>(multiple) - Cells.P5 + Cells.P4) + unit + " and holds no sample";
}

} // namespace

void SuppressMultiples(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    Error = false;
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    const std::string input = SlotFileName[1];
    const std::string inputHeader = SecondParameterFilePath;
    const std::string output = StepResultDataFilePath;
    const std::string outputHeader = StepResultParameterFilePath;
    const auto refuse = [&](const std::string& why) {
        ShowErrorOK(why + " - " + input + " has not been processed");
        Error = true;
    };
    const int first = Cells.TypeCode == 1 ? 0 : 1;
    const int last = RoundStepValue(Cells.P6);
    if (last < first) {
        refuse("suppress multiples: last order " + std::to_string(last) + " is below the first order " +
               std::to_string(first));
        return;
    }
    // In a flow the step reads a work pair: the picks are those of the flow's input.
    std::string name = ExtractUpperFileName(StepCompanionFileName());
    RemoveExtension(name);
    const std::string pickBase = ProjectDirectory + "/LINEDATA/" + name;
    std::string pickFile = pickBase + ".PCK";
    if (!FileCanBeOpened(pickFile)) pickFile = pickBase + ".TRV";
    if (!FileCanBeOpened(pickFile)) {
        refuse("no pick file " + pickBase + ".PCK or .TRV");
        return;
    }
    MultiplesWork work;
    PickSet picks;
    bool failed = false;
    ReadPickFile(picks, failed, pickFile);
    if (failed) {
        Error = true;
        return;
    }

    const int samples = SamplesPerTrace;
    const float cut = static_cast<float>(samples - 1) * TimeIncrement;
    const ProcessingHistoryType history = ProcessingHistory;
    // The working copy with the input's header.
    StepResultParameterFilePath = DataFilePairRule(work.Copy);
    const bool copied = WriteParameterFile(false) && CopyDataFile(input, work.Copy, false, 1.0f, 1.0f);
    StepResultParameterFilePath = outputHeader;
    if (!copied) {
        refuse("error during writing " + work.Copy);
        return;
    }
    const std::string copyHeader = DataFilePairRule(work.Copy);
    const std::string otherHeader = DataFilePairRule(work.Other);
    // The earliest pick: an order whose subtraction window begins after the trace's end even
    // there has no sample to work on in any trace.
    double earliest = 0.0, latest = 0.0;
    for (std::size_t k = 0; k < picks.Records.size(); ++k) {
        const double t = picks.Records[k].TravelTime; // a copy: the record is packed
        earliest = k == 0 ? t : std::min(earliest, t);
        latest = k == 0 ? t : std::max(latest, t);
    }
    const double traceEnd = StartTime + static_cast<double>(samples - 1) * TimeIncrement;
    const std::string unit = TimeDimension.empty() ? "" : " " + std::string(TimeDimension);
    for (int order = first; order <= last; ++order) {
        const double multiple = earliest * (order + 1);
        if (!picks.Records.empty() && multiple - Cells.P5 > traceEnd) {
            const std::string window = ", the subtraction window from " + ShortNumberText(multiple - Cells.P5) + unit +
                                       " begins after the trace's end at " + ShortNumberText(traceEnd) + unit;
            // With picks after time 0 every later order lies later still: one line for them all,
            // and no loop over orders that have nothing to work on.
            if (order == last || earliest <= 0.0) {
                AddStepEndMessage("suppress multiples: order " + std::to_string(order) + " left out - its multiple lies at " +
                                  ShortNumberText(multiple) + unit + window);
                continue;
            }
            AddStepEndMessage("suppress multiples: orders " + std::to_string(order) + " to " + std::to_string(last) +
                              " left out - the multiple of order " + std::to_string(order) + " lies at " +
                              ShortNumberText(multiple) + unit + window + ", the later ones later still");
            break;
        }
        // The window of the latest multiple ends p5 - p4 before it: when that lies before the
        // trace's start the window holds no sample of any trace once the picks are flattened.
        // Said with the values typed, not those of the inner subtraction on the flattened copy.
        if (const std::string early = windowBeforeTraceRefusal(Cells, order, latest); !picks.Records.empty() &&
                                                                                      !early.empty()) {
            refuse(early);
            return;
        }
        PickSet scaled = picks;
        for (PickRecord& p : scaled.Records) p.TravelTime *= order + 1;
        WritePickFile(scaled, failed, work.Name);
        if (failed) {
            Error = true;
            return;
        }
        const std::vector<SubSequenceStep> steps = {
            {"correct picked phase", 10, 0, 0, 0, 0.0f},
            {"subtracting average", 0, 0, 0, 0, Cells.P7, -Cells.P5, Cells.P4 - Cells.P5},
            {"correct picked phase", 10, 4},
            {"time cut", 10, 0, 0, 0, cut},
        };
        // Each step on its own, between two files of one name.
        for (std::size_t k = 0; k < steps.size(); ++k) {
            const bool fromCopy = k % 2 == 0;
            AnnounceStepWorkFileReading(fromCopy ? work.Copy : work.Other);
            if (!RunSubSequence({steps[k]}, fromCopy ? work.Copy : work.Other, fromCopy ? copyHeader : otherHeader,
                                fromCopy ? work.Other : work.Copy, fromCopy ? otherHeader : copyHeader)) {
                refuse("suppress multiples: step " + steps[k].Label + " of order " + std::to_string(order) + " failed");
                return;
            }
        }
    }

    // The result with its own header (its time axis as the last step left it) and the input's
    // history, to which this step is added.
    SecondParameterFilePath = copyHeader;
    ReadParameterFile(1, 2, 3);
    SecondParameterFilePath = inputHeader;
    ProcessingHistory = history;
    StepResultDataFilePath = output;
    StepResultParameterFilePath = outputHeader;
    CopyWorkFileToStepOutputPair(work.Copy, std::max(NumberOfTraces, 0), false, 1.0f, 1.0f, Error,
                                 [&] { AddStepHistoryEntry(Label, Cells); });
}
