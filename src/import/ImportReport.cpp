/*
 * Builds the text report of an import run from the shared header and import state, one block per
 * output file. A run goes in order: StartImportReport opens a work file, WriteImportReport adds a
 * block for each output once its header is settled, and FinishImportReport closes the work file
 * and puts it in the place of the old report. Report text goes through WriteImportReportText,
 * which wraps, pads and converts it. The date decoding and the extent widening at the end do not
 * depend on the report; they work on the shared header.
 */
#include "import/ImportReport.h"

#include "base/ImportNames.h"
#include "base/ProfileCoordinates.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/RecordingUnits.h"
#include "platform/AnsiText.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

void WriteImportReportText(RecordFile& report, int width, std::string& line, const std::string& text)
{
    // A width below 1 counts as 1, so each pass of the loop takes at least one character.
    const std::size_t w = static_cast<std::size_t>(std::max(width, 1));
    const std::size_t lead = text.find_first_not_of(' ');
    // The indent is capped at half the width, so a continuation line always has room for text
    // after its blanks. At width 160 a text starting with two blanks goes on with four.
    const std::size_t indent = std::min(lead == std::string::npos ? 0 : lead, w / 2);
    // Continuation lines start two blanks further in than the first.
    const std::string more(indent + 2 < w / 2 ? indent + 2 : indent, ' ');
    std::string rest = text;
    bool first = true;
    // The body runs before the test, so an empty text still gives one blank line.
    do {
        std::string piece;
        if (rest.size() <= w) {
            piece = rest;
            rest.clear();
        } else {
            // The line ends at the last blank that fits (a word longer than the line is split).
            std::size_t cut = rest.rfind(' ', w);
            // A blank within the indentation is no place to break: the piece would hold only
            // blanks and the same text would come back indented again, without end. The search
            // includes position w, so a word ending exactly at the width stays whole.
            if (cut == std::string::npos || cut <= (first ? indent : more.size())) cut = w;
            piece = rest.substr(0, cut);
            std::size_t next = rest.find_first_not_of(' ', cut);
            rest = next == std::string::npos ? std::string() : more + rest.substr(next);
        }
        line = piece;
        bool tooLong = false;
        // For a width of at least 1 the piece is never longer than the line, so tooLong is not
        // looked at.
        PadLineWithCRLF(line, width, tooLong);
        // The report is a UTF-8 text ("µs" as two bytes), padded to its width in characters.
        const std::string bytes = AnsiToUtf8(line);
        report.writeBytes(bytes.data(), bytes.size());
        first = false;
    } while (!rest.empty());
}

namespace {

std::string fixed(double value, int decimals)
{
    char buf[64];
    // Ten characters at least, right-aligned: 12.5 with three decimals gives four blanks and
    // "12.500". Longer numbers take more room and shift the text after them.
    std::snprintf(buf, sizeof buf, "%10.*f", decimals, value);
    return buf;
}

std::string coordinate(double value) { return fixed(value, 3); }
std::string increment(double value) { return fixed(value, 4); }

bool isCombinedSequence() { return ConversionSequence == "combine lines/shots" || ConversionSequence == "multi components"; }

// Where the line of the output (start, end and spacing along its direction) comes from.
std::string lineSource()
{
    if (ImportLineGeometryEntered) return "the entry in the import window";
    const char d = AxisLetter(ProfileDirection);
    // The axis along which the receivers run: X for single and several shots (types 1 and 2), Y
    // for the borehole and VSP shots (5 and 6), otherwise the profile direction. This fits the
    // coordinates WriteImportReport labels as rec.start and rec.end. The first carried coordinate
    // whose name starts with that letter gives the source.
    const char axis = d == 'X' || DataType == 1 || DataType == 2 ? 'X' : d == 'Y' || DataType == 5 || DataType == 6 ? 'Y' : 'Z';
    for (const ImportCarriedCoordinate& c : ImportCarriedCoordinates)
        if (!c.name.empty() && c.name[0] == axis) return c.source;
    return "the recording";
}

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

} // namespace

