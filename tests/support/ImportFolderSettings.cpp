/*
 * Overwrites the shared import variables with one fixed setup in which the source, raw data and
 * project folders coincide; an import variable not assigned here keeps its earlier value.
 */
#include "support/ImportFolderSettings.h"

#include "base/SharedState.h"
#include "import/ImportState.h"

void SetImportSettingsForFolder(const std::string& folder)
{
    ImportSourceDirectory = folder;
    RawDataDirectory = folder;
    ProjectDirectory = folder;
    FileNameSpecification = "original name";
    TimeDimension = "ns";
    DistanceDimension = "METER";
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    XStart = 0.0;
    XEnd = 10.0;
    TimeIncrement = 0.5f;
    SampleFormat = 3;
    SamplesPerTrace = 8;
    FileHeaderSize = 0;
    TraceHeaderSize = 0;
}
