#pragma once
// The gain-values window (caption "GainValues"): the gain table of the current header, eight
// points of time and gain in dB, edited in a grid. It changes the table in memory only;
// writing it into a header file is the caller's business. The caller creates a window for
// each showing, shows it modally and frees it (the instance made at start-up is never shown).

#include <QDialog>

class QPushButton;
class QTableWidget;

class TGainValuesMenu : public QDialog {
    Q_OBJECT
public:
    explicit TGainValuesMenu(QWidget* owner = nullptr);

    QTableWidget* StringGrid1;        // 3 columns, 9 rows; row 0 and column 0 fixed
    QPushButton* CancelGainValues;    // "CANCEL"
    QPushButton* EndGainValues;       // "END"

    void FormShow();
    // Fills the grid from the gain table: the headings, then per row r = 1..8 its number, the
    // time and the gain in general format with 7 significant digits.
    void FillGainGrid();
    // Takes the grid back into the gain table row by row: a row with an empty cell is
    // skipped; a cell that is no number ends the row's reading silently (a bad time keeps
    // both values, a bad gain keeps the old gain beside the new time). GainValueCount becomes
    // the last row read that holds a non-zero value.
    void ReadGainGrid();
    void EndGainValuesClick();
    void CancelGainValuesClick();
    // Esc closes the window.
    void FormKeyPress(int key);

    // The text of a cell ("" for an empty one) and a way to set it.
    std::string Cell(int column, int row) const;
    void SetCell(int column, int row, const std::string& text);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
