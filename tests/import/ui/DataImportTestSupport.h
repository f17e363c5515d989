#pragma once
// Fixture of the import window's tests: fresh program-wide state, a new import window that
// is also the program's DataImportForm, and helpers that act as the user does.

#include "base/ImportNames.h"
#include "base/ProcessingHistory.h"
#include "base/ProjectDirectory.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/ui/FormControls.h"
#include "display/ui/MainForms.h"
#include "state/PlotSettings.h"
#include "import/ui/DataImportForm.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "support/ProgramState.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class DataImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAll();
        ImportAmplitudeFactor = 1.0f; // as the program starts
        DistanceDimension = "METER";
        TimeDimension = "ns";
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        ProjectDirectory = dir.path().string();
        form = std::make_unique<TDataImport>();
        DataImportForm = form.get();
    }
    void TearDown() override
    {
        DataImportForm = nullptr;
        form.reset();
        resetAll();
    }
    static void resetAll()
    {
        ResetProgramState();
    }

    // The user picks an item of a box (or types a text into it).
    static void choose(QComboBox* box, const std::string& text) { box->setCurrentText(QString::fromLatin1(text)); }
    void chooseFormat(const std::string& name)
    {
        choose(form->InputFormatBox, name);
        form->InputFormatBoxChange();
    }
    void chooseSequence(const std::string& name)
    {
        choose(form->ConvSequBox, name);
        form->ConvSequBoxChange();
    }
    void chooseDataType(const std::string& name)
    {
        choose(form->DataTypeBox, name);
        form->DataTypeBoxChange();
    }
    // FREE 16BIT recordings without headers, 8 samples 0.5 apart, named after the input and
    // written as 32-bit floats.
    void chooseHeaderlessFree16()
    {
        chooseFormat("FREE 16BIT");
        choose(form->FileNameSpecBox, "original name");
        form->FileNameSpecBoxChange();
        form->FileHeaderEdit->setText("0");
        form->TraceHeaderEdit->setText("0");
        form->SampleNumberEdit->setText("8");
        form->TimeIncrementEdit->setText("0.5");
        choose(form->OutputFormatBox, "new 32 bit floating point");
    }

    static std::string text(const QWidget* w)
    {
        if (auto* label = qobject_cast<const QLabel*>(w)) return label->text().toStdString();
        if (auto* box = qobject_cast<const QCheckBox*>(w)) return box->text().toStdString();
        if (auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text().toStdString();
        if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->currentText().toStdString();
        return {};
    }
    // Visible as the window would show it (its own Visible property).
    static bool shown(const QWidget* w) { return !w->isHidden() && w->isEnabled(); }

    // A text file of the test folder with the given lines (CR LF).
    std::string writeLines(const std::string& name, const std::vector<std::string>& lines)
    {
        std::ofstream f(dir.file(name), std::ios::binary);
        for (const std::string& line : lines) f << line << "\r\n";
        return dir.file(name);
    }
    std::string writeFile(const std::string& name, const std::string& bytes)
    {
        std::ofstream(dir.file(name), std::ios::binary) << bytes;
        return dir.file(name);
    }

    std::vector<std::string> messages() const { return Dialogs().texts(); }

    // The user starts the conversion and chooses input.
    void start(const std::string& input)
    {
        Dialogs().queueFileChoice({input});
        form->StartConversionClick();
    }

    // A sample recording copied into the test folder (into its subfolder `folder` when given).
    std::string copySample(const std::string& samplePath, const std::string& folder = {})
    {
        if (!folder.empty()) std::filesystem::create_directories(dir.file(folder));
        const std::string target =
            dir.file((folder.empty() ? "" : folder + "/") + std::filesystem::path(samplePath).filename().string());
        std::filesystem::copy_file(std::string(QUODAX_SAMPLES_DIR) + "/" + samplePath, target,
                                   std::filesystem::copy_options::overwrite_existing);
        return target;
    }

    TempDir dir;
    std::unique_ptr<TDataImport> form;
};
