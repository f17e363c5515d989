#include "import/readers/TextInput.h"

#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {
// Bytes of the read-ahead buffer of a text input.
constexpr std::size_t TextBufferBytes = 1 << 20;
} // namespace

bool TextInput::open(const std::string& path)
{
    close();
    path_ = path;
    const std::string resolved = ResolveExistingPath(path);
    // A buffer of the file's size (uncleared): a small file does not cost a 1 MiB allocation.
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(resolved, error);
    const std::size_t want = error ? TextBufferBytes : std::clamp<std::size_t>(static_cast<std::size_t>(std::min<std::uintmax_t>(bytes + 1, TextBufferBytes)), 4096, TextBufferBytes);
    if (want > bufferBytes_) {
        buffer_.reset(new char[want]);
        bufferBytes_ = want;
    }
    file_.rdbuf()->pubsetbuf(buffer_.get(), static_cast<std::streamsize>(bufferBytes_));
    file_.open(resolved, std::ios::binary);
    line_ = 0;
    return file_.is_open();
}

void TextInput::close()
{
    if (file_.is_open()) file_.close();
    file_.clear();
    line_ = 0;
}

bool TextInput::rewind()
{
    return open(path_);
}

bool TextInput::readLine(std::string& line)
{
    if (!ReadTextLine(file_, line)) return false;
    ++line_;
    return true;
}

void TextInput::skipLines(int count)
{
    std::string line;
    for (int i = 0; i < count && readLine(line); ++i) {
    }
}

bool TextInput::atEnd() { return !file_.is_open() || TextEof(file_); }

bool TextInput::onlyBlankLinesLeft()
{
    if (atEnd()) return true;
    std::streambuf* buf = file_.rdbuf();
    using Traits = std::ifstream::traits_type;
    auto blankByte = [](char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == 26 || c == 0; };
    // A line that starts with other text is no blank line: nothing to look ahead.
    if (!blankByte(Traits::to_char_type(buf->sgetc()))) return false;
    const std::streampos at = file_.tellg();
    bool blank = true;
    for (auto c = buf->sbumpc(); !Traits::eq_int_type(c, Traits::eof()); c = buf->sbumpc())
        if (!blankByte(Traits::to_char_type(c))) {
            blank = false;
            break;
        }
    file_.clear();
    file_.seekg(at);
    return blank;
}

void ShowTextNumberError(const std::string& text, const TextInput& input)
{
    ShowErrorAbort("'" + text + "' is not a valid floating point value - line " + std::to_string(input.lineNumber()) +
                   " of " + input.path());
}

HeaderStepResult TextFormatReader::readHeader(ImportRunState& run)
{
    if (!text_.open(run.InputFilePath)) {
        ShowErrorAbort("error during assigning import file " + run.InputFilePath);
        return HeaderStepResult::EndFileLoop;
    }
    const HeaderStepResult result = readTextHeader(run);
    if (result == HeaderStepResult::Ok) run.EndOfInput = text_.onlyBlankLinesLeft();
    return result;
}

void FillTextTraceHeader(const ImportRunState& run, float shotX, float receiverX)
{
    TraceHeader& h = CurrentTraceHeader;
    h.Marker = run.TraceMarkerCode;
    h.TraceNumber = run.TraceCounter;
    h.SamplesInTrace = std::clamp(run.InputSampleCount, 0, MaxSamplesPerTrace);
    h.FieldRecordNo = 0;
    h.EnsembleNo = run.Seg2LineId;
    h.TimeDelay = run.Seg2Delay;
    h.ShotX = shotX;
    h.ReceiverX = receiverX;
    h.ShotY = h.ReceiverY = h.ShotZ = h.ReceiverZ = 0.0;
    h.CMPX = h.CMPY = 0.0;
    const double dx = h.ShotX - h.ReceiverX, dy = h.ShotY - h.ReceiverY;
    h.Distance = std::sqrt(dx * dx + dy * dy);
    if ((h.ReceiverX - h.ShotX) + (h.ReceiverY - h.ShotY) < 0.0) h.Distance = -h.Distance;
}
