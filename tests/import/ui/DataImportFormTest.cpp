// The import window: its option layout per format, data type and conversion sequence, the
// storing of its fields into the import settings, and the checks before a conversion.

#include "DataImportTestSupport.h"

#include "state/HeaderFile.h"
#include "display/ui/FormControls.h"
#include "display/ui/PlotOptionsForm.h"
#include "import/ConversionDriver.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest/QtTest>

#include <cstdlib>
#include <set>

namespace {

// --- Option layout per format ------------------------------------------------------------

// What a format shows. Flags: C "read coordinates" enabled, S "read starttime" enabled,
// T "read traceincr." enabled, M "max.traces/file" enabled, k the comment memo disabled.
// A null caption: the box is hidden (ReadFileHeader, ReadMarkerEvent, the min. marker field)
// or disabled (ReadTraceHeader).
struct FormatLayout {
    // The exact name in the format box, blanks and hyphens included: it goes to chooseFormat() and
    // must come back unchanged in ImportInputFormat.
    const char* format;
    // The order of the letters is free and a missing letter means disabled, except for k, which
    // works the other way round. RAMAC's "CTMk" thus expects coordinates, trace increment and max.
    // traces enabled, the start time disabled and the comment memo disabled. The empty default
    // expects the four options off and the memo on.
    const char* flags = "";
    const char* swap = nullptr; // SwapBytesBoolean enabled with this caption; null: disabled
    const char* fileHeader = nullptr;
    // With null the box is disabled but its caption is still compared: it has to read "read
    // traceheader" again, whatever the format before it had put there.
    const char* traceHeader = nullptr;
    const char* marker = nullptr;
    // Decides the label and the entry field together. The max. marker field is not part of this
    // table; FormatOptionsBeyondTheCommonBoxes looks at it for RADAN and SEGY.
    const char* minMarker = nullptr;
};

// Members left out of a row keep the defaults of FormatLayout, so {.format = "SES"} expects every
// option off and the memo on; designated initializers must follow the order of the declaration.
// The rows are applied one after another to the same window, so each also proves that the layout
// of the row before it is undone: after RADAN_TAPE the RADAN_ANALOG row needs the marker field
// hidden and the usual start button back. SEGY has no minMarker because its scaler fields appear
// only after "ignore scaler" is checked.
const FormatLayout FormatLayouts[] = {
    {.format = "SEGY", .flags = "CSTM", .swap = "swap bytes", .fileHeader = "read fileheader",
     .traceHeader = "read traceheader", .marker = "read marker"},
    {.format = "SEG2", .flags = "ST", .swap = "swap bytes", .fileHeader = "correct ampl.",
     .traceHeader = "ignore blocksize", .marker = "ignore stringlengths"},
    {.format = "SEG2-RADAR", .flags = "T", .swap = "swap bytes", .fileHeader = "correct ampl.",
     .traceHeader = "ignore blocksize", .marker = "ignore stringlengths"},
    {.format = "RADAN", .flags = "STMk", .swap = "single header", .fileHeader = "ignore 2.traceincr.",
     .traceHeader = "GPS mark/times", .marker = "marker autodetect", .minMarker = "min.marker"},
    {.format = "RADAN_TAPE", .flags = "Sk", .swap = "single header", .fileHeader = "ignore 2.traceincr.",
     .traceHeader = "GPS mark/times", .marker = "marker autodetect", .minMarker = "min.marker"},
    {.format = "RADAN_ANALOG", .flags = "STM"},
    {.format = "VIY", .flags = "STMk"},
    {.format = "GEOSCANNERS_GSF", .flags = "STMk"},
    {.format = "PULSEEKKO", .flags = "CSTMk"},
    {.format = "RAMAC", .flags = "CTMk"},
    {.format = "MALA RD3", .flags = "CTMk", .marker = "correct for baseline", .minMarker = "baseline pos."},
    {.format = "MALA RD6", .flags = "CTMk"},
    {.format = "MALA RD7", .flags = "CTMk", .marker = "correct for baseline", .minMarker = "baseline pos."},
    {.format = "IDS", .flags = "CTM", .swap = "anten.array-coord.", .traceHeader = "16 bit data",
     .marker = "read marker from file"},
    {.format = "UTSI", .flags = "STk", .minMarker = "dist.marker"},
    {.format = "INFRASENSE", .flags = "C", .swap = "read 2.channel"},
    {.format = "SEGY-PRISM", .flags = "SM", .swap = "swap bytes", .traceHeader = "read 64-bit coordinates",
     .marker = "store X-rec.group on distance"},
    {.format = "GEOSCAN32", .flags = "Tk", .swap = "read start coord."},
    {.format = "BGREMR", .swap = "read stackrate", .fileHeader = "multitrace"},
    {.format = "BGREMRNEW", .swap = "swap bytes", .fileHeader = "correct gain", .traceHeader = "correct offset"},
    {.format = "BGREMRHELI", .swap = "swap bytes", .fileHeader = "correct gain", .traceHeader = "correct offset"},
    {.format = "DMTKR", .swap = "swap bytes", .fileHeader = "correct gain", .traceHeader = "correct offset"},
    {.format = "BGRBHRU", .swap = "swap bytes", .fileHeader = "correct gain", .traceHeader = "correct offset"},
    {.format = "SES"},
    {.format = "ABEM", .flags = "C"},
    {.format = "BISON-2"},
    {.format = "CSP"},
    {.format = "NWF"},
    {.format = "NICOLET"},
    {.format = "YOKOGAWA", .swap = "swap bytes", .fileHeader = "correct ampl."},
    {.format = "FREE 8BIT"},
    {.format = "FREE 16BIT", .swap = "swap bytes"},
    {.format = "FREE 32BIT", .swap = "swap bytes"},
    {.format = "FREE 32BIT FP", .swap = "swap bytes"},
    {.format = "FREE 64BIT FP"},
    {.format = "HP-network"},
    {.format = "UWB-MEODAT", .flags = "k"},
    {.format = "ASCII-1COLUM"},
    {.format = "ASCII-1COLUM-ALPS"},
    {.format = "ASCII-3COLUMS"},
    {.format = "ASCII-GEOTOMCG"},
    {.format = "ASCII-MATRIX"},
    {.format = "ASCII-3D-KOEHLER"},
    {.format = "BITMAP"},
    {.format = "FD-total wavefield"},
    {.format = "3D-Radar", .flags = "T"},
    {.format = "OSU DZ2", .swap = "read voltscale"},
    {.format = "KGS", .flags = "S"},
    {.format = "JSF"},
    {.format = "PS3-Sonne", .flags = "S", .marker = "ignore 0-delay traces"},
    {.format = "TRS2000", .swap = "auto mode"},
    {.format = "RADSYS", .flags = "CSk"},
};

// A letter that occurs nowhere simply reads as "off", so a mistyped flag in the table shows up
// only as a failed comparison with the window.
bool HasFlag(const FormatLayout& row, char flag) { return std::string(row.flags).find(flag) != std::string::npos; }

// Keeps the table complete when a format is added: a name in either of the window's lists without
// a row in FormatLayouts fails here. The check runs in this one direction; a row with a name the
// window does not list would be noticed by the layout test at most.
TEST(DataImportFormats, TheLayoutTableCoversEveryFormatTheWindowKnows)
{
    std::set<std::string> covered;
    for (const FormatLayout& row : FormatLayouts) covered.insert(row.format);
    // The lists are visited through their addresses, which avoids copying them into the braced
    // list.
    for (const auto* names : {&ImportFormatItems, &UnlistedImportFormatNames})
        for (const std::string& name : *names) EXPECT_TRUE(covered.count(name)) << name;
    // A fixed count of the listed names, unlisted ones not included. Adding or removing a list
    // entry means changing this number on purpose, together with the table row.
    EXPECT_EQ(ImportFormatItems.size(), 47u);
}

// Compares the window's name lists with the driver's table in both directions, so that neither can
// gain a format the other does not know.
TEST(DataImportFormats, TheWindowOffersTheNamesOfTheConversionFormats)
{
    // Every name the conversion driver converts can be chosen or typed; every listed name
    // but the 3D-Radar volumes (their own import) has a conversion.
    std::set<std::string> offered(ImportFormatItems.begin(), ImportFormatItems.end());
    // Unlisted names count as offered because they can be typed into the box. They are left out of
    // the loop over ImportFormatItems below, which asks a conversion only of the listed names.
    offered.insert(UnlistedImportFormatNames.begin(), UnlistedImportFormatNames.end());
    for (const ImportFormat& format : ImportFormatTable())
        for (const std::string& name : format.names) EXPECT_TRUE(offered.count(name)) << name;
    // Code 0 means that no conversion exists. Both sides are truth values: for "3D-Radar" the
    // right side is false, so its code must be 0, and for every other listed name the code must
    // differ from 0.
    for (const std::string& name : ImportFormatItems)
        EXPECT_EQ(ImportFormatCodeOf(name) != 0, name != "3D-Radar") << name;
    // Several names may share one conversion code, so a code does not lead back to a single name;
    // what sets such formats apart has to come from the name itself.
    EXPECT_EQ(ImportFormatCodeOf("RADAN_ANALOG"), ImportFormatCodeOf("RADAN"));
    EXPECT_EQ(ImportFormatCodeOf("RAMAC"), ImportFormatCodeOf("MALA RD3"));
    EXPECT_EQ(ImportFormatCodeOf("MALA RD7"), ImportFormatCodeOf("MALA RD3"));
}

// Walks one window through all rows of FormatLayouts without resetting it in between, and compares
// enabled state, visibility and caption of each option with the row.
TEST_F(DataImportTest, EveryFormatShowsItsOptionsWithTheirCaptions)
{
    for (const FormatLayout& row : FormatLayouts) {
        // The checks below do not name the format themselves; the trace adds it to each failure
        // message of this round.
        SCOPED_TRACE(row.format);
        chooseFormat(row.format);
        EXPECT_EQ(ImportInputFormat, row.format);
        EXPECT_EQ(form->ReadCoordinates->isEnabled(), HasFlag(row, 'C'));
        EXPECT_EQ(form->ReadStartTimeBoolean->isEnabled(), HasFlag(row, 'S'));
        EXPECT_EQ(form->ReadTraceInc->isEnabled(), HasFlag(row, 'T'));
        EXPECT_EQ(form->MaxTracesLineEdit->isEnabled(), HasFlag(row, 'M'));
        EXPECT_EQ(form->MaxTracesLineLabel->isEnabled(), HasFlag(row, 'M'));
        // The one inverted flag: k in the row means that the memo is disabled.
        EXPECT_EQ(form->CommentMemo->isEnabled(), !HasFlag(row, 'k'));

        EXPECT_EQ(form->SwapBytesBoolean->isEnabled(), row.swap != nullptr);
        // Captions are compared only where the row has one. Without this condition a null pointer
        // would enter a string comparison.
        if (row.swap) {
            EXPECT_EQ(text(form->SwapBytesBoolean), row.swap);
        }
        EXPECT_EQ(shown(form->ReadFileHeader), row.fileHeader != nullptr);
        if (row.fileHeader) {
            EXPECT_EQ(text(form->ReadFileHeader), row.fileHeader);
        }
        EXPECT_EQ(form->ReadTraceHeader->isEnabled(), row.traceHeader != nullptr);
        // Checked for disabled boxes too. UTSI follows IDS in the table, for example, and must
        // show "read traceheader" again instead of the "16 bit data" of IDS.
        EXPECT_EQ(text(form->ReadTraceHeader), row.traceHeader ? row.traceHeader : "read traceheader");
        EXPECT_EQ(shown(form->ReadMarkerEvent), row.marker != nullptr);
        if (row.marker) {
            EXPECT_EQ(text(form->ReadMarkerEvent), row.marker);
        }
        // isHidden() tells whether the widget itself was hidden, also while the window is not on
        // the screen. isVisible() would be false for every control as long as the window has not
        // been shown.
        EXPECT_EQ(!form->MinMarkerLabel->isHidden(), row.minMarker != nullptr);
        EXPECT_EQ(!form->MinMarkerEdit->isHidden(), row.minMarker != nullptr);
        if (row.minMarker) {
            EXPECT_EQ(text(form->MinMarkerLabel), row.minMarker);
        }

        // RADAN_TAPE is the one format that turns the window into a way to another menu: the start
        // button gets a different caption, the three groups for mode, file names and headers
        // disappear, and the output options are disabled.
        const bool tape = std::string(row.format) == "RADAN_TAPE";
        EXPECT_EQ(form->StartConversion->text().toStdString(), tape ? "open SCSI-menu" : "Convert to Quodax");
        // The casts give the pointers one common type, which the loop over a braced list needs.
        for (QWidget* group : {static_cast<QWidget*>(form->ConversionMode), static_cast<QWidget*>(form->FilenameSpec),
                               static_cast<QWidget*>(form->HeaderInput)})
            EXPECT_EQ(group->isHidden(), tape);
        EXPECT_EQ(form->OutputFormatBox->isEnabled(), !tape);
        EXPECT_EQ(form->ControlFormatBoolean->isEnabled(), !tape);
    }
}

TEST_F(DataImportTest, FormatOptionsBeyondTheCommonBoxes)
{
    // The time and header fields of the formats without a header of their own.
    struct Fields {
        // The headers value stands for the file header and the trace header field alike; the two
        // are expected to be enabled or disabled together.
        const char* format;
        bool time, samples, headers;
    };
    // The rows mix the three fields on purpose: ASCII-MATRIX needs time and headers but no sample
    // number, BITMAP the time alone. SEG2 comes last, so the fields enabled by the rows before it
    // must be disabled again.
    for (const Fields& f : {Fields{"FREE 16BIT", true, true, true}, Fields{"BITMAP", true, false, false},
                            Fields{"ASCII-1COLUM", true, true, false}, Fields{"ASCII-MATRIX", true, false, true},
                            Fields{"TRS2000", true, false, false}, Fields{"SEG2", false, false, false}}) {
        SCOPED_TRACE(f.format);
        chooseFormat(f.format);
        EXPECT_EQ(form->TimeIncrementEdit->isEnabled(), f.time);
        EXPECT_EQ(form->SampleNumberEdit->isEnabled(), f.samples);
        EXPECT_EQ(form->FileHeaderEdit->isEnabled(), f.headers);
        EXPECT_EQ(form->TraceHeaderEdit->isEnabled(), f.headers);
    }
    chooseFormat("TRS2000");
    EXPECT_EQ(text(form->TimeIncrementLabel), "trace length[ns]");
    chooseFormat("ASCII-MATRIX");
    // Choosing ASCII-MATRIX sets both sizes to 0. The file header field then holds a number of
    // comment lines, as its tool tip says, so a byte count left by another format would be
    // misread.
    EXPECT_EQ(FileHeaderSize, 0);
    EXPECT_EQ(TraceHeaderSize, 0);
    EXPECT_EQ(form->FileHeaderEdit->toolTip().toStdString(), "enter the number of comment lines at the beginning of the file");

    // FREE 32BIT FP shows the "IBM" box, and FREE 16BIT straight after it has to hide it again.
    chooseFormat("FREE 32BIT FP");
    EXPECT_FALSE(form->IEEEBoolean->isHidden());
    chooseFormat("FREE 16BIT");
    EXPECT_TRUE(form->IEEEBoolean->isHidden());

    chooseFormat("SEG2");
    EXPECT_TRUE(form->TimeResamplingEdit->isEnabled());
    chooseFormat("IDS");
    EXPECT_FALSE(form->TimeResamplingEdit->isEnabled());
    EXPECT_FALSE(form->UseSweepLengthInsteadSampleNumber->isHidden());
    EXPECT_EQ(text(form->UseSweepLengthInsteadSampleNumber), "read times from file");

    // RADAN shows its marker range and the wheel-marker box.
    MarkerRangeLow = 100;
    // Both limits are set before the format is chosen, because the layout fills the fields from
    // these variables.
    MarkerRangeHigh = 200;
    chooseFormat("RADAN");
    EXPECT_EQ(text(form->MinMarkerEdit), "100");
    EXPECT_EQ(text(form->MaxMarkerEdit), "200");
    EXPECT_EQ(text(form->MaxMarkerLabel), "max.marker");
    EXPECT_FALSE(form->Ignore32BitWheelMarker->isHidden());

    // SEG-Y: the scaler fields while "ignore scaler" is checked.
    chooseFormat("SEGY");
    EXPECT_FALSE(form->SEGYCoordinates->isHidden());
    EXPECT_EQ(text(form->ReadCoordinates), "calculate tracincr.");
    EXPECT_TRUE(form->MinMarkerEdit->isHidden());
    // click() sends the clicked signal as a user's mouse does; setChecked() would send only
    // toggled.
    form->IgnoreCoordinateScaler->click();
    EXPECT_FALSE(form->MinMarkerEdit->isHidden());
    EXPECT_EQ(text(form->MinMarkerLabel), "coord.scaler");
    EXPECT_EQ(text(form->MinMarkerEdit), "1");
    EXPECT_EQ(MinMarkerEditText, "1");
    EXPECT_EQ(SegyCoordinateScalar, 1.0); // the window keeps the number with the text
    form->MinMarkerEdit->setText("0.01");
    // The number follows the text at once, without StoreImportSettings() in between. The text goes
    // back to "1" before the layout is run again, so that text and number agree.
    EXPECT_EQ(SegyCoordinateScalar, 0.01);
    form->MinMarkerEdit->setText("1");
    form->LayoutImportOptions();
    EXPECT_EQ(text(form->MaxMarkerLabel), "elevat.scaler");
    EXPECT_FALSE(form->MaxMarkerEdit->isHidden());
    // SEGY-PRISM shows the coordinate boxes without their group, and checks its defaults.
    chooseFormat("SEGY-PRISM");
    EXPECT_TRUE(form->SEGYCoordinates->isHidden());
    EXPECT_FALSE(form->CoordSecInDegree->isHidden());
    EXPECT_TRUE(form->TimeIncrementInPs->isChecked());
    EXPECT_TRUE(ReadMarkerEventChecked);

    chooseFormat("ASCII-GEOTOMCG");
    // The box of the time unit shows a caption here, not the unit: TimeDimension itself becomes
    // "METER". CheckImportSettings() accepts that value as a time unit, as one of the cases at the
    // end of the file shows.
    EXPECT_EQ(text(form->TimeDimBox), "distance-dim.");
    EXPECT_EQ(TimeDimension, "METER");
}

TEST_F(DataImportTest, SegyShowsSwappedDataWhenItsFileHeaderIsReadAndChecked)
{
    // Starts from false, so that a checked "swap bytes" box after choosing SEGY can only come from
    // the format with its file header read and checked.
    SwapBytes = false;
    chooseFormat("SEGY");
    ASSERT_TRUE(form->ReadFileHeader->isChecked());
    ASSERT_TRUE(form->ControlFormatBoolean->isChecked());
    EXPECT_TRUE(form->SwapBytesBoolean->isChecked());
    EXPECT_TRUE(form->IEEEBoolean->isEnabled());
    // Without the check the box shows the stored setting.
    form->ControlFormatBoolean->setChecked(false);
    // Set again right before the layout, whatever the steps before left in it, so that the box can
    // be traced to this value.
    SwapBytes = false;
    form->LayoutImportOptions();
    EXPECT_FALSE(form->SwapBytesBoolean->isChecked());
    EXPECT_TRUE(form->IEEEBoolean->isEnabled()) << "a little-endian file may hold IBM floats";
    SwapBytes = true;
    form->LayoutImportOptions();
    EXPECT_TRUE(form->SwapBytesBoolean->isChecked());

    // Clearing "swap bytes" clears "IBM" (little-endian code 1 is IEEE), ticking it ticks "IBM"
    // again; the box stays enabled either way, so a little-endian IBM file can be chosen.
    ASSERT_TRUE(form->IEEEBoolean->isChecked());
    // The clicks go through the combinations in turn: "swap bytes" off takes "IBM" with it, a
    // click on "IBM" alone gives little-endian IBM data, and "swap bytes" on again ends with both
    // checked.
    form->SwapBytesBoolean->click();
    EXPECT_FALSE(form->IEEEBoolean->isChecked());
    EXPECT_FALSE(IEEEBooleanChecked);
    EXPECT_TRUE(form->IEEEBoolean->isEnabled());
    form->IEEEBoolean->click();
    EXPECT_TRUE(IEEEBooleanChecked);
    form->SwapBytesBoolean->click();
    EXPECT_TRUE(form->SwapBytesBoolean->isChecked());
    EXPECT_TRUE(form->IEEEBoolean->isChecked());

    // Reading without the file header asks for the data format and reads the trace headers.
    form->ReadTraceHeader->setChecked(false);
    // This click unchecks the box that was asserted checked above. Without the file header the
    // sample format is unknown, so its list appears; the trace headers become compulsory, which is
    // why their box is checked and hidden although it was cleared one line earlier.
    form->ReadFileHeader->click();
    EXPECT_FALSE(form->SEGYDataFormat->isHidden());
    EXPECT_TRUE(form->ReadTraceHeader->isChecked());
    EXPECT_TRUE(form->ReadTraceHeader->isHidden());
    // The setting is the position in the list, not its text, so the order of the list entries
    // matters to whatever uses SEGYDataFormatIndex.
    form->SEGYDataFormat->setCurrentIndex(4);
    EXPECT_EQ(SEGYDataFormatIndex, 4);
}

TEST_F(DataImportTest, FormatsThatFixTheirConversionSequence)
{
    // A sequence other than "no" is chosen first, so that the "no" expected below must have been
    // forced by the format.
    chooseSequence("parallel lines");
    chooseFormat("FD-total wavefield");
    EXPECT_EQ(ConversionSequence, "no");
    EXPECT_EQ(text(form->ConvSequBox), "no");
    EXPECT_FALSE(form->ConvSequBox->isEnabled());

    chooseFormat("3D-Radar");
    EXPECT_TRUE(form->ConvSequBox->isEnabled());
    // Unlike the wavefield format, 3D-Radar only proposes its sequence: the box stays enabled and
    // "parallel lines" can be chosen afterwards.
    EXPECT_EQ(ConversionSequence, "3D-file equidistant");
    EXPECT_FALSE(form->FixEndCoordinate->isEnabled());
    // For the window's other formats this sequence enables the field, as
    // TheConversionSequenceEnablesItsFields expects; here the format overrules the sequence.
    EXPECT_FALSE(form->TraceNrPer2DLineEdit->isEnabled()); // not for 3D-Radar
    EXPECT_TRUE(form->TraceIncrementEdit->isEnabled());
    chooseSequence("parallel lines");
    EXPECT_EQ(ConversionSequence, "parallel lines");
}

// --- Data types and conversion sequences --------------------------------------------------

TEST_F(DataImportTest, TheDataTypeDecidesTheCoordinateFieldsAndTheirCaptions)
{
    struct Case {
        const char* item;
        // Positions 0 to 5 run parallel to the edits array below, position 6 is the profile
        // direction box. "1110110" for a single shot shows both X fields, Y start and both Z
        // fields, and hides Y end and the profile axes.
        const char* visible; // X start, X end, Y start, Y end, Z start, Z end, profile axes: '1' shown
        // The first field changes its meaning with the data type, and its caption tells which one
        // applies: for "several shots" it holds the trace increment and is called "increment".
        const char* xStartCaption;
        const char* direction;
    };
    const Case cases[] = {
        {"const.offset", "1111111", "XStart:", "X"},
        {"single shot", "1110110", "rec.start", "X"},
        {"several shots", "1000000", "increment", "X"},
        {"3D-const.offset", "1010101", "XStart:", "X"},
        {"timeslice", "1100111", "XStart:", "X"},
        {"single shot/boreholes", "1011110", "offset", "Y"},
        {"single shot/VSP", "1011110", "offset", "Y"},
    };
    // Must keep the order of the characters in Case::visible, since both are read with the same
    // index.
    QLineEdit* edits[] = {form->XStartEdit, form->XEndEdit, form->YStartEdit, form->YEndEdit, form->ZStartEdit,
                          form->ZEndEdit};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        chooseDataType(c.item);
        EXPECT_EQ(text(form->DataTypeBox), c.item);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(!edits[i]->isHidden(), c.visible[i] == '1') << i;
        EXPECT_EQ(!form->ProfDirBox->isHidden(), c.visible[6] == '1');
        EXPECT_EQ(text(form->XStart), c.xStartCaption);
        EXPECT_EQ(form->XStartEdit->toolTip(), form->XStart->toolTip());
        EXPECT_EQ(ProfileDirection, c.direction);
    }
    chooseDataType("timeslice");
    EXPECT_TRUE(form->TimeDimBox->isHidden());
    EXPECT_EQ(text(form->TimeIncrementLabel), "y-increment");
    chooseDataType("single shot");
    // The third direction is blanked rather than removed, which keeps the positions of X and Y. It
    // matches CheckImportSettings(), which refuses Z for a single shot.
    EXPECT_EQ(form->ProfDirBox->itemText(2), "");
    chooseDataType("const.offset");
    EXPECT_EQ(form->ProfDirBox->itemText(2), "Z");

