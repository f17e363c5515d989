// The import window's layout of its options: which option controls each input format, data
// type and conversion sequence shows, what they are called, and the values the fields show.

#include "import/ui/DataImportForm.h"

#include "base/ImportNames.h"
#include "base/SharedState.h"
#include "state/HeaderTitles.h"
#include "display/ui/FormControls.h"
#include "display/ui/FormHelpers.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/FinishImport.h"
#include "platform/AnsiText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <initializer_list>

namespace {

// Lays out the import window for the chosen input format, data type and conversion sequence.
// LayoutImportOptions runs the passes in a fixed order: shared settings go into the fields, the
// data type sets captions and fields, the controls return to a common state, and then the format
// and the sequence open what they need. Later passes override earlier ones, so their order
// matters. One check box serves several formats under different captions, so its member name does
// not tell what a tick means. SetFormatDefaults and SetFormatOptions instead set starting values,
// and the last methods handle position files and coordinate conversion.
QString Q(const std::string& text) { return AnsiToQString(text); }

// Matches the whole name, case included, so "SEGY" does not match "SEGY-PRISM" and each variant
// has to be listed itself.
bool IsOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

void SetVisible(std::initializer_list<QWidget*> widgets, bool visible)
{
    for (QWidget* w : widgets) w->setVisible(visible);
}

void SetEnabled(std::initializer_list<QWidget*> widgets, bool enabled)
{
    for (QWidget* w : widgets) w->setEnabled(enabled);
}

// A check box made visible and enabled with its caption and hint for the format.
void Show(QCheckBox* box, const char* caption, const char* hint = "")
{
    box->setText(Q(caption));
    // With no hint given, the empty default clears the tooltip a previous format left on this
    // shared box.
    box->setToolTip(Q(hint));
    box->setVisible(true);
    box->setEnabled(true);
}

// A check box enabled (its visibility unchanged) with its caption and hint for the format.
void Enable(QCheckBox* box, const char* caption, const char* hint = "")
{
    // Unlike Show, this suits boxes that ResetOptionControls leaves visible but disabled, such as
    // ReadTraceHeader, or whose visibility these passes do not touch, such as SwapBytesBoolean.
    box->setText(Q(caption));
    box->setToolTip(Q(hint));
    box->setEnabled(true);
}

void Caption(QLabel* label, const char* caption, const char* hint)
{
    label->setText(Q(caption));
    label->setToolTip(Q(hint));
}

// A field and its label, visible or hidden together, with the label's caption and hint.
void ShowField(QLabel* label, QLineEdit* edit, const char* caption, const char* hint)
{
    // The same hint goes on label and field. Callers that show the pair only under a condition
    // must hide it after this call, as the SEGY branch does with the scalers.
    Caption(label, caption, hint);
    edit->setToolTip(Q(hint));
    label->setVisible(true);
    edit->setVisible(true);
}

// Sets a box's text only when it differs, so that a text being typed keeps its cursor.
void ShowText(QComboBox* box, const std::string& text)
{
    if (box->currentText() != Q(text)) box->setCurrentText(Q(text));
}

// The same rule for line edits: setText moves the cursor to the end, drops the undo history and
// signals a change, so an unchanged field is left alone.
void ShowText(QLineEdit* edit, const std::string& text)
{
    if (edit->text() != Q(text)) edit->setText(Q(text));
}

} // namespace

// Gives the shared settings the starting values of a newly chosen format. It changes settings
// rather than the look of the window; MirrorSettings brings the sizes into the fields afterwards.
void TDataImport::SetFormatDefaults()
{
    const std::string& format = ImportInputFormat;
    if (format == "ASCII-MATRIX") {
        // For this format both sizes count comment lines, not bytes (see the hints in
        // LayoutHeaderlessFormats), so 0 means that the data start at once.
        FileHeaderSize = 0;
        TraceHeaderSize = 0;
    }
    // The sample number field stays disabled for UTSI and INFRASENSE, so the user sees these
    // values but cannot type others. For the OYO formats below, 1024 is only a start value, since
    // their field is enabled.
    if (format == "UTSI") SamplesPerTrace = 256;
    if (format == "INFRASENSE") SamplesPerTrace = 254;
    if (format == "ASCII-OYO8BIT" || format == "OYO8BIT") SamplesPerTrace = 1024;
    OriginalFormatTimeUnit();
    HeaderInt460 = 1;
    // SetFormatOptions clears both of these boxes for SEGY-PRISM, so the ticks last only when this
    // method runs after it. Here ReadMarkerEvent carries the caption "store X-rec.group on
    // distance".
    if (format == "SEGY-PRISM") {
        TimeIncrementInPs->setChecked(true);
        ReadMarkerEvent->setChecked(true);
    }
}

