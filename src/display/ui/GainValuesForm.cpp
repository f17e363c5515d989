/*
 * Edits a table of eight time and gain pairs in a grid and takes the cells back only on END.
 * GainValues is one flat shared array: row r keeps its time at index r and its gain at r + 8, so
 * row 3 uses 3 and 11, and index 0 is not touched here. Each showing refills the grid from that
 * array through showEvent, which replaces whatever CANCEL or Escape left in the cells. END parses
 * the cells into the array before closing.
 */
#include "display/ui/GainValuesForm.h"

#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/ui/DialogControls.h"
#include "platform/AnsiText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {
constexpr int GainPoints = 8;

// A cell's number within the single range; false (value unchanged) for any other text.
bool readCell(const std::string& text, float& value)
{
    double v = 0;
    // The range is checked on the double before narrowing, since converting a value beyond the
    // float range is undefined; 1e39 is refused here.
    if (!TryTextToFloat(text, DecimalSeparator, v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
    value = float(v);
    return true;
}
} // namespace

TGainValuesMenu::TGainValuesMenu(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("GainValuesMenu"));
    setWindowTitle(QStringLiteral("GainValues"));
    resize(363, 336);

    StringGrid1 = new QTableWidget(GainPoints + 1, 3, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->horizontalHeader()->setVisible(false);
    StringGrid1->verticalHeader()->setVisible(false);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(60);
    StringGrid1->verticalHeader()->setDefaultSectionSize(24);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    CancelGainValues = new QPushButton(QStringLiteral("CANCEL"), this);
    CancelGainValues->setObjectName(QStringLiteral("CancelGainValues"));
    EndGainValues = new QPushButton(QStringLiteral("END"), this);
    EndGainValues->setObjectName(QStringLiteral("EndGainValues"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StringGrid1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CancelGainValues);
    buttons->addWidget(EndGainValues);
    layout->addLayout(buttons);

    connect(CancelGainValues, &QPushButton::clicked, this, [this] { CancelGainValuesClick(); });
    connect(EndGainValues, &QPushButton::clicked, this, [this] { EndGainValuesClick(); });
}

std::string TGainValuesMenu::Cell(int column, int row) const
{
    const QTableWidgetItem* item = StringGrid1->item(row, column);
    return item ? QStringToAnsi(item->text()) : std::string();
}

void TGainValuesMenu::SetCell(int column, int row, const std::string& text)
{
    QTableWidgetItem* item = StringGrid1->item(row, column);
    // An item is created the first time its cell is set and then belongs to the grid; later fills
    // reuse it.
    if (!item) {
        item = new QTableWidgetItem;
        StringGrid1->setItem(row, column, item);
    }
    item->setText(AnsiToQString(text));
    // The heading row and the point numbers are fixed.
    if (row == 0 || column == 0) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
}

void TGainValuesMenu::FillGainGrid()
{
    StringGrid1->setRowCount(GainPoints + 1);
    SetCell(0, 0, "");
    // Rebuilt at each fill, so the heading follows the current TimeDimension.
    SetCell(1, 0, "time(" + TimeDimension + ")");
    SetCell(2, 0, "gain (db)");
    for (int r = 1; r <= GainPoints; ++r) {
        SetCell(0, r, std::to_string(r));
        SetCell(1, r, EditNumberText(GainValues[std::size_t(r)]));
        SetCell(2, r, EditNumberText(GainValues[std::size_t(r + GainPoints)]));
    }
}

void TGainValuesMenu::ReadGainGrid()
{
    for (int r = 1; r <= GainPoints; ++r) {
        const std::string timeText = Cell(1, r), gainText = Cell(2, r);
        if (timeText.empty() || gainText.empty()) continue;
        float& time = GainValues[std::size_t(r)];
        float& gain = GainValues[std::size_t(r + GainPoints)];
        // Both references write straight into the table. With "0.5" and "abc" in row 3, index 3
        // takes 0.5 and index 11 keeps its old gain.
        if (readCell(timeText, time)) readCell(gainText, gain);
        // The stored numbers are tested, not the texts, and the rows run upwards, so non-zero rows
        // 1, 2 and 5 give a count of 5.
        if (time != 0.0f || gain != 0.0f) GainValueCount = r;
    }
}

void TGainValuesMenu::FormShow() { FillGainGrid(); }

void TGainValuesMenu::EndGainValuesClick()
{
    ReadGainGrid();
    close();
}

void TGainValuesMenu::CancelGainValuesClick() { close(); }

void TGainValuesMenu::FormKeyPress(int key)
{
    if (key == Qt::Key_Escape) close();
}

void TGainValuesMenu::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TGainValuesMenu::keyPressEvent(QKeyEvent* event)
{
    // Escape is caught before QDialog's own handling, which would call reject().
    if (event->key() == Qt::Key_Escape) {
        FormKeyPress(Qt::Key_Escape);
        return;
    }
    QDialog::keyPressEvent(event);
}
