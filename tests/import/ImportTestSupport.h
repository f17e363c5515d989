#pragma once
// Helpers of the import tests: a fixture with fresh program-wide state and the scripted
// dialogs, and small byte and text fixtures written by the tests.

#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "import/ImportState.h"
#include "support/ProgramState.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

class ImportStateTest : public ::testing::Test {
protected:
    static void resetAll()
    {
        ResetProgramState();
    }

    // Writes bytes to a file of the test folder and opens it as a byte file.
    RecordFile& openBytes(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.close();
        EXPECT_TRUE(file.openRead(path, 1));
        return file;
    }

    std::vector<std::string> messages() const { return Dialogs().texts(); }

    TempDir dir;
    RecordFile file;
};

// Little- and big-endian values into a byte buffer (grown as needed).
template <typename T> void PutLE(std::vector<std::uint8_t>& bytes, std::size_t offset, T v)
{
    if (bytes.size() < offset + sizeof v) bytes.resize(offset + sizeof v);
    std::memcpy(bytes.data() + offset, &v, sizeof v);
}

template <typename T> void PutBE(std::vector<std::uint8_t>& bytes, std::size_t offset, T v)
{
    PutLE(bytes, offset, v);
    std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + sizeof v));
}

inline void AppendText(std::vector<std::uint8_t>& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// Lines joined with CR LF.
inline std::string CrLfLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// An expected message in which "FILE" stands for the name of the file concerned.
inline std::string WithFileName(std::string message, const std::string& fileName)
{
    if (const auto at = message.find("FILE"); at != std::string::npos) message.replace(at, 4, fileName);
    return message;
}

inline bool HasNoteContaining(const std::string& part)
{
    for (const std::string& note : ImportHeaderNotes)
        if (note.find(part) != std::string::npos) return true;
    return false;
}