// Puts the reading options back to the state a newly chosen format starts from, so that no tick
// made for the previous format carries over. Flags that have a box are set together with it, and
// the two must stay equal.
void TDataImport::SetFormatOptions()
{
    const std::string& format = ImportInputFormat;
    const bool seg2 = format == "SEG2" || format == "SEG2-RADAR";
    // SEG-2 files hold more strings than a checked format allows, little-endian words, a
    // descriptor block size that frames every trace and strings that may state no length.
    ControlFormatFlag = !seg2;
    ControlFormatBoolean->setChecked(ControlFormatFlag);
    ReadFileHeader->setChecked(true);
    // For SEG-2 this box means "ignore blocksize". It starts cleared so that the block size in the
    // trace descriptor keeps separating the traces.
    ReadTraceHeader->setChecked(!seg2);
    // The tick means "ignore stringlengths" for SEG-2 and "ignore 0-delay traces" for PS3-Sonne.
    // In the other formats the box starts cleared.
    ReadMarkerEvent->setChecked(seg2 || format == "PS3-Sonne");
    // Byte order: SEG-Y follows its checked file headers (the layout ticks "swap bytes"), the
    // other formats read their own order; BGREMR's box reads the stack rate.
    SwapBytes = format == "BGREMR" && StackRateFlag;
    SwapBytesBoolean->setChecked(SwapBytes);
    SwapHeaderFlag = false;
    SwapHeader->setChecked(false);
    IEEEBoolean->setChecked(true);
    // Cleared after the tick above, so that the program's own setting of the box does not count as
    // a choice of the user.
    IEEEBooleanSetByUser = false;
    // The other reading options start as the window's design has them.
    for (QCheckBox* box : {UnsignedBoolean, TimeIncrementInPs, ManualSampleNumber, UseSweepLengthInsteadSampleNumber,
                           CoordSecInDegree, IgnoreCoordinateScaler, UnsignedCoordinates, SEGYIgnoreGroupCoord})
        box->setChecked(false);
    Ignore32BitWheelMarker->setChecked(true);
    TimeResamplingEdit->setValue(1);
    SEGYDataFormat->setCurrentIndex(0);
}

// Rebuilds the whole layout from the current settings and can be run again at any time, as
// StartConversionClick does when it ends. LayoutHeaderlessFormats must follow LayoutDataType,
// whose time increment caption it may replace. ResetOptionControls must precede
// LayoutFormatOptions, whose work it would undo. LayoutSequence comes after both, because the
// format can change the conversion sequence.
void TDataImport::LayoutImportOptions()
{
    MirrorSettings();
    LayoutDataType();
    LayoutFileName();
    LayoutHeaderlessFormats();
    ResetOptionControls();
    LayoutFormatOptions();
    LayoutSequence();
    LayoutComment();
    ShowCarriedCoordinates();
    // For a tape the button opens the tape window, which does its own conversion, so the caption
    // names that step instead.
    StartConversion->setText(ImportInputFormat == "RADAN_TAPE" ? QStringLiteral("open SCSI-menu")
                                                               : QStringLiteral("Convert to Quodax"));
}

// Copies the shared settings into the edit fields, never the other way. Text that was typed but
// not yet stored in the settings is therefore replaced here.
void TDataImport::MirrorSettings()
{
    constexpr int coordinate = 10, real = 7;
    // Data type 2 has no start coordinate: its first field is captioned "increment" by
    // LayoutDataType and shows the trace increment.
    ShowText(XStartEdit, ImportNumberText(DataType == 2 ? double(TraceIncrement) : ::XStart, coordinate));
    ShowText(XEndEdit, ImportNumberText(::XEnd, coordinate));
    ShowText(YStartEdit, ImportNumberText(::YStart, coordinate));
    ShowText(YEndEdit, ImportNumberText(::YEnd, coordinate));
    ShowText(ZStartEdit, ImportNumberText(::ZStart, coordinate));
    ShowText(ZEndEdit, ImportNumberText(::ZEnd, coordinate));
    ShowText(NumberEdit, std::to_string(ProfileNumber));
    // The flag is down while increment and sample number are written one after the other, so that
    // no time range is worked out from one new and one old value. The label is then set once from
    // both: 512 samples at 0.5 give 256.
    TimeRangeUpdateEnabled = false;
    ShowText(TimeIncrementEdit, ImportNumberText(TimeIncrement, real));
    ShowText(SampleNumberEdit, std::to_string(SamplesPerTrace));
    TimeRangeLabel->setText(Q("timerange: " + ImportNumberText(double(SamplesPerTrace) * TimeIncrement, real)));
    TimeRangeUpdateEnabled = true;
    ShowText(FileHeaderEdit, std::to_string(FileHeaderSize));
    ShowText(TraceHeaderEdit, std::to_string(TraceHeaderSize));
    ShowText(LineDistanceEdit, ImportNumberText(LineIncrement, real));
    ShowText(TraceIncrementEdit, ImportNumberText(TraceIncrement3D, real));
    ShowText(TraceNrPer2DLineEdit, std::to_string(TracesPer2DLine));
    ShowText(InputScalingEdit, ImportNumberText(ImportAmplitudeFactor, real));
    ShowText(FileNameFactorEdit, ImportNumberText(FileNameFactor, real));
    ShowText(MaxTracesLineEdit, std::to_string(MaxTracesPerFile));
}

