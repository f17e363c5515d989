/*
 * Draws a vertical axis labelled in depth beside a plot whose vertical scale is time, so that
 * evenly spaced depths may land at uneven pixel distances. A velocity model is turned into one
 * velocity per sample, the depths at both window ends follow from these, and each tick depth is
 * then converted back to a time and from there to a pixel. The layout is computed apart from the
 * painting, which only places the finished offsets. Sample arrays count from 1 and leave index 0
 * unused.
 */
#include "display/DepthAxis.h"
#include "base/ProjectDirectory.h"

#include "base/SharedState.h"
#include "base/Units.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "platform/FileDialogs.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Bounds the tick loop when the step is tiny compared with the depth range.
constexpr int MaxMajorTicks = 10000;

double sampleTime(int i) { return StartTime + (i - 1) * double(TimeIncrement); }

// Finds the time at which the model reaches a depth: the time of the first sample whose
// depth is at least the target, or of the last sample when none is. The running maximum of
// the sample depths makes that a binary search.
class DepthToTime {
public:
    explicit DepthToTime(const std::vector<float>& v)
    {
        const int n = int(v.size()) - 1;
        reached_.reserve(std::max(n, 0));
        // Lies below any real depth, so the first sample sets the maximum even when its time, and
        // with it its depth, is negative.
        double highest = -5e20;
        for (int i = 1; i <= n; ++i) {
            // Times are two-way, hence the half. Sample depths 1.0, 0.8, 1.5 are stored as 1.0,
            // 1.0, 1.5; a target of 0.9 then finds sample 1 and a target of 1.2 finds sample 3.
            highest = std::max(highest, 0.5 * v[i] * sampleTime(i));
            reached_.push_back(highest);
        }
    }
    double timeOf(double depth) const
    {
        if (reached_.empty()) return StartTime;
        const auto at = std::lower_bound(reached_.begin(), reached_.end(), depth);
        const int index = at == reached_.end() ? int(reached_.size()) - 1 : int(at - reached_.begin());
        return sampleTime(index + 1);
    }

private:
    std::vector<double> reached_; // deepest depth of samples 1..i at index i - 1
};

// The velocity of the sample nearest to time t; before the first sample v[1], after the last
// v[n].
double velocityAt(const std::vector<float>& v, double t)
{
    // The caller must make sure that v holds at least one sample; DepthAxisDepthRange tests this
    // first.
    const int n = int(v.size()) - 1;
    double i = TimeIncrement > 0 ? nearbyint((t - StartTime) / TimeIncrement) + 1 : 1;
    // Written as a negation so that NaN also ends at sample 1 before the value becomes an index.
    if (!(i >= 1)) i = 1;
    if (i > n) i = n;
    return v[std::size_t(i)];
}

} // namespace

std::vector<float> DepthAxisSampleVelocities(const VelocityFunction1D& model)
{
    // One element more than there are samples, because sample i is kept at index i.
    std::vector<float> v(std::size_t(SamplesPerTrace) + 1, 0.0f);
    ComputeSampleVelocities1D(model.Velocities, model.Depths, model.Count, 1, SamplesPerTrace, StartTime,
                              TimeIncrement, true, true, v, 1);
    float distFactor = 1.0f;
    float timeFactor = 1.0f;
    UnitScaleFactors(distFactor, timeFactor, VelocityUnitText, true);
    for (float& value : v) value *= distFactor;
    return v;
}

void DepthAxisDepthRange(const std::vector<float>& v, float yStart, float yEnd, double& zTop, double& zBottom)
{
    zTop = zBottom = 0.0;
    if (v.size() < 2) return;
    // The velocity is that of the nearest sample, but the time is the exact window edge: velocity
    // 0.1 at time 40 gives depth 2.
    zTop = 0.5 * velocityAt(v, yStart) * yStart;
    zBottom = 0.5 * velocityAt(v, yEnd) * yEnd;
}

