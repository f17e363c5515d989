#pragma once
// Small controls that the program's windows share: a memo with line access, an image that
// holds its own picture, a radio group with an item index, and a speed button that stays
// down within its group.

#include <QGroupBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QRadioButton;

// A multi-line text whose lines are reached by index (0-based). An empty memo has no line.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

    int LineCount() const;
    std::string Line(int index) const; // "" for an index outside the lines
    void AddLine(const std::string& text);
    // Removes line `index` with its line break; nothing happens for an index outside the lines.
    void DeleteLine(int index);
    void ClearLines();
    std::vector<std::string> Lines() const;

private:
    // An empty document holds no line, or one empty line when that was added.
    bool FOneBlankLine = false;
};

// An image control: a picture of its own that is drawn at the control's top left (or
// stretched over it), and the three mouse handlers of the plot boxes.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    QImage& Picture() { return FPicture; }
    const QImage& Picture() const { return FPicture; }
    void SetPicture(const QImage& picture);
    // A new white picture of the given size (at least 0 x 0).
    void NewBlankPicture(int w, int h);

    bool Stretch = false;

    std::function<void(TImage* sender, Qt::MouseButton button, int x, int y)> OnMouseDown;
    std::function<void(TImage* sender, int x, int y)> OnMouseMove;
    std::function<void(TImage* sender, Qt::MouseButton button, int x, int y)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage FPicture;
};

// A group box of radio buttons in `columns` columns; ItemIndex is the checked one (-1: none).
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr, int columns = 1);

    int ItemIndex() const;
    void SetItemIndex(int index);
    int ItemCount() const { return static_cast<int>(FButtons.size()); }
    QRadioButton* Item(int index) const { return FButtons.at(static_cast<std::size_t>(index)); }

signals:
    void ItemIndexChanged(int index);

private:
    QButtonGroup* FGroup;
    std::vector<QRadioButton*> FButtons;
};

// A tool-bar button. With a GroupIndex above 0 it can stay down, and of the buttons of one
// group under the same parent at most one is down; all may be up. A click toggles it.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    TSpeedButton(const QString& objectName, const QString& hint, int groupIndex, QWidget* parent = nullptr);

    int GroupIndex() const { return FGroupIndex; }
    bool Down() const { return isChecked(); }
    // Puts the button down (releasing the others of its group) or up.
    void SetDown(bool down);

    // Runs on a click, after the button's down state has followed the click.
    std::function<void(TSpeedButton* sender)> OnClick;

private:
    int FGroupIndex;
};