// Starts from the default captions and all fields on, and lets the data type take away what it
// does not use. It also writes settings: shot data types fix the profile direction and the
// constant axis, whatever was chosen before.
void TDataImport::LayoutDataType()
{
    // Default captions and hints.
    Caption(XStart, "XStart:", "enter the start coordinate in x-direction");
    Caption(YStart, "YStart:", "enter the start coordinate in y-direction");
    Caption(ZStart, "ZStart:", "enter the start coordinate in z-direction");
    Caption(XEnd, "XEnd:", "enter the end coordinate in x-direction");
    Caption(YEnd, "YEnd:", "enter the end coordinate in y-direction");
    Caption(ZEnd, "ZEnd:", "enter the end coordinate in z-direction");
    TimeIncrementLabel->setText(QStringLiteral("time increment"));
    HeaderInput->setTitle(QStringLiteral("Time and comment specification"));
    SetVisible({TimeDim, TimeDimBox}, true);
    // This caption is also read as data: PositionsWritten counts the ticked box as writing
    // positions only while it says exactly "read coordinates". LayoutFormatOptions gives it
    // another text for SEGY, so it has to be restored here.
    ReadCoordinates->setText(QStringLiteral("read coordinates"));

    // Switches: axes, start values, end values, Y values, separate end values.
    bool A = true, S = true, E = true, Y = true, N = true;
    // Index into DataTypeItems. Types 1, 2, 4, 5 and 6 set it in their case below, type 3 here,
    // and any other value falls back to entry 0.
    int item = DataType == 3 ? 3 : 0;
    switch (DataType) {
    case 1:
        item = 1;
        Caption(XStart, "rec.start", "enter the coordinate of the first receiver");
        Caption(XEnd, "rec.end", "enter the coordinate of the last receiver");
        Caption(YStart, "lat.offset", "enter the offset of the receivers");
        Caption(ZStart, "shot-pos.", "enter the coordinate of the shot");
        Caption(ZEnd, "shot lat.offset", "enter the offset of the shot");
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        A = false;
        break;
    case 5:
    // Both borehole types run along Y, so their receivers start in YStart and end in YEnd, while
    // XStart holds a single offset. N is cleared to hide XEnd and to bring in YEnd although the
    // axes are hidden.
    case 6:
        item = DataType;
        Caption(XStart, "offset", "enter the offset of the receivers");
        Caption(YStart, "rec.start", "enter the coordinate within the borehole of the first receiver");
        Caption(YEnd, "rec.end", "enter the coordinate of the last receiver");
        Caption(ZStart, "shot-offset", "enter the offset of the shot");
        Caption(ZEnd, "shot-position", "enter the position of the shot within the borehole");
        ProfileDirection = "Y";
        ProfileConstantAxis = "X";
        A = false;
        N = false;
        break;
    case 2:
        item = 2;
        Caption(XStart, "increment", "enter the trace increment");
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        A = false;
        // Only the increment is left to enter: without S the remaining coordinate fields and the
        // two reading boxes are hidden. XStart itself is not hidden by any switch.
        S = false;
        break;
    case 3:
        // With these sequences the end fields disappear, while the start fields and the axes stay.
        if (ConversionSequence == "3D-file equidistant" || ConversionSequence == "no") E = false;
        break;
    case 4:
        item = 4;
        TimeIncrementLabel->setText(QStringLiteral("y-increment"));
        HeaderInput->setTitle(QStringLiteral("y- and comment specification"));
        SetVisible({TimeDim, TimeDimBox}, false);
        // The vertical axis is y for this type, as the captions say, so the fields YStart and YEnd
        // are dropped.
        Y = false;
        break;
    default: break;
    }
    const std::pair<QLabel*, QLineEdit*> fields[] = {{XStart, XStartEdit}, {XEnd, XEndEdit}, {YStart, YStartEdit},
                                                     {YEnd, YEndEdit},     {ZStart, ZStartEdit}, {ZEnd, ZEndEdit}};
    // Runs after the switch, so that each field takes over the hint its label finally got for this
    // data type.
    for (const auto& [label, edit] : fields) edit->setToolTip(label->toolTip());
    ShowText(DataTypeBox, DataTypeItems[static_cast<std::size_t>(item)]);

    const bool shotData = DataType == 1 || DataType == 2 || DataType == 5 || DataType == 6;
    // The entry is blanked rather than removed, which keeps the list's length and the positions of
    // the others. Shot data have no Z profile direction.
    ProfDirBox->setItemText(2, shotData ? QString() : QStringLiteral("Z"));
    SetVisible({ProfDir, ProfDirBox, ProfConst, ProfConstBox}, A);
    SetVisible({XEnd, XEndEdit}, S && E && N);
    SetVisible({YStart, YStartEdit}, S && Y);
    // YEnd shows either as a normal end coordinate (A) or as the last receiver in a borehole (N
    // cleared). Type 1 has A false and N true, so it is hidden; type 5 has both false, so it
    // shows.
    SetVisible({YEnd, YEndEdit}, (A || !N) && E && Y);
    SetVisible({ZStart, ZStartEdit}, S);
    SetVisible({ZEnd, ZEndEdit}, S && E);
    SetVisible({ReadTraceInc, ReadCoordinates}, S);

    // The boxes are filled only now, because the switch may have changed the direction and the
    // constant axis, and the entry for Z may have been blanked.
    ShowText(ProfDirBox, ProfileDirection);
    ShowText(ProfConstBox, ProfileConstantAxis);
    ShowText(DistDimBox, DistanceDimension);
    ShowText(TimeDimBox, TimeDimension);
    ShowText(InputFormatBox, ImportInputFormat);
    ShowText(ConvSequBox, ConversionSequence);
    ShowText(FileNameSpecBox, FileNameSpecification);
    // The flag is up only while the program itself writes the output format box, as in
    // ShowProposedOutputFormat, so that this change can be told from a choice of the user.
    FShowingSettings = true;
    ShowText(OutputFormatBox, OutputFormatItems[static_cast<std::size_t>(OutputFormatItemOf(SampleFormat))]);
    FShowingSettings = false;
}

