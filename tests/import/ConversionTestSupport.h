#pragma once
// Fixture of the conversion tests: import settings for a run over files of the test folder
// (input, output and project folder in one), a recording progress channel, and readers of
// the outputs written.

#include "ImportTestSupport.h"

#include "base/DataFileOperations.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/ImportNames.h"
#include "base/Progress.h"
#include "base/TraceRecords.h"
#include "import/ConversionDriver.h"
#include "import/FormatReaders.h"
#include "import/FinishImport.h"
#include "import/ImportReport.h"
#include "import/ImportReport.h"
#include "platform/Paths.h"
#include "support/ImportFolderSettings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

// The lines of a text file without line ends and trailing blanks.
inline std::vector<std::string> TextFileLines(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(f, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// True when a line of a text file holds part.
inline bool TextFileHas(const std::string& path, const std::string& part)
{
    for (const std::string& line : TextFileLines(path))
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// The notes of the import report IMPORT.REP, a note that goes on in further lines (each two
// blanks further in, begun where the next word no longer fitted the line before) joined again.
inline std::vector<std::string> ImportReportNotes(const std::string& path)
{
    std::vector<std::string> notes;
    std::size_t indent = 0, previous = 0;
    for (const std::string& line : TextFileLines(path)) {
        const std::size_t lead = std::min(line.find_first_not_of(' '), line.size());
        const std::size_t word = std::min(line.find(' ', lead), line.size()) - lead;
        if (!notes.empty() && lead == indent + 2 && lead < line.size() &&
            previous + 1 + word > static_cast<std::size_t>(ImportReportWidth)) {
            notes.back() += " " + line.substr(lead);
        } else {
            notes.push_back(line);
            indent = std::min(line.find_first_not_of(' '), line.size());
        }
        previous = line.size();
    }
    return notes;
}

// A progress channel that keeps the status lines and runs a hook whenever events are pumped.
class RecordingProgress final : public SilentProgress {
public:
    void begin(int maximum, int step) override
    {
        this->maximum = maximum;
        this->step = step;
        position = 0;
    }
    void setPosition(int value) override
    {
        position = value;
        positions.push_back(value);
    }
    void stepIt() override
    {
        ++steps;
        position += step;
    }
    void clearLines() override { lines.clear(); }
    void addLine(const std::string& text) override { lines.push_back(text); }
    void replaceLine(int index, const std::string& text) override
    {
        if (index >= 0 && index < static_cast<int>(lines.size())) lines.erase(lines.begin() + index);
        lines.push_back(text);
    }
    void processEvents() override
    {
        if (onEvents) onEvents();
    }
    bool showsLine(const std::string& text) const
    {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    int maximum = 0;
    int step = 0;
    int steps = 0;
    int position = 0;
    std::vector<int> positions; // every position set, in order
    std::vector<std::string> lines;
    std::function<void()> onEvents;
};

// One trace record read back from an output.
struct WrittenTrace {
    TraceHeader header{};
    std::vector<float> samples; // samples 1..n at 0..n-1
};

class ConversionTest : public ImportStateTest {
protected:
    void SetUp() override
    {
        ImportStateTest::SetUp();
        SetProgressReporter(&progress);
        SetImportSettingsForFolder(dir.path().string());
    }
    void TearDown() override
    {
        SetProgressReporter(nullptr);
        ImportStateTest::TearDown();
    }
    static void resetConversionState()
    {
        resetImportNamesState();
        resetDataFileOperationsState();
        SlotFileName = {};
        CancelRequested = false;
    }

    // Chooses files of the test folder as the inputs of the run.
    static void choose(const std::vector<std::string>& names)
    {
        ChosenInputFileNames = names;
        ChosenInputFileCount = static_cast<int>(names.size());
    }

    void writeInput(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        std::ofstream(dir.file(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // An input of `traces` traces of SamplesPerTrace little-endian floats; sample i of trace t
    // is first + 100 t + i (t and i from 0).
    void writeTraces(const std::string& name, int traces, float first = 0.0f) const
    {
        std::vector<std::uint8_t> bytes;
        for (int t = 0; t < traces; ++t)
            for (int i = 0; i < SamplesPerTrace; ++i)
                PutLE(bytes, bytes.size(), first + static_cast<float>(100 * t + i));
        writeInput(name, bytes);
    }

    bool exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }

    // The header of an output data file (read into the header variables) and its traces.
    std::vector<WrittenTrace> readOutput(const std::string& name)
    {
        const std::string data = dir.file(name);
        ParameterFilePath = DataFilePairRule(data);
        ReadParameterFile(1, 0, 0);
        EXPECT_FALSE(ParameterReadFailed) << name;
        std::vector<WrittenTrace> traces;
        RecordFile f;
        if (!f.openRead(data, static_cast<std::size_t>(TraceRecordSize()))) return traces;
        EXPECT_EQ(f.size(), NumberOfTraces) << name;
        while (!EofFile(f)) {
            ReadTraceRecord(f, TraceSamples, SamplesPerTrace);
            WrittenTrace t;
            t.header = CurrentTraceHeader;
            t.samples.assign(TraceSamples.begin() + 1, TraceSamples.begin() + 1 + SamplesPerTrace);
            traces.push_back(std::move(t));
        }
        return traces;
    }

    // The lines of IMPORT.REP without their padding.
    std::vector<std::string> reportLines() const { return fileLines("IMPORT.REP"); }
    // The lines of a text file of the test folder without line ends and trailing blanks.
    std::vector<std::string> fileLines(const std::string& name) const { return TextFileLines(dir.file(name)); }
    bool reportHas(const std::string& part) const
    {
        for (const std::string& note : ImportReportNotes(dir.file("IMPORT.REP")))
            if (note.find(part) != std::string::npos) return true;
        return false;
    }

    // Files of the test folder whose names end in ext.
    std::vector<std::string> filesEndingIn(const std::string& ext) const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            const std::string n = e.path().filename().string();
            if (n.size() >= ext.size() && n.compare(n.size() - ext.size(), ext.size(), ext) == 0) names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Files of the test folder whose names contain part.
    std::vector<std::string> filesContaining(const std::string& part) const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().find(part) != std::string::npos)
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    RecordingProgress progress;
};