    // A header whose data type has no item shows "const.offset" and is stored as type 0.
    DataType = 7;
    form->LayoutImportOptions();
    EXPECT_EQ(text(form->DataTypeBox), "const.offset");
    // Storing goes by the item shown. A header with type 7 therefore loses its number as soon as
    // the window stores its settings.
    form->StoreImportSettings();
    EXPECT_EQ(DataType, 0);
}

TEST_F(DataImportTest, TheConversionSequenceEnablesItsFields)
{
    // One row per sequence with the enabled state of the four fields that depend on it.
    struct Case {
        const char* sequence;
        bool lineDistance, traceIncrement, tracesPerLine, meandering;
    };
    // The sequences follow each other in the same window, so a field enabled by one row must be
    // disabled again by the next that does not use it: "geometry filelist" after "3D-file
    // equidistant" turns off all three fields that were on.
    for (const Case& c : {Case{"no", false, false, false, false}, Case{"parallel lines", true, false, false, true},
                          Case{"inline lines", true, false, false, false},
                          Case{"combine lines/shots", true, false, false, true},
                          Case{"multichannel", true, true, false, true},
                          Case{"3D-file equidistant", true, true, true, false},
                          Case{"geometry filelist", false, false, false, false}}) {
        SCOPED_TRACE(c.sequence);
        chooseSequence(c.sequence);
        EXPECT_EQ(form->LineDistanceEdit->isEnabled(), c.lineDistance);
        EXPECT_EQ(form->TraceIncrementEdit->isEnabled(), c.traceIncrement);
        EXPECT_EQ(form->TraceNrPer2DLineEdit->isEnabled(), c.tracesPerLine);
        EXPECT_EQ(form->Meandering->isEnabled(), c.meandering);
    }
    chooseSequence("multichannel");
    EXPECT_EQ(text(form->TraceIncrementLabel), "antenna incr.");
    chooseSequence("inline lines");
    // Moving shots depends on the data type as well: it stays disabled with constant offset data
    // and becomes available once "single shot" is chosen, with the sequence unchanged.
    EXPECT_TRUE(form->MoveReceivers->isEnabled());
    EXPECT_FALSE(form->MoveShots->isEnabled());
    chooseDataType("single shot");
    EXPECT_TRUE(form->MoveShots->isEnabled());
    chooseFormat("SEG2");
    chooseSequence("combine lines/shots");
    // The length check needs this sequence and a suitable format. Changing from SEG2 to SEGY
    // disables it although the sequence stays the same.
    EXPECT_TRUE(form->CheckTraceLength->isEnabled());
    chooseFormat("SEGY");
    EXPECT_FALSE(form->CheckTraceLength->isEnabled());

    // "geometry file" offers to stop reading the trace increment.
    chooseFormat("PULSEEKKO");
    // The question appears because this option is on. Its answer has to be queued before the
    // sequence is chosen, since the dialog is opened and answered within that call.
    form->ReadTraceInc->setChecked(true);
    Dialogs().queueAnswer(mbYes);
    chooseSequence("geometry file");
    EXPECT_EQ(messages().back(), "option read trace increment will be deactivated - ok?");
    EXPECT_FALSE(form->ReadTraceInc->isChecked());
    EXPECT_FALSE(form->FixEndCoordinate->isEnabled());
}