// Decides whether the name field, the factor or both can be edited. "manual input" opens only the
// name, "manual/automatic1" opens both, and "original name" opens the name field as a prefix.
// Modes outside the list leave only the factor.
void TDataImport::LayoutFileName()
{
    const std::string& mode = FileNameSpecification;
    FileNameLabel->setText(QStringLiteral("filename:"));
    ShowText(FileNameEdit, ImportOutputName);
    FileNameEdit->setToolTip(
        QStringLiteral("enter the file name if manual input was selected for filename specification"));
    SetEnabled({FileNameFactorEdit, FileNameFactorLabel}, mode != "original name" && mode != "manual input");
    const bool named = IsOneOf(mode, {"manual input", "manual/automatic1", "manual/automatic2", "original name"});
    SetEnabled({FileNameEdit, FileNameLabel}, named);
    if (mode == "original name") {
        FileNameLabel->setText(QStringLiteral("prefix:"));
        FileNameEdit->setToolTip(
            QStringLiteral("enter a prefix which will be placed in front of the original file name"));
    }
}

// Opens the fields for values that the user has to supply for a format. All are disabled first, so
// a format not named here keeps them closed unless LayoutFormatOptions opens one later, as it does
// for the sample number of SEGY.
void TDataImport::LayoutHeaderlessFormats()
{
    const std::string& format = ImportInputFormat;
    SetEnabled({TimeIncrementLabel, TimeIncrementEdit, SampleNumberLabel, SampleNumberEdit, FileHeaderLabel,
                FileHeaderEdit, TraceHeaderLabel, TraceHeaderEdit, SwapBytesBoolean},
               false);
    for (QWidget* w : std::initializer_list<QWidget*>{FileHeaderLabel, FileHeaderEdit, TraceHeaderLabel, TraceHeaderEdit})
        w->setToolTip(QString());
    if (IsOneOf(format, {"FREE 8BIT", "FREE 16BIT", "FREE 32BIT", "FREE 32BIT FP", "FREE 64BIT FP"})) {
        SetEnabled({TimeIncrementLabel, TimeIncrementEdit, SampleNumberLabel, SampleNumberEdit, FileHeaderLabel,
                    FileHeaderEdit, TraceHeaderLabel, TraceHeaderEdit},
                   true);
        // Single-byte samples have no byte order, so FREE 8BIT leaves the swap box disabled.
        if (IsOneOf(format, {"FREE 16BIT", "FREE 32BIT", "FREE 32BIT FP"})) SwapBytesBoolean->setEnabled(true);
    } else if (format == "BITMAP") {
        SetEnabled({TimeIncrementLabel, TimeIncrementEdit}, true);
    } else if (IsOneOf(format, {"GEOTEL", "OYO8BIT", "ASCII-OYO8BIT", "ASCII-1COLUM"})) {
        SetEnabled({TimeIncrementLabel, TimeIncrementEdit, SampleNumberLabel, SampleNumberEdit}, true);
    } else if (format == "ASCII-MATRIX") {
        SetEnabled({TimeIncrementLabel, TimeIncrementEdit, FileHeaderLabel, FileHeaderEdit, TraceHeaderLabel,
                    TraceHeaderEdit},
                   true);
        const QString fileHint = QStringLiteral("enter the number of comment lines at the beginning of the file");
        const QString traceHint =
            QStringLiteral("enter the number of comment lines at the beginning of each trace line");
        FileHeaderLabel->setToolTip(fileHint);
        FileHeaderEdit->setToolTip(fileHint);
        TraceHeaderLabel->setToolTip(traceHint);
        TraceHeaderEdit->setToolTip(traceHint);
    } else if (format == "TRS2000") {
        SetEnabled({TimeIncrementLabel, TimeIncrementEdit}, true);
        // This format asks for the length of the whole trace in the increment field.
        // LayoutDataType restores the usual caption on the next layout.
        TimeIncrementLabel->setText(QStringLiteral("trace length[ns]"));
    }
}

