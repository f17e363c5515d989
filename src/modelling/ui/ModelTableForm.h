#pragma once
// The model table (form "ModelTableForm", caption "input of model parameters"): the points of
// the actual layer of the 2D model in an editable grid (StringGrid1), the parameters of objects
// in a second grid (StringGrid2), the random-layer and transition-zone settings of the layer,
// placing objects, taking parameters over into marked points, and the import and export of one
// layer's x-z points as text. The modelling window creates it on demand and owns it.
//
// Grid cells hold the title row and the row-number column like the rest: cell (0, c) is a
// column title, cell (r, 0) the number of row r.

#include "modelling/Model2D.h"

#include <QDialog>

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TModelTableForm;
class TRadioGroup;

inline TModelTableForm* ModelTableForm = nullptr;
// Point-grid rows marked for take over (element 0 unused).
inline std::array<bool, MaxLayerPoints + 1> TakeOverMarks{};
// False while the table fills the random-layer and transition-zone controls.
inline bool ModelTableEventsEnabled = true;

class TModelTableForm : public QDialog {
    Q_OBJECT
public:
    explicit TModelTableForm(QWidget* owner = nullptr);
    ~TModelTableForm() override;

    QGroupBox* ControlBox;
    QPushButton* TakeOverButton;
    QPushButton* UpdateButton;
    QPushButton* LoadFromAscii;
    QPushButton* StoreToAscii;
    QCheckBox* TakeOverAll;
    QCheckBox* EditGradients;
    QCheckBox* RandomLayer;
    QCheckBox* TransitionZoneBoolean;
    TRadioGroup* BoundaryOptionGroup; // hidden, never read
    QLineEdit* LowerLimitEdit;
    QLineEdit* UpperLimitEdit;
    QGroupBox* RandomGroupBox;
    QComboBox* RandomType;
    QComboBox* RandomSpatial;
    QComboBox* RandomVelocity;
    QLabel* RandomCorrYLabel;
    QLineEdit* RandomCorrX;
    QLineEdit* RandomCorrZ;
    QLineEdit* RandomCorrY;
    QLineEdit* RandomPar1;
    QLineEdit* RandomPar2;
    QLineEdit* RandomPar3;
    QLineEdit* RandomDensity;
    QLineEdit* RandomAverage;
    QCheckBox* RandomStart;
    QGroupBox* ObjectPanel;
    QTableWidget* StringGrid2;
    QLabel* LengthLabel;
    QLineEdit* LengthEdit;
    QLabel* WidthLabel;
    QLineEdit* WidthEdit;
    QLabel* SlopeLabel;
    QLineEdit* SlopeEdit;
    QLabel* CenterXLabel;
    QLineEdit* CenterXEdit;
    QLabel* CenterZLabel;
    QLineEdit* CenterZEdit;
    QPushButton* PlaceObject;
    QLineEdit* TransitionZoneEdit;
    // On a layer below the top while layer 1 has no value for the ray tracing yet: says so.
    QLabel* TopLayerNotice;
    QTableWidget* StringGrid1;

    void FormShow();
    void FormActivate();
    void ActualizeStringGrid1(bool resetMarks);
    void ActualizeStringGrid2();
    // Writes the point grid and the layer controls into GridLayer. Every filled row and every
    // random and transition edit is checked first: a cell that is no number is named with its
    // row and column and nothing changes (false).
    bool GetParametersFromStringGrid1(bool redraw);
    void StringGrid1MouseDown(int row, int column);
    void StringGrid2MouseDown(int row, int column);
    void UpdateButtonClick();
    // The focus entering RandomLayer takes the rows over, as "update model" does.
    void RandomLayerEnter();
    void TakeOverButtonClick();
    void PlaceObjectClick();
    void LoadFromAsciiClick();
    void StoreToAsciiClick();
    // The import and export of a named file; filter 1 "ascii xz" / "model x-z data", 2 "ascii
    // xyz" / "top xyz data". False after a message, the model unchanged.
    bool ImportLayer(const std::string& fileName, int filter);
    bool ExportLayer(const std::string& fileName, int filter);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads a row into a point (mode 1 point grid, 2 objects grid); false with `failure` set.
    bool ReadGridRowIntoPoint(const QTableWidget* grid, int row, int mode, ModelPointRecord& point,
                              std::string& failure) const;
    // Whether a point-grid row has a cell that is neither empty nor "-".
    bool GridRowHasValue(int row) const;
    void SetUpGrid1();
};

// Creates the table when needed (owned by the modelling window), shows it and fills it.
TModelTableForm& ShowModelTableForm();
// Installs the model operations' hooks that refresh the table.
void InstallModelTableHooks();
