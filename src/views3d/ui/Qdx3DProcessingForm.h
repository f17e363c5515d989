#pragma once
// The 3D processing options window (form "Qdx3DProcessingForm", caption "3D-processing"): the
// preparation of the primary file (GroupBox1) and of the secondary file (GroupBox2), the
// overlay rule, the squared values and the slice filters of a secondary volume. Shown modally
// by the file choice; when it closes its controls go into Volume3DPreparation and
// Qdx3DProcessingOptions, which the load reads.

#include <QDialog>

#include <functional>

class QCheckBox;
class QDialogButtonBox;
class QFrame;
class QGroupBox;
class TRadioGroup;

class TQdx3DProcessingForm : public QDialog {
    Q_OBJECT
public:
    explicit TQdx3DProcessingForm(QWidget* owner = nullptr);

    QGroupBox* GroupBox1;             // primary file
    TRadioGroup* PrimaryPreparation;  // "none", "absolute values", "envelope", "overlay", "3D-project/reconstr."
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
};

// Shows the window modally with its two groups as asked (the window is made on first use and
// kept). Tests replace it: the replacement sets what the user would choose.
inline std::function<void(QWidget* owner, bool primaryGroup, bool secondaryGroup)> Show3DProcessingForm;
void Show3DProcessingFormModal(QWidget* owner, bool primaryGroup, bool secondaryGroup);