// Undoes what any earlier format did to the shared controls, so that LayoutFormatOptions only has
// to state what its format adds. A control changed there for one format needs its common state set
// here or in an earlier pass, or the change stays after the format is left.
void TDataImport::ResetOptionControls()
{
    SetEnabled({ReadCoordinates, ReadStartTimeBoolean, ReadTraceInc, ReadFileHeader, ReadTraceHeader}, false);
    // These are the controls that RADAN_TAPE and "FD-total wavefield" disable; they are opened
    // again for the next format.
    SetEnabled({ControlFormatBoolean, OutputFormatBox, ConvSequBox}, true);
    SwapBytesBoolean->setText(QStringLiteral("swap bytes"));
    SwapBytesBoolean->setToolTip(QStringLiteral("if activated the bytes are swapped (necessary e.g. for Unix-based data)"));
    ReadFileHeader->setText(QStringLiteral("read fileheader"));
    ReadFileHeader->setToolTip(QString());
    // A box another format showed under its own caption shows the design-time one again.
    ReadTraceHeader->setText(QStringLiteral("read traceheader"));
    ReadTraceHeader->setToolTip(QString());
    ReadTraceHeader->setVisible(true);
    ReadMarkerEvent->setText(QStringLiteral("read marker"));
    ReadMarkerEvent->setToolTip(QStringLiteral(
        "if activated marker events stored within the SEGY_traceheaders are used as comment markers"));
    SetVisible({MinMarkerLabel, MinMarkerEdit, MaxMarkerLabel, MaxMarkerEdit, Ignore32BitWheelMarker, ReadFileHeader,
                TimeIncrementInPs, CoordSecInDegree, UnsignedCoordinates, SEGYCoordinates,
                UseSweepLengthInsteadSampleNumber, IgnoreCoordinateScaler, ManualSampleNumber, ReadMarkerEvent,
                IEEEBoolean, UnsignedBoolean, SwapHeader},
               false);
    // The data format of SEG-Y files read without their file header.
    SetVisible({SEGYDataFormat, SEGYDataFormatLabel}, ImportInputFormat == "SEGY" && !ReadFileHeader->isChecked());
    // Brings back the groups that RADAN_TAPE hides.
    SetVisible({ConversionMode, FilenameSpec, HeaderInput}, true);
    TraceIncrementLabel->setText(QStringLiteral("trace incr."));
    // Closed until a later pass needs them: SEG-2 opens the resampling, and "inline lines" opens
    // the moving of receivers and shots.
    SetEnabled({TimeResamplingEdit, TimeResamplingLabel, MoveReceivers, MoveShots}, false);
    CommentMemo->setEnabled(!IsOneOf(ImportInputFormat, {"PULSEEKKO", "RAMAC", "RADAN", "RADAN_TAPE", "GEOSCAN32",
                                                         "UWB-MEODAT", "UTSI", "RADSYS", "MALA RD3", "MALA RD6",
                                                         "MALA RD7", "GEOSCANNERS_GSF", "VIY"}));
}

