/*
 * Lets the user pick a folder in a directory tree, or create one, and records it in the shared
 * ProjectDirectory, ProjectParentDirectory and AsciiDirectory. The tree's current item is the one
 * selection: CurrentDirectory reads it, ShowDirectory moves it, and a move refreshes the label
 * through currentChanged. Showing the window puts the tree at the current project. A click in the
 * tree already sets ProjectDirectory through TakeSelection, ahead of any button; confirming or
 * creating a project also sets AsciiDirectory, creates the subfolders and closes the window with
 * accept.
 */
#include "base/ui/ProjectDirectoryForm.h"
#include "display/ui/UserGuide.h"

#include "base/FileNames.h"
#include "base/ProjectDirectory.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/ui/TextDialogs.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// The size test keeps the root folder: "/data/" becomes "/data", but "/" stays "/" and does not
// turn into the empty path, which stands for no selection here.
std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Folder names are the file system's bytes, not texts of the program's code page.
QString pathToQt(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string pathFromQt(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The mount point (the "drive") that holds path.
QString volumeOf(const std::string& path) { return QStorageInfo(pathToQt(path)).rootPath(); }

} // namespace

TProjectdirectory::TProjectdirectory(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Projectdirectory"));
    setWindowTitle(QStringLiteral("Projectdirectory"));
    resize(520, 360);

    Actdirectory = new QLabel(this);
    Actdirectory->setObjectName(QStringLiteral("Actdirectory"));

    DirectoryModel = new QFileSystemModel(this);
    DirectoryModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    DirectoryModel->setRootPath(QStringLiteral("/"));
    DirectoryListBox1 = new QTreeView(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setModel(DirectoryModel);
    for (int column = 1; column < DirectoryModel->columnCount(); ++column) DirectoryListBox1->hideColumn(column);
    DirectoryListBox1->header()->hide();

    ControlPanel = new QGroupBox(this);
    ControlPanel->setObjectName(QStringLiteral("ControlPanel"));
    DriveComboBox1 = new QComboBox(ControlPanel);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady()) DriveComboBox1->addItem(volume.rootPath());
    HelpButton = new QPushButton(QStringLiteral("&help"), ControlPanel);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    CreateNewDir = new QPushButton(QStringLiteral("&new project"), ControlPanel);
    CreateNewDir->setObjectName(QStringLiteral("CreateNewDir"));
    ConfirmProjectButton = new QPushButton(QStringLiteral("&confirm project"), ControlPanel);
    ConfirmProjectButton->setObjectName(QStringLiteral("ConfirmProjectButton"));

    auto* panelLayout = new QVBoxLayout(ControlPanel);
    panelLayout->addWidget(DriveComboBox1);
    panelLayout->addWidget(HelpButton);
    panelLayout->addWidget(CreateNewDir);
    panelLayout->addWidget(ConfirmProjectButton);
    panelLayout->addStretch();

    auto* treeLayout = new QVBoxLayout;
    treeLayout->addWidget(Actdirectory);
    treeLayout->addWidget(DirectoryListBox1, 1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 2, 5);
    layout->addLayout(treeLayout, 1);
    layout->addWidget(ControlPanel);

    // activated comes only from the user's choice. FormActivate's setCurrentIndex does not raise
    // it, otherwise selecting the drive there would move the tree from the project to the drive's
    // root.
    connect(DriveComboBox1, &QComboBox::activated, this, [this] { DriveComboBox1Change(); });
    // The view gets its selection model in setModel, so this connection has to follow it.
    // currentChanged comes for keys and for ShowDirectory too, clicked for the mouse only.
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { DirectoryListBox1Change(); });
    connect(DirectoryListBox1, &QTreeView::clicked, this, [this] { DirectoryListBox1Click(); });
    connect(CreateNewDir, &QPushButton::clicked, this, [this] { CreateNewDirClick(); });
    connect(ConfirmProjectButton, &QPushButton::clicked, this, [this] { ConfirmProjectButtonClick(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
}

std::string TProjectdirectory::CurrentDirectory() const
{
    const QModelIndex index = DirectoryListBox1->currentIndex();
    if (!index.isValid()) return std::string();
    return withoutTrailingSlash(pathFromQt(DirectoryModel->filePath(index)));
}

void TProjectdirectory::ShowDirectory(const std::string& path)
{
    // A path the model does not find gives an invalid index, and the tree then keeps its current
    // folder.
    const QModelIndex index = DirectoryModel->index(pathToQt(ResolveExistingPath(path)));
    if (!index.isValid()) return;
    DirectoryListBox1->setCurrentIndex(index);
    DirectoryListBox1->scrollTo(index);
}

void TProjectdirectory::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TProjectdirectory::FitToControlPanel()
{
    // right() is the last pixel inside the panel, so + 1 is the first beyond it and + 2 the
    // border. With the layout's margins of 2 at the right and 5 at the bottom, a 520 x 360 window
    // has the panel's right at 517 and its bottom at 354: the excess is 0 and 3, and the height
    // becomes 357.
    const int excessWidth = width() - (ControlPanel->geometry().right() + 1 + 2);
    const int excessHeight = height() - (ControlPanel->geometry().bottom() + 1 + 2);
    if (excessWidth > 0 || excessHeight > 0)
        resize(width() - std::max(excessWidth, 0), height() - std::max(excessHeight, 0));
}

void TProjectdirectory::FormActivate()
{
    FitToControlPanel();
    // First opened: the working folder the program was started in (the program's own folder
    // holds no projects).
    if (ProjectParentDirectory.empty()) {
        std::error_code ec;
        ProjectParentDirectory = std::filesystem::current_path(ec).string();
        if (ec || ProjectParentDirectory.empty()) ProjectParentDirectory = ProgramDirectory;
    }
    // At the current project: the working folder's, the folder above a ROHDATA or PROCDATA
    // folder the program was started in.
    std::string project = ProjectFolderOf(ProjectFolderOrWorking(ProjectDirectory));
    std::error_code ec;
    // is_directory with an error code gives false instead of throwing, so a project that is gone
    // or out of reach falls back to the parent folder.
    if (project.empty() || !std::filesystem::is_directory(NormalisePath(project), ec)) project = ProjectParentDirectory;
    ShowDirectory(project);
    const int drive = DriveComboBox1->findText(volumeOf(project));
    if (drive >= 0) DriveComboBox1->setCurrentIndex(drive);
}

void TProjectdirectory::DriveComboBox1Change()
{
    ClearIOResult();
    ShowDirectory(pathFromQt(DriveComboBox1->currentText()));
}

void TProjectdirectory::DirectoryListBox1Change()
{
    Actdirectory->setText(QStringLiteral("act.project: ") + pathToQt(CurrentDirectory()));
}

void TProjectdirectory::DirectoryListBox1Click()
{
    // Has to come first, because the label shows the ProjectDirectory that TakeSelection sets. The
    // bare path replaces the "act.project: " text that currentChanged may have written when the
    // mouse button went down.
    TakeSelection();
    Actdirectory->setText(pathToQt(ProjectDirectory));
}

void TProjectdirectory::TakeSelection()
{
    ProjectDirectory = CurrentDirectory();
    // Choosing the parent folder itself leaves it as the parent: with "/data" remembered, picking
    // "/data" keeps "/data" and does not climb a level.
    if (ProjectDirectory != ProjectParentDirectory) ProjectParentDirectory = ProjectParentOf(ProjectDirectory);
    if (ProjectDirectory.empty()) return;
    std::error_code ec;
    const std::filesystem::space_info info = std::filesystem::space(NormalisePath(ProjectDirectory), ec);
    if (ec || info.capacity == 0) ShowMessageDialog(MessageKind::Warning, "disk wrong - please check", mbOK);
}

void TProjectdirectory::CreateNewDirClick()
{
    const std::string parentDir = CurrentDirectory();
    std::string name;
    if (!InputQueryString("new project", "enter name of the new project", name) || name.empty()) return;
    // Under the root the parent's slash is left out: "line1" gives "/line1", not "//line1".
    const std::string project = (parentDir == "/" ? std::string() : parentDir) + "/" + name;
    std::error_code ec;
    // create_directory makes one level and also gives false when the folder is already there, so
    // an existing folder is not taken over; the shared directories change only after success.
    if (!std::filesystem::create_directory(NormalisePath(project), ec)) {
        ShowErrorOK("error during creating new project directory - please check");
        return;
    }
    ProjectDirectory = project;
    AsciiDirectory = ProjectDirectory + "/ASCII/";
    CreateProjectSubdirectories(ProjectDirectory);
    ShowDirectory(ProjectDirectory);
    accept();
}

void TProjectdirectory::ConfirmProjectButtonClick()
{
    // A subfolder of a project (its ROHDATA, PROCDATA, ...) made a project of its own would get
    // subfolders inside the project's: said first, and No goes to the project.
    const std::string chosen = CurrentDirectory();
    const std::string above = ProjectParentOf(chosen);
    std::string name = ExtractUpperFileName(chosen);
    const bool subfolder = std::any_of(ProjectSubdirectoryNames.begin(), ProjectSubdirectoryNames.end(),
                                       [&name](const char* n) { return name == n; });
    // Starts as true so that no question comes when the check below is skipped. A folder that only
    // bears one of the names, under a parent with subdirectories missing, is taken like any other.
    bool aboveMissing = true;
    if (subfolder && above != chosen) CheckProjectSubdirectories(above, aboveMissing);
    if (subfolder && !aboveMissing &&
        ShowMessageDialog(MessageKind::Confirmation,
                          chosen + " is the " + name + " folder of the project " + above +
                              " - make it a project of its own (Yes), or choose the project " + above + " (No)?",
                          mbYes | mbNo) != mbYes) {
        // No only moves the tree: the window stays open and the project above still has to be
        // confirmed.
        ShowDirectory(above);
        DirectoryListBox1Change();
        return;
    }
    TakeSelection();
    AsciiDirectory = ProjectDirectory + "/ASCII/";
    bool missing = false;
    CheckProjectSubdirectories(ProjectDirectory, missing);
    // After a No the window stays open, with ProjectDirectory and AsciiDirectory already at the
    // chosen folder.
    if (missing &&
        ShowMessageDialog(MessageKind::Information,
                          "Zozozor subdirectories not present - do you want to install them?", mbYes | mbNo) != mbYes)
        return;
    CreateProjectSubdirectories(ProjectDirectory);
    accept();
}

void TProjectdirectory::HelpButtonClick()
{
    // Help context 300 of the program's help file, shown by the desktop's viewer when the file is there.
    const std::string helpFile = ResolveExistingPath(ProgramDirectory + "/QuodaxVezoRore.HLP");
    // openUrl is asked only when the file exists, and a false from it leads on to the user guide.
    if (PathExists(helpFile) && QDesktopServices::openUrl(QUrl::fromLocalFile(pathToQt(helpFile)))) return;
    ShowUserGuide(this, false)->ShowSection(QStringLiteral("Where things are"));
}
