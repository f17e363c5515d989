#include "base/SharedState.h"
#include "base/LastImport.h"

#include "base/ProfileCoordinates.h"

#include <cstring>

void SaveFileHeaderValues()
{
    SavedTraceIncrement = TraceIncrement;
    SavedTimeIncrement = TimeIncrement;
    OutputSamplesPerTrace = SamplesPerTrace;
    SavedNumberOfTraces = NumberOfTraces;
    SavedStartTime = StartTime;
    SavedSampleFormat = SampleFormat;
    SavedProfileDirection = ProfileDirection;
    SavedProfileConstantAxis = ProfileConstantAxis;
}

void RestoreFileHeaderValues()
{
    TraceIncrement = SavedTraceIncrement;
    TimeIncrement = SavedTimeIncrement;
    SamplesPerTrace = static_cast<std::uint16_t>(OutputSamplesPerTrace);
    NumberOfTraces = SavedNumberOfTraces;
    StartTime = SavedStartTime;
    SampleFormat = SavedSampleFormat;
    ProfileDirection = SavedProfileDirection;
    ProfileConstantAxis = SavedProfileConstantAxis;
}

void SetProfileDirectionRangeFromSingle(float start, float end)
{
    const char axis = AxisLetter(ProfileDirection);
    if (axis == 'X') {
        XStart = start;
        XEnd = end;
    } else if (axis == 'Y') {
        YStart = start;
        YEnd = end;
    } else {
        ZStart = start;
        ZEnd = end;
    }
    AdjustCoordinatesForDataType(true);
}

void resetSharedState()
{
    LastImportFolder.clear();
    for (Str20* text : {&HeaderFileName, &ProfileDirection, &ProfileConstantAxis, &DataTypeText,
                        &AcquisitionDate, &FileNameSpecification, &DistanceDimension, &TimeDimension,
                        &UserAxisText1, &UserAxisText2, &UserAxisText3, &DefaultTimeAxisTitle,
                        &AmplitudeText, &ManualGainFileName, &HeaderText84, &HeaderText294,
                        &ScanDirectionText1, &ScanDirectionText2, &VelocityUnitText, &FrequencyUnitText,
                        &CommentText1, &CommentText2, &ParameterFilePath, &SecondParameterFilePath,
                        &ImportParameterFilePath, &ImportDataFilePath, &StepResultParameterFilePath,
                        &StepResultDataFilePath, &ParameterFilePath3, &RawDataDirectory,
                        &ProjectDirectory, &ProgramDirectory, &ImportInputFormat,
                        &SavedProfileDirection, &SavedProfileConstantAxis, &ModelDirectoryPrefix,
                        &SecondDataFileName, &TopographyFileName, &VelocityFilePath})
        text->clear();
    for (int* value : {&NumberOfTraces, &StoredTraceCount, &SampleFormat, &DataType, &ProfileNumber,
                       &HeaderInt436, &HeaderInt456, &HeaderInt460, &GainValueCount, &SelectedTraceCount,
                       &OutputSamplesPerTrace, &SavedNumberOfTraces, &SavedSampleFormat})
        *value = 0;
    for (float* value : {&TraceIncrement, &TimeIncrement, &TimeRange, &ShotPosition, &ShotReceiverDistance,
                         &ShotOffset, &NominalFrequency, &LineIncrement, &ScansPerSecond, &ChannelNumber,
                         &ImportAmplitudeFactor, &HeaderReal524, &CmpTolerance, &SavedTraceIncrement,
                         &SavedTimeIncrement})
        *value = 0.0f;
    for (double* value : {&StartTime, &XStart, &YStart, &ZStart, &XEnd, &YEnd, &ZEnd, &ProfileStartPosition,
                          &ProfileEndPosition, &ProfilePosition3, &ProfilePosition4, &SavedStartTime})
        *value = 0.0;
    SamplesPerTrace = 0;
    OffsetTolerance = 0.0001f;
    GainValues.fill(0.0f);
    ClassLimits.fill(ClassLimitPair{0, 0});
    for (Str20& line : CommentLines) line.clear();
    std::memset(static_cast<void*>(ProcessingHistory.data()), 0, sizeof ProcessingHistory);
    VerticalAxisIsTime = false;

    std::memset(static_cast<void*>(&CurrentTraceHeader), 0, sizeof CurrentTraceHeader);
    TraceSamples.fill(0.0f);
    TraceSamples2.fill(0.0f);
    TraceSamples3.fill(0.0f);

    ProjectDriveNumber = 0;
    ParameterReadFailed = false;
    ShowParameterReadErrors = true;
    CommentLimitWarning = true;
    TraceWriteError = false;
    QueryAnswer.clear();
    CancelRequested = false;
    for (std::string& name : VelocityModelList) name.clear();
    VelocityModelCount = 0;

    SelectedTraces.fill(0);
    SelectedSamplePositions.fill(0);
    SelectedList3.fill(0);
    SelectedValues.fill(0.0f);
    SelectedValues2.fill(0.0f);
    SelectedRangeStart.fill(0);
    SelectedList7.fill(0);
    SelectedRangeEnd.fill(0);
    SelectedList9.fill(0);
}