// Opens and renames the controls the format uses, on top of the state left by ResetOptionControls.
// The lists come first, then the formats with captions of their own, and last the formats that
// also change shared settings or the conversion sequence.
void TDataImport::LayoutFormatOptions()
{
    const std::string& format = ImportInputFormat;

    // Options enabled for a list of formats.
    if (IsOneOf(format, {"PULSEEKKO", "RAMAC", "IDS", "RADSYS", "MALA RD3", "MALA RD6", "MALA RD7", "INFRASENSE",
                         "ABEM", "SEGY"}))
        ReadCoordinates->setEnabled(true);
    if (IsOneOf(format, {"PULSEEKKO", "RADAN", "RADAN_ANALOG", "RADAN_TAPE", "UTSI", "SEG2", "RADSYS", "KGS",
                         "GEOSCANNERS_GSF", "VIY", "SEGY", "SEGY-PRISM", "PS3-Sonne"}))
        ReadStartTimeBoolean->setEnabled(true);
    if (IsOneOf(format, {"RADAN", "RADAN_ANALOG", "PULSEEKKO", "RAMAC", "SEG2", "SEG2-RADAR", "IDS", "UTSI",
                         "3D-Radar", "MALA RD3", "MALA RD6", "MALA RD7", "GEOSCAN32", "GEOSCANNERS_GSF", "VIY",
                         "SEGY"}))
        ReadTraceInc->setEnabled(true);
    SetEnabled({MaxTracesLineEdit, MaxTracesLineLabel},
               IsOneOf(format, {"PULSEEKKO", "RAMAC", "RADAN", "RADAN_ANALOG", "IDS", "SEGY", "SEGY-PRISM", "MALA RD3",
                                "MALA RD6", "MALA RD7", "GEOSCANNERS_GSF", "VIY"}));

    // SEG-Y: swapped data when the file header is read and checked.
    const auto segySwap = [this] {
        SwapBytesBoolean->setEnabled(true);
        // Clearing either box gives the decision back to the stored SwapBytes. For SEGY-PRISM the
        // file header box is hidden, but its tick still counts here.
        SwapBytesBoolean->setChecked(ReadFileHeader->isChecked() && ControlFormatBoolean->isChecked() ? true
                                                                                                      : SwapBytes);
        IEEEBoolean->setVisible(true);
        IEEEBoolean->setEnabled(true); // little-endian files: "IBM" with "swap bytes" cleared reads IBM floats
        SetVisible({UnsignedBoolean, SwapHeader, TimeIncrementInPs, CoordSecInDegree, UnsignedCoordinates}, true);
    };

    if (format == "SEG2" || format == "SEG2-RADAR") {
        Show(ReadFileHeader, "correct ampl.");
        Show(ReadTraceHeader, "ignore blocksize",
             "if activated the datablocksize within the SEG2-traceheader will not be used for discriminating the "
             "individual traces");
        SwapBytesBoolean->setEnabled(true);
        Show(ReadMarkerEvent, "ignore stringlengths",
             "if activated the trace strings will be interpreted even if the stringlenghts are set to 0");
        SetEnabled({TimeResamplingEdit, TimeResamplingLabel}, true);
    } else if (format == "SEGY") {
        Show(ReadFileHeader, "read fileheader");
        Enable(ReadTraceHeader, "read traceheader");
        segySwap();
        SetVisible({SEGYCoordinates, ManualSampleNumber, IgnoreCoordinateScaler, ReadMarkerEvent}, true);
        Show(UseSweepLengthInsteadSampleNumber, "use sweeplength",
             "if activated the sweeplength stored within the SEGY-fileheader is used instead of the sample number "
             "in order to determine the length of the output trace");
        // The sample number normally comes from the file; it can be typed only when the manual box
        // is ticked. This reopens a field that LayoutHeaderlessFormats closed.
        SetEnabled({SampleNumberLabel, SampleNumberEdit}, ManualSampleNumber->isChecked());
        // Under this caption the box concerns the trace increment, and PositionsWritten, which
        // compares the text, no longer takes its tick as a sign that positions are written.
        ReadCoordinates->setText(QStringLiteral("calculate tracincr."));
        ShowField(MinMarkerLabel, MinMarkerEdit, "coord.scaler", "enter the coordinate scaling factor");
        ShowField(MaxMarkerLabel, MaxMarkerEdit, "elevat.scaler", "enter the elevation scaling factor");
        // Must follow the two ShowField calls, which make the scaler fields visible without
        // condition. They stay only when the file's own scaler is to be ignored.
        SetVisible({MinMarkerLabel, MinMarkerEdit, MaxMarkerLabel, MaxMarkerEdit}, IgnoreCoordinateScaler->isChecked());
    } else if (format == "SEGY-PRISM") {
        Enable(ReadTraceHeader, "read 64-bit coordinates",
               "if activated the 64-bit coordinates will be used instead of the 32 bit values");
        segySwap();
        Show(ReadMarkerEvent, "store X-rec.group on distance",
             "if activated the X receiver group coordinate will be stored on the traceheader distancies from which "
             "a mean traceincrement will also be calculated");
    } else if (format == "JSF") {
        SetVisible({CoordSecInDegree, SEGYCoordinates, TimeIncrementInPs}, true);
    } else if (format == "KGS") {
        TimeIncrementInPs->setVisible(true);
    } else if (format == "PS3-Sonne") {
        Show(ReadMarkerEvent, "ignore 0-delay traces", "if activated traces with a timedelay of 0 will not be imported");
        SetVisible({CoordSecInDegree, SEGYCoordinates, TimeIncrementInPs}, true);
    }

    if (format == "IDS") {
        // For the formats in this chain the swap box mostly carries an unrelated option, such as
        // antenna array coordinates or the stack rate. Code that reads its tick has to know the
        // input format first.
        Enable(SwapBytesBoolean, "anten.array-coord.");
        Show(ReadMarkerEvent, "read marker from file", "if activated the marker are read from the file mark????.txt");
        UseSweepLengthInsteadSampleNumber->setVisible(true);
        UseSweepLengthInsteadSampleNumber->setText(QStringLiteral("read times from file"));
        UseSweepLengthInsteadSampleNumber->setToolTip(
            QStringLiteral("if activated the gps synchronized times are read from the file info????.txt"));
        Show(ReadTraceHeader, "16 bit data",
             "if activated the original IDS data are assumed to be saved as 16 bit integer values, if deactivated as "
             "32 bit values");
    } else if (format == "BGREMR") {
        Enable(SwapBytesBoolean, "read stackrate");
        Show(ReadFileHeader, "multitrace");
    } else if (format == "UTSI") {
        ShowField(MinMarkerLabel, MinMarkerEdit, "dist.marker",
                  "enter the character or AnsiString which is interpreted as a distance marker");
    } else if (format == "MALA RD3" || format == "MALA RD7") {
        Show(ReadMarkerEvent, "correct for baseline",
             "if activated the profilestart coordinates will be updated based on the entered baseline");
        ShowField(MinMarkerLabel, MinMarkerEdit, "baseline pos.", "enter position of the baseline");
    } else if (format == "YOKOGAWA") {
        Show(ReadFileHeader, "correct ampl.");
        SwapBytesBoolean->setEnabled(true);
    } else if (IsOneOf(format, {"BGREMRNEW", "BGREMRHELI", "DMTKR", "BGRBHRU"})) {
        SwapBytesBoolean->setEnabled(true);
        Show(ReadFileHeader, "correct gain");
        Show(ReadTraceHeader, "correct offset");
    } else if (format == "TRS2000") {
        Enable(SwapBytesBoolean, "auto mode");
    } else if (format == "INFRASENSE") {
        Enable(SwapBytesBoolean, "read 2.channel");
    } else if (format == "OSU DZ2") {
        Enable(SwapBytesBoolean, "read voltscale");
    }

    if (format == "FREE 32BIT FP") IEEEBoolean->setVisible(true);
    // The two marker fields hold scalers, a marker text or a baseline position in other formats.
    // The flag records when they hold the marker range, which is also the only case where the
    // stored limits are written into them.
    FMarkerFieldsShowRange = format == "RADAN" || format == "RADAN_TAPE";
    if (FMarkerFieldsShowRange) {
        ShowField(MinMarkerLabel, MinMarkerEdit, "min.marker", "enter the 16 bit or 8 bit min.value for the marker detection");
        ShowField(MaxMarkerLabel, MaxMarkerEdit, "max.marker", "enter the 16 bit or 8 bit max.value for the marker detection");
        ShowText(MinMarkerEdit, std::to_string(MarkerRangeLow));
        ShowText(MaxMarkerEdit, std::to_string(MarkerRangeHigh));
        Ignore32BitWheelMarker->setVisible(true);
        Show(ReadMarkerEvent, "marker autodetect", "if activated the min./max. marker values are automatically determined");
        Enable(SwapBytesBoolean, "single header",
               "if activated it is assumed that only one single header exists for multichannel data");
        Enable(ReadTraceHeader, "GPS mark/times", "if activated the GPS time markers within the TMF-file will be used");
        Show(ReadFileHeader, "ignore 2.traceincr.",
             "if activated traceincrement of the first channel will be used for all channels for a multichannel "
             "dataset");
    }
    if (format == "GEOSCAN32") Enable(SwapBytesBoolean, "read start coord.", "if activated the start coordinates will be read in");
    if (format == "ASCII-GEOTOMCG") {
        ShowText(TimeDimBox, "distance-dim.");
        // The vertical axis of this format is a distance, so it takes the unit of the distance
        // axis. The title is set after the assignment because it depends on the new unit.
        TimeDimension = DistanceDimension;
        SetTimeAxisTitle();
    }
    if (format == "RADAN_TAPE") {
        // The tape window reads and converts the recordings itself, so the groups for files and
        // names have no use here. ResetOptionControls shows them again.
        SetVisible({ConversionMode, FilenameSpec, HeaderInput}, false);
        SetEnabled({ControlFormatBoolean, OutputFormatBox}, false);
    }
    if (format == "FD-total wavefield") {
        // Changes the shared setting, not just the box, so LayoutSequence and the later conversion
        // also work with "no". The box is locked so that no other sequence can be picked.
        ConversionSequence = "no";
        ShowText(ConvSequBox, ConversionSequence);
        ConvSequBox->setEnabled(false);
    }
    if (format == "3D-Radar") {
        // A radar volume keeps "parallel lines"; any other sequence, for example "multichannel",
        // is replaced by "3D-file equidistant".
        if (ConversionSequence != "parallel lines") ConversionSequence = "3D-file equidistant";
        ShowText(ConvSequBox, ConversionSequence);
        FixEndCoordinate->setEnabled(false);
    }
}

