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
#include "platform/PairCommitJournal.h"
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

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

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
    // The 3D window on an example volume says, at each of its actions, that another run replaced
    // it only once another run did.
    void replacedVolumeIsSaid(float lineIncrement);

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
    void TearDown() override
    {
        // A case's question hook holds its locals: closing the windows may still ask.
        Dialogs().whenAsked({});
        SideBySideTest::TearDown();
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

// A topography file of the project (two points, 100 and 110 m).
std::string HillFile(ReplacedPairWrites& t)
{
    const fs::path hill = fs::path(t.file).parent_path().parent_path() / "ASCII" / "HILL.TOP";
    fs::create_directories(hill.parent_path());
    std::ofstream(hill) << "0 100\n200 110\n";
    return hill.string();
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
             Dialogs().queueFileChoice({HillFile(t)});
             TableCommand(&TTraceHeaderTabellaForm::TopographyXZValues)(t);
         },
         TableTail, TableShows},
        {"trace-header window: update (fileheader)", TraceHeaderWindowWithMethod("fileheader"),
         [](ReplacedPairWrites&) { ClickIfShown(TraceHeaderForm->ActualizeButton); }, TraceHeaderTail,
         TraceHeaderWindowShows},
        {"trace-header window: update (topography (x,z values))",
         TraceHeaderWindowWithMethod("topography (x,z values)"),
         [](ReplacedPairWrites& t) {
             Dialogs().queueFileChoice({HillFile(t)});
             ClickIfShown(TraceHeaderForm->ActualizeButton);
         },
         TraceHeaderTail, TraceHeaderWindowShows},
        // The button is kept hidden in the window; its handler runs the write all the same.
        {"trace-header window: ensemble numbers", OpenTraceHeaderWindow,
         [](ReplacedPairWrites&) {
             if (TraceHeaderForm->isVisible()) TraceHeaderForm->Button1Click();
         },
         TraceHeaderTail, TraceHeaderWindowShows, false},
        {"trace-header window: project z onto the xy plane", OpenTraceHeaderWindow,
         [](ReplacedPairWrites&) { ClickIfShown(TraceHeaderForm->ProjectZToXY); }, TraceHeaderTail,
         TraceHeaderWindowShows, false},
        {"trace-header table: load from AsciiFile", table,
         [](ReplacedPairWrites& t) {
             const fs::path geometry = fs::path(t.file).parent_path().parent_path() / "ASCII" / "LINE.DST";
             fs::create_directories(geometry.parent_path());
             std::ofstream(geometry) << "1 0 10 20 30 40\n2 1 11 21 31 41\n";
             Dialogs().queueFileChoice({geometry.string()});
             TableCommand(&TTraceHeaderTabellaForm::LoadFromAsciiFile)(t);
         },
         TableTail, TableShows},
        {"trace-header table: apply borehole deviations", table,
         [](ReplacedPairWrites& t) {
             const fs::path folder = fs::path(t.file).parent_path().parent_path();
             for (const char* name : {"SHOT.DEV", "RECEIVER.DEV"}) std::ofstream(folder / name) << "0 0 0\n10 0 0\n";
             Dialogs().queueFileChoice({(folder / "SHOT.DEV").string()});
             Dialogs().queueFileChoice({(folder / "RECEIVER.DEV").string()});
             TableCommand(&TTraceHeaderTabellaForm::Crosshole_ApplyBoreholeDeviations)(t);
         },
         TableTail, TableShows, false},
    };
}

// Each write row is a test of its own, so that the shares the test program runs in split the rows.
class ReplacedPairWriteRows : public ReplacedPairWrites, public ::testing::WithParamInterface<std::size_t> {};

} // namespace

