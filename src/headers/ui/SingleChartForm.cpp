#include "headers/ui/SingleChartForm.h"

#include "base/SharedState.h"
#include "display/MouseReadout.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormControls.h"
#include "headers/TraceHeaderTableCommands.h"
#include "headers/ui/TraceHeaderTabellaForm.h"
#include "platform/AnsiText.h"

#include <QApplication>
#include <QChart>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLineSeries>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// --- The chart control ----------------------------------------------------------------------------

TChartView::TChartView(QWidget* parent) : QChartView(parent)
{
    setMouseTracking(true);
    setRubberBand(QChartView::NoRubberBand);
}

QPointF TChartView::ValueAt(const QPoint& pixel) const
{
    const auto series = chart()->series();
    if (series.isEmpty()) return {};
    return chart()->mapToValue(chart()->mapFromScene(mapToScene(pixel)), series.front());
}

QPoint TChartView::PixelAt(const QPointF& value) const
{
    const auto series = chart()->series();
    if (series.isEmpty()) return {};
    return mapFromScene(chart()->mapToScene(chart()->mapToPosition(value, series.front())));
}

void TChartView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF v = ValueAt(event->position().toPoint());
    if (OnMouseMoveInChart) OnMouseMoveInChart(v.x(), v.y());
    QChartView::mouseMoveEvent(event);
}

void TChartView::mousePressEvent(QMouseEvent* event)
{
    const QPointF v = ValueAt(event->position().toPoint());
    if (OnMouseDown) OnMouseDown(event->button(), v.x(), v.y());
    event->accept();
}

void TChartView::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnClick) OnClick();
    event->accept();
}

// --- The window -------------------------------------------------------------------------------

