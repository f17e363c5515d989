/*
 * Splits geometry lines and multicomponent lines into tokens, checks them, and moves the geometry
 * into the shared profile and header state. ParseGeometryLine is the single reader of the geometry
 * format: the check before a conversion and the step for each file both reach it through parse, so
 * they accept the same lines. ApplySequenceGeometry chooses by the sequence name between shifting
 * the coordinates already in the shared state and replacing them with those of a parsed line. The
 * shifts build on what the previous file left there, so the order of calls matters.
 */
#include "import/GeometryFiles.h"

#include "base/ImportNames.h"
#include "base/ProfileCoordinates.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "import/ImportState.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <cctype>
#include <fstream>
#include <vector>

namespace {

// Tokens of a geometry or multicomponent line, read front to back.
class LineTokens {
public:
    // Only a reference to the line is kept, so the string must outlive this object; a temporary
    // would leave it dangling.
    explicit LineTokens(const std::string& line) : line_(line) {}

    // The next run of characters other than blank and TAB; empty at the end of the line.
    std::string next()
    {
        while (pos_ < line_.size() && isSeparator(line_[pos_])) ++pos_;
        const std::size_t start = pos_;
        while (pos_ < line_.size() && !isSeparator(line_[pos_])) ++pos_;
        // At the end of the line start equals the size, which substr accepts, so the result is an
        // empty token and not an exception.
        return line_.substr(start, pos_ - start);
    }
    // The token is used up even when it is no number, but value changes only on success.
    bool nextNumber(float& value)
    {
        std::string token = next();
        // "10." is read as "10.0".
        if (!token.empty() && token.back() == '.') token += '0';
        double v = 0.0;
        if (token.empty() || !TryTextToFloat(token, '.', v)) return false;
        value = static_cast<float>(v);
        return true;
    }
    bool nextInteger(int& value)
    {
        std::int32_t v = 0;
        if (!TryTextToInt(next(), v)) return false;
        value = v;
        return true;
    }
    // An axis letter: exactly one character of X, Y, Z (either case).
    bool nextAxis(char& letter)
    {
        const std::string token = next();
        if (token.size() != 1) return false;
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values.
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(token[0])));
        if (c != 'X' && c != 'Y' && c != 'Z') return false;
        letter = c;
        return true;
    }
    // pos_ stops directly behind the last token, so the separator in front of the remaining text
    // is still part of it.
    std::string rest() const { return line_.substr(pos_); }

private:
    static bool isSeparator(char c) { return c == ' ' || c == '\t'; }
    const std::string& line_;
    std::size_t pos_ = 0;
};

// Reads one line of a text file (CR LF, LF or CR ends); false at the end of the file.
struct GeometryLine {
    std::string name;
    char direction = 'X';
    char constant = 'Y';
    // Starts as true, so a line counts as bad until the parser has accepted it.
    bool error = true;
    std::string comment;
    std::string outputName;
    float directionStart = 0.0f, directionEnd = 0.0f, constantStart = 0.0f, constantEnd = 0.0f;
};

GeometryLine parse(const std::string& text)
{
    GeometryLine g;
    ParseGeometryLine(text, g.name, g.direction, g.error, g.comment, g.outputName, g.directionStart, g.directionEnd,
                      g.constantStart, g.constantEnd, g.constant);
    return g;
}

void applyGeometry(const GeometryLine& g)
{
    ProfileDirection = std::string(1, g.direction);
    ProfileConstantAxis = std::string(1, g.constant);
    SetProfileDirectionRange(g.directionStart, g.directionEnd);
    SetProfileConstantRange(g.constantStart, g.constantEnd);
    // An empty output name leaves both names as they were; a longer one is cut to Str20Length.
    if (FileNameSpecification == "manual input" && !g.outputName.empty()) {
        HeaderFileName = g.outputName.substr(0, Str20Length);
        ImportOutputName = HeaderFileName;
    }
}

bool sameForeignName(const std::string& a, const std::string& b) { return UpperCaseAscii(a) == UpperCaseAscii(b); }

} // namespace

void ParseGeometryLine(const std::string& line, std::string& name, char& direction, bool& error,
                       std::string& comment, std::string& outputName, float& directionStart, float& directionEnd,
                       float& constantStart, float& constantEnd, char& constant)
{
    // Set first so that every early return below reports a bad line. The outputs read before the
    // bad token have already been overwritten by then, so callers must test error before using
    // them.
    error = true;
    LineTokens tokens(line);
    name = tokens.next().substr(0, ForeignNameLength);
    // The tests run from left to right and stop at the first failure, which keeps tokens and
    // outputs in step. "L1 x y 0 10. 2 2 out test" gives direction X, constant Y, the ranges 0 to
    // 10 and 2 to 2, outputName "out" and comment " test".
    if (!tokens.nextAxis(direction) || !tokens.nextAxis(constant)) return;
    if (!tokens.nextNumber(directionStart) || !tokens.nextNumber(directionEnd) ||
        !tokens.nextNumber(constantStart) || !tokens.nextNumber(constantEnd))
        return;
    // A missing output name is no error; it comes back empty.
    outputName = tokens.next();
    const std::string rest = tokens.rest();
    if (!rest.empty()) comment = rest;
    error = false;
}