// Each write twice over, once for each pair the other run puts in place after the window read
// its pair, and once with no other run: replaced, the pair on disk is the other run's byte for
// byte, the window says that nothing was saved and shows the other run's pair as a window opened
// on it does; not replaced, the write is done and nothing of the kind is said.
TEST_P(ReplacedPairWriteRows, AWriteOverAPairAnotherRunReplacedWritesNothingAndShowsThatPair)
{
    const std::vector<WriteRow> rows = Rows();
    {
        const WriteRow& row = rows.at(GetParam());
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

namespace {

// Where another run puts its pair in place during a window's write.
enum class ReplacedAt { BeforeTheWrite, WhileAsked, AfterTheAnswer };

const char* NameOf(ReplacedAt at)
{
    return at == ReplacedAt::BeforeTheWrite ? "replaced before the write"
           : at == ReplacedAt::WhileAsked   ? "replaced while the write asks"
                                            : "replaced after the answer";
}

// Another run in a process of its own in the middle of putting its pair in place: it holds the
// lock of the pair's folder from its start until it is told to go on, then puts `other` in place
// of the pair of `dataFile` and ends.
class RunPuttingItsPairInPlace {
public:
    RunPuttingItsPairInPlace(const std::string& dataFile, const PairBytes& other)
    {
        const std::string header = DataFilePairRule(dataFile);
        const std::string workData = ReplacementFileName(dataFile), workHeader = ReplacementFileName(header);
        PutBytes(workData, other.data);
        PutBytes(workHeader, other.header);
        if (::pipe(ready_) != 0 || ::pipe(go_) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            FolderLock lock(fs::path(header).parent_path().string(), true);
            char c = lock.tryLock() ? 'r' : 'f';
            if (::write(ready_[1], &c, 1) != 1 || c != 'r') ::_exit(2);
            if (::read(go_[0], &c, 1) != 1) ::_exit(3);
            ::_exit(ReplaceDataFilePair(workData, workHeader, dataFile, header) ? 0 : 1);
        }
        char c = 0;
        holding_ = child_ > 0 && ::read(ready_[0], &c, 1) == 1 && c == 'r';
    }
    ~RunPuttingItsPairInPlace()
    {
        finish();
        for (int fd : {ready_[0], ready_[1], go_[0], go_[1]})
            if (fd >= 0) ::close(fd);
    }
    bool holding() const { return holding_; }
    // Tells the run to go on and waits for its end: true when it put its pair in place.
    bool finish()
    {
        if (child_ > 0 && !finished_) {
            const char c = 'g';
            finished_ = true;
            placed_ = ::write(go_[1], &c, 1) == 1 && paused_runs::ExitCodeOf(child_) == 0;
        }
        return placed_;
    }

private:
    int ready_[2] = {-1, -1}, go_[2] = {-1, -1};
    pid_t child_ = -1;
    bool holding_ = false, finished_ = false, placed_ = false;
};

// True when the dialog just asked is a question or a file choice (not a message of one button).
bool QuestionOrFileChoiceAsked(std::size_t& fileRequestsSeen)
{
    const bool fileChoice = Dialogs().fileRequests().size() > fileRequestsSeen;
    fileRequestsSeen = Dialogs().fileRequests().size();
    if (fileChoice) return true;
    if (Dialogs().messages().empty()) return false;
    const MessageButtons buttons = Dialogs().messages().back().buttons;
    return (buttons & (buttons - 1)) != 0;
}

std::string Said()
{
    std::string said;
    for (const std::string& text : Dialogs().texts()) said += "\n  said: " + text;
    return said;
}

bool RefusalSaid(const std::string& dataFile, const std::string& tail)
{
    const std::string refusal =
        dataFile + " was replaced by another run since this window read it - " + tail + "; nothing saved";
    const std::vector<std::string> texts = Dialogs().texts();
    return std::find(texts.begin(), texts.end(), refusal) != texts.end();
}

} // namespace

// Each write asks first and then, in one step under the folder's lock, compares the pair with the
// one its window read and writes. Another run puts its pair in place (another sample count, or
// the same layout with another start time) before the write starts, while the write's question or
// file choice stands open, or after the answer (the run holds the folder's lock as the write comes
// to take it): the pair on disk is the other run's byte for byte, the window says that nothing was
// saved and shows the other run's pair. The header window, which read the pair before the other
// run as well, then still refuses its SAVE: the refused write took nothing on disk for its own.
TEST_P(ReplacedPairWriteRows, AWriteAsksFirstThenComparesAndWritesInOneStep)
{
    const std::vector<WriteRow> rows = Rows();
    {
        const WriteRow& row = rows.at(GetParam());
        for (const int kind : {1, 2}) {
            const std::string layout = kind == 1 ? " - another sample count" : " - another start time";
            TearDown();
            SetUp();
            const PairBytes other = PairOf(kind == 1 ? other1 : other2);
            ASSERT_TRUE(ReplaceInAnotherProcess(file, other));
            LoadInMain(file);
            row.open(*this);
            QApplication::processEvents();
            const std::string shownOfOther = row.shown(*this);
            for (const ReplacedAt at : {ReplacedAt::BeforeTheWrite, ReplacedAt::WhileAsked, ReplacedAt::AfterTheAnswer}) {
                SCOPED_TRACE(std::string(row.name) + layout + " - " + NameOf(at));
                TearDown();
                SetUp();
                row.open(*this);
                const bool headerWindowWrites = std::string(row.tail) == HeaderTail;
                if (!headerWindowWrites && !(FileHeaderForm && FileHeaderForm->isVisible())) {
                    const TDataShow::OwnProfileScope own(Main());
                    OpenHeaderWindow(*this);
                }
                QApplication::processEvents();
                ASSERT_NE(row.shown(*this), shownOfOther) << "the window tells the two pairs apart";
                Dialogs().reset();
                bool replaced = false;
                std::unique_ptr<RunPuttingItsPairInPlace> run;
                std::size_t fileRequestsSeen = 0;
                if (at == ReplacedAt::BeforeTheWrite) replaced = ReplaceInAnotherProcess(file, other);
                if (at == ReplacedAt::WhileAsked)
                    Dialogs().whenAsked([&] {
                        if (!replaced && QuestionOrFileChoiceAsked(fileRequestsSeen))
                            replaced = ReplaceInAnotherProcess(file, other);
                    });
                if (at == ReplacedAt::AfterTheAnswer) {
                    run = std::make_unique<RunPuttingItsPairInPlace>(file, other);
                    ASSERT_TRUE(run->holding());
                    FolderLockWaitPoll = [&] {
                        if (!replaced) replaced = run->finish();
                    };
                }
                row.write(*this);
                QApplication::processEvents();
                FolderLockWaitPoll = nullptr;
                // The hook holds this case's locals: a later box (a window closing) must not reach it.
                Dialogs().whenAsked({});
                if (at == ReplacedAt::WhileAsked && !replaced) continue; // the write asks nothing
                if (at == ReplacedAt::AfterTheAnswer && !replaced) {
                    ADD_FAILURE() << "the write never came to take the folder's lock" << Said();
                    run->finish();
                    continue;
                }
                EXPECT_TRUE(PairOf(file) == other) << "the other run's pair was written over" << Said();
                EXPECT_TRUE(RefusalSaid(file, row.tail)) << Said();
                EXPECT_EQ(row.shown(*this), shownOfOther) << Said();
                if (headerWindowWrites) continue;
                // The header window's SAVE of what it read before the other run.
                Dialogs().reset();
                ASSERT_TRUE(FileHeaderForm && FileHeaderForm->isVisible());
                {
                    const TDataShow::OwnProfileScope own(Main());
                    FileHeaderForm->NumberEdit->setText(QStringLiteral("7"));
                    ClickIfShown(FileHeaderForm->SaveFileHeader);
                }
                EXPECT_TRUE(PairOf(file) == other) << "the header window wrote over the other run's pair" << Said();
                EXPECT_TRUE(RefusalSaid(file, HeaderTail)) << Said();
            }
        }
    }
}

namespace {

// Writes that say something while they write: a table cell that holds no number, a header
// update refused.
std::vector<WriteRow> RowsThatSayWhileWriting()
{
    const auto table = [](ReplacedPairWrites& t) { t.OpenTable(); };
    return {
        {"trace-header table: save changes ('abc' in a cell)", table,
         TableCommand(&TTraceHeaderTabellaForm::SaveButton, "abc"), TableTail, TableShows, false},
        {"trace-header table: calculate distancies ('abc' in a cell)", table,
         TableCommand(&TTraceHeaderTabellaForm::UpdateDistancies, "abc"), TableTail, TableShows, false},
        {"header window: update from traceheader (refused: a borehole type, every receiver y 20)", OpenHeaderWindow,
         [](ReplacedPairWrites&) {
             if (!FileHeaderForm->isVisible()) return;
             FileHeaderForm->DataTypeBox->setCurrentIndex(5);
             Q_EMIT FileHeaderForm->DataTypeBox->activated(5);
             ClickIfShown(FileHeaderForm->UpdateFileHeaderFromTraceheader);
         },
         HeaderTail, HeaderWindowShows, false},
    };
}

// The writes of Rows() and then those of RowsThatSayWhileWriting(), a test each.
class LockedPairWriteRows : public ReplacedPairWriteRows {};

} // namespace

// No write shows a box while it holds the folder's lock: at every message and file choice of
// every write, another thread of the program takes the lock of the pair's folder at once, and
// another run that puts a pair in place in that folder ends meanwhile. What a write has to say
// while it writes is said once the lock is given back.
TEST_P(LockedPairWriteRows, NoWriteShowsABoxWhileItHoldsTheFoldersLock)
{
    std::vector<WriteRow> rows = Rows();
    const std::size_t sayingFrom = rows.size();
    for (WriteRow& row : RowsThatSayWhileWriting()) rows.push_back(std::move(row));
    {
        const std::size_t r = GetParam();
        const WriteRow& row = rows.at(r);
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        const std::string folder = fs::path(file).parent_path().string();
        const std::string neighbour = (fs::path(folder) / "M.01T").string();
        WritePair(neighbour, WindowsPair);
        const PairBytes otherNeighbour = PairOf(other1);
        row.open(*this);
        QApplication::processEvents();
        Dialogs().reset();
        int asked = 0;
        std::vector<std::string> heldAt;
        Dialogs().whenAsked([&] {
            ++asked;
            const std::string box = Dialogs().messages().empty() ? "a file choice" : Dialogs().messages().back().text;
            bool free = false;
            std::thread([&] {
                FolderLock probe(folder);
                free = probe.tryLock();
            }).join();
            // Another run into the folder: it puts its pair in place when it gets the lock at once.
            const std::string header = DataFilePairRule(neighbour);
            const std::string workData = ReplacementFileName(neighbour), workHeader = ReplacementFileName(header);
            PutBytes(workData, otherNeighbour.data);
            PutBytes(workHeader, otherNeighbour.header);
            const bool ran = RunInAnotherProcess([&] {
                FolderLock lock(folder, true);
                return lock.tryLock() && ReplaceDataFilePair(workData, workHeader, neighbour, header);
            });
            fs::remove(workData);
            fs::remove(workHeader);
            if (!free || !ran) heldAt.push_back(box);
        });
        row.write(*this);
        QApplication::processEvents();
        for (const std::string& box : heldAt) ADD_FAILURE() << "shown while the folder's lock was held: " << box;
        if (r >= sayingFrom) {
            EXPECT_GT(asked, 0) << "what the write had to say was never shown";
        }
    }
}

namespace {

// A write of this program and then a write of another window that read the pair before it.
struct OwnWriteRow {
    const char* name;
    std::function<void(ReplacedPairWrites&)> open;
    std::function<void(ReplacedPairWrites&)> ownWrite;
    std::function<void(ReplacedPairWrites&)> laterWrite;
};

void BatchSaveData(ReplacedPairWrites& t)
{
    FileHeaderForm->OutputFormatBox->setCurrentIndex(1);
    Dialogs().queueFileChoice({t.file});
    FileHeaderForm->BatchSaveDataWithNewFormat->click();
    QApplication::processEvents();
}

void UpdateFromFileHeader(ReplacedPairWrites&)
{
    TraceHeaderForm->TypeEdit->setEditText(QStringLiteral("fileheader"));
    ClickIfShown(TraceHeaderForm->ActualizeButton);
}

} // namespace

// The pair this program put in place itself is no other run's: the other windows that read the
// pair before write over it without a refusal.
TEST_F(ReplacedPairWrites, APairThisProgramWroteIsNotTakenForAnotherRuns)
{
    const OwnWriteRow rows[] = {
        {"header window: batch save data, then the trace-header window's update", OpenTraceHeaderWindow, BatchSaveData,
         UpdateFromFileHeader},
        {"trace-header window: update, then the header window's SAVE", OpenTraceHeaderWindow, UpdateFromFileHeader,
         [](ReplacedPairWrites&) {
             FileHeaderForm->NumberEdit->setText(QStringLiteral("7"));
             ClickIfShown(FileHeaderForm->SaveFileHeader);
         }},
    };
    for (const OwnWriteRow& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        row.open(*this);
        QApplication::processEvents();
        const PairBytes read = PairOf(file);
        Dialogs().reset();
        row.ownWrite(*this);
        const PairBytes own = PairOf(file);
        ASSERT_FALSE(own == read) << "the program's own write wrote nothing" << Said();
        row.laterWrite(*this);
        QApplication::processEvents();
        EXPECT_FALSE(RefusalSaid(file, TraceHeaderTail) || RefusalSaid(file, HeaderTail)) << Said();
        EXPECT_FALSE(PairOf(file) == own) << "the later write wrote nothing" << Said();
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
    for (const float lineIncrement : {0.2f, 0.0f}) {
        // A line increment of 0 is set to the trace increment on load, written into the
        // volume's header by the window itself: no other run's.
        SCOPED_TRACE("line increment " + std::to_string(lineIncrement));
        TearDown();
        SetUp();
        replacedVolumeIsSaid(lineIncrement);
    }
}

void ReplacedPairWrites::replacedVolumeIsSaid(float lineIncrement)
{
    std::string cube, shorter;
    ExampleVolumeLayout layout;
    layout.LineIncrement = lineIncrement;
    ASSERT_TRUE(WriteExampleVolume((dir.path() / "P").string(), layout, cube));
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

INSTANTIATE_TEST_SUITE_P(EachWrite, ReplacedPairWriteRows, ::testing::Range(std::size_t{0}, Rows().size()));
INSTANTIATE_TEST_SUITE_P(EachWrite, LockedPairWriteRows,
                         ::testing::Range(std::size_t{0}, Rows().size() + RowsThatSayWhileWriting().size()));
