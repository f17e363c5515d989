#include "views3d/View3DState.h"

#include "state/Volume3D.h"

#include <algorithm>
#include <cmath>

std::int32_t& View3DCutGrid::Cell(int column, int row)
{
    if (FCells.empty()) FCells.assign(static_cast<std::size_t>(Size + 1) * (Size + 1), 0);
    return FCells[Index(column, row)];
}

void View3DCutGrid::Clear(int columns, int rows)
{
    if (FCells.empty()) return; // a new grid is all 0
    columns = std::clamp(columns, 0, Size);
    rows = std::clamp(rows, 0, Size);
    for (int j = 1; j <= columns; ++j)
        std::fill_n(FCells.begin() + static_cast<std::ptrdiff_t>(Index(j, 1)), rows, 0);
}

void View3DCutGrid::Release() { std::vector<std::int32_t>().swap(FCells); }

int SafeRoundEven(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 2.0e9) return 0;
    return RoundEven(value);
}

bool SeveralFilesShown() { return !Volume3DFromSingleFile && View3DShownFileCount > 0; }

double View3DCutPosition(int cut) { return (cut - 1) * View3DCutIncrement + View3DCutOrigin; }

void resetView3DState()
{
    View3DXCuts = View3DYCuts = View3DSlices = false;
    View3DWindowsMode = View3DScrollMode = View3DCubeMode = false;
    View3DXYZActive = false;
    View3DSortOrder = 0;
    View3DShowNames = false;
    View3DTimeSliceInAddition = false;
    View3DAdditionalCut = 0;
    CubeAngleX = CubeAngleY = CubeAngleZ = 0.0f;

    View3DColumns = View3DRows = View3DCutCount = 0;
    View3DXOrigin = View3DYOrigin = 0.0;
    View3DXIncrement = View3DYIncrement = 0.0;
    View3DXExtent = View3DYExtent = 0.0;
    View3DCutOrigin = View3DCutStart = View3DCutEnd = View3DCutIncrement = 0.0;
    View3DSmoothing = View3DStep = 0;
    View3DVerticalIsTime = View3DDistanceAxes = false;
    SliceRefineFactors = {};

    View3DWindowCount = View3DWindowGridColumns = View3DWindowGridRows = 0;
    View3DWindowXStart = {};
    View3DWindowXEnd = {};
    View3DWindowYStart = {};
    View3DWindowYEnd = {};
    View3DWindowRects = {};
    View3DWindowIndex = 0;
    View3DXYZStart = {};
    View3DXYZIncrement = {};
    View3DWindowCutPosition = {};
    View3DWindowXScale = {};
    View3DWindowYScale = {};
    View3DCurrentCut = 0;
    View3DWindowsContinue = false;
    View3DWorkBitmap = QImage();
    View3DWindowWidth = View3DWindowHeight = 0;
    View3DZoomXFrom = View3DZoomXTo = View3DZoomYFrom = View3DZoomYTo = 0.0f;
    View3DClientWidth = View3DClientHeight = 0;

    View3DSlice.Release();
    View3DSliceWork.Release();
    View3DCutLabel.clear();
    View3DLastXPosition = View3DLastYPosition = View3DLastTimePosition = View3DLastPosition = 0.0;
    View3DCutThickness = 0.0;
    View3DPlotFileName.clear();
    View3DShowDepth = false;

    View3DFileNames = {};
    View3DChosenFileCount = View3DShownFileCount = 0;

    CubeValueMin = CubeValueMax = 0.0f;
    CubeCornerIndex = 0;
    View3DEffects = View3DEffectSettings{};
    BumpLightOffsetX = BumpLightOffsetY = 0.0f;
    DepthAxisSizeGuard = false;
}
