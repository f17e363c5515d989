/*
 * Gathers the readers' remarks for the import report and puts the import's shared state back to
 * its start values. Both functions work on the inline variables of the header, of which the
 * program has one copy, so the readers and the conversion driver see a change at once. Notes stay
 * in the order in which they were added until the list is cleared.
 */
#include "import/ImportState.h"

#include <algorithm>

void AddImportHeaderNote(const std::string& fileName, const std::string& text)
{
    // The file name is part of the compared text: "no date" for two files gives two notes, a
    // second one for the same file is dropped.
    std::string note = fileName.empty() ? text : fileName + ": " + text;
    if (std::find(ImportHeaderNotes.begin(), ImportHeaderNotes.end(), note) == ImportHeaderNotes.end())
        ImportHeaderNotes.push_back(std::move(note));
}

// The values repeat the initialisers of the header, so a variable added there needs its line here
// too, or it carries its last value into the next test.
void resetImportState()
{
    ReadTraceIncFlag = true;
    ReadStartTimeFlag = false;
    ReadCoordinatesFlag = false;
    SwapBytes = false;
    SwapHeaderFlag = false;
    ControlFormatFlag = true;
    TimeIncrementInPsChecked = false;
    UseSweepLengthChecked = false;
    ManualSampleNumberChecked = false;
    FileHeaderSize = 1024;
    TraceIncrementNotRead = false;
    ImportRecordingDistanceUnit.clear();
    ImportRecordingPositionsAngular = false;
    ImportRecordedSourceNote.clear();
    ImportRecordingAngleUnit.clear();
    ImportRecordingPositionsConverted = false;
    ForeignBitsPerSample = 16;
    Seg2TerminatorSize = 1;
    ImportHeaderNotes.clear();
    ConversionSequence = "no";
    ImportSourceDirectory.clear();
    ChosenInputFileNames.clear();
    ChosenInputFileCount = 0;
    GeometryFileName.clear();
    TraceIncrement3D = 0.0f;
    ImportLineNumber = 0;
    // Only for flags that start as false; those that start as true are set singly.
    for (bool* flag : {&FixEndCoordinateChecked, &MeanderingChecked, &MoveReceiversChecked, &MoveShotsChecked,
                       &ApplyProcessingFlowChecked, &UpdateTraceheadersImportDirChecked, &OffsetOnXPostitionChecked,
                       &NoDegreeConversionChecked, &ConsiderBlankGPSLinesChecked, &GPSReadFromoneSingleFileChecked,
                       &IdsReadTimesFromFileChecked, &CorrectForOffsetChecked, &CalculateDistanciesChecked,
                       &IdsReverseDirection, &ImportFileFlipped, &ImportFileProcessed})
        *flag = false;
    UTMConversionEnabled = true;
    CalculateDistanciesEnabled = true;
    for (int* value : {&UpdateTraceHeadersIndex, &GPSLatitudeCoordinateIndex, &UTMConversionIndex,
                       &UTMLatitudeCoordinateIndex, &ImportFileCounter, &ImportTraceOffset})
        *value = 0;
    GPSOpenDialogFileName.clear();
    TraceHeaderSize = 256;
    MaxTracesPerFile = 0;
    TraceStep = 1;
    TracesPer2DLine = 0;
    CheckExistingFiles = true;
    ImportTargetSlot = 1;
    IEEEBooleanChecked = true;
    CheckTraceLengthChecked = false;
    CheckDataForNANValuesChecked = false;
}
