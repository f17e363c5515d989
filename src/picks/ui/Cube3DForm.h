#pragma once
// The 3D cube view "Cube3DForm": a stay-on-top window around a rotatable point view that shows
// the samples of the loaded 3D volume above a threshold, pick positions, the shot and receiver
// positions of a data file, tomography rays with a velocity legend, and the hodogram of a
// three-component recording, with controls for the view angles, magnification, mark size,
// threshold, polarity, distortion, printing and copying.

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QToolButton;
class Rot3DView;
class ColorScale;
class NumLab;
class TRadioGroup;

class TCube3DForm : public QWidget {
    Q_OBJECT
public:
    explicit TCube3DForm(QWidget* parent = nullptr);
    ~TCube3DForm() override;

    Rot3DView* Rot3D;
    QWidget* RightPanel;
    TRadioGroup* DataRadioGroup;
    QPushButton* LoadButton;
    QPushButton* ClearButton;
    QWidget* ThresholdPanel;
    QSpinBox* SpinEdit1;
    TRadioGroup* PolarityBox;
    QLineEdit* MaxNumberOfPointsEdit;
    TRadioGroup* ColorRadioGroup;
    QWidget* BottomPanel;
    QScrollBar* SBAngX;
    QScrollBar* SBAngY;
    QScrollBar* SBAngZ;
    NumLab* NLabAlpha;
    NumLab* NLabBeta;
    NumLab* NLabGamma;
    NumLab* NrOfPointsFound;
    QComboBox* MarkSizeBox;
    QLineEdit* PrintScaleEdit;
    QSpinBox* SpinEdit2;
    TRadioGroup* NoXYDistortion;
    QWidget* BoreholePanel;
    QPushButton* PrintButton;
    QToolButton* SpeedButton0;
    ColorScale* RayLegend = nullptr; // made on the first ray plot

    // What the tomography window would give the ray plot (it is never created here).
    std::string RayFileName;
    bool ShowRayColours = false;
    double RayLowVelocity = 0, RayHighVelocity = 0;
    int RayTimeUnitIndex = 0;
    // Told when the window closes (the trace-header table releases its button).
    std::function<void()> OnClosed;

    void FormShow();
    void FormResize();
    void SBAngXChange();
    void SBAngYChange();
    void SBAngZChange();
    void SpinEdit2Change();
    void SpeedButton0Click();
    void PrintButtonClick();
    void ClearDataClick();
    void LoadDataClick();
    void DataRadioGroupClick();
    void NoXYDistortionClick();
    // The mark code of MarkSizeBox: 1 "very small", else the item index + 6.
    int MarkCode() const;

    // The data plots.
    void PlotXYZCoordinatesOfSourceAndReceiverInto3DCube(const std::string& InputDatafile);
    void PlotXYZCoordinatesOfBoreholeANDKSMigData(const std::string& BoreholeDataFile, const std::string& KSMigDAtaFile);
    void PlotTomographyRaysInto3DCube(const std::string& InputDatafile, bool ShowRayColors);
    // Alignment: 0 the window starts at ActTime, 1 centred on it, 2 ends at it.
    void PlotHodogramAndTracesInto3DCube(const std::string& InputDatafile, double HodogramWindow, double ActTime,
                                         int& ActTraceNumber, int Alignment, int Actcomp);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AnglesToReadouts();
    void StartPlot(int& markCode, double origin);
    void FinishPlot();
    // Empties the view, marks the points (view order) in their colours, shows the count.
    void PlotMarks(const std::vector<struct CubeMark>& marks, double origin);
    bool updatingBars_ = false;
    // True while a load runs: the events it lets run do not start another one.
    bool loading_ = false;
    // The file whose trace headers were last said to hold no positions.
    std::string noPositionsNoticed_;
};

// The window while it exists.
inline TCube3DForm* Cube3DForm = nullptr;
