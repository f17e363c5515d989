#pragma once
// Fixture of the format reader tests: conversions through the format table of the driver with
// the import window's options at their start values, recordings of the sample folder copied
// into the test folder (the outputs are written beside their inputs), and the values of a
// recording read independently of the readers.

#include "support/TestPaths.h"
#include "ConversionTestSupport.h"

#include "import/ImportSettings.h"

#include <filesystem>

class ReaderConversionTest : public ConversionTest {
protected:
    void SetUp() override
    {
        ConversionTest::SetUp();
        ImportAmplitudeFactor = 1.0f;
        CheckExistingFiles = false;
    }
    void TearDown() override
    {
        ConversionTest::TearDown();
    }

    // Converts the chosen files in the format of code; true when ImportFailed.
    bool convert(int code, const std::vector<std::string>& names)
    {
        choose(names);
        if (const ImportFormat* format = FindImportFormat(code)) ImportInputFormat = format->names.front();
        bool failed = false;
        ConvertImportFiles(ImportTraceLimit, failed, code);
        return failed;
    }
    // Converts one file that must convert without a message and returns its output's traces.
    std::vector<WrittenTrace> convertOne(int code, const std::string& name)
    {
        EXPECT_FALSE(convert(code, {name})) << testing::PrintToString(messages());
        EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
        return readOutput(std::filesystem::path(ImportDataFilePath).filename().string());
    }

    // Converts a file that must be refused by its header: one message naming the file and the
    // reason, and the report naming the file as not converted.
    void expectRefused(int code, const std::string& name, const std::string& reason)
    {
        Dialogs().reset();
        EXPECT_TRUE(convert(code, {name}));
        EXPECT_EQ(messages(), std::vector<std::string>{"error during checking fileheader values - " + dir.file(name) +
                                                       ": " + reason});
        EXPECT_TRUE(reportHas("not converted: " + dir.file(name)));
    }

    // Converts bytes without their last `cut` bytes as file name: the trace cut short is dropped
    // with a report note on the `leftOver` bytes that do not fill a trace.
    std::vector<WrittenTrace> convertCutShort(int code, const std::string& name, std::vector<std::uint8_t> bytes,
                                              std::size_t cut, std::size_t leftOver)
    {
        bytes.resize(bytes.size() - cut);
        writeInput(name, bytes);
        auto traces = convertOne(code, name);
        EXPECT_TRUE(reportHas("the last " + std::to_string(leftOver) +
                              " bytes do not fill a trace and were not converted"));
        return traces;
    }

    // The lines of the project's COMMENT.FIL without line ends and trailing blanks.
    std::vector<std::string> commentLines() const { return fileLines("COMMENT.FIL"); }

    // Copies a recording of the sample folder into the test folder; returns its bytes.
    std::vector<std::uint8_t> copySample(const std::string& samplePath, const std::string& name) const
    {
        std::ifstream in(std::string(QUODAX_SAMPLES_DIR) + "/" + samplePath, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(bytes.empty()) << samplePath;
        writeInput(name, bytes);
        return bytes;
    }
};

// Counts the samples of a trace that differ from the expected ones (a sum keeps the test output
// short on a mismatch over thousands of values).
inline int Mismatches(const std::vector<float>& actual, const std::vector<float>& expected)
{
    if (actual.size() != expected.size()) return static_cast<int>(std::max(actual.size(), expected.size()));
    int n = 0;
    for (std::size_t i = 0; i < actual.size(); ++i) n += actual[i] != expected[i];
    return n;
}
