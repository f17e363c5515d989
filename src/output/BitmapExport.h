#pragma once
// Image exports: the "BITMAP" format (the whole profile drawn off screen at a chosen or
// automatic size, optionally resampled to the pixel grid first, saved as BMP, JPG, TIF or PCX
// with an optional world file) and the KML document of a time slice (one ground overlay, or one
// coloured icon placemark per sample). Outputs are written beside their names and renamed when
// complete.

#include <QImage>

#include <string>

// Options of the bitmap export (the export dialog's bitmap group).
inline bool BitmapAutoSizeChecked = true;          // "auto size"
inline bool BitmapAutoInterpolationChecked = true; // "auto interpolation"
inline int BitmapFormatItem = 0;                   // 0 bmp, 1 jpg, 2 tif, 3 pcx
inline bool TFWFileChecked = false;                // "georeferenced tfw"
inline bool ShowFileNameChecked = false;           // "show name"

// The KML options of the slice export (the 3D window's KML group), at their start values.
struct KmlSliceOptions {
    int CreateBox = 0;             // 0 "image overlay", 1 "create single icons"
    int LatitudeCoordinate = 0;    // 0 "x-coord", 1 "y-coord"
    bool UseTraceHeaderCoordinates = false;
    bool IgnoreZeroValues = true;
    int IconSize = 5;
    bool UtmToDegreeConversion = false;
    std::string UtmZone = "utm32n";
};
inline KmlSliceOptions KmlSlice;

// The traces of the file the last bitmap export drew (the resampled one when it resampled).
inline int BitmapDrawnTraceCount = 0;

void resetBitmapExportState();

// The six lines of a world file for a picture of width x height pixels whose data area starts
// `left` pixels from the left and `top` pixels from the top edge and is plotWidth x plotHeight.
// The picture reads as the screen shows the profile, time growing downwards: x is the profile
// position and y the time negated (y = -t), so that a map shows the first sample at the top.
std::string WorldFileText(int plotWidth, int plotHeight, int left = 0, int top = 0);
// The world file's name for a picture format (0 bmp, 1 jpg, 2 tif, 3 pcx): the picture's last
// four characters replaced by ".bpw" (BMP), ".jgw" (JPG) or ".tfw" (the others).
std::string WorldFileName(const std::string& pictureName, int format);

// A PCX file (version 5, 8 bits, three planes, run-length coded) of the picture.
std::string PcxBytes(const QImage& image);
// Saves the picture in the format (0 bmp, 1 jpg, 2 tif, 3 pcx) under the name, beside and
// renamed; with a world file (worldName not empty), the picture and the world file of the text
// worldText take their names together (CommitOutputWithCompanion). False (reported) when it fails.
bool SaveExportPicture(const QImage& image, int format, const std::string& name, const std::string& worldName = {},
                       const std::string& worldText = {});

// ExportBitmap for one input (header in the header state) to StepResultDataFilePath (its
// extension added by the format); BitmapXSize and BitmapYSize hold the picture's plot size
// afterwards. False (reported) when nothing was written; abandonAll is set when the size limit
// ends the whole export.
bool ExportBitmap(const std::string& inputFileName, bool& abandonAll);
// The picture's name: the name with the extension of the picture format (BitmapFormatItem)
// unless it ends in it already.
std::string BitmapOutputName(const std::string& name);

// WriteSliceKml: the KML document of the slice data file to StepResultDataFilePath.
bool WriteSliceKml(const std::string& sliceFileName, const std::string& pictureFileName);