// Goes through each naming mode, then through names typed into the mode box itself, which serves
// as a list of modes and as an entry for a file name.
TEST_F(DataImportTest, TheNamingModeEnablesTheNameFields)
{
    for (const std::string& mode : FileNameSpecItems) {
        SCOPED_TRACE(mode);
        choose(form->FileNameSpecBox, mode);
        form->FileNameSpecBoxChange();
        EXPECT_EQ(FileNameSpecification, mode);
        // The name field is needed unless the name is automatic, the factor unless the name is
        // taken over or typed. "original name" thus has its field enabled, as a prefix, and its
        // factor disabled; "automatic name" is the reverse.
        const bool named = mode != "automatic name" && mode != "automatic long name";
        EXPECT_EQ(form->FileNameEdit->isEnabled(), named);
        EXPECT_EQ(form->FileNameFactorEdit->isEnabled(), mode != "original name" && mode != "manual input");
        EXPECT_EQ(text(form->FileNameLabel), mode == "original name" ? "prefix:" : "filename:");
    }
    // A typed name that is no mode names the output by hand.
    choose(form->FileNameSpecBox, "LINE7");
    form->FileNameSpecBoxChange();
    EXPECT_EQ(FileNameSpecification, "manual input");
    EXPECT_EQ(text(form->FileNameEdit), "LINE7");
    EXPECT_EQ(ImportOutputName, "LINE7");

    // Typed letter by letter, a mode is taken when the typing ends, and its first letters
    // are not taken for a name.
    ImportOutputName = "SURVEY";
    form->LayoutImportOptions();
    // The keys go to the line edit inside the box, one at a time, as from a keyboard. Were each
    // intermediate text taken as final, "o" would already count as a typed name and overwrite
    // "SURVEY".
    QLineEdit* typing = form->FileNameSpecBox->lineEdit();
    typing->clear();
    QTest::keyClicks(typing, "original name");
    EXPECT_EQ(ImportOutputName, "SURVEY");
    // Return ends the typing, and only now is the complete text compared with the modes.
    QTest::keyClick(typing, Qt::Key_Return);
    EXPECT_EQ(FileNameSpecification, "original name");
    EXPECT_EQ(ImportOutputName, "SURVEY");
    EXPECT_EQ(text(form->FileNameEdit), "SURVEY");
}

