#pragma once
// The header values of the current profile as one tuple of references, and a copy of them
// that can be put back: reading another file's header replaces them all. The 3D window keeps
// the values of its own volume (read by the load) and puts them back before it sets up or
// draws its views, whatever file the other windows have read since.

#include "base/SharedState.h"
#include "state/PairDocument.h"
#include "state/PlotSettings.h"

#include <optional>
#include <string>
#include <tuple>

// Every header value that reading a file's header replaces.
inline auto FileHeaderValueRefs()
{
    return std::tie(HeaderFileName, ProfileDirection, ProfileConstantAxis, DataTypeText, AcquisitionDate,
                    FileNameSpecification, DistanceDimension, TimeDimension, UserAxisText1, UserAxisText2, UserAxisText3,
                    DefaultTimeAxisTitle, AmplitudeText, ManualGainFileName, HeaderText84, HeaderText294,
                    ScanDirectionText1, ScanDirectionText2, SamplesPerTrace, NumberOfTraces, StoredTraceCount, SampleFormat,
                    DataType, ProfileNumber, HeaderInt436, HeaderInt456, HeaderInt460, GainValueCount, GainValues,
                    TraceIncrement, TimeIncrement, TimeRange, StartTime, XStart, YStart, ZStart, XEnd, YEnd, ZEnd,
                    ProfileStartPosition, ProfileEndPosition, ProfilePosition3, ProfilePosition4, ShotPosition,
                    ShotReceiverDistance, ShotOffset, NominalFrequency, LineIncrement, ScansPerSecond, ChannelNumber,
                    ImportAmplitudeFactor, HeaderReal524, CmpTolerance, OffsetTolerance, ClassLimits, CommentLines,
                    CommentText1, CommentText2, ProcessingHistory, VerticalAxisIsTime, VelocityUnitText,
                    FrequencyUnitText, HeaderReadFile, HeaderReadStamp);
}

// The header values with the plot range of slot 1, which a header read also sets.
inline auto ProgramHeaderValueRefs()
{
    return std::tuple_cat(FileHeaderValueRefs(), std::tie(SlotXMin[1], SlotXMax[1], SlotYMin[1], SlotYMax[1]));
}

template <auto Refs>
class HeaderValuesCopy {
public:
    HeaderValuesCopy() : saved_(std::apply([](const auto&... v) { return std::make_tuple(v...); }, Refs())) {}
    void restore() const { Refs() = saved_; }

private:
    decltype(std::apply([](const auto&... v) { return std::make_tuple(v...); }, Refs())) saved_;
};

using ProgramHeaderValues = HeaderValuesCopy<&ProgramHeaderValueRefs>;
using FileHeaderValues = HeaderValuesCopy<&FileHeaderValueRefs>;

// The header values of the 3D window's primary file, kept by its load.
struct Volume3DHeaderCopy {
    std::string FileName;
    std::optional<FileHeaderValues> Values;
};
inline Volume3DHeaderCopy Volume3DHeader;

// Keeps the current header values as those of FileName (the load of the primary volume).
inline void KeepVolume3DHeader(const std::string& FileName)
{
    Volume3DHeader.FileName = FileName;
    Volume3DHeader.Values.emplace();
}

// Puts the kept values back when they are those of FileName; false when none are kept for it.
inline bool PutBackVolume3DHeader(const std::string& FileName)
{
    if (!Volume3DHeader.Values || FileName.empty() || Volume3DHeader.FileName != FileName) return false;
    Volume3DHeader.Values->restore();
    return true;
}
