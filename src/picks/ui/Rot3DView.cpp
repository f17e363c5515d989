/*
 * Stores marks and lines in data coordinates and projects them anew at each paint, so a turned
 * view needs no new content. Render does the drawing for the screen, the image, the clipboard and
 * the printer alike, reading the public view settings as they stand at that moment. Changing a
 * setting or adding content therefore shows only after a repaint, which MakeVisible requests.
 * Mouse drags alter the view angles and tell the owner through callbacks. ColorScale and NumLab
 * are independent small widgets that repaint or relabel themselves when their values are set.
 */
#include "picks/ui/Rot3DView.h"

#include "platform/PrinterDevice.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// The combined matrix is built once, so the sines and cosines are not evaluated again for each
// point. The turn about x acts first and the one about z last; swapping them gives another view.
// With az = 90 alone, (1, 0, 0) becomes (0, 1, 0).
struct Rotation {
    double m[3][3];
    Rotation(double ax, double ay, double az)
    {
        const double d = M_PI / 180.0;
        const double ca = std::cos(ax * d), sa = std::sin(ax * d);
        const double cb = std::cos(ay * d), sb = std::sin(ay * d);
        const double cc = std::cos(az * d), sc = std::sin(az * d);
        const double Rx[3][3] = {{1, 0, 0}, {0, ca, -sa}, {0, sa, ca}};
        const double Ry[3][3] = {{cb, 0, sb}, {0, 1, 0}, {-sb, 0, cb}};
        const double Rz[3][3] = {{cc, -sc, 0}, {sc, cc, 0}, {0, 0, 1}};
        double t[3][3];
        Multiply(Ry, Rx, t);
        Multiply(Rz, t, m);
    }
    // r must be a different array from a and b, because its cells are written while the inputs are
    // still being read. This is why the constructor goes through t.
    static void Multiply(const double a[3][3], const double b[3][3], double r[3][3])
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    }
    // p and q must not be the same array: q[0] is written before p[0] is read for q[1].
    void Apply(const double p[3], double q[3]) const
    {
        for (int i = 0; i < 3; ++i) q[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2];
    }
};

} // namespace

Rot3DView::Rot3DView(QWidget* parent) : QWidget(parent)
{
    setObjectName("Rot3DView");
    // Qt no longer clears the background before painting, which relies on Render filling the whole
    // area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events also arrive with no button held, so OnMouseRotated is called for plain pointer
    // movement too.
    setMouseTracking(true);
    setMinimumSize(100, 100);
}

void Rot3DView::Clear()
{
    marks_.clear();
    lines_.clear();
    update();
}

// The mark keeps the colour set at this moment, so SetColorData has to come before it. No repaint
// is requested here, which keeps long series of marks cheap.
void Rot3DView::MarkAt(double x, double y, double z, int markCode) { marks_.push_back({x, y, z, colour_, markCode}); }

void Rot3DView::Line(double x1, double y1, double z1, double x2, double y2, double z2)
{
    lines_.push_back({x1, y1, z1, x2, y2, z2, colour_});
}

void Rot3DView::SetColorData(QColor colour) { colour_ = colour.rgb(); }

void Rot3DView::MakeVisible()
{
    show();
    update();
}

// With the default settings, no rotation and a 400 by 400 view, s = 0.8 * 400 / (1000 * 1.732) =
// 0.185, so the point (100, 0, 0) lands at about (218.5, 200).
QPointF Rot3DView::ProjectFor(double x, double y, double z, int width, int height, double* depth) const
{
    const Rotation r(AngleX, AngleY, AngleZ);
    const double p[3] = {(x - OriginX) * ScaleX, (y - OriginY) * ScaleY, (z - OriginZ) * ScaleZ};
    double q[3];
    r.Apply(p, q);
    if (depth) *depth = q[2];
    const double s = Magnification * std::min(width, height) / (BoundingBoxSize * std::sqrt(3.0));
    return {CentreX + s * q[0], CentreY - s * q[1]};
}

QPointF Rot3DView::Project(double x, double y, double z) const { return ProjectFor(x, y, z, width(), height()); }