// Changes the position update method in one window and checks which of the extra options appear
// with it.
TEST_F(DataImportTest, ThePositionUpdateShowsTheOptionsOfItsMethod)
{
    struct Case {
        const char* method;
        bool latitude, oneFile, noDegree;
        // One check box serves two purposes, told apart by its caption: blank lines for IDS-GPS
        // and a limit on the time deviation for GPS-times.
        const char* blankLines; // null: hidden
    };
    for (const Case& c : {Case{"no", false, false, false, nullptr}, Case{"fileheader", false, false, false, nullptr},
                          Case{"WSKTRANS-GPS", true, true, false, nullptr},
                          Case{"IDS-GPS", true, false, true, "consider blank lines"},
                          Case{"GPS-times", true, false, true, "max.dev.time 1s"},
                          Case{"RAMAC-GPS", true, false, false, nullptr}}) {
        SCOPED_TRACE(c.method);
        choose(form->UpdateTraceHeaders, c.method);
        form->UpdateTraceHeadersChange();
        // The expected index is looked up by text, so the test does not depend on the order of the
        // methods in the list.
        EXPECT_EQ(UpdateTraceHeadersIndex, ItemIndexOf(UpdateTraceHeadersItems, c.method));
        EXPECT_EQ(!form->GPSLatitudeCoordinate->isHidden(), c.latitude);
        EXPECT_EQ(!form->UTMLatitudeCoordinate->isHidden(), c.latitude);
        EXPECT_EQ(!form->GPSReadFromoneSingleFile->isHidden(), c.oneFile);
        EXPECT_EQ(!form->NoDegreeConversion->isHidden(), c.noDegree);
        EXPECT_EQ(!form->ConsiderBlankGPSLines->isHidden(), c.blankLines != nullptr);
        if (c.blankLines) {
            EXPECT_EQ(text(form->ConsiderBlankGPSLines), c.blankLines);
        }
        EXPECT_TRUE(form->UTMConversion->isEnabled());
    }
    // "offset -> x" belongs to shot data updated from the file header.
    choose(form->UpdateTraceHeaders, "fileheader");
    form->UpdateTraceHeadersChange();
    EXPECT_TRUE(form->OffsetOnXPostition->isHidden());
    chooseDataType("single shot");
    // The handler runs again because the visibility depends on the method and on the data type,
    // and the data type has just changed.
    form->UpdateTraceHeadersChange();
    EXPECT_FALSE(form->OffsetOnXPostition->isHidden());
    // The two Swiss grids are offered as well; the latitude choice is shared.
    EXPECT_EQ(form->UTMConversion->count(), 7);
    // A choice in the UTM group must reach both variables: the shared one and the group's own.
    form->UTMLatitudeCoordinate->SetItemIndex(1);
    EXPECT_EQ(LatitudeCoordinateItem, 1);
    EXPECT_EQ(UTMLatitudeCoordinateIndex, 1);
}

