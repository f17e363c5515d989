#pragma once
// The 3D window of the window tests, shown with the example volume loaded as its primary file.

#include "base/SharedState.h"
#include "views3d/ExampleVolume.h"
#include "views3d/Load3DData.h"
#include "state/Volume3D.h"
#include "views3d/ui/Qdx3DAnalysis.h"

#include <QApplication>
#include <QSize>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The window shown (at `size` when given) with the example volume of traces x lines x samples,
// written into the project directory `project`, loaded as a single 3D file.
inline std::unique_ptr<TQdx3DAnalysis> OpenExampleVolumeWindow(const std::string& project, int traces, int lines,
                                                               int samples, QSize size = QSize())
{
    ExampleVolumeLayout layout;
    layout.Traces = traces, layout.Lines = lines, layout.Samples = samples;
    std::string file;
    EXPECT_TRUE(WriteExampleVolume(project, layout, file));
    ProjectDirectory = project;
    auto window = std::make_unique<TQdx3DAnalysis>();
    if (size.isValid()) window->resize(size);
    window->show();
    QApplication::processEvents();
    Volume3DFileName[1] = file;
    Volume3DFromSingleFile = true;
    bool notLoaded = false;
    Load3DData(*window, file, notLoaded, 1, Volume3D, 0, false);
    EXPECT_FALSE(notLoaded);
    return window;
}
