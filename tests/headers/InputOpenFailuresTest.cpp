// A header tool whose input data file cannot be opened names the file, and says so when this run
// made the file and another run or program removed it meanwhile; a file it did not make keeps the
// plain message.

#include "HeadersTestSupport.h"

#include "headers/FileHeaderTools.h"
#include "headers/ThreeComponentEnsembles.h"
#include "headers/WorkFileRewrite.h"
#include "state/HeaderDataFiles.h"

#include <filesystem>
#include <functional>

TEST_F(HeadersTest, AToolWhoseInputWasRemovedMeanwhileSaysSo)
{
    const struct {
        const char* what;
        std::function<void(const std::string&)> run;
    } callers[] = {
        {"file header from the trace headers",
         [](const std::string& file) {
             bool failed = false;
             UpdateFileHeaderFromTraceHeaders(file, failed);
             EXPECT_TRUE(failed);
         }},
        {"new sample format", [](const std::string& file) { EXPECT_FALSE(SaveDataWithNewFormat(file, 2)); }},
        {"header rewrite in place",
         [](const std::string& file) {
             WorkFileRewrite rewrite;
             EXPECT_FALSE(rewrite.begin(file));
         }},
    };
    const std::string never = dir.file("NEVER.DAT");
    for (const auto& c : callers) {
        SCOPED_TRACE(c.what);
        // Written by this run (the test's writer is the program's own), then removed by another.
        writeProfile(3);
        ASSERT_TRUE(ReadHeaderOfDataFile(data));
        std::filesystem::remove(data);
        Dialogs().reset();
        c.run(data);
        EXPECT_EQ(messages(), std::vector<std::string>{"error during opening inputdatafile " + data +
                                                       " - this run made it, and another run or program removed it "
                                                       "meanwhile"});
        // A file this run never made: the plain message.
        Dialogs().reset();
        c.run(never);
        EXPECT_EQ(messages(), std::vector<std::string>{"error during opening inputdatafile " + never});
    }
}
