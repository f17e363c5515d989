#pragma once
// A rotatable 3D point view: coloured marks of four sizes and lines inside a bounding box with
// named axes, turned by three view angles, drawn orthographically with QPainter; mouse
// rotation, copying to the clipboard and printing.
//
// Projection (what the tests compute by hand). A point (x, y, z) becomes
//   p = ((x - OriginX) ScaleX, (y - OriginY) ScaleY, (z - OriginZ) ScaleZ),
//   q = Rz(AngleZ) Ry(AngleY) Rx(AngleX) p,
// with the rotations about the axes by the angles in degrees,
//   Rx(a) = [1 0 0; 0 cos a -sin a; 0 sin a cos a], Ry(b) = [cos b 0 sin b; 0 1 0; -sin b 0 cos b],
//   Rz(c) = [cos c -sin c 0; sin c cos c 0; 0 0 1],
// and lands on the pixel (CentreX + s q.x, CentreY - s q.y) with s = Magnification
// min(width, height) / (BoundingBoxSize sqrt(3)), so that the turned box fits the view at
// magnification 1; q.z points towards the viewer. The bounding box is the
// cube of side BoundingBoxSize about the origin of p; the axes start at its lowest corner and
// are AxisSize long. A mark of code 1 is one pixel; codes 7, 8 and 9 are squares of 3, 5 and 7
// pixels centred on the point.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

class Rot3DView : public QWidget {
    Q_OBJECT
public:
    explicit Rot3DView(QWidget* parent = nullptr);

    // Content.
    void Clear();
    void MarkAt(double x, double y, double z, int markCode);
    void Line(double x1, double y1, double z1, double x2, double y2, double z2);
    void SetColorData(QColor colour); // colour of the following marks and lines
    void MakeVisible();                // repaints with the marks set so far
    int MarkCount() const { return static_cast<int>(marks_.size()); }
    int LineCount() const { return static_cast<int>(lines_.size()); }

    // View settings.
    double AngleX = 0, AngleY = 0, AngleZ = 0;
    double BoundingBoxSize = 1000;
    double AxisSize = 900;
    std::array<std::string, 3> AxisNames{"X", "Y", "Z"};
    bool ShowAxes = true;
    bool BoxWithFaces = true;
    int TextMarkSize = 8;
    double CentreX = 200, CentreY = 200;
    double OriginX = 0, OriginY = 0, OriginZ = 0;
    double ScaleX = 1, ScaleY = 1, ScaleZ = 1;
    double Magnification = 0.8;
    QColor FrameColour{64, 64, 64};
    QColor HiddenLineColour{176, 176, 176};
    QColor LowFaceColour{192, 192, 192};
    QColor HighFaceColour{238, 238, 238};
    // Number of axes the mouse turns the view about (0: none, 2: x and y, 3: also z with the
    // right button).
    int MouseRotationAxes = 0;
    // Told after the mouse turned the view, and after the view changed its size.
    std::function<void()> OnMouseRotated;
    std::function<void()> OnResized;
    bool MouseRotating() const { return rotating_; }

    // The pixel of a point (the projection above), for this widget's size.
    QPointF Project(double x, double y, double z) const;

    // Draws everything into a painter of the given size (screen, image, printer), with a
    // factor on the mark sizes and pens.
    void Render(QPainter& painter, int width, int height, double penScale = 1.0) const;
    QImage Image() const;
    void CopyToClipboard() const;
    // Prints the view on the current printer, PrintScale times the screen size (in the
    // printer's pixels per screen pixel at 96 dpi). False when the job could not run.
    bool PrintIt(double PrintScale) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Mark {
        double x, y, z;
        QRgb colour;
        int code;
    };
    struct Segment {
        double x1, y1, z1, x2, y2, z2;
        QRgb colour;
    };
    QPointF ProjectFor(double x, double y, double z, int width, int height, double* depth = nullptr) const;
    std::vector<Mark> marks_;
    std::vector<Segment> lines_;
    QRgb colour_ = qRgb(0, 0, 255);
    bool rotating_ = false;
    QPoint last_;
    Qt::MouseButton button_ = Qt::NoButton;
};

// A vertical colour legend: colours interpolated from a list over the range Min..Max, with
// labels at the top, middle and bottom.
class ColorScale : public QWidget {
    Q_OBJECT
public:
    explicit ColorScale(QWidget* parent = nullptr);
    void SetColours(const std::vector<QColor>& colours);
    void SetRange(double min, double max);
    double Min() const { return min_; }
    double Max() const { return max_; }
    int MarginLeft = 4, MarginRight = 40;
    // The colour at a value (interpolated over the list).
    QColor ColourAt(double value) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QColor> colours_;
    double min_ = 0, max_ = 1;
};

// A label that shows a caption and a number.
class NumLab : public QWidget {
    Q_OBJECT
public:
    NumLab(const QString& caption, QWidget* parent = nullptr);
    void SetValue(double value);
    double Value() const { return value_; }
    QString Text() const;

private:
    QString caption_;
    double value_ = 0;
    class QLabel* label_;
};
