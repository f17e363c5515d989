#pragma once
// The 3D processing options window (form "Qdx3DProcessingForm", caption "3D-processing"): the
// preparation of the primary file (GroupBox1) and of the secondary file (GroupBox2), the
// overlay rule, the squared values and the slice filters of a secondary volume. Shown modally
// by the file choice; when it closes its controls go into Volume3DPreparation and
// Qdx3DProcessingOptions, which the load reads.

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QDialogButtonBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class TRadioGroup;
struct Volume3DProjectionSettingsRecord;

class TQdx3DProcessingForm : public QDialog {
    Q_OBJECT
public:
    explicit TQdx3DProcessingForm(QWidget* owner = nullptr);

    QGroupBox* GroupBox1;             // primary file
    TRadioGroup* PrimaryPreparation;  // "none", "absolute values", "envelope", "overlay", "3D-project/reconstr."
    // The settings of "3D-project/reconstr.", open while it is chosen: the cell size in
    // wavelengths, the projections, the nominal frequency, the velocity and the thresholds of
    // the time and the lateral projections (the values the step of that name reads as type,
    // p1, p4, p5, p6 and p7).
    QFrame* ProjectionFilter3DPanel;
    QSpinBox* ProjectionFilter3DCellSize;
    TRadioGroup* ProjectionFilter3DGroupBox; // "all three", "x,y", "x,time", "y,time"
    QLineEdit* ProjectionFilter3DFrequency;
    QLineEdit* ProjectionFilter3DVelocity;
    QLineEdit* ProjectionFilter3DTimeThreshold;
    QLineEdit* ProjectionFilter3DLateralThreshold;
    QGroupBox* GroupBox2;             // secondary file
    TRadioGroup* SecondaryPreparation; // "none", "absolute values", "envelope", "overlay"
    QCheckBox* OverlayUseAlwaysMaxValue;
    QCheckBox* SquareAmplitudes;
    QCheckBox* SquareAmplitudesUseMean;
    QFrame* Panel6;
    QCheckBox* MedianFilter;
    QCheckBox* DilationErosionFilter;
    QCheckBox* SharpenEdges;
    TRadioGroup* FilterSize;
    TRadioGroup* SharpenEdgesStrength;
    QDialogButtonBox* Buttons;

    // The controls from Volume3DPreparation and Qdx3DProcessingOptions, and back.
    void FormShow();
    void FormClose();
    // OK: with "3D-project/reconstr." chosen its settings must be numbers, the frequency and the
    // velocity above 0; otherwise the window says which and stays open.
    void OkClick();

private:
    // The settings of the panel, or the message that names the first one that does not do.
    bool ReadProjectionSettings(Volume3DProjectionSettingsRecord& settings, std::string& message) const;
};

// Shows the window modally with its two groups as asked (the window is made on first use and
// kept). Tests replace it: the replacement sets what the user would choose.
inline std::function<void(QWidget* owner, bool primaryGroup, bool secondaryGroup)> Show3DProcessingForm;
void Show3DProcessingFormModal(QWidget* owner, bool primaryGroup, bool secondaryGroup);
