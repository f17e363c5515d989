#pragma once
// Fixture of the main-window tests: fresh program-wide state before and after each test,
// and the main window created with a given command line.

#include "base/Progress.h"
#include "base/SharedState.h"
#include "display/ui/DataShow.h"
#include "display/DataShowState.h"
#include "state/GlobalSettings.h"
#include "display/ui/MainForms.h"
#include "display/DisplayGains.h"
#include "display/Palettes.h"
#include "display/PlotScale.h"
#include "display/ProfilePlot.h"
#include "display/SettingsFile.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "state/PrintSettings.h"
#include "processing/ProcessingRunState.h"
#include "support/ProgramState.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class MainWindowTest : public ::testing::Test {
protected:
    static void resetAll()
    {
        ResetProgramState();
    }
    void SetUp() override
    {
        resetAll();
        // A start with the user's palette file present: no notice about it.
        DefaultPaletteTable(true);
    }
    void TearDown() override
    {
        window.reset();
        DestroyMainForms();
        resetAll();
    }

    // The main window started with these command-line parameters.
    TDataShow& start(std::vector<std::string> parameters = {})
    {
        CommandLineParameters = std::move(parameters);
        window = std::make_unique<TDataShow>();
        return *window;
    }

    // Every long-lived window, as the program creates them, with these parameters.
    TDataShow& startAll(std::vector<std::string> parameters = {})
    {
        CommandLineParameters = std::move(parameters);
        CreateMainForms();
        return *DataShow;
    }

    static std::string absolute(const std::string& name)
    {
        return (std::filesystem::current_path() / name).string();
    }

    std::unique_ptr<TDataShow> window;
    TempDir dir;
};

// The same with the plot engine's state fresh as well (the main window's values, plot scale,
// display gains, the amplitude statistics kept) and no settings file.
class MainWindowPlotTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        resetEngine();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        resetEngine();
    }
    static void resetEngine()
    {
        resetMainWindowState();
        resetPlotScaleState();
        resetDisplayGainsState();
        resetProfilePlotState();
        std::filesystem::remove_all(SettingsFilePath());
    }
};

// Stands in for the processing-status window: runs `step` at every pump of events.
class ScriptedProgress : public SilentProgress {
public:
    std::function<void(int pump)> step;
    int pumps = 0;
    void processEvents() override
    {
        ++pumps;
        if (step) step(pumps);
    }
};