AxisLayout ComputeDepthAxisLayout(const std::vector<float>& v, float yStart, float yEnd, int lengthY,
                                  int direction, const std::string& title, float& increment)
{
    AxisLayout layout;
    layout.Title = title;
    if (v.size() < 2) return layout;
    double zTop = 0.0;
    double zBottom = 0.0;
    DepthAxisDepthRange(v, yStart, yEnd, zTop, zBottom);
    const double factor = AxisLabelFactor(zTop, zBottom, increment, lengthY, title, true, layout.Title);
    layout.Factor = factor;
    // Held as Single, as the depths themselves.
    zTop = static_cast<float>(zTop * factor);
    zBottom = static_cast<float>(zBottom * factor);
    const double scaledIncrement = double(increment) * factor;
    const bool manual = ManualAxisIncrementsChecked && scaledIncrement > 0;

    const double step = AxisMajorStep(zBottom - zTop, scaledIncrement, ManualAxisIncrementsChecked);
    const double window = double(yEnd) - yStart;
    // Without a positive step or a finite, non-zero window the divisions below have no meaning;
    // the caller gets title and factor but no ticks.
    if (!(step > 0) || !(window != 0) || !std::isfinite(window)) return layout;
    // An automatic step is handed back to the caller in unscaled units, so the factor is taken out
    // again.
    if (!manual) increment = static_cast<float>(step / factor);
    layout.Step = step;

    double n = std::trunc(zTop / step);
    // Moves the first tick down to the window's top or below it: top 2.3 with step 0.5 truncates
    // to 4, which is depth 2.0, so n becomes 5 and the tick 2.5. A negative top needs no
    // correction, as truncation already goes towards zero.
    if (zTop > 0 && zTop > n * step) n += 1;
    const double pixelsPerTime = lengthY / window;
    const DepthToTime depthToTime(v);
    // The factor is divided out because the samples' depths are unscaled. With 400 pixels for a
    // window of 100, a time 25 after the start gives offset 100, or 300 when direction is -1.
    const auto offsetOf = [&](double depth) {
        const double p = std::nearbyint(pixelsPerTime * (depthToTime.timeOf(depth / factor) - yStart));
        return AxisPixel(direction == -1 ? lengthY - p : p);
    };
    const int ticksBetween = TickNumber;
    double depth = n * step;
    // A tick exactly at the bottom depth is left out.
    for (int drawn = 0; depth < zBottom && drawn < MaxMajorTicks; ++drawn, depth += step) {
        layout.Major.push_back({offsetOf(depth), AxisLabelText(depth, factor)});
        for (int j = 1; ticksBetween >= 2 && j < ticksBetween; ++j) {
            // Each minor tick goes through the depth conversion itself, since halving pixel
            // distances would be wrong where the velocity changes. Those after the last major tick
            // can fall outside the axis, hence the test.
            const int offset = offsetOf(depth + j * step / ticksBetween);
            if (offset >= 0 && offset <= lengthY) layout.Minor.push_back(offset);
        }
    }
    return layout;
}

void DrawNonLinearDepthAxis(int x0, int y0, int lengthX, int lengthY, float yStart, float yEnd, float unitsPerPixel,
                            float k, float& increment, int side, int horizontal, int direction, bool labels,
                            bool grid, const std::string& title, QPainter& canvas, int marginB, int marginA,
                            bool noAxisLine)
{
    (void)unitsPerPixel;
    (void)k;
    (void)horizontal;
    if (noAxisLine && !grid) return;
    // The model is asked for once and remembered for later calls. Cancelling draws nothing and
    // leaves the name empty, so the next call asks again.
    if (DepthAxisModelFile.empty()) {
        FileDialogRequest request;
        request.kind = FileDialogKind::Open;
        request.filter = "1D-models(*.vel)|*.vel";
        request.initialDirectory = ProjectPath("rohdata");
        const std::vector<std::string> chosen = ShowFileDialog(request);
        if (chosen.empty()) return;
        DepthAxisModelFile = chosen.front();
    }
    VelocityFunction1D model;
    bool notFound = false;
    ReadVelocityFile1D(DepthAxisModelFile, model, notFound, false);
    const std::vector<float> v = DepthAxisSampleVelocities(model);

    canvas.save();
    SetUpAxisCanvas(canvas);
    canvas.setPen(QPen(Qt::black, 1));
    if (std::fabs(increment) > 1e10f) increment = 0;
    if (!noAxisLine) canvas.drawLine(x0, y0, x0, y0 + lengthY);
    const AxisLayout layout = ComputeDepthAxisLayout(v, yStart, yEnd, lengthY, direction, title, increment);
    if (labels && !noAxisLine)
        DrawAxisTitle(canvas, x0, y0, lengthX, lengthY, false, side, layout.Title, marginB, marginA);

    // The font must be set before the label height is measured, because tick length and label
    // centring depend on it.
    canvas.setFont(NumberFont.ToQFont());
    const int labelHeight = AxisTextHeight(canvas);
    // Half the length of a major tick: a label height of 17 gives 3, and 30 is held at 4.
    const int h = std::clamp(labelHeight / 5, 2, 4);
    for (const AxisTick& tick : layout.Major) {
        const int y = y0 + tick.Offset;
        canvas.drawLine(x0 - side * h, y, x0 + side * h, y);
        if (labels) {
            const int width = AxisTextWidth(canvas, tick.Label);
            TextOutAt(canvas, VerticalAxisLabelX(x0, side, marginB, width), y - labelHeight / 2, tick.Label);
        }
        if (grid) DrawGridLine(canvas, x0 + 5 * side, y, x0 + (lengthX + 5) * side, y);
    }
    for (const int offset : layout.Minor) canvas.drawLine(x0 - h / 2, y0 + offset, x0 + h / 2, y0 + offset);
    canvas.restore();
}
