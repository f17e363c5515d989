// A window works on the data file pair it read. When another run puts another pair of the same
// name in place meanwhile (another sample count, or the same layout with another start time and
// other traces), a write of the window that starts from what it read writes nothing: the pair on
// disk stays the other run's, whole, and the window says so and shows that pair. The main window
// draws a replaced pair anew as a whole, and a load, print or opening that first looks at a pair
// while another run replaces it reads one commit's pair and never blames the file.

#include "SideBySideTestSupport.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "base/PairCommits.h"
#include "display/SyntheticProfile.h"
#include "display/ui/PlotOptionsForm.h"
#include "display/ui/WindowOpening.h"
#include "headers/TraceHeaderTable.h"
#include "headers/ui/FileHeaderForm.h"
#include "headers/ui/TraceHeaderForm.h"
#include "headers/ui/TraceHeaderTabellaForm.h"
#include "platform/TextQuery.h"
#include "state/HeaderFile.h"
#include "support/PausedRuns.h"
#include "views3d/ExampleVolume.h"
#include "views3d/HeaderValues.h"
#include "views3d/ui/DataAnalysis.h"
#include "views3d/ui/Qdx3DAnalysis.h"
#include "views3d/ui/Qdx3DProcessingForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

std::string Bytes(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PutBytes(const std::string& name, const std::string& bytes)
{
    std::ofstream(name, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// A pair as the files hold it.
struct PairBytes {
    std::string data, header;
    bool operator==(const PairBytes&) const = default;
};
PairBytes PairOf(const std::string& dataFile) { return {Bytes(dataFile), Bytes(DataFilePairRule(dataFile))}; }

// The pairs of the tests: 40 traces 0.5 m apart along receivers at x 50 + k (the window's), and
// what the other run puts in place: receivers at x 100 + k and other samples, either of another
// sample count (38) or of the same layout starting at 25 ns.
struct PairLayout {
    int samples = 64;
    double startTime = 0.0;
    double receiverStart = 50.0;
    int seed = 3;
};
const PairLayout WindowsPair{};
const PairLayout OtherSampleCount{38, 0.0, 100.0, 7};
const PairLayout OtherStartTime{64, 25.0, 100.0, 11};

// Writes the pair `dataFile` of `layout` (data type 0, receivers along x, header values put back).
void WritePair(const std::string& dataFile, const PairLayout& layout)
{
    const ProgramHeaderValues kept;
    SyntheticProfile p;
    p.Traces = 40;
    p.Samples = layout.samples;
    p.TraceIncrement = 0.5f;
    p.TimeIncrement = 1.0f;
    fs::create_directories(fs::path(dataFile).parent_path());
    ASSERT_TRUE(WriteSyntheticProfile(
        dataFile, p, [&](int k, int i) { return float((k * 90 * layout.seed + i * 40) % 3000 - 1500); },
        [&](int k, TraceHeader& h) {
            h.ReceiverX = layout.receiverStart + k;
            h.ReceiverY = 20.0;
            h.ShotX = layout.receiverStart + k;
            h.ShotY = 20.0;
        }));
    if (layout.startTime != 0.0) {
        StartTime = layout.startTime;
        StepResultParameterFilePath = DataFilePairRule(dataFile);
        ASSERT_TRUE(WriteParameterFile(false));
    }
    kept.restore();
}

// Another process puts `other` in place of the pair of `dataFile`, as every run commits a pair.
bool ReplaceInAnotherProcess(const std::string& dataFile, const PairBytes& other)
{
    const std::string header = DataFilePairRule(dataFile);
    const std::string workData = ReplacementFileName(dataFile), workHeader = ReplacementFileName(header);
    PutBytes(workData, other.data);
    PutBytes(workHeader, other.header);
    return RunInAnotherProcess([&] { return ReplaceDataFilePair(workData, workHeader, dataFile, header); }) &&
           PairOf(dataFile) == other;
}

// A button clicked as the user clicks it: only when the user can see it.
void ClickIfShown(QAbstractButton* button)
{
    if (button && button->isVisible()) {
        button->click();
        QApplication::processEvents();
    }
}

double NumberIn(const QLineEdit* edit) { return edit ? edit->text().toDouble() : -1.0; }

class ReplacedPairWrites : public SideBySideTest {
public:
    TDataShow& Main() { return *window; }
    std::string file, other1, other2;

    // View > Analysis window on the file, its View > "traceheader table" chosen.
    TTraceHeaderTabellaForm* OpenTable()
    {
        OpenAnalysis().show();
        OpenInAnalysis(file);
        side_by_side::MoveMouseOver(analysis.get());
        analysis->TraceHeaderTabella1->trigger();
        QApplication::processEvents();
        return Table();
    }
    TTraceHeaderTabellaForm* Table() const { return analysis ? AnalysisTraceHeaderTable(*analysis) : nullptr; }

protected:
    void SetUp() override
    {
        SideBySideTest::SetUp();
        Dialogs().reset();
        Dialogs().install();
        // A text the program asks for is cancelled, as by a user who keeps what is there.
        SetTextQueryResponder([](const std::string&, const std::string&, std::string&) { return false; });
        fs::remove_all(dir.path() / "P");
        file = (dir.path() / "P/PROCDATA/L.01T").string();
        WritePair(file, WindowsPair);
        other1 = (dir.path() / "P/OTHER1/L.01T").string();
        WritePair(other1, OtherSampleCount);
        other2 = (dir.path() / "P/OTHER2/L.01T").string();
        WritePair(other2, OtherStartTime);
        CreateMainForms();
        window.reset(DataShow);
        window->show();
        // Its first activation is over (which would load the shown file again).
        window->FormActivate(window.get());
        LoadInMain(file);
    }
};

// One write a window runs that starts from what it read.
struct WriteRow {
    const char* name;
    // Opens the window on the main window's file and fills it (the pair the window read).
    std::function<void(ReplacedPairWrites&)> open;
    // The write, as the user runs it.
    std::function<void(ReplacedPairWrites&)> write;
    // What the window says after the refusal ("... - <tail>; nothing saved").
    const char* tail;
    // What the window shows of the pair (compared with the pair it read and the other run's).
    std::function<std::string(ReplacedPairWrites&)> shown;
    // The write changes the pair when nothing replaced it (the marker relocation only changes
    // the values the window shows).
    bool changesThePair = true;
};

const char* const HeaderTail = "its header is shown again";
const char* const TraceHeaderTail = "its trace header is shown again";
const char* const TableTail = "its trace headers are shown again";

void OpenHeaderWindow(ReplacedPairWrites& t) { t.Main().EditFileHeader1->trigger(); }
std::string HeaderWindowShows(ReplacedPairWrites&)
{
    if (!FileHeaderForm || !FileHeaderForm->isVisible()) return "closed";
    return "samples " + FileHeaderForm->SampleNumberEdit->text().toStdString() + " start " +
           std::to_string(NumberIn(FileHeaderForm->StartTimeEdit)) + " profile number " +
           FileHeaderForm->NumberEdit->text().toStdString();
}
void OpenTraceHeaderWindow(ReplacedPairWrites& t)
{
    OpenHeaderWindow(t);
    FileHeaderForm->ShowTraceHeader->click();
    QApplication::processEvents();
}
std::string TraceHeaderWindowShows(ReplacedPairWrites&)
{
    if (!TraceHeaderForm || !TraceHeaderForm->isVisible()) return "closed";
    return "receiver x " + std::to_string(NumberIn(TraceHeaderForm->RecXEdit));
}
// The trace-header window with an update method chosen in its list (which shows the trace again).
std::function<void(ReplacedPairWrites&)> TraceHeaderWindowWithMethod(const char* method)
{
    return [=](ReplacedPairWrites& t) {
        OpenTraceHeaderWindow(t);
        TraceHeaderForm->TypeEdit->setEditText(QString::fromLatin1(method));
    };
}
std::string TableShows(ReplacedPairWrites& t)
{
    TTraceHeaderTabellaForm* table = t.Table();
    if (!table || !table->isVisible()) return "closed";
    return "receiver x " + std::to_string(table->Table.value(1, TableReceiverXColumn)) + " rows " +
           std::to_string(table->Table.rows());
}
// A command of the table, a cell typed first when a text is given (row and column from 0).
std::function<void(ReplacedPairWrites&)> TableCommand(QPushButton* TTraceHeaderTabellaForm::*button,
                                                      const char* text = nullptr, int row = 0, int column = 1)
{
    return [=](ReplacedPairWrites& t) {
        TTraceHeaderTabellaForm* table = t.Table();
        if (!table || !table->isVisible()) return;
        if (text) table->Model->setData(table->Model->index(row, column), QString::fromLatin1(text), Qt::EditRole);
        ClickIfShown(table->*button);
    };
}

std::vector<WriteRow> Rows()
{
    const auto table = [](ReplacedPairWrites& t) { t.OpenTable(); };
    return {
        {"header window: SAVE (profile number 7)", OpenHeaderWindow,
         [](ReplacedPairWrites&) {
             if (!FileHeaderForm->isVisible()) return;
             FileHeaderForm->NumberEdit->setText(QStringLiteral("7"));
             ClickIfShown(FileHeaderForm->SaveFileHeader);
         },
         HeaderTail, HeaderWindowShows},
        {"header window: save data (new 32 bit floating point)", OpenHeaderWindow,
         [](ReplacedPairWrites&) {
             if (!FileHeaderForm->isVisible()) return;
             FileHeaderForm->OutputFormatBox->setCurrentIndex(1);
             FileHeaderForm->SaveDataWithNewFormat->click();
             QApplication::processEvents();
         },
         HeaderTail, HeaderWindowShows},
        {"header window: update from traceheader (single shot)", OpenHeaderWindow,
         [](ReplacedPairWrites&) {
             if (!FileHeaderForm->isVisible()) return;
             FileHeaderForm->DataTypeBox->setCurrentIndex(1);
             Q_EMIT FileHeaderForm->DataTypeBox->activated(1);
             ClickIfShown(FileHeaderForm->UpdateFileHeaderFromTraceheader);
         },
         HeaderTail, HeaderWindowShows},
        {"header window: marker relocation", OpenHeaderWindow,
         [](ReplacedPairWrites&) { ClickIfShown(FileHeaderForm->MarkerRelocate); }, HeaderTail, HeaderWindowShows,
         false},
        {"trace-header window: update (calculate distancies)", TraceHeaderWindowWithMethod("calculate distancies"),
         [](ReplacedPairWrites&) { ClickIfShown(TraceHeaderForm->ActualizeButton); }, TraceHeaderTail,
         TraceHeaderWindowShows},
        {"trace-header window: 3D ensembles", OpenTraceHeaderWindow,
         [](ReplacedPairWrites&) { ClickIfShown(TraceHeaderForm->Create3DButton); }, TraceHeaderTail,
         TraceHeaderWindowShows},
        {"trace-header window: project y onto the xz plane", OpenTraceHeaderWindow,
         [](ReplacedPairWrites&) { ClickIfShown(TraceHeaderForm->ProjectYToXZ); }, TraceHeaderTail,
         TraceHeaderWindowShows},
        {"trace-header table: save changes", table, TableCommand(&TTraceHeaderTabellaForm::SaveButton, "123.5"),
         TableTail, TableShows},
        {"trace-header table: calculate distancies", table,
         TableCommand(&TTraceHeaderTabellaForm::UpdateDistancies, "123.5"), TableTail, TableShows},
        {"trace-header table: project on x-coord.", table,
         TableCommand(&TTraceHeaderTabellaForm::ProjectOnXCoord, "4", 39, TableReceiverYColumn), TableTail, TableShows},
        {"trace-header table: UTM conversion", table,
         [](ReplacedPairWrites& t) {
             TTraceHeaderTabellaForm* form = t.Table();
             if (!form || !form->isVisible()) return;
             form->CoordinateTransformation->click();
             form->TransformationRadioGroup1->SetItemIndex(0);
             QApplication::processEvents();
             ClickIfShown(form->StartCoordinateTransformation);
         },
         TableTail, TableShows},
        {"trace-header table: topography (x,z values)", table,
         [](ReplacedPairWrites& t) {
             const fs::path hill = fs::path(t.file).parent_path().parent_path() / "ASCII" / "HILL.TOP";
             fs::create_directories(hill.parent_path());
             std::ofstream(hill) << "0 100\n200 110\n";
             Dialogs().queueFileChoice({hill.string()});
             TableCommand(&TTraceHeaderTabellaForm::TopographyXZValues)(t);
         },
         TableTail, TableShows},
    };
}

} // namespace

// Each write twice over, once for each pair the other run puts in place after the window read
// its pair, and once with no other run: replaced, the pair on disk is the other run's byte for
// byte, the window says that nothing was saved and shows the other run's pair as a window opened
// on it does; not replaced, the write is done and nothing of the kind is said.
TEST_F(ReplacedPairWrites, AWriteOverAPairAnotherRunReplacedWritesNothingAndShowsThatPair)
{
    for (const WriteRow& row : Rows()) {
        for (const int kind : {1, 2, 0}) {
            SCOPED_TRACE(std::string(row.name) + (kind == 1   ? " - another sample count"
                                                  : kind == 2 ? " - another start time"
                                                              : " - not replaced"));
            TearDown();
            SetUp();
            const std::string* replacement = kind == 1 ? &other1 : kind == 2 ? &other2 : nullptr;
            const PairBytes read = PairOf(file);
            const PairBytes other = replacement ? PairOf(*replacement) : read;
            // The window on the other run's pair, as a window opened after the run shows it.
            std::string shownOfOther;
            if (replacement) {
                ASSERT_TRUE(ReplaceInAnotherProcess(file, other));
                LoadInMain(file);
                row.open(*this);
                QApplication::processEvents();
                shownOfOther = row.shown(*this);
                TearDown();
                SetUp();
            }
            row.open(*this);
            QApplication::processEvents();
            const std::string shownBefore = row.shown(*this);
            ASSERT_NE(shownBefore, "closed");
            if (replacement) {
                ASSERT_NE(shownBefore, shownOfOther) << "the window tells the two pairs apart";
                ASSERT_TRUE(ReplaceInAnotherProcess(file, other));
            }
            Dialogs().reset();
            row.write(*this);
            QApplication::processEvents();

            const std::string refusal =
                file + " was replaced by another run since this window read it - " + row.tail + "; nothing saved";
            std::string said;
            bool refused = false;
            for (const std::string& text : Dialogs().texts()) {
                said += "\n  said: " + text;
                refused = refused || text == refusal;
            }
            if (replacement) {
                EXPECT_TRUE(PairOf(file) == other) << "the other run's pair was written over" << said;
                EXPECT_TRUE(refused) << said;
                EXPECT_EQ(row.shown(*this), shownOfOther) << said;
            } else {
                EXPECT_FALSE(refused) << said;
                if (row.changesThePair) {
                    EXPECT_FALSE(PairOf(file) == read) << "nothing was written" << said;
                }
            }
        }
    }
}

// A redraw of the main window (a scroll along the zoomed profile) after another run replaced its
// pair draws the picture the pair now on disk gives, as a load of it does, and the info line
// names the header read; a part of the old picture never stays beside traces of the new pair.
TEST_F(ReplacedPairWrites, ARedrawAfterAnotherRunReplacedThePairDrawsThePairNowOnDisk)
{
    for (const int kind : {1, 2}) {
        SCOPED_TRACE(kind == 1 ? "another sample count" : "another start time");
        TearDown();
        SetUp();
        for (int i = 0; i < 6; ++i) window->SpeedButton12->click();
        ASSERT_GT(window->ScrollBar1->maximum(), 1) << "the zoomed profile scrolls";
        const QImage before = MainPicture();
        ASSERT_TRUE(ReplaceInAnotherProcess(file, PairOf(kind == 1 ? other1 : other2)));
        window->ScrollBar1->setValue(1);
        QApplication::processEvents();
        const QImage scrolled = MainPicture();
        const std::string info = InfoLine();
        EXPECT_EQ(info, file + (kind == 1 ? " / traces: 40 / samples: 38" : " / traces: 40 / samples: 64"));
        for (const std::string& text : Dialogs().texts()) ADD_FAILURE() << "said: " << text;
        // The pair on disk loaded as the user loads it.
        LoadInMain(file);
        EXPECT_EQ(side_by_side::PictureHash(scrolled), side_by_side::PictureHash(MainPicture()));
        EXPECT_NE(side_by_side::PictureHash(scrolled), side_by_side::PictureHash(before));
    }
}

// The 3D window draws the volume it loaded. Once another run has replaced the volume's file (with
// fewer samples), "Redraw", "1/1 Replot" and "export" each say so, and the export writes nothing;
// before, none of them says it.
TEST_F(ReplacedPairWrites, The3DWindowSaysWhenAnotherRunReplacedTheVolumeItLoaded)
{
    std::string cube, shorter;
    ASSERT_TRUE(WriteExampleVolume((dir.path() / "P").string(), ExampleVolumeLayout{}, cube));
    ExampleVolumeLayout cut;
    cut.Samples = 101;
    ASSERT_TRUE(WriteExampleVolume((dir.path() / "Q").string(), cut, shorter));
    Show3DProcessingForm = [](QWidget*, bool, bool) {};
    TQdx3DAnalysis* w = Open3DWindow(cube, std::string());
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    const std::string said = cube + " was replaced by another run since this window loaded it - load it again to see it";
    const struct {
        const char* name;
        QAbstractButton* button;
    } actions[] = {{"Redraw", w->SpeedButton16}, {"1/1 Replot", w->PlotButton}, {"export", w->ExportManual}};
    const auto saidReplaced = [] {
        std::vector<std::string> replaced;
        for (const std::string& text : Dialogs().texts())
            if (text.find("replaced") != std::string::npos) replaced.push_back(text);
        return replaced;
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(std::string(a.name) + " before the replacement");
        Dialogs().reset();
        a.button->click();
        QApplication::processEvents();
        EXPECT_EQ(saidReplaced(), std::vector<std::string>{});
    }
    ASSERT_TRUE(ReplaceInAnotherProcess(cube, PairOf(shorter)));
    const std::map<std::string, std::string> before = side_by_side::Contents(dir.path() / "P");
    for (const auto& a : actions) {
        SCOPED_TRACE(std::string(a.name) + " after the replacement");
        Dialogs().reset();
        a.button->click();
        QApplication::processEvents();
        EXPECT_EQ(saidReplaced(), std::vector<std::string>{said});
    }
    EXPECT_EQ(side_by_side::Changed(before, side_by_side::Contents(dir.path() / "P")), std::set<std::string>{})
        << "the export wrote a cut";
    EXPECT_EQ(PairOf(cube), PairOf(shorter));
}

namespace {

// The pairs without a window yet.
class PairFirstLooks : public SideBySideTest {
public:
    std::string file, other, primary;
    // The program started on `dataFile` (its window not yet activated, so nothing loaded).
    void StartOn(const std::string& dataFile) { window.reset(&startAll({dataFile})); }
    TDataShow& Main() { return *window; }
    std::string MainShows() const
    {
        return window->Image1Info->text().toStdString() + " " + side_by_side::PictureHash(window->Image1->Picture());
    }
    QImage Preview() { return PreviewPage(); }
    // View > Analysis window with `second` as its second line.
    TDataAnalysis& AnalysisWithSecondLine(const std::string& second)
    {
        {
            const TDataShow::OwnProfileScope own(*window);
            analysis.reset(OpenAnalysisWindow(second));
        }
        analysis->setAttribute(Qt::WA_DeleteOnClose, false);
        QApplication::processEvents();
        return *analysis;
    }

protected:
    void SetUp() override
    {
        SideBySideTest::SetUp();
        Dialogs().reset();
        Dialogs().install();
        fs::remove_all(dir.path() / "P");
        file = (dir.path() / "P/PROCDATA/L.01T").string();
        WritePair(file, WindowsPair);
        other = (dir.path() / "P/OTHER1/L.01T").string();
        WritePair(other, OtherSampleCount);
        primary = (dir.path() / "P/PROCDATA/M.01T").string();
        WritePair(primary, OtherStartTime);
    }
    void TearDown() override
    {
        PairReaderBetweenHeaderAndData = nullptr;
        SideBySideTest::TearDown();
    }
};

// One way the program first looks at a pair: `prepare` opens what it runs in, `look` runs it and
// says what it shows.
struct FirstLook {
    const char* name;
    std::function<void(PairFirstLooks&)> prepare;
    std::function<std::string(PairFirstLooks&)> look;
};

} // namespace

// Each look paused where it first reads the pair's header, while another process puts a pair of
// another sample count in its place: what it shows is one commit's pair (the one it began with or
// the new one, whole), and it says no more than it says of either pair alone (never that the
// header does not frame its file).
TEST_F(PairFirstLooks, ALookPausedAtItsFirstReadShowsOneCommitsPairAndBlamesNoFile)
{
    const auto started = [](PairFirstLooks& t) {
        t.StartOn(t.file);
        t.Main().FormActivate(&t.Main());
    };
    const std::vector<FirstLook> looks = {
        {"the main window's load at the program's start", [](PairFirstLooks& t) { t.StartOn(t.file); },
         [](PairFirstLooks& t) {
             t.Main().FormActivate(&t.Main());
             return t.MainShows();
         }},
        {"the main window's print of its profile", started,
         [](PairFirstLooks& t) {
             t.Main().load1Click(t.Main().print1);
             return t.MainShows();
         }},
        {"the print preview", started, [](PairFirstLooks& t) { return side_by_side::PictureHash(t.Preview()); }},
        {"the analysis window opened with a second line",
         [](PairFirstLooks& t) {
             t.StartOn(t.primary);
             t.Main().FormActivate(&t.Main());
         },
         [](PairFirstLooks& t) {
             TDataAnalysis& a = t.AnalysisWithSecondLine(t.file);
             const ProfileEntry in(&a);
             return std::to_string(ShowSecondLine) + " " + std::to_string(SlotYMin[2]) + " " +
                    std::to_string(SlotYMax[2]) + " " + side_by_side::PictureHash(a.Image1->Picture());
         }},
    };
    const PairBytes newPair = PairOf(other);
    const std::string header = DataFilePairRule(file);
    for (const FirstLook& look : looks) {
        SCOPED_TRACE(look.name);
        enum class When { Never, Before, AtFirstRead };
        int pauses = 0;
        bool replaced = false;
        const auto run = [&](When when, std::vector<std::string>& said) {
            TearDown();
            SetUp();
            look.prepare(*this);
            QApplication::processEvents();
            if (when == When::Before) {
                EXPECT_TRUE(ReplaceInAnotherProcess(file, newPair));
            }
            if (when == When::AtFirstRead)
                PairReaderBetweenHeaderAndData = [&](const std::string& name) {
                    if (fs::path(name).filename() != fs::path(header).filename() || pauses++ > 0) return;
                    replaced = ReplaceInAnotherProcess(file, newPair);
                };
            Dialogs().reset();
            const std::string shown = look.look(*this);
            PairReaderBetweenHeaderAndData = nullptr;
            said = Dialogs().texts();
            return shown;
        };
        std::vector<std::string> saidOld, saidNew, saidPaused;
        const std::string fromOld = run(When::Never, saidOld);
        const std::string fromNew = run(When::Before, saidNew);
        ASSERT_NE(fromOld, fromNew) << "the look tells the two pairs apart";
        const std::string shown = run(When::AtFirstRead, saidPaused);
        EXPECT_GE(pauses, 1) << "the look reads the pair's header";
        EXPECT_TRUE(replaced) << "the new pair took the name";
        EXPECT_TRUE(PairOf(file) == newPair);
        EXPECT_TRUE(shown == fromOld || shown == fromNew) << "what it shows is neither pair's:\n"
                                                          << shown << "\nthe earlier pair:\n"
                                                          << fromOld << "\nthe new pair:\n"
                                                          << fromNew;
        EXPECT_TRUE(saidPaused == saidOld || saidPaused == saidNew)
            << "said: " << testing::PrintToString(saidPaused) << "\nof the earlier pair: "
            << testing::PrintToString(saidOld) << "\nof the new pair: " << testing::PrintToString(saidNew);
    }
}

// What the program itself writes over the pair a window read is no other run's: the header
// window's SAVE after its plot options were saved into the header, after the trace-header table
// saved its changes, and after its own "save data", writes with no word of a replacement.
TEST_F(ReplacedPairWrites, TheProgramsOwnWritesOverThePairAreNoOtherRunsReplacement)
{
    struct Case {
        const char* name;
        std::function<void(ReplacedPairWrites&)> before; // with the header window open
    };
    const std::vector<Case> cases = {
        {"the header window's plot options saved in the header",
         [](ReplacedPairWrites&) {
             FileHeaderForm->Options1SpeedButton->click();
             QApplication::processEvents();
             ASSERT_TRUE(PlotOptions && PlotOptions->isVisible());
             PlotOptions->PlotscaleEdit->setText(QStringLiteral("5"));
             Q_EMIT PlotOptions->PlotscaleEdit->editingFinished();
             ClickIfShown(PlotOptions->SaveWithinFileheader);
         }},
        {"the trace-header table's changes saved",
         [](ReplacedPairWrites& t) {
             TTraceHeaderTabellaForm* table = t.OpenTable();
             ASSERT_TRUE(table && table->isVisible());
             TableCommand(&TTraceHeaderTabellaForm::SaveButton, "123.5")(t);
             side_by_side::MoveMouseOver(FileHeaderForm);
         }},
        {"the header window's save data (new 32 bit floating point)",
         [](ReplacedPairWrites&) {
             FileHeaderForm->OutputFormatBox->setCurrentIndex(1);
             FileHeaderForm->SaveDataWithNewFormat->click();
             QApplication::processEvents();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        OpenHeaderWindow(*this);
        const PairBytes read = PairOf(file);
        c.before(*this);
        ASSERT_FALSE(PairOf(file) == read) << "the program wrote the pair";
        ASSERT_TRUE(FileHeaderForm->isVisible());
        Dialogs().reset();
        FileHeaderForm->NumberEdit->setText(QStringLiteral("7"));
        ClickIfShown(FileHeaderForm->SaveFileHeader);
        for (const std::string& text : Dialogs().texts())
            if (text.find("nothing saved") != std::string::npos) ADD_FAILURE() << "said: " << text;
        int number = 0;
        EXPECT_TRUE(ReadParameterFileProfileNumber(DataFilePairRule(file), number));
        EXPECT_EQ(number, 7);
    }
}
