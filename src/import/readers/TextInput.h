#pragma once
// The text input of the import formats that are text files (the ASCII layouts and the
// FD-total wavefield snapshots): a file read line by line (CR LF, LF or CR ends a line), with
// the number of the line last read for messages, and the reader base that opens and closes it
// around the driver's steps.

#include "import/FormatReaders.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

class TextInput {
public:
    // Opens path at its start; false when it cannot be opened.
    bool open(const std::string& path);
    void close();
    // Goes back to the start of the file.
    bool rewind();
    // The next line without its line end; false, with line empty, at the end of the file.
    bool readLine(std::string& line);
    // Passes over count lines (fewer at the end of the file).
    void skipLines(int count);
    // No character is left to read.
    bool atEnd();
    // Nothing but line ends, blanks and TABs is left to read: the lines the file ends with
    // are no further traces. The position does not change.
    bool onlyBlankLinesLeft();
    // 1-based number of the line last read (0 before the first).
    int lineNumber() const { return line_; }
    const std::string& path() const { return path_; }

private:
    std::ifstream file_;
    std::unique_ptr<char[]> buffer_; // the stream's buffer, as large as the file (at most 1 MiB)
    std::size_t bufferBytes_ = 0;
    std::string path_;
    int line_ = 0;
};

// A value text that is no number where a number must stand: the message "'" + text + "' is
// not a valid floating point value - line " + line + " of " + path (error, Abort).
void ShowTextNumberError(const std::string& text, const TextInput& input);

// A reader of a text format: the driver opens no file; the reader opens the chosen file as its
// TextInput at the header step and closes it when the input is done.
class TextFormatReader : public FormatReader {
public:
    ImportInputKind inputKind() const override { return ImportInputKind::Text; }
    HeaderStepResult readHeader(ImportRunState& run) final;
    void abortInput(ImportRunState&) override { text_.close(); }

protected:
    // The header step of the format, with text_ open at the start of the file.
    virtual HeaderStepResult readTextHeader(ImportRunState& run) = 0;
    // After a trace: the input ends when only blank lines are left.
    void noteEndOfInput(ImportRunState& run) { run.EndOfInput = text_.onlyBlankLinesLeft(); }

    TextInput text_;
};

// Fills the trace header of a text format: marker := TraceMarkerCode; trace number :=
// TraceCounter; samples := InputSampleCount (at most 65000); field record 0; ensemble :=
// Seg2LineId; time delay := Seg2Delay; shot x := shotX and receiver x := receiverX; the y and
// z coordinates and the CMP 0; distance := the distance between shot and receiver, negative
// when the receiver lies before the shot.
void FillTextTraceHeader(const ImportRunState& run, float shotX, float receiverX);
