#include "processing/ui/ProcessingStatus.h"

#include "base/SharedState.h"
#include "display/ui/FormHelpers.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace {
// Client area of the window as designed, before it fits itself to its controls.
constexpr int DesignClientWidth = 618;
constexpr int DesignClientHeight = 304;
} // namespace

TProcessingStatus::TProcessingStatus(QWidget* owner)
    : QDialog(owner, Qt::Window), ProgressBar1(new QProgressBar(this)), Memo1(new TMemo(this)),
      CancelButton(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("ProcessingStatus"));
    setWindowTitle(QStringLiteral("ProcessingStatus"));
    setModal(false);
    resize(DesignClientWidth, DesignClientHeight);

    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(96, 189, 360, 22);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(7, 3, 463, 172);
    Memo1->setPlainText(QStringLiteral("Memo\n1"));
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TProcessingStatus::Memo1Change);

    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(10, 182, 82, 33);
    CancelButton->setAutoDefault(false);
    connect(CancelButton, &QPushButton::clicked, this, &TProcessingStatus::CancelButtonClick);

    FormCreate();
}

TProcessingStatus::~TProcessingStatus()
{
    // The channel must not outlive the window.
    if (&Progress() == this) SetProgressReporter(nullptr);
}

void TProcessingStatus::FormCreate()
{
    // The client area ends 2 pixels right of the memo and 2 pixels below the Cancel button.
    ShrinkClientTo(this, Memo1->x() + Memo1->width(), CancelButton->y() + CancelButton->height());
}

void TProcessingStatus::CancelButtonClick() { CancelRequested = true; }

void TProcessingStatus::Memo1Change()
{
    if (isVisible()) raise();
}

void TProcessingStatus::StepIt()
{
    ProgressBar1->setValue(std::min(ProgressBar1->value() + ProgressStep, ProgressBar1->maximum()));
}

void TProcessingStatus::StartRunLines()
{
    if (!FLinesOfFormerRun) return;
    FLinesOfFormerRun = false;
    Memo1->ClearLines();
}

void TProcessingStatus::begin(int maximum, int step)
{
    StartRunLines();
    // A window the window manager has never framed (every run so far ended before it did) would
    // come up where the window system was first told, the screen's corner with the title bar
    // above the screen, whatever place it has been given since: it is placed in the middle of
    // the screen, its frame on the screen. A window framed once keeps the place it had.
    if (!isVisible() && !(windowHandle() && !windowHandle()->frameMargins().isNull()))
        if (const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen())
            move(shown->availableGeometry().center() - rect().center());
    show();
    ProgressBar1->setRange(0, std::max(maximum, 0));
    ProgressBar1->setValue(0);
    ProgressStep = step;
}

void TProcessingStatus::setPosition(int position)
{
    ProgressBar1->setValue(std::clamp(position, ProgressBar1->minimum(), ProgressBar1->maximum()));
}

void TProcessingStatus::clearLines()
{
    FLinesOfFormerRun = false;
    Memo1->ClearLines();
}

void TProcessingStatus::addLine(const std::string& text)
{
    StartRunLines();
    Memo1->AddLine(text);
}

void TProcessingStatus::replaceLine(int index, const std::string& text)
{
    StartRunLines();
    Memo1->DeleteLine(index);
    Memo1->AddLine(text);
}

void TProcessingStatus::end()
{
    FEnding = true;
    close();
    FEnding = false;
    FLinesOfFormerRun = true;
}

void TProcessingStatus::reject()
{
    // The step would go on without its progress and its Cancel.
    if (StepRunning && !FEnding) {
        CancelButtonClick();
        return;
    }
    QDialog::reject();
}

void TProcessingStatus::processEvents() { QCoreApplication::processEvents(); }