// Opens the distances a sequence needs. Sequences not named, such as "no" or "geometry file",
// leave all three fields closed. It reads ConversionSequence after the format may have replaced
// it.
void TDataImport::LayoutSequence()
{
    const std::string& sequence = ConversionSequence;
    bool lineDistance = false, traceIncrement = false, tracesPerLine = false;
    if (IsOneOf(sequence, {"parallel lines", "inline lines", "combine lines/shots"})) {
        lineDistance = true;
        if (sequence == "inline lines") {
            MoveReceivers->setEnabled(true);
            // Shots can be moved only where there are any to place, in data types 1, 5 and 6;
            // receivers can be moved for every type.
            if (DataType == 1 || DataType == 5 || DataType == 6) MoveShots->setEnabled(true);
        }
    } else if (sequence == "multichannel") {
        lineDistance = traceIncrement = true;
        TraceIncrementLabel->setText(QStringLiteral("antenna incr."));
    } else if (sequence == "3D-file equidistant") {
        lineDistance = traceIncrement = true;
        // For a radar volume the number of traces per line is not asked for; other 3D files need
        // it to be split into lines.
        tracesPerLine = ImportInputFormat != "3D-Radar";
    }
    SetEnabled({LineDistanceEdit, LineDistanceLabel}, lineDistance);
    SetEnabled({TraceIncrementEdit, TraceIncrementLabel}, traceIncrement);
    SetEnabled({TraceNrPer2DLineEdit, TraceNrPer2DLineLabel}, tracesPerLine);
    Meandering->setEnabled(IsOneOf(sequence, {"parallel lines", "combine lines/shots", "multichannel"}));
    CheckTraceLength->setEnabled(sequence == "combine lines/shots" &&
                                 (ImportInputFormat == "SEG2" || ImportInputFormat == "NICOLET"));
}

void TDataImport::LayoutComment()
{
    // The memo holds the two comment lines and no more.
    const std::vector<std::string> lines = {ImportCommentLine1, ImportCommentLine2};
    // An unchanged memo is not rewritten, which keeps the cursor in place while the user types. A
    // third line makes the lists differ, and the memo is cut back to two.
    if (CommentMemo->Lines() == lines) return;
    CommentMemo->ClearLines();
    for (const std::string& line : lines) CommentMemo->AddLine(line);
}

