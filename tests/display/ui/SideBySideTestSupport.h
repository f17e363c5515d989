#pragma once
// Fixture of the tests of windows side by side: the main window with the analysis window (and
// the 3D window) over profiles written for the test, in projects of their own below the test's
// folder, and what the tests compare: pictures, and the files below the test's folder with
// their bytes.

#include "DataShowTestSupport.h"

#include "base/Progress.h"
#include "display/SyntheticProfile.h"
#include "display/ui/WindowOpening.h"
#include "display/ui/WindowProfile.h"
#include "output/ui/PrintPreviewForm.h"
#include "picks/ui/IntChoiceForm.h"
#include "picks/ui/PickSaveForm.h"
#include "platform/PrinterDevice.h"
#include "views3d/ui/DataAnalysis.h"
#include "views3d/ui/Qdx3DAnalysis.h"
#include "views3d/ui/Qdx3DProcessingForm.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace side_by_side {

inline std::string FileBytes(const std::filesystem::path& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture as its size and a hash of its pixels (a table row's result is text).
inline std::string PictureHash(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(rgb.constBits()), rgb.sizeInBytes()));
    return std::to_string(rgb.width()) + "x" + std::to_string(rgb.height()) + ":" + hash.result().toHex().toStdString();
}

// Every file below folder, relative to it.
inline std::set<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, error))
        if (e.is_regular_file()) names.insert(std::filesystem::relative(e.path(), folder).generic_string());
    return names;
}

// Every file below folder with its bytes.
inline std::map<std::string, std::string> Contents(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const std::string& name : FilesIn(folder)) files[name] = FileBytes(folder / name);
    return files;
}

// The files of `after` whose bytes differ from `before` or that are new, and those of `before`
// that are gone (named with " (removed)").
inline std::set<std::string> Changed(const std::map<std::string, std::string>& before,
                                     const std::map<std::string, std::string>& after)
{
    std::set<std::string> changed;
    for (const auto& [name, bytes] : after) {
        const auto was = before.find(name);
        if (was == before.end() || was->second != bytes) changed.insert(name);
    }
    for (const auto& [name, bytes] : before)
        if (!after.count(name)) changed.insert(name + " (removed)");
    return changed;
}

// The user's hand over `window`: a mouse move, which makes the window's profile the program's
// current one as any input does (an action triggered by the program alone does not).
inline void MoveMouseOver(QWidget* window)
{
    const QPointF at(1.0, 1.0);
    QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
}

// A menu item chosen as the user does: its menu opened and the item clicked with the mouse.
inline void ChooseMenuItem(QAction* item)
{
    QMenu* menu = nullptr;
    for (QObject* o : item->associatedObjects())
        if ((menu = qobject_cast<QMenu*>(o))) break;
    ASSERT_NE(menu, nullptr) << item->objectName().toStdString();
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
    QApplication::processEvents();
}

} // namespace side_by_side

class SideBySideTest : public MainWindowPlotTest {
protected:
    void SetUp() override
    {
        MainWindowPlotTest::SetUp();
        Printer().SetOutputFileName((dir.path() / "page.pdf").string());
    }
    void TearDown() override
    {
        CloseWindows();
        SetProgressReporter(nullptr);
        MainWindowPlotTest::TearDown();
    }
    // Every window the tests open, closed.
    void CloseWindows()
    {
        if (PickSave) delete PickSave;
        if (IntChoiceForm) delete IntChoiceForm;
        analysis.reset();
        delete Viewer3D;
        Show3DProcessingForm = nullptr;
        window.reset();
    }

    // A profile of `traces` traces of 64 samples; `seed` makes its amplitudes its own.
    std::string MakeProfile(const std::string& name, int traces, int seed, float timeIncrement = 1.0f,
                            int format = 2)
    {
        const std::filesystem::path file = dir.path() / name;
        std::filesystem::create_directories(file.parent_path());
        SyntheticProfile p;
        p.Traces = traces;
        p.Samples = 64;
        p.TraceIncrement = 0.5f;
        p.TimeIncrement = timeIncrement;
        p.Format = format;
        EXPECT_TRUE(WriteSyntheticProfile(file.string(), p, [seed](int k, int i) {
            return float((k * 90 * seed + i * 40) % 3000 - 1500);
        }));
        return file.string();
    }
    // File > Load of the main window, the file chosen (the user's hand on the main window).
    void LoadInMain(const std::string& file)
    {
        side_by_side::MoveMouseOver(window.get());
        Dialogs().queueFileChoice({file});
        window->load1->trigger();
        // The markers are drawn when the pass over the file's headers ends, as the window's timer
        // finds it: the test goes on after that, as a user would after the picture is complete.
        QElapsedTimer waited;
        waited.start();
        while (window->MarkersPending() && waited.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        EXPECT_FALSE(window->MarkersPending()) << file << ": the markers are still pending";
    }
    // The analysis window beside the main window, on the main window's profile (as View >
    // Analysis window opens it).
    TDataAnalysis& OpenAnalysis()
    {
        {
            const TDataShow::OwnProfileScope own(*window);
            analysis.reset(OpenAnalysisWindow(std::string()));
        }
        analysis->setAttribute(Qt::WA_DeleteOnClose, false);
        return *analysis;
    }
    // The analysis window's file choice (the user's hand on the analysis window): its file is
    // the program's current one afterwards.
    void OpenInAnalysis(const std::string& file)
    {
        side_by_side::MoveMouseOver(analysis.get());
        Dialogs().queueFileChoice({file});
        analysis->procdata1->trigger();
        ASSERT_EQ(SlotFileName[1], file);
    }
    QImage MainPicture() const { return window->Image1->Picture().copy(); }
    std::string InfoLine() const { return window->Image1Info->text().toStdString(); }
    // The page of the main window's File > "Print preview", closed without printing.
    QImage PreviewPage()
    {
        QImage shown;
        QTimer::singleShot(0, [&shown] {
            if (auto* preview = qobject_cast<TPrintPreviewForm*>(QApplication::activeModalWidget())) {
                shown = preview->Image1->Picture().copy();
                preview->reject();
            }
        });
        window->PrintPreview1->trigger();
        return shown;
    }

    std::unique_ptr<TDataAnalysis> analysis;
};
