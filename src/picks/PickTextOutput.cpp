/*
 * Formats numbers into fixed-width fields and writes export text through a memory buffer into a
 * work file. Create opens that file, Write collects text, and Finish writes the rest and gives the
 * file its final name; without Finish, Discard removes it.
 */
#include "picks/PickTextOutput.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "state/GlobalSettings.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

constexpr std::size_t FlushSize = std::size_t(1) << 18;

// A text longer than w is appended whole, so columns shift but no digit is lost.
void PadTo(std::string& line, const char* first, const char* last, int w)
{
    const int n = static_cast<int>(last - first);
    if (w > n) line.append(static_cast<std::size_t>(w - n), ' ');
    line.append(first, last);
}

} // namespace

void AppendFixedField(std::string& line, double value, int w, int d)
{
    // The largest double has 309 digits before the point, which leaves room for over 80 decimals.
    char text[400];
    if (d < 0) d = 0;
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, d);
    // A number that does not fit the buffer is written as a right-aligned "*".
    if (r.ec != std::errc()) {
        PadTo(line, "*", "*" + 1, w);
        return;
    }
    PadTo(line, text, r.ptr, w);
}

std::string FixedField(double value, int w, int d)
{
    std::string s;
    AppendFixedField(s, value, w, d);
    return s;
}

void AppendIntField(std::string& line, std::int64_t value, int w)
{
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, value);
    PadTo(line, text, r.ptr, w);
}

std::string IntField(std::int64_t value, int w)
{
    std::string s;
    AppendIntField(s, value, w);
    return s;
}

void AppendStandardField(std::string& line, double value)
{
    AppendFixedField(line, value, ExportFieldWidth, ExportDecimalPlaces);
}

std::string FolderFile(const std::string& folder, const std::string& name)
{
    std::string path = NormalisePath(folder);
    if (!path.empty() && path.back() != '/') path += '/';
    return path + name;
}

bool PickTextFile::Create(const std::string& target)
{
    // Drops a file still unfinished from an earlier Create, so one object can write several files
    // in turn.
    Discard();
    target_ = NormalisePath(target);
    work_ = OutputWorkName(target_);
    failed_ = false;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(target_).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (!file_.createNew(work_, 1)) {
        ClearIOResult();
        work_.clear(); // not this writer's: left alone
        return false;
    }
    buffer_.reserve(FlushSize + 4096);
    return true;
}

void PickTextFile::Write(const std::string& text)
{
    buffer_ += text;
    if (buffer_.size() >= FlushSize) {
        // After the first failed write further text is thrown away; the caller learns of it from
        // Finish.
        if (!failed_ && !file_.writeBytes(buffer_.data(), buffer_.size())) failed_ = true;
        buffer_.clear();
    }
}

bool PickTextFile::Finish()
{
    if (!file_.isOpen()) return false;
    if (!buffer_.empty() && !failed_ && !file_.writeBytes(buffer_.data(), buffer_.size())) failed_ = true;
    buffer_.clear();
    const bool closed = file_.close();
    ClearIOResult();
    if (failed_ || !closed) {
        Discard();
        return false;
    }
    const bool ok = CommitWrittenFile(work_, target_);
    // Cleared even when the renaming failed, so a later Discard does not touch that name.
    work_.clear();
    return ok;
}

void PickTextFile::Discard()
{
    if (file_.isOpen()) file_.close();
    ClearIOResult();
    if (!work_.empty()) {
        std::error_code ec;
        std::filesystem::remove(work_, ec);
        work_.clear();
    }
    buffer_.clear();
}
