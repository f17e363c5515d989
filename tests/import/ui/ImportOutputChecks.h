#pragma once
// What the import window's tests read back of a conversion: the notes of a project's report and
// the trace headers of an output.

#include "ConversionTestSupport.h"
#include "DataImportTestSupport.h"

#include "base/TraceRecords.h"

// The notes of the report of the project in `folder` of the test folder (a note that goes on in
// further lines joined again) that hold part.
inline bool folderReportHas(const TempDir& dir, const std::string& folder, const std::string& part)
{
    for (const std::string& note : ImportReportNotes(dir.file(folder + "/IMPORT.REP")))
        if (note.find(part) != std::string::npos) return true;
    return false;
}

inline std::string folderReport(const TempDir& dir, const std::string& folder)
{
    return testing::PrintToString(ImportReportNotes(dir.file(folder + "/IMPORT.REP")));
}

// The header of trace t (from 1) of a data file whose header is read.
inline TraceHeader TraceHeaderOf(const std::string& data, int t)
{
    RecordFile f;
    EXPECT_TRUE(f.openRead(data, static_cast<std::size_t>(TraceRecordSize())));
    SeekRecord64(f, t - 1);
    ReadTraceRecord(f, TraceSamples, SamplesPerTrace);
    return CurrentTraceHeader;
}

// The import window shown, its progress recorded, as a user has it in front of them.
class ShownDataImportTest : public DataImportTest {
protected:
    void SetUp() override
    {
        DataImportTest::SetUp();
        SetProgressReporter(&progress);
        form->LayoutImportOptions();
        form->show();
    }
    void TearDown() override
    {
        form->close();
        SetProgressReporter(nullptr);
        DataImportTest::TearDown();
    }

    RecordingProgress progress;
};