TSingleChartForm::TSingleChartForm(TTraceHeaderTabellaForm* table) : QDialog(table), FTable(table)
{
    setObjectName(QStringLiteral("SingleChartForm"));
    setWindowTitle(QStringLiteral("view graph traceheader coordinate"));

    ActualChart = new TChartView(this);
    ActualChart->setObjectName(QStringLiteral("ActualChart"));
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(10, 20, 20, 40));
    chart->setBackgroundRoundness(0);
    ActualChart->setChart(chart);
    FLine = new QLineSeries(chart);
    FLine->setPen(QPen(Qt::black, 1));
    FFirstMarks = new QScatterSeries(chart);
    FFirstMarks->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    FFirstMarks->setMarkerSize(9);
    FFirstMarks->setColor(Qt::red);
    FSecondMarks = new QScatterSeries(chart);
    FSecondMarks->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    FSecondMarks->setMarkerSize(9);
    FSecondMarks->setColor(Qt::blue);
    FAxisX = new QValueAxis(chart);
    FAxisY = new QValueAxis(chart);
    for (QValueAxis* axis : {FAxisX, FAxisY}) {
        axis->setGridLineVisible(false);
        axis->setTickCount(5);
        axis->setLabelFormat(QStringLiteral("%.7g"));
    }
    chart->addSeries(FLine);
    chart->addSeries(FFirstMarks);
    chart->addSeries(FSecondMarks);
    chart->addAxis(FAxisX, Qt::AlignBottom);
    chart->addAxis(FAxisY, Qt::AlignLeft);
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(FAxisX);
        s->attachAxis(FAxisY);
    }
    ActualChart->OnMouseMoveInChart = [this](double x, double y) { ActualChartMouseMoveInChart(x, y); };
    ActualChart->OnMouseDown = [this](Qt::MouseButton b, double x, double y) { ActualChartMouseDown(b, x, y); };
    ActualChart->OnClick = [this] { ActualChartClick(); };

    ControlPanel = new QWidget(this);
    ControlPanel->setObjectName(QStringLiteral("ControlPanel"));
    auto* panel = new QHBoxLayout(ControlPanel);
    Replot = new TSpeedButton(QStringLiteral("Replot"), QStringLiteral("replot histograms with actual parameters"), 0,
                              ControlPanel);
    Replot->setText(QStringLiteral("replot"));
    SpeedButton7 =
        new TSpeedButton(QStringLiteral("SpeedButton7"), QStringLiteral("copy sum spectrum to clipboard"), 0, ControlPanel);
    SpeedButton7->setText(QStringLiteral("copy"));
    MouseCoordinates = NewLineEdit(ControlPanel, "MouseCoordinates");
    MouseCoordinates->setReadOnly(true);
    MouseCoordinates->setMinimumWidth(220);
    panel->addWidget(Replot);
    panel->addWidget(SpeedButton7);
    panel->addWidget(MouseCoordinates);

    CoordinatePanel = new QWidget(ControlPanel);
    CoordinatePanel->setObjectName(QStringLiteral("CoordinatePanel"));
    auto* coordinates = new QHBoxLayout(CoordinatePanel);
    coordinates->setContentsMargins(0, 0, 0, 0);
    Interpolate = new TSpeedButton(QStringLiteral("Interpolate"), QString(), 1, CoordinatePanel);
    Interpolate->setText(QStringLiteral("interpolate"));
    Interpolate->setAutoRaise(false);
    InterpolateGroupBox =
        NewRadioGroup(CoordinatePanel, "InterpolateGroupBox", "interpolate choice", {"first value", "sec. value"}, 2);
    InterpolateGroupBox->SetItemIndex(0);
    Smooth = NewButton(CoordinatePanel, "Smooth", "smooth");
    SmoothFactorValue = NewSpinEdit(CoordinatePanel, "SmoothFactorValue", 0, 1000, 4);
    coordinates->addWidget(Interpolate);
    coordinates->addWidget(InterpolateGroupBox);
    coordinates->addWidget(Smooth);
    coordinates->addWidget(NewLabel(CoordinatePanel, "SmoothFactorLabel", "factor f.smooth:"));
    coordinates->addWidget(SmoothFactorValue);
    panel->addWidget(CoordinatePanel);
    panel->addStretch();

    Replot->OnClick = [this](TSpeedButton*) { ReplotClick(); };
    SpeedButton7->OnClick = [this](TSpeedButton*) { SpeedButton7Click(); };
    connect(Smooth, &QPushButton::clicked, this, [this] { SmoothClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ActualChart, 1);
    layout->addWidget(ControlPanel);
    resize(760, 480);
}

double TSingleChartForm::GraphIncrement() { return TraceIncrement > 0 ? TraceIncrement : 1.0; }

void TSingleChartForm::FormShow(QObject* sender)
{
    // Only the analysis window's graph button opens the graph in its own mode; that window
    // does not exist here, so every opening is the table's.
    AnalysisGraphMode = sender != nullptr && sender->objectName() == QLatin1String("AnalysisGraphButton");
    CoordinatePanel->setVisible(!AnalysisGraphMode);
    setWindowTitle(AnalysisGraphMode ? QStringLiteral("view graph") : QStringLiteral("view graph traceheader coordinate"));
    FormResize();
}

// The chart takes the client height above the control panel: the window's layout keeps it so.
void TSingleChartForm::FormResize()
{
    if (layout()) layout()->activate();
}

void TSingleChartForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TSingleChartForm::drawPolyline(const QString& caption, const std::vector<QPointF>& points)
{
    ActualChart->chart()->setTitle(caption);
    double xmin = 0, xmax = 1, ymin = 0, ymax = 1;
    if (!points.empty()) {
        xmin = xmax = points.front().x();
        ymin = ymax = points.front().y();
        for (const QPointF& p : points) {
            xmin = std::min(xmin, p.x()), xmax = std::max(xmax, p.x());
            ymin = std::min(ymin, p.y()), ymax = std::max(ymax, p.y());
        }
    }
    // A constant column is a horizontal line inside a small range around it.
    if (xmax <= xmin) xmax = xmin + 1;
    if (ymax <= ymin) {
        const double pad = std::max(std::fabs(ymin) * 0.01, 1.0);
        ymin -= pad, ymax += pad;
    }
    FAxisX->setRange(xmin, xmax);
    FAxisY->setRange(ymin, ymax);
    FFirstMarks->clear();
    FSecondMarks->clear();
    QList<QPointF> list(points.begin(), points.end());
    FLine->replace(list);
    MouseCoordinates->clear();
}