// Later layers cover earlier ones: background, box, axes, lines, marks. There is no sorting by
// depth, so a mark is drawn over a line even when it lies behind it.
void Rot3DView::Render(QPainter& painter, int width, int height, double penScale) const
{
    painter.fillRect(QRect(0, 0, width, height), Qt::white);
    const Rotation r(AngleX, AngleY, AngleZ);
    // A box size of zero or less gives scale 0, which puts everything on the centre pixel instead
    // of dividing by zero.
    const double s =
        BoundingBoxSize > 0 ? Magnification * std::min(width, height) / (BoundingBoxSize * std::sqrt(3.0)) : 0.0;
    // A point of the scaled space (p) on the screen.
    auto screen = [&](const double p[3]) {
        double q[3];
        r.Apply(p, q);
        return QPointF(CentreX + s * q[0], CentreY - s * q[1]);
    };
    const double h = BoundingBoxSize / 2;
    QPen pen;
    pen.setWidthF(penScale);

    if (BoxWithFaces) {
        // The six faces; those facing away from the viewer are filled, the others drawn as
        // outlines in the hidden-line colour.
        for (int pass = 0; pass < 2; ++pass)
            for (int axis = 0; axis < 3; ++axis)
                for (int side = -1; side <= 1; side += 2) {
                    double n[3] = {0, 0, 0}, rn[3];
                    n[axis] = side;
                    r.Apply(n, rn);
                    // Pass 0 takes the back faces and pass 1 the front ones, so the outlines stay
                    // visible over the filled faces. Without rotation only the low z face has a
                    // negative rn[2]; the four side faces give 0 and count as front.
                    const bool back = rn[2] < 0;
                    if ((pass == 0) != back) continue;
                    // The two axes that span the face: axis 1 gives u = 2 and v = 0.
                    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                    const double corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
                    QPolygonF face;
                    for (const auto& c : corners) {
                        double p[3];
                        p[axis] = side * h, p[u] = c[0], p[v] = c[1];
                        face << screen(p);
                    }
                    pen.setColor(back ? FrameColour : HiddenLineColour);
                    painter.setPen(pen);
                    if (back) painter.setBrush(side < 0 ? LowFaceColour : HighFaceColour);
                    else painter.setBrush(Qt::NoBrush);
                    painter.drawPolygon(face);
                }
    }
    if (ShowAxes) {
        QFont font = painter.font();
        font.setPixelSize(std::max(6, int(std::lround(TextMarkSize * 1.5 * penScale))));
        painter.setFont(font);
        pen.setColor(FrameColour);
        painter.setPen(pen);
        const double start[3] = {-h, -h, -h};
        for (int a = 0; a < 3; ++a) {
            double end[3] = {-h, -h, -h};
            // The axis length is in scaled space, independent of ScaleX to ScaleZ. By default an
            // axis runs from -500 to 400.
            end[a] += AxisSize;
            const QPointF e = screen(end);
            painter.drawLine(screen(start), e);
            painter.drawText(e + QPointF(2 * penScale, -2 * penScale), QString::fromStdString(AxisNames[std::size_t(a)]));
        }
    }
    // Same mapping as ProjectFor, but it reuses the matrix and scale computed above for the whole
    // drawing.
    auto project = [&](double x, double y, double z) {
        const double p[3] = {(x - OriginX) * ScaleX, (y - OriginY) * ScaleY, (z - OriginZ) * ScaleZ};
        return screen(p);
    };
    for (const Segment& l : lines_) {
        pen.setColor(QColor::fromRgb(l.colour));
        painter.setPen(pen);
        painter.drawLine(project(l.x1, l.y1, l.z1), project(l.x2, l.y2, l.z2));
    }
    // Marks, drawn in runs of one colour.
    painter.setPen(Qt::NoPen);
    std::vector<QRectF> rects;
    QRgb current = marks_.empty() ? 0 : marks_.front().colour;
    // One drawRects call per run is much cheaper than a call per mark, and keeping the insertion
    // order lets later marks cover earlier ones.
    auto flush = [&] {
        if (rects.empty()) return;
        painter.setBrush(QColor::fromRgb(current));
        painter.drawRects(rects.data(), int(rects.size()));
        rects.clear();
    };
    rects.reserve(std::min<std::size_t>(marks_.size(), 65536));
    for (const Mark& m : marks_) {
        if (m.colour != current) {
            // The collected run must be drawn before current changes, since flush paints with
            // current.
            flush();
            current = m.colour;
        }
        const QPointF c = project(m.x, m.y, m.z);
        const int radius = m.code >= 7 && m.code <= 9 ? m.code - 6 : 0;
        const double size = (2 * radius + 1) * penScale;
        // Rounding to whole pixels keeps the squares sharp. At penScale 1 a code 8 mark at x =
        // 10.6 rounds to 11, starts at 9 and is 5 wide, so it covers pixels 9 to 13.
        const double x = std::floor(c.x() + 0.5) - radius * penScale, y = std::floor(c.y() + 0.5) - radius * penScale;
        rects.emplace_back(x, y, size, size);
        // Limits the buffer for long runs; the colour is unchanged, so the run simply continues.
        if (rects.size() >= 65536) flush();
    }
    flush();
}

void Rot3DView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Render(painter, width(), height());
}

