#pragma once
// Text output of the pick exports: number fields as the exports write them (fixed point,
// right-aligned in a field that grows when the number needs more, C notation whatever the
// user's locale) and a text file that is written beside its target and takes the target's
// name only when it is complete.

#include "base/RecordFile.h"

#include <cstdint>
#include <string>

// A real with d decimals, right-aligned in w characters (more when it needs more).
std::string FixedField(double value, int w, int d);
void AppendFixedField(std::string& line, double value, int w, int d);
// An integer right-aligned in w characters.
std::string IntField(std::int64_t value, int w);
void AppendIntField(std::string& line, std::int64_t value, int w);
// The standard field of the pick exports: ExportFieldWidth characters with ExportDecimalPlaces
// decimals (the global settings, 14 and 6 by default).
void AppendStandardField(std::string& line, double value);

// A file in a folder: the folder (with or without a final separator) and the name joined by one
// "/", separators normalised.
std::string FolderFile(const std::string& folder, const std::string& name);

// A text file written under a work name of its own beside its target (OutputWorkName, made
// new); Finish gives it the target's name. A file that is not finished is removed, so a failed export leaves no
// partly written file and an older file of the target's name stays as it was.
class PickTextFile {
public:
    PickTextFile() = default;
    ~PickTextFile() { Discard(); }
    PickTextFile(const PickTextFile&) = delete;
    PickTextFile& operator=(const PickTextFile&) = delete;

    // Creates the work file (and the target's folder when missing); false when that fails.
    bool Create(const std::string& target);
    // Appends text; lines end with CR LF as the caller writes them.
    void Write(const std::string& text);
    void WriteLine(std::string line)
    {
        line += "\r\n";
        Write(line);
    }
    // Closes the work file and renames it to the target; false (work file removed) when a
    // write failed.
    bool Finish();
    void Discard();
    const std::string& Target() const { return target_; }

private:
    RecordFile file_;
    std::string target_;
    std::string work_;
    std::string buffer_;
    bool failed_ = false;
};