std::string ImportReportFileName() { return ProjectDirectory + "/IMPORT.REP"; }

// Built from the same resolved path that FinishImportReport commits to, so the work file and its
// target share a directory.
std::string ImportReportWorkName() { return UniqueWorkName(ResolveExistingPath(ImportReportFileName()) + ".~new-"); }

bool StartImportReport(RecordFile& report, int width)
{
    if (!report.createNew(ImportReportWorkName(), 1)) return false;
    std::string line;
    WriteImportReportText(report, width, line, "Report for digital converion on file " + ImportReportFileName());
    WriteImportReportText(report, width, line, "");
    return true;
}

bool FinishImportReport(RecordFile& report, std::string& failure)
{
    if (!report.isOpen()) return true;
    // Taken before the close, because the failure message and the removal still need the name.
    const std::string work = report.fileName();
    if (!report.close()) {
        // The message uses the pending I/O result, so it is made before that result is cleared.
        failure = WriteFailureText(work, IOResult());
        ClearIOResult();
        std::remove(work.c_str());
        return false;
    }
    return CommitWrittenFile(work, ResolveExistingPath(ImportReportFileName()), &failure);
}

void WriteImportReport(RecordFile& report, int fileNumber, int width, std::string& line)
{
    auto put = [&](const std::string& text) { WriteImportReportText(report, width, line, text); };
    // 3D files (type 3) are reported as single conversions even in a combining sequence.
    const bool combined = isCombinedSequence() && DataType != 3;
    const std::string n = std::to_string(fileNumber);

    // With fileNumber 3 a combined output is headed "1.-3.conversion:" and lists three input
    // files; otherwise the heading is "3.conversion:" with one input file.
    put(combined ? "1.-" + n + ".conversion:" : n + ".conversion:");
    if (combined) {
        for (int i = 1; i <= fileNumber; ++i) {
            const std::string name = i <= static_cast<int>(ChosenInputFileNames.size())
                                         ? ChosenInputFileNames[static_cast<std::size_t>(i - 1)]
                                         : std::string();
            put(std::to_string(i) + ". inputfile: " + ImportSourceDirectory + "/" + name);
        }
    } else {
        put("  inputfile: " + ImportInputFileName);
    }
    put("  outputfile: " + ImportDataFilePath);

    // The three switches write one line each for the X, Y and Z fields of the header, whose
    // meaning depends on the data type. Type 2 gets blank lines, which keeps the number of lines
    // per block the same.
    switch (DataType) {
    case 1: put("  rec.start: " + coordinate(XStart) + " / rec.end: " + coordinate(XEnd)); break;
    case 5:
    case 6: put("  rec. offset: " + coordinate(XStart)); break;
    case 2: put("  "); break;
    default: put("  XcoordBegin: " + coordinate(XStart) + " / XCoordEnd: " + coordinate(XEnd));
    }
    switch (DataType) {
    case 1: put("  rec. lat.offset: " + coordinate(YStart)); break;
    case 5:
    case 6: put("  rec.start: " + coordinate(YStart) + " / rec.end: " + coordinate(YEnd)); break;
    case 2: put("   "); break;
    default: put("  YcoordBegin: " + coordinate(YStart) + " / YCoordEnd: " + coordinate(YEnd));
    }
    switch (DataType) {
    case 1:
        put("  shot pos.: " + coordinate(ZStart) + " / shot lat.offset: " + coordinate(ZEnd) +
            (ImportRecordedSourceNote.empty() ? std::string() : " - " + ImportRecordedSourceNote));
        break;
    // For type 5 ZStart is the offset and ZEnd the position of the shot, the reverse of type 1.
    case 5: put("  shot offset: " + coordinate(ZStart) + " / shot position: " + coordinate(ZEnd)); break;
    case 6: put("  shot offset: " + coordinate(ZStart)); break;
    case 2: put("   "); break;
    default: put("  ZcoordBegin: " + coordinate(ZStart) + " / ZCoordEnd: " + coordinate(ZEnd));
    }
    put("  traces: " + std::to_string(NumberOfTraces) + " -  traceincrement: " + increment(TraceIncrement));
    put("  samples: " + std::to_string(SamplesPerTrace) + " -  timeincrement: " + increment(TimeIncrement));
    // The unit of the times and the sample format written: neither is seen in the numbers.
    put("  time unit: " + TimeDimension + " -  sample format: " +
        OutputFormatItems[static_cast<std::size_t>(OutputFormatItemOf(SampleFormat))]);
    put(ImportDistanceUnitText() + " -  line from " + lineSource());

    // A meandering set has every second file turned. When the profile starts above its end, such
    // as from 10 to 0, the turning begins with the first file, otherwise with the second.
    if (ImportFileFlipped) {
        if (ConversionSequence == "combine lines/shots" && MeanderingChecked)
            put(ProfileStartPosition > ProfileEndPosition
                    ? "  XFlip3D - every 2. file has been flipped starting at 1. file"
                    : "  XFlip3D - every 2. file has been flipped starting at 2. file");
        else
            put("  file has been flipped");
    }
    if (ImportFileProcessed) put("  file has been processed based on importprocessingflow.pfl");
    // What the header readers found odd in the file and how they defaulted it.
    for (const std::string& note : ImportHeaderNotes) put("  " + note);
    // The notes belong to the file just reported; left in place they would show up again in the
    // next block.
    ImportHeaderNotes.clear();
    ImportRecordedSourceNote.clear();
    put("  ");
}