TEST_F(DataImportTest, ThePositionUpdateSaysWhereItsFileIsLookedFor)
{
    // Turns a hidden label into an empty string, so that one comparison covers both visibility and
    // text.
    const auto label = [this] { return form->PositionFileFolderLabel->isHidden() ? std::string() : text(form->PositionFileFolderLabel); };
    const std::string ascii = "the ASCII folder of the project (beside the data files, or beside their ROHDATA folder)";
    // Cleared first, because with this option on the label names the folder of the data files
    // instead of the ASCII folder.
    form->UpdateTraceheadersImportDir->setChecked(false);
    struct Case {
        const char* method;
        std::string shown; // empty: the label is hidden
    };
    for (const Case& c : {Case{"no", ""}, Case{"fileheader", ""},
                          Case{"PulseEkko-GPS", "file: name of the data file + .gps - looked for in " + ascii},
                          Case{"ASCII-file", "file: name of the data file + .dst - looked for in " + ascii},
                          Case{"GSSI-GPS", "file: name of the data file + .dzg - looked for in " + ascii}}) {
        SCOPED_TRACE(c.method);
        choose(form->UpdateTraceHeaders, c.method);
        form->UpdateTraceHeadersChange();
        EXPECT_EQ(label(), c.shown);
    }
    // The label has to follow the check box by itself; no handler is called here. The method is
    // still GSSI-GPS from the last round of the loop, hence ".dzg".
    form->UpdateTraceheadersImportDir->setChecked(true);
    EXPECT_EQ(label(), "file: name of the data file + .dzg - looked for in the folder of the data files");
    choose(form->UpdateTraceHeaders, "WSKTRANS-GPS");
    form->UpdateTraceHeadersChange();
    // With one file for all recordings there is no name to derive from the data file, so the label
    // names neither extension nor folder, even though the import folder option is still checked.
    form->GPSReadFromoneSingleFile->setChecked(true);
    EXPECT_EQ(label(), "file: chosen when the first data file is converted");
}

// The note of the position file under "update traceheaders:" takes the lines it wraps to: in
// the shown window no control of the group lies over another, and each lies inside the group.
TEST_F(DataImportTest, ThePositionFileNoteLiesOverNoOtherControl)
{
    // The window has to be shown really: isVisible() and the geometry of the controls are
    // meaningful only in a window that has been laid out.
    form->show();
    chooseFormat("PULSEEKKO");
    for (const char* method : {"PulseEkko-GPS", "IDS-GPS", "ASCII-file"}) {
        SCOPED_TRACE(method);
        choose(form->UpdateTraceHeaders, method);
        form->UpdateTraceHeadersChange();
        // Lets the pending layout events run before positions are read; otherwise the geometry
        // could still be that of the method before.
        QApplication::processEvents();
        // An aid for looking at the layout: with QUODAX_SHOT set, its value is put before the
        // method name, so "shot_" gives "shot_IDS-GPS.png" and so on. Without the variable nothing
        // is written.
        if (std::getenv("QUODAX_SHOT")) form->grab().save(QString::fromLatin1(std::getenv("QUODAX_SHOT")) + method + ".png");
        QLabel* note = form->PositionFileFolderLabel;
        ASSERT_TRUE(note->isVisible());
        // heightForWidth() gives the height the wrapped text needs at the present width. A smaller
        // label would cut off its last lines.
        EXPECT_GE(note->height(), note->heightForWidth(note->width()));
        std::vector<QWidget*> shown;
        // Direct children only, because geometry() is relative to the parent: the controls of a
        // nested widget have other coordinates and cannot be compared with these.
        for (QWidget* w : form->UpdateTraceHeaderGroupBox->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible()) shown.push_back(w);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(form->UpdateTraceHeaderGroupBox->contentsRect().contains(shown[i]->geometry()))
                << shown[i]->objectName().toStdString();
            // Starting at i + 1 compares each pair once and no control with itself.
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << shown[i]->objectName().toStdString() << " " << shown[j]->objectName().toStdString();
        }
    }
}