void ParseMulticomponentLine(const std::string& line, std::string& name, float& azimuth, bool& error,
                             std::array<float, MaxComponents + 1>& angles, int& count, float& secondAngle)
{
    error = false;
    if (line.empty()) return;
    error = true;
    LineTokens tokens(line);
    name = tokens.next().substr(0, ForeignNameLength);
    if (!tokens.nextNumber(azimuth) || !tokens.nextNumber(secondAngle) || !tokens.nextInteger(count)) return;
    // Keeps the loop inside the array: index 0 is unused, so with 64 angles the last one goes to
    // index 64, the final element.
    if (count > MaxComponents) return;
    for (int i = 1; i <= count; ++i)
        if (!tokens.nextNumber(angles[static_cast<std::size_t>(i)])) return;
    error = false;
}

void SetHeaderCommentFromGeometry(const std::string& comment)
{
    for (std::size_t i = 1; i <= 6; ++i) {
        const std::size_t from = (i - 1) * Str20Length;
        CommentLines[i] = from < comment.size() ? comment.substr(from, Str20Length) : std::string();
    }
}

void CheckGeometryFileNames(bool& error, const std::string& geometryFile)
{
    error = false;
    std::ifstream in(ResolveExistingPath(geometryFile), std::ios::binary);
    if (!in.is_open()) {
        error = true;
        return;
    }
    // The names are collected first because the file may list them in another order than the
    // chosen files.
    std::vector<std::string> names;
    std::string text;
    for (int lineNo = 1; lineNo <= GeometryFileLineLimit && ReadTextLine(in, text); ++lineNo) {
        // Blank lines must be skipped here, as the parser would report them as errors.
        if (IsBlankText(text)) continue;
        const GeometryLine g = parse(text);
        if (g.error) {
            ShowErrorAbort("error during reading geometry file " + geometryFile);
            error = true;
            return;
        }
        names.push_back(g.name);
    }
    for (int i = 0; i < ChosenInputFileCount && i < static_cast<int>(ChosenInputFileNames.size()); ++i) {
        bool found = false;
        for (const std::string& name : names)
            if (sameForeignName(name, ChosenInputFileNames[static_cast<std::size_t>(i)])) found = true;
        // The loop goes on after a missing name, so one message covers all missing files.
        if (!found) error = true;
    }
    if (error) ShowErrorAbort("at least one choosen file not found within the geometry file - please check");
}

void ApplySequenceGeometry(const std::string& sequence, const std::string& geometryFile,
                           const std::string& currentName, std::string& line, bool& error, float shift)
{
    if (sequence == "parallel lines" || sequence == "multichannel") {
        ShiftProfileConstantCoordinate(shift);
    } else if (sequence == "inline lines") {
        if (MoveReceiversChecked) {
            const AxisRange along = AxisRangeOf(AxisLetter(ProfileDirection));
            // The range pointers are tested before use, and both ends move by the same amount, so
            // the length of the profile stays the same: 0 to 10 with a shift of 5 becomes 5 to 15.
            if (along.start) {
                *along.start += shift;
                *along.end += shift;
            }
        }
        if (MoveShotsChecked && AxisLetter(ProfileDirection) != 'Z') {
            if (DataType == 1 || DataType == 6) ZStart += shift;
            else if (DataType == 5) ZEnd += shift;
        }
        // The number is raised up to 100 and then stays there; with "original name" it is not
        // touched.
        if (ProfileNumber <= 99 && FileNameSpecification != "original name") {
            ++ProfileNumber;
            ImportLineNumber = ProfileNumber;
        }
    } else if (sequence == "geometry filelist") {
        const GeometryLine g = parse(line);
        error = g.error;
        // The parser fills the comment only after the seven required tokens are accepted, so a bad
        // line leaves the header comment alone.
        if (!g.comment.empty()) SetHeaderCommentFromGeometry(g.comment);
        if (!g.error) applyGeometry(g);
    } else if (sequence == "geometry file") {
        std::ifstream in(ResolveExistingPath(geometryFile), std::ios::binary);
        if (!in.is_open()) {
            error = true;
            ShowErrorAbort("error during opening geometry file" + geometryFile);
            return;
        }
        std::string text;
        for (int lineNo = 1; lineNo <= GeometryFileLineLimit && ReadTextLine(in, text); ++lineNo) {
            const GeometryLine g = parse(text);
            // Overwritten for each line, so a bad line before the wanted one does not end the
            // search and its error is cleared by the match.
            error = g.error;
            // Only the file's own line gives it a comment; the comments of other files' lines do not.
            if (!g.error && sameForeignName(g.name, currentName)) {
                if (!g.comment.empty()) SetHeaderCommentFromGeometry(g.comment);
                // The first line with a matching name wins; later ones with the same name are not
                // read.
                applyGeometry(g);
                return;
            }
        }
    }
}