std::string PackedDateTimeText(const std::uint8_t stamp[4])
{
    // Bytes 0 and 1 hold the time and bytes 2 and 3 the date, low byte first. CA 73 6F 58 (hex)
    // gives 2024-03-15 14:30:20: 58 is 88, half of it plus 1980 is 2024, and 6F splits into month
    // 3 and day 15. Fields are not checked, so four zero bytes give "1980-00-00 00:00:00".
    const int year = (stamp[3] >> 1) + 1980;
    const int month = ((stamp[3] & 1) << 3) + (stamp[2] >> 5);
    const int day = stamp[2] & 31;
    const int hour = stamp[1] >> 3;
    const int minute = ((stamp[1] & 7) << 3) + (stamp[0] >> 5);
    // The stamp counts in steps of two seconds, so the result is always even.
    const int second = (stamp[0] & 31) * 2;
    return std::to_string(year) + "-" + twoDigits(month) + "-" + twoDigits(day) + " " + twoDigits(hour) + ":" +
           twoDigits(minute) + ":" + twoDigits(second);
}

void PackedDateTimeToText(const std::uint8_t stamp[4]) { AcquisitionDate = PackedDateTimeText(stamp); }

void UpdateHeaderExtentFromTrace(int traceNumber)
{
    const TraceHeader& t = CurrentTraceHeader;
    // Trace 1 has to come first: it replaces the extent left in the header, which later traces can
    // only widen.
    if (traceNumber == 1) {
        ZStart = t.ShotX;
        ZEnd = t.ShotY;
        ShotPosition = static_cast<float>(ZStart);
        ShotOffset = static_cast<float>(ZEnd);
        XStart = XEnd = t.ReceiverX;
        YStart = YEnd = t.ReceiverY;
        return;
    }
    // The result is the smallest and largest receiver position, so Start is not above End
    // whichever way the line was recorded.
    if (t.ReceiverX < XStart) XStart = t.ReceiverX;
    if (t.ReceiverX > XEnd) XEnd = t.ReceiverX;
    if (t.ReceiverY < YStart) YStart = t.ReceiverY;
    if (t.ReceiverY > YEnd) YEnd = t.ReceiverY;
}