// --- Storing the settings ------------------------------------------------------------------

TEST_F(DataImportTest, StoringFollowsTheDataType)
{
    // One row per item of the data type box and the number it is stored as.
    struct Case {
        const char* item;
        int dataType;
    };
    for (const Case& c : {Case{"single shot", 1}, Case{"several shots", 2}, Case{"single shot/boreholes", 5},
                          Case{"single shot/VSP", 6}, Case{"const.offset", 0}}) {
        SCOPED_TRACE(c.item);
        chooseDataType(c.item);
        form->XStartEdit->setText("1.5");
        form->XEndEdit->setText("9");
        form->YStartEdit->setText("2");
        form->YEndEdit->setText("7");
        form->ZStartEdit->setText("3");
        form->ZEndEdit->setText("4");
        // Cleared in each round, so that the 1.5 stored by "several shots" cannot be taken for a
        // result of the types after it.
        TraceIncrement = 0.0f;
        form->StoreImportSettings();
        EXPECT_EQ(DataType, c.dataType);
        // The header text is cut to 20 characters. "single shot/boreholes" has 21 and loses its
        // last letter; the other items fit.
        EXPECT_EQ(DataTypeText, std::string(c.item).substr(0, 20));
        EXPECT_DOUBLE_EQ(::XStart, 1.5);
        // An end that the type does not use is replaced on storing, whatever its field holds. For
        // the two borehole types (5 and 6) X end becomes X start, 1.5 instead of 9; for a single
        // shot Y end becomes Y start, 2 instead of 7; for VSP Z end becomes 0 instead of 4.
        EXPECT_DOUBLE_EQ(::XEnd, c.dataType == 5 || c.dataType == 6 ? 1.5 : 9.0);
        EXPECT_DOUBLE_EQ(::YEnd, c.dataType == 1 ? 2.0 : 7.0);
        EXPECT_DOUBLE_EQ(::ZEnd, c.dataType == 6 ? 0.0 : 4.0);
        EXPECT_FLOAT_EQ(TraceIncrement, c.dataType == 2 ? 1.5f : 0.0f);
    }
    // With data type 2 the first field shows the trace increment.
    DataType = 2;
    // The way back: the layout has to fill the first field from TraceIncrement and not from
    // XStart, or storing would write the wrong number into the increment.
    TraceIncrement = 0.25f;
    form->LayoutImportOptions();
    EXPECT_EQ(text(form->XStartEdit), "0.25");
}

// Each of the two memo lines has six header lines of 20 characters: CommentLines[1] to [6] for the
// first, [7] to [12] for the second. The array is used from index 1.
TEST_F(DataImportTest, ALongCommentFillsSixHeaderLinesAndTheRestIsDropped)
{
    std::string line1;
    // A running alphabet instead of one repeated letter makes the pieces differ: the first starts
    // with 'a', the second with 'u'. A piece cut at the wrong place is therefore noticed.
    for (int i = 0; i < 130; ++i) line1 += static_cast<char>('a' + i % 26);
    form->CommentMemo->ClearLines();
    form->CommentMemo->AddLine(line1);
    form->CommentMemo->AddLine("second");
    form->CommentMemo->AddLine("third");
    form->StoreImportSettings();
    EXPECT_EQ(ImportCommentLine1, line1);
    EXPECT_EQ(ImportCommentLine2, "second");
    // For k = 1 this is characters 0 to 19, for k = 6 characters 100 to 119. The last ten of the
    // 130 have no header line, while ImportCommentLine1 still holds the whole text.
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(CommentLines[k], line1.substr(20 * (k - 1), 20)) << k;
    EXPECT_EQ(CommentLines[7], "second");
    for (int k = 8; k <= 12; ++k) EXPECT_EQ(CommentLines[k], "") << k;
    // The memo keeps two lines.
    form->LayoutImportOptions();
    // Three lines were entered. The third was not stored, so the next layout shows only the first
    // two.
    EXPECT_EQ(form->CommentMemo->LineCount(), 2);
    EXPECT_EQ(form->CommentMemo->Line(1), "second");
}

TEST_F(DataImportTest, TooManyTracesPerFileAreLimitedWithAMessage)
{
    form->MaxTracesLineEdit->setText("2000000");
    form->StoreImportSettings();
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Information);
    // The blank at the start belongs to the message text.
    EXPECT_EQ(messages()[0], " max.scans/file is restricted to 1048576");
    EXPECT_EQ(MaxTracesPerFile, 1048576);
    // The limited number is written back into the field as well, so that window and setting agree
    // and the next storing raises no second message.
    EXPECT_EQ(text(form->MaxTracesLineEdit), "1048576");
    // A value within the limit is taken as it is.
    form->MaxTracesLineEdit->setText("5000");
    form->StoreImportSettings();
    EXPECT_EQ(MaxTracesPerFile, 5000);
    // Still the one message from before: a value within the limit is stored silently.
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(DataImportTest, StoringTakesTheFieldsAndOptions)
{
    chooseFormat("FREE 16BIT");
    // Remembered only after the format is chosen, because choosing one can set the header sizes
    // itself, as ASCII-MATRIX does.
    const int traceHeaderSize = TraceHeaderSize;
    form->FileHeaderEdit->setText("512");
    form->TraceHeaderEdit->setText("-");
    form->TimeIncrementEdit->setText("0.5");
    form->SampleNumberEdit->setText("400");
    form->InputScalingEdit->setText("2");
    form->FileNameFactorEdit->setText("10");
    form->NumberEdit->setText("3");
    form->LineDistanceEdit->setText("0.75");
    form->SwapBytesBoolean->setChecked(true);
    form->ReadStartTimeBoolean->setChecked(true);
    choose(form->OutputFormatBox, "old 32 bit floating point");
    form->StoreImportSettings();
    EXPECT_EQ(FileHeaderSize, 512);
    EXPECT_EQ(TraceHeaderSize, traceHeaderSize); // "-" leaves the value
    EXPECT_FLOAT_EQ(TimeIncrement, 0.5f);
    EXPECT_EQ(SamplesPerTrace, 400);
    // The label is calculated from the stored values: 0.5 per sample times 400 samples gives 200.
    EXPECT_EQ(text(form->TimeRangeLabel), "timerange: 200");
    EXPECT_FLOAT_EQ(ImportAmplitudeFactor, 2.0f);
    EXPECT_FLOAT_EQ(FileNameFactor, 10.0f);
    EXPECT_EQ(ProfileNumber, 3);
    EXPECT_FLOAT_EQ(LineIncrement, 0.75f);
    EXPECT_TRUE(SwapBytes);
    // Some options are stored twice, as the current setting and as a default. A new window starts
    // from the defaults, as TheWindowStartsFromItsSettings checks for the start time.
    EXPECT_TRUE(DefaultSwapBytes);
    EXPECT_TRUE(StackRateFlag);
    EXPECT_TRUE(ReadStartTimeFlag);
    EXPECT_TRUE(DefaultReadStartTime);
    EXPECT_EQ(SampleFormat, 1);
    // A name that is no output format is refused, naming it: the format stays as it was.
    choose(form->OutputFormatBox, "something else");
    form->StoreImportSettings();
    EXPECT_EQ(SampleFormat, 1);
    EXPECT_EQ(text(form->OutputFormatBox), "old 32 bit floating point");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "\"something else\" is no output format - please choose one of the list - the output "
                             "format stays \"old 32 bit floating point\"");

    // A field that is no number ends the storing with the conversion error; what was stored
    // before it stays.
    form->XStartEdit->setText("12");
    // Storing is not all or nothing: X start is read before X end, so 12 is already stored when
    // "abc" ends the call. Code that catches the error must reckon with partly changed settings.
    form->XEndEdit->setText("abc");
    EXPECT_THROW(form->StoreImportSettings(), ConversionError);
    EXPECT_DOUBLE_EQ(::XStart, 12.0);
    // A handler that stores reports it and goes no further.
    chooseFormat("SEGY");
    EXPECT_EQ(messages().size(), 2u);
    EXPECT_EQ(Dialogs().messages().back().kind, MessageKind::Error);
}