QImage Rot3DView::Image() const
{
    // A QImage without width or height is null and cannot be painted on, hence the minimum of one
    // pixel.
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    QPainter painter(&image);
    Render(painter, image.width(), image.height());
    return image;
}

void Rot3DView::CopyToClipboard() const { QApplication::clipboard()->setImage(Image()); }

bool Rot3DView::PrintIt(double PrintScale) const
{
    PrinterPageMetrics metrics;
    if (!Printer().Metrics(metrics)) return false;
    QPainter* painter = Printer().BeginJob();
    if (!painter) return false;
    // Printer pixels per view pixel: 600 dpi at PrintScale 1 gives 6.25. A scale of zero or less
    // counts as 1.
    const double f = (PrintScale > 0 ? PrintScale : 1.0) * metrics.DpiX / 96.0;
    painter->save();
    painter->translate(metrics.Printable.topLeft());
    // Scaling after the translation keeps the page offset in printer pixels. Render then works in
    // widget pixels, the unit CentreX and CentreY are given in.
    painter->scale(f, f);
    painter->setClipRect(QRect(0, 0, width(), height()));
    Render(*painter, width(), height());
    painter->restore();
    return Printer().EndJob();
}

void Rot3DView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The centre is not moved here, so the owner can adapt CentreX and CentreY in this callback.
    if (OnResized) OnResized();
}

void Rot3DView::mousePressEvent(QMouseEvent* event)
{
    if (MouseRotationAxes <= 0) return;
    rotating_ = true;
    button_ = event->button();
    last_ = event->position().toPoint();
}

void Rot3DView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (rotating_) {
        const QPoint d = p - last_;
        if (button_ == Qt::RightButton && MouseRotationAxes >= 3) {
            // Half a degree per pixel: a drag of 20 pixels adds 10 degrees. With fewer than three
            // axes the right button turns about x and y like the others.
            AngleZ += d.x() * 0.5;
        } else {
            AngleY += d.x() * 0.5;
            AngleX += d.y() * 0.5;
        }
        last_ = p;
        update();
    }
    // Called whether or not a drag is running; MouseRotating tells the receiver which.
    if (OnMouseRotated) OnMouseRotated();
}

void Rot3DView::mouseReleaseEvent(QMouseEvent*)
{
    rotating_ = false;
    button_ = Qt::NoButton;
}

// --- ColorScale ------------------------------------------------------------------------------

ColorScale::ColorScale(QWidget* parent) : QWidget(parent) { setObjectName("ColorScale"); }

void ColorScale::SetColours(const std::vector<QColor>& colours)
{
    colours_ = colours;
    update();
}

void ColorScale::SetRange(double min, double max)
{
    min_ = min, max_ = max;
    update();
}

QColor ColorScale::ColourAt(double value) const
{
    if (colours_.empty()) return Qt::black;
    if (colours_.size() == 1 || !(max_ > min_)) return colours_.front();
    const double t = std::clamp((value - min_) / (max_ - min_), 0.0, 1.0) * double(colours_.size() - 1);
    const std::size_t i = std::min(static_cast<std::size_t>(t), colours_.size() - 2);
    const double f = t - double(i);
    const QColor a = colours_[i], b = colours_[i + 1];
    return QColor::fromRgbF(float(a.redF() + f * (b.redF() - a.redF())), float(a.greenF() + f * (b.greenF() - a.greenF())),
                            float(a.blueF() + f * (b.blueF() - a.blueF())));
}

void ColorScale::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const int w = std::max(1, width() - MarginLeft - MarginRight);
    const int top = 6, bottom = height() - 6;
    for (int y = top; y <= bottom; ++y) {
        // The top row stands for the maximum. The divisor is at least 1, for a widget so low that
        // only one row remains.
        const double value = max_ - (max_ - min_) * (y - top) / std::max(1, bottom - top);
        painter.setPen(ColourAt(value));
        painter.drawLine(MarginLeft, y, MarginLeft + w - 1, y);
    }
    painter.setPen(Qt::black);
    for (int k = 0; k <= 2; ++k) {
        const int y = top + (bottom - top) * k / 2;
        const double value = max_ - (max_ - min_) * k / 2.0;
        painter.drawText(MarginLeft + w + 2, y + 4, QString::number(value, 'g', 4));
    }
}

// --- NumLab ----------------------------------------------------------------------------------

NumLab::NumLab(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption)
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(this);
    l->addWidget(label_);
    // Must follow the creation of label_, which SetValue writes to.
    SetValue(0);
}

void NumLab::SetValue(double value)
{
    value_ = value;
    label_->setText(Text());
}

QString NumLab::Text() const { return caption_ + " " + QString::number(value_, 'g', 6); }
