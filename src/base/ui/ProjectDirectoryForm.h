#pragma once
// The project-directory window: the user picks a folder in the directory tree and confirms it
// as the project (its five subfolders are created on request), or creates a new project
// folder below the folder shown. It is created at start-up with the other windows; the
// program has no command that opens it (the working directory follows the loaded file).

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeView;

class TProjectdirectory : public QDialog {
    Q_OBJECT
public:
    explicit TProjectdirectory(QWidget* parent = nullptr);

    QLabel* Actdirectory = nullptr;
    QTreeView* DirectoryListBox1 = nullptr;
    QGroupBox* ControlPanel = nullptr;
    QComboBox* DriveComboBox1 = nullptr;
    QPushButton* HelpButton = nullptr;
    QPushButton* CreateNewDir = nullptr;
    QPushButton* ConfirmProjectButton = nullptr;

    // The folder the tree shows as current (without a trailing "/"); empty when none.
    std::string CurrentDirectory() const;
    // Makes path the tree's current folder.
    void ShowDirectory(const std::string& path);

    void FormActivate();
    void DriveComboBox1Change();
    void DirectoryListBox1Change();
    void DirectoryListBox1Click();
    void CreateNewDirClick();
    void ConfirmProjectButtonClick();
    void HelpButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Takes the tree's current folder as ProjectDirectory, remembers its parent and warns
    // when the drive holding it cannot be read.
    void TakeSelection();
    // Narrows (never widens) the window so that it ends 2 pixels beyond the control panel.
    void FitToControlPanel();

    QFileSystemModel* DirectoryModel = nullptr;
};

// The window, created at start-up; null before.
inline TProjectdirectory* Projectdirectory = nullptr;