// The two marker fields are shared: depending on the format they hold a marker range, coordinate
// scalers, a baseline position or a distance marker. Only a range may reach MarkerRangeLow and
// MarkerRangeHigh.
TEST_F(DataImportTest, TheMarkerRangeIsTakenOnlyWhereTheFieldsHoldIt)
{
    for (const char* format : {"UTSI", "MALA RD3", "MALA RD7", "SEGY"}) {
        SCOPED_TRACE(format);
        chooseFormat(format);
        form->MinMarkerEdit->setText("5");
        form->MaxMarkerEdit->setText("6");
        form->StoreImportSettings();
        // The range stays at the values it had before, although the fields now say 5 and 6.
        EXPECT_EQ(MarkerRangeLow, 57471);
        EXPECT_EQ(MarkerRangeHigh, 61184);
    }
    // Switching to RADAN does not take the scalers SEG-Y left in the fields.
    chooseFormat("RADAN");
    EXPECT_EQ(MarkerRangeLow, 57471);
    EXPECT_EQ(text(form->MinMarkerEdit), "57471");
    form->MinMarkerEdit->setText("1000");
    // An empty field counts as no entry: the upper limit keeps its value while the lower one
    // becomes 1000.
    form->MaxMarkerEdit->setText("");
    form->StoreImportSettings();
    EXPECT_EQ(MarkerRangeLow, 1000);
    EXPECT_EQ(MarkerRangeHigh, 61184);
}

// Each listed box is tied to a variable that follows it immediately, without
// StoreImportSettings().
TEST_F(DataImportTest, OptionBoxesSetTheSettingsTheReadersRead)
{
    chooseFormat("SEGY");
    const std::pair<QCheckBox*, const bool*> boxes[] = {
        {form->ReadMarkerEvent, &ReadMarkerEventChecked},
        {form->UnsignedBoolean, &UnsignedBooleanChecked},
        {form->CoordSecInDegree, &CoordSecInDegreeChecked},
        {form->Meandering, &MeanderingChecked},
        {form->CheckDataForNANValues, &CheckDataForNANValuesChecked},
        {form->CorrectForOffset, &CorrectForOffsetChecked},
        {form->Ignore32BitWheelMarker, &Ignore32BitWheelMarkerChecked},
        {form->UseSweepLengthInsteadSampleNumber, &UseSweepLengthChecked},
    };
    for (const auto& [box, variable] : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        // Toggled twice, so that both directions are tested whatever the starting state, and the
        // box is left as it was found for the next pair.
        box->setChecked(!box->isChecked());
        EXPECT_EQ(*variable, box->isChecked());
        box->setChecked(!box->isChecked());
        EXPECT_EQ(*variable, box->isChecked());
    }
    form->TimeResamplingEdit->setValue(4);
    EXPECT_EQ(TimeResamplingFactor, 4);
    form->SecondaryFile->click();
    EXPECT_EQ(ImportTargetSlot, 2);
    form->PrimaryFile->click();
    EXPECT_EQ(ImportTargetSlot, 1);
}

// Reading coordinates and reading the trace increment exclude each other: switching one on clears
// the other, and the fixed end coordinate is available only without the coordinates.
TEST_F(DataImportTest, OptionClicksKeepTheirBoxesConsistent)
{
    chooseFormat("IDS");
    form->ReadCoordinates->setChecked(true);
    // The click handler is called directly, because setChecked() does not send the clicked signal.
    form->ReadCoordinatesClick();
    EXPECT_FALSE(form->ReadTraceInc->isChecked());
    EXPECT_FALSE(form->FixEndCoordinate->isEnabled());
    form->ReadTraceInc->click();
    EXPECT_FALSE(form->ReadCoordinates->isChecked());
    EXPECT_TRUE(form->FixEndCoordinate->isEnabled());
    // IDS: the array coordinates are read with the coordinates.
    form->SwapBytesBoolean->click();
    EXPECT_TRUE(form->ReadCoordinates->isChecked());
    EXPECT_TRUE(form->SwapHeader->isChecked());
}

TEST_F(DataImportTest, TheWindowStartsFromItsSettings)
{
    // A new window takes the input format and the remembered defaults.
    ImportInputFormat = "SEG2";
    DefaultReadStartTime = true;
    // Built while the window of the fixture still exists. The settings have to be in place before
    // this line, since the constructor is what takes them over.
    TDataImport second;
    EXPECT_FALSE(ControlFormatFlag);
    EXPECT_FALSE(second.ControlFormatBoolean->isChecked());
    EXPECT_FALSE(second.ReadTraceHeader->isChecked());
    EXPECT_TRUE(second.ReadMarkerEvent->isChecked());
    EXPECT_TRUE(second.ReadStartTimeBoolean->isChecked());
    EXPECT_EQ(text(second.InputFormatBox), "SEG2");
    EXPECT_EQ(text(second.ReadFileHeader), "correct ampl.");
    EXPECT_EQ(second.UTMConversion->count(), 7);
    EXPECT_TRUE(second.ListBox1->isHidden());
    EXPECT_TRUE(second.HeaderInfo->isHidden());
    EXPECT_FALSE(second.HeaderInfo->isEnabled());
}

