#include "display/ui/AboutBox.h"

#include "base/ProjectDirectory.h"
#include "base/SharedState.h"
#include "base/TraceHelpers.h"
#include "display/ui/FormHelpers.h"
#include "platform/AnsiText.h"
#include "platform/MemoryStatus.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int DesignWidth = 479;
constexpr int DesignHeight = 570;

const char* const ShortCutLines[] = {
    "F2 - dataanalysis - opens the plotoptions menu",
    "F3 - dataanalysis - resets show second line and screen split",
    "F4 - dataanalysis - increases the pick code by 1",
    "F5 - dataanalysis - decreases the pick code by 1",
    "F6 - dataanalysis - copy to clipboard",
    "F7 - save actual zoom settings",
    "F8 - get actual zoom settings",
    "\"<\" and \">\" keys: the plotscale value can be changed ",
};

std::string thousandsSeparator()
{
    const std::string s = QStringToAnsi(QLocale::system().groupSeparator());
    // A separator the program's code page cannot hold is shown as a blank.
    return s.empty() || s == "?" ? std::string(" ") : s;
}
} // namespace

std::string KilobyteText(double bytes)
{
    const double kb = std::round(bytes / 1024.0);
    std::string digits = kb >= 1.0 ? std::to_string(static_cast<std::uint64_t>(kb)) : std::string();
    const std::string sep = thousandsSeparator();
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), sep);
    return digits + " KB";
}

std::string ColourDepthText(int bitsPerPixel)
{
    if (bitsPerPixel < 8) return "16";
    if (bitsPerPixel < 16) return "256";
    if (bitsPerPixel < 24) return "High Color";
    return "True Color";
}

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("AboutBox"));
    setModal(true);

    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };

    ProgramIcon = label("ProgramIcon", "");
    ProgramIcon->setFixedSize(71, 67);
    ProgramIcon->setAlignment(Qt::AlignCenter);
    ProgramIcon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    Label1 = label("Label1", "");
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);

    struct Pair {
        QLabel*& caption;
        QLabel*& value;
        const char* captionName;
        const char* valueName;
        const char* text;
    };
    const Pair pairs[] = {
        {Label3, PhysMem, "Label3", "PhysMem", "Physical Memory Available to Windows:"},
        {Label4, FreeRes, "Label4", "FreeRes", "Memory in Use:"},
        {Label5, AvailMem, "Label5", "AvailMem", "available memory:"},
        {Label6, TotalVirt, "Label6", "TotalVirt", "total virtual memory"},
        {Label7, AvailVirt, "Label7", "AvailVirt", "available virtual memory"},
        {Label11, FreeDiskSpace, "Label11", "FreeDiskSpace", "free disk space (kbyte):"},
        {Label13, TotalMemoryAllocated, "Label13", "TotalMemoryAllocated", "total dynamic memory allocated: "},
        {Label12, ColorsAvailable, "Label12", "ColorsAvailable", "colors available"},
    };
    auto* figures = new QGridLayout;
    int row = 0;
    for (const Pair& p : pairs) {
        p.caption = label(p.captionName, p.text);
        p.value = label(p.valueName, "0");
        p.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        figures->addWidget(p.caption, row, 0);
        figures->addWidget(p.value, row, 1);
        ++row;
    }

    ShortCutsBox = new QGroupBox(QStringLiteral("ShortCutsBox"), this);
    ShortCutsBox->setObjectName(QStringLiteral("ShortCutsBox"));
    auto* shortcuts = new QVBoxLayout(ShortCutsBox);
    for (const char* line : ShortCutLines) shortcuts->addWidget(new QLabel(QString::fromLatin1(line), ShortCutsBox));

    ControlPanel = new QGroupBox(QStringLiteral("ControlPanel"), this);
    ControlPanel->setObjectName(QStringLiteral("ControlPanel"));
    OKButton = new QPushButton(QStringLiteral("OK"), ControlPanel);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    auto* buttons = new QHBoxLayout(ControlPanel);
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addStretch();
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgramIcon, 0, Qt::AlignHCenter);
    layout->addWidget(Label1, 0, Qt::AlignHCenter);
    layout->addWidget(Bevel1);
    layout->addLayout(figures);
    layout->addWidget(ShortCutsBox);
    layout->addWidget(ControlPanel);
    layout->addStretch();

    resize(DesignWidth, DesignHeight);
    FormCreate();
}

void TAboutBox::FormCreate()
{
    FitFormToControl(this, ControlPanel);

    ProjectDriveNumber = DriveNumberOf(ProjectDirectory);
    // The free space of the file system that holds the project folder (the current folder
    // when there is none).
    const std::string folder = ProjectDirectory.empty() ? QStringToAnsi(QDir::currentPath()) : ProjectDirectory;
    const std::int64_t freeBytes = ::FreeDiskSpace(folder);
    FreeDiskSpace->setText(AnsiToQString(KilobyteText(freeBytes > 0 ? static_cast<double>(freeBytes) : 0.0)));

    const MemoryStatus m = ReadMemoryStatus();
    Label1->setText(QStringLiteral("Quodax VezoRore Version 2"));
    setWindowTitle(QStringLiteral("About Quodax VezoRore"));
    ShortCutsBox->setVisible(true);
    PhysMem->setText(AnsiToQString(KilobyteText(static_cast<double>(m.TotalPhysical))));
    FreeRes->setText(QStringLiteral("%1 %").arg(m.MemoryLoad));
    AvailMem->setText(AnsiToQString(KilobyteText(static_cast<double>(m.AvailablePhysical))));
    TotalVirt->setText(AnsiToQString(KilobyteText(static_cast<double>(m.TotalVirtual))));
    AvailVirt->setText(AnsiToQString(KilobyteText(static_cast<double>(m.AvailableVirtual))));
    TotalMemoryAllocated->setText(AnsiToQString(KilobyteText(static_cast<double>(HeapBytesAllocated()))));

    ColorsAvailable->setText(AnsiToQString(ColourDepthText(DisplayBitsPerPixel)));
}

void TAboutBox::OKButtonClick() { reject(); }