void TSingleChartForm::ShowSingleChart()
{
    const int column = FTable ? FTable->EditColumn : 1;
    const int n = static_cast<int>(ColumnValues.size()) - 1;
    std::vector<QPointF> points;
    points.reserve(static_cast<std::size_t>(std::max(n, 0)));
    const double inc = GraphIncrement();
    for (int k = 1; k <= n; ++k) points.emplace_back((k - 1) * inc, ColumnValues[std::size_t(k)]);
    drawPolyline(QString::fromLatin1(column >= 0 && column < 12 ? TableColumnTitles[column] : ""), points);
}

void TSingleChartForm::ShowSingleChart01(int minX, int maxX, const QString& caption, const std::vector<float>& values,
                                         double deltaX)
{
    std::vector<QPointF> points;
    for (int k = std::max(minX, 0); k <= maxX && k < static_cast<int>(values.size()); ++k)
        points.emplace_back(k * deltaX, values[std::size_t(k)]);
    drawPolyline(caption, points);
}

void TSingleChartForm::ReplotClick()
{
    if (!AnalysisGraphMode) ShowSingleChart();
}

void TSingleChartForm::copyChart() { QApplication::clipboard()->setPixmap(ActualChart->grab()); }

void TSingleChartForm::ActualChartClick() { copyChart(); }

void TSingleChartForm::SpeedButton7Click()
{
    SpeedButton7->setDown(true);
    copyChart();
    SpeedButton7->setDown(false);
}

void TSingleChartForm::ActualChartMouseMoveInChart(double x, double y)
{
    MouseCoordinates->setText(
        AnsiToQString("x: " + GeneralNumberForm(x, 7) + "   y: " + GeneralNumberForm(y, 7)));
}

void TSingleChartForm::addMark(QScatterSeries* series, double x, double y) { series->append(x, y); }

void TSingleChartForm::ActualChartMouseDown(Qt::MouseButton, double x, double y)
{
    if (AnalysisGraphMode || !Interpolate->Down()) return;
    if (InterpolateGroupBox->ItemIndex() == 0) {
        X1 = x, Y1 = y;
        FFirstMarks->clear();
        addMark(FFirstMarks, x, y);
        InterpolateGroupBox->SetItemIndex(1);
        return;
    }
    X2 = x, Y2 = y;
    addMark(FSecondMarks, x, y);
    const int n = static_cast<int>(ColumnValues.size()) - 1;
    int first = 0, last = 0;
    // A second point in the same trace as the first, left of it or outside the traces writes
    // nothing.
    if (LineBetweenPicks(ColumnValues, n, GraphIncrement(), X1, Y1, X2, Y2, first, last) && FTable)
        FTable->SetGraphColumnValues(first, last, ColumnValues);
    InterpolateGroupBox->SetItemIndex(0);
    Interpolate->SetDown(false);
    ShowSingleChart();
}

void TSingleChartForm::SmoothClick()
{
    if (AnalysisGraphMode) return;
    const int h = std::max(SmoothFactorValue->value() / 2, 0);
    const int n = static_cast<int>(ColumnValues.size()) - 1;
    if (n < 2 * h + 1) return;
    SmoothValues(ColumnValues, n, h);
    if (FTable) FTable->SetGraphColumnValues(1, n, ColumnValues);
    ShowSingleChart();
}

void TSingleChartForm::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    if (!AnalysisGraphMode && FTable) FTable->SingleChartClosed(this);
}