// The window keeps its own set of header values beside the program's. The test writes a template,
// shows the window and checks that the template reaches the window's set and leaves the program's
// alone.
TEST_F(DataImportTest, ShowingTheWindowReadsTheProjectsHeaderTemplate)
{
    std::filesystem::create_directories(dir.path() / "ROHDATA");
    StepResultParameterFilePath = dir.file("ROHDATA/MESSROH.PAR");
    XStart = 123.5;
    DataType = 1;
    ASSERT_TRUE(WriteParameterFile(false));
    // The values just written are cleared, so that 123.5 and type 1 can afterwards come only from
    // the file.
    XStart = 0.0;
    DataType = 0;
    ImportCommentLine1 = "old comment";
    LatitudeCoordinateItem = 1;
    form->FormShow();
    EXPECT_EQ(RawDataDirectory, dir.file("ROHDATA"));
    // The window's own values; the program's header stays as it was.
    EXPECT_DOUBLE_EQ(XStart, 0.0);
    // ActOnOwnValues() runs the function with the window's values in the global variables. Outside
    // of it the same names mean the program's values, which is why XStart is 0 one line above and
    // 123.5 in here.
    form->ActOnOwnValues([] {
        EXPECT_DOUBLE_EQ(XStart, 123.5);
        EXPECT_EQ(DataType, 1);
        EXPECT_EQ(ImportCommentLine1, "");
        EXPECT_EQ(HeaderInt460, 1);
    });
    EXPECT_EQ(form->GPSLatitudeCoordinate->ItemIndex(), 1);
    form->FormActivate();
    EXPECT_EQ(text(form->XStartEdit), "123.5");
    EXPECT_EQ(text(form->DataTypeBox), "single shot");

    // Without a template the window shows its own values again, not those of a profile loaded
    // in the main window meanwhile.
    std::filesystem::remove(dir.path() / "ROHDATA" / "MESSROH.PAR");
    // Stands for a profile loaded in the meantime. It must remain in the program's set, while the
    // window comes back with the 123.5 it had before.
    XStart = 7.0;
    form->FormShow();
    EXPECT_DOUBLE_EQ(XStart, 7.0);
    form->ActOnOwnValues([] { EXPECT_DOUBLE_EQ(XStart, 123.5); });
    EXPECT_TRUE(messages().empty());
}

TEST_F(DataImportTest, WithoutTemplateTheWindowTakesNothingFromTheProfileShown)
{
    // The main window shows a profile (its line 0 .. 19.95 m, recorded on a date with a scan
    // rate) and there is no import template: the window opens without its line and recording.
    XStart = 0.0;
    XEnd = 19.95;
    ZStart = 1.5;
    AcquisitionDate = "2017-12-16 23:24:26";
    ScansPerSecond = 24.0f;
    NominalFrequency = 400.0f;
    form->show();
    EXPECT_EQ(text(form->XEndEdit), "0");
    EXPECT_EQ(text(form->ZStartEdit), "0");
    EXPECT_EQ(text(form->CarriedCoordinatesLabel), "");
    form->ActOnOwnValues([] {
        EXPECT_EQ(AcquisitionDate, "");
        EXPECT_EQ(ScansPerSecond, 0.0f);
        EXPECT_EQ(NominalFrequency, 0.0f);
    });
    // The profile shown keeps its own.
    EXPECT_EQ(AcquisitionDate, "2017-12-16 23:24:26");

    // What the user types stays the window's own: after another profile was loaded it is shown
    // again when the window opens.
    form->XEndEdit->setText("50");
    // setText() does not send textEdited(), which Qt reserves for input by the user, so the signal
    // is sent by hand to make the text count as typed.
    emit form->XEndEdit->textEdited(form->XEndEdit->text());
    form->EndButton->click();
    ASSERT_FALSE(form->isVisible());
    // Closing stores the field into the window's own values only. The same name therefore gives
    // 19.95 here and 50 inside ActOnOwnValues().
    EXPECT_DOUBLE_EQ(XEnd, 19.95) << "the profile shown keeps its line";
    form->ActOnOwnValues([] { EXPECT_DOUBLE_EQ(XEnd, 50.0) << "stored when the window closed"; });
    form->show();
    EXPECT_EQ(text(form->XEndEdit), "50");
    form->ActOnOwnValues([] { EXPECT_DOUBLE_EQ(XEnd, 50.0); });
    EXPECT_TRUE(messages().empty());
}

TEST_F(DataImportTest, ThePlotOptionsOpenForTheImportWithItsFieldsStored)
{
    // A local form stands in for the global one that the button opens. The pointer is reset at the
    // end of the test, before the form is destroyed, so that later tests do not find a dangling
    // pointer.
    TPlotOptions options;
    PlotOptions = &options;
    form->XStartEdit->setText("5");
    form->Options1SpeedButton->click();
    EXPECT_TRUE(options.isVisible());
    EXPECT_DOUBLE_EQ(XStart, 5.0);
    PlotOptions = nullptr;
}

TEST_F(DataImportTest, ReturnAndEscapeInAFieldLeaveTheWindowOpen)
{
    form->show();
    ASSERT_TRUE(form->isVisible());
    // By default a Qt dialog presses its default button on Return and closes on Escape, so a key
    // meant for a field could end the window or start something else.
    QTest::keyClick(form->XStartEdit, Qt::Key_Return);
    QTest::keyClick(form->FileNameSpecBox->lineEdit(), Qt::Key_Return);
    QTest::keyClick(form->XStartEdit, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    // Exit closes it and keeps what the fields hold.
    form->XStartEdit->setText("42");
    form->EndButton->click();
    EXPECT_FALSE(form->isVisible());
    form->ActOnOwnValues([] { EXPECT_DOUBLE_EQ(XStart, 42.0); });
}

// --- Checks before a conversion ------------------------------------------------------------

TEST_F(DataImportTest, TheChecksBeforeAConversionNameWhatToChange)
{
    // The settings for one call of CheckImportSettings() and the messages it must give, in their
    // order.
    struct Case {
        const char* direction;
        const char* constant;
        int dataType;
        const char* distance;
        const char* time;
        std::vector<std::string> expected;
    };
    // The rows show the rules. The axes are compared without regard to case, so "x" and "X"
    // collide. Data type 3 is exempt from both axis rules, and type 1 refuses Z. "METER" passes as
    // a time unit, and type 4 accepts even an unknown one. The last rows show that the check does
    // not stop at the first fault: it reports axes, distance and time one after another.
    const Case cases[] = {
        {"X", "Y", 0, "METER", "ns", {}},
        {"x", "X", 0, "METER", "ns", {"profile direction = profile constant - please change"}},
        {"Y", "Y", 4, "METER", "ns", {"profile direction = profile constant - please change"}},
        {"Y", "Y", 3, "METER", "ns", {}},
        {"Z", "Y", 1, "METER", "ns", {"profile direction must be x or y - please change"}},
        {"Z", "Y", 3, "METER", "ns", {}},
        {"X", "Y", 0, "MILE", "ns", {"distance dimension not specified - please change"}},
        {"X", "Y", 0, "METER", "s", {"time dimension not specified - please change"}},
        {"X", "Y", 0, "METER", "METER", {}},
        {"X", "Y", 4, "METER", "s", {}},
        {"X", "X", 0, "", "ms", {"profile direction = profile constant - please change",
                                 "distance dimension not specified - please change"}},
        {"X", "X", 0, "", "s", {"profile direction = profile constant - please change",
                                "distance dimension not specified - please change",
                                "time dimension not specified - please change"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.direction) + c.constant + std::to_string(c.dataType) + c.distance + c.time);
        // Without this the messages of the earlier rows would still be in the list and the
        // comparison with c.expected would fail.
        Dialogs().reset();
        ProfileDirection = c.direction;
        ProfileConstantAxis = c.constant;
        DataType = c.dataType;
        DistanceDimension = c.distance;
        TimeDimension = c.time;
        // Passed by reference and set by the check. It starts as false, so the rows without a
        // message also prove that the check does not report a failure there.
        bool failed = false;
        CheckImportSettings(failed);
        EXPECT_EQ(messages(), c.expected);
        EXPECT_EQ(failed, !c.expected.empty());
        // The messages only inform: OK is their sole button, so there is no answer by which the
        // user could go on regardless.
        for (const RecordedMessage& m : Dialogs().messages()) EXPECT_EQ(m.buttons, mbOK);
    }
}

} // namespace