// Shows the options that belong to the chosen source of the trace positions. Boxes that serve only
// some methods are hidden first and then shown again by the method that uses them.
void TDataImport::UpdateTraceHeadersChange()
{
    SetVisible({NoDegreeConversion, ConsiderBlankGPSLines}, false);
    UTMConversion->setEnabled(true);
    UTMConversionEnabled = true;
    if (ImportInputFormat == "3D-Radar") {
        UTMLatitudeCoordinate->setVisible(true);
        // A radar volume brings its own GPS handling, so the box only displays this name and the
        // method returns early. RefusedUnlistedChoice skips the box for this format for the same
        // reason.
        UpdateTraceHeaders->setCurrentText(QStringLiteral("3D-Radar-GPS"));
        OffsetOnXPostition->setVisible(false);
        PositionFileFolderLabel->setVisible(false);
        return;
    }
    const std::string method = QStringToAnsi(UpdateTraceHeaders->currentText());
    if (IsOneOf(method, {"IDS-GPS", "PulseEkko-GPS", "UTSI-GPS", "GSSI-GPS", "GPS-times", "CSV-GPS",
                         "GPS-times spatial interpol.", "Marker-GPS"})) {
        NoDegreeConversion->setVisible(true);
        NoDegreeConversion->setEnabled(true);
    }
    // The same box serves two purposes: blank lines for IDS-GPS, and the one second limit for the
    // two GPS-times methods. Its tick has to be read together with the method.
    if (method == "IDS-GPS")
        Show(ConsiderBlankGPSLines, "consider blank lines",
             "if activated blank lines within the gps-file will be considered to be associated with a GPS-mark within "
             "the radar datafile");
    if (method == "GPS-times" || method == "GPS-times spatial interpol.")
        Show(ConsiderBlankGPSLines, "max.dev.time 1s",
             "if activated acquisition times and GPS times are not synchronized if the deviation between them is "
             "more than 1 sec");
    const bool gps = IsOneOf(method, {"RAMAC-GPS", "WSKTRANS-GPS", "CSV-GPS", "IDS-GPS", "UTSI-GPS", "PulseEkko-GPS",
                                      "GPS-times", "GPS-times spatial interpol.", "NWI-GPS", "Geode-GPS", "GSSI-GPS",
                                      "3D-Radar", "Marker-GPS"});
    SetVisible({GPSLatitudeCoordinate}, gps);
    // A conversion reads the latitude from the coordinate chosen here, whatever gave the positions.
    UTMLatitudeCoordinate->setVisible(gps || UTMConversion->currentIndex() > 0);
    GPSReadFromoneSingleFile->setVisible(gps && method == "WSKTRANS-GPS");
    OffsetOnXPostition->setVisible((DataType == 1 || DataType == 5 || DataType == 6) && method == "fileheader");
    ShowPositionFileFolder();
}

// The visibility is settled first; only then is the latitude preset, in a control that is already
// shown.
void TDataImport::UTMConversionChange()
{
    UpdateTraceHeadersChange();
    ChooseSegyLatitudeLayout();
}

// A SEG-Y holds the longitude in x and the latitude in y: a conversion of its own coordinates
// (no position file gives them) starts from that layout, which the latitude choice shows and the
// user may change.
void TDataImport::ChooseSegyLatitudeLayout()
{
    // Leaves the user's latitude choice alone for other formats, when no conversion is chosen, and
    // when a position file supplies the coordinates (index 2 and up).
    if (!IsOneOf(ImportInputFormat, {"SEGY", "SEGY-PRISM"}) || UTMConversion->currentIndex() <= 0 ||
        UpdateTraceHeadersIndex >= 2)
        return;
    UTMLatitudeCoordinate->SetItemIndex(1);
}

// The position file of the chosen update and the folder it is looked for in: the project's
// ASCII folder (the project being the folder of the chosen files, or the one above their
// ROHDATA folder), or with "use data folder" the folder of the chosen files.
void TDataImport::ShowPositionFileFolder()
{
    // Taken from the box's text rather than from the stored index, so the label follows what the
    // box shows at this moment. An update without a position file has an empty extension, and the
    // label is hidden.
    const int item = ItemIndexOf(UpdateTraceHeadersItems, QStringToAnsi(UpdateTraceHeaders->currentText()));
    const std::string extension = PositionFileExtension(item);
    const bool shown = ImportInputFormat != "3D-Radar" && !extension.empty();
    PositionFileFolderLabel->setVisible(shown);
    if (!shown) return;
    std::string text = "file: name of the data file + " + extension + " - looked for in ";
    // With one file for all lines there is no name to derive from each data file, so this text
    // replaces the start built above instead of adding to it.
    if (item == 5 && GPSReadFromoneSingleFile->isChecked())
        text = "file: chosen when the first data file is converted";
    else if (UpdateTraceheadersImportDir->isChecked())
        text += "the folder of the data files";
    else
        text += "the ASCII folder of the project (beside the data files, or beside their ROHDATA folder)";
    PositionFileFolderLabel->setText(AnsiToQString(text));
    // Called after the text is set, because the number of wrapped lines depends on which of the
    // texts was chosen.
    KeepWrappedLabelHeight(PositionFileFolderLabel);
}
