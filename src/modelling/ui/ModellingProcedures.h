#pragma once
// The procedures of the modelling window. Each works on ModellingForm and does nothing while
// the window does not exist.

#include <string>

class QLineEdit;

// --- Codes and texts of the combo boxes --------------------------------------------------
// Direction 1 reads the box's text into the code; any other direction writes the code's text.
void TransferModelType(int& code, int direction);
void TransferSourceType(int& code, int direction);
void TransferSignalType(int& code, int direction);
void TransferBoundaryCondition(int& code, int direction);
void TransferOutputType(int& code, int direction);
// Computes the critical values and writes the labels of "calc. critical values".
void ShowCriticalValues();

// --- Parameters and controls -------------------------------------------------------------
// Fills the controls from the model header, FDParameters, TomographyParameters and
// RayParameters, and sets which controls are enabled and visible.
void ParametersToControls();
// Reads the controls back. Every edit is checked first: an edit whose text is no number is
// named in an error message and nothing changes (false).
bool ControlsToParameters();
// A real as the controls show it: general format with 7 significant digits, or more where
// 7 would not read back to the same value.
std::string ModellingRealText(float value);

// The travel-time display settings (TravelTimeDisplay) from the window's controls.
void ReadTravelTimeDisplay();

// --- Redraw ---------------------------------------------------------------------------
// The redraw of the window: check removes points outside the model area (reported), show
// table shows the model table, tomography rays draws the tomography ray file, new bitmap
// gives the model image a new blank picture.
void RedrawModellingWindow(bool check, bool showTable, bool tomographyRays, bool newBitmap);
// The raster file of file slot 7 as the background of the model image.
void DrawRasterBackground();
// Plots file slot k into the model image with the profile plot, and its isolines.
void PlotRasterIntoModelImage(int slot);

// --- Model files ----------------------------------------------------------------------
// What the window does after a model file was read as the current model.
void ShowLoadedModel();
// Writes the current model (followed by FDParameters unless the "old format" item is
// checked), the .FDR file beside it and MODEL/<name>.TOR. False after a message.
bool SaveCurrentModel(const std::string& fileName);

// --- Print preview ----------------------------------------------------------------------
// While no other picture source is installed, the print preview takes the picture of the
// modelling window (PrintSourceWindow 4) and of the travel-time analysis window (5) from their
// clipboard copies. Install when a window is created; removed when neither exists.
void InstallModellingPreviewPictures();
void RemoveModellingPreviewPictures();
