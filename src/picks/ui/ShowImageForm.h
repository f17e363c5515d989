#pragma once
// The section image view (caption "ShowImageForm"): one profile of file slot 6 as an image,
// the line last chosen on the line map, the filtered fk section of the fk filter or a velocity
// file. A profile along Y is shown turned by 90 degrees, so that it lies along its line.

#include <QDialog>
#include <QSize>

#include <string>

class QLabel;
class QLineEdit;
class QScrollArea;
class TImage;

class TShowImageForm : public QDialog {
    Q_OBJECT
public:
    explicit TShowImageForm(QWidget* owner = nullptr);
    ~TShowImageForm() override;

    QLineEdit* PlotscaleEdit;
    QLabel* Label1;
    QScrollArea* ScrollBox1;
    TImage* Image1;

    int ViewMode = 0;        // 8: the line map's choice; 4: a velocity file
    bool RedrawEnabled = true;
    QSize LastSize;
    float PlotScaleFactor = 1.0f; // PlotscaleEdit: multiplies the colour scale or wiggle size of the plot

    // Replots slot 6 when enabled, visible, with a file, and resized or forced.
    void Redraw(bool force);
    // Turns the plotted image by 90 degrees for a profile along Y and fits the window to it.
    void Rotate(bool fromSelf);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The view while it exists.
inline TShowImageForm* SectionImageView = nullptr;

// The view, created when needed (owned by owner).
TShowImageForm* EnsureSectionImageView(QWidget* owner = nullptr);
void SectionImageViewRedraw(TShowImageForm* view, bool force);
void SectionImageViewRotate(TShowImageForm* view, bool fromSelf);
// Shows the last chosen line of the line map, placed along it on the map (mapLeft, mapTop: the
// screen position of the map image's top left).
void ShowChosenLineSection(int mapLeft, int mapTop);
// ShowVelocityFile2D: a velocity raster in the view (caption "2D-velocity file", view mode 4).
void ShowVelocityFile2D(int showMode, const std::string& fileName);
// The fk filter's "filtered fk-section": the rewritten amplitude image in the view.
void ShowFilteredFkSection(const std::string& fileName);
// Closes and frees the view.
void CloseSectionImageView();
// The filtered fk section and the velocity file reach the view through the engine's hook.
void InstallSectionImageViewHooks();
