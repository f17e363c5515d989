#include "import/ImportDisplay.h"

#include "base/SharedState.h"
#include "display/DataShow.h"
#include "display/MainForms.h"
#include "display/PlotPreparation.h"
#include "import/ImportState.h"
#include "platform/AnsiText.h"

#include <QAction>
#include <QLabel>

void ShowImportedOutput(bool& Refused)
{
    PrepareProfilePlot(Refused, ImportDataFilePath, ImportTargetSlot);
    if (Refused || !DataShow) return;
    const std::string info = ImportDataFilePath + " / traces: " + std::to_string(NumberOfTraces) +
                             " / samples: " + std::to_string(SamplesPerTrace);
    DataShow->Image1Info->setText(AnsiToQString(info));
    DataShow->Image1Info->resize(DataShow->Image1Info->sizeHint().width(), DataShow->Image1Info->height());
    DataShow->Image1Info->repaint();
    DataShow->load1Click(DataShow->Import1);
}
