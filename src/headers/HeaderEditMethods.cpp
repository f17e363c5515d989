#include "headers/HeaderEditMethods.h"

#include "base/NumericHelpers.h"
#include "base/TextNumbers.h"
#include "headers/TraceHeaderUpdates.h"
#include "headers/WorkFileRewrite.h"
#include "platform/MessageDialogs.h"
#include "platform/TextQuery.h"

#include <cmath>
#include <utility>

namespace {

// The answer of a question as a number; a text that is no number is reported.
bool answerNumber(const std::string& text, double& value)
{
    double v = 0.0;
    if (!TryTextToFloat(text, DecimalSeparator, v)) {
        ShowErrorOK("'" + text + "' is not a valid floating point value");
        return false;
    }
    value = v;
    return true;
}

} // namespace

bool QueryNumber(const std::string& caption, const std::string& prompt, double& value)
{
    std::string text;
    return QueryMethodText(caption, prompt, text) && answerNumber(text, value);
}

namespace {

// Methods that need nothing but the trace itself.
class PerTrace : public HeaderMethod {
public:
    using Edit = void (*)(TraceHeader&, const PerTrace&);
    explicit PerTrace(Edit edit, double dx = 0, double dy = 0) : edit_(edit), dx(dx), dy(dy) {}
    bool apply(std::int64_t, TraceHeader& h, TraceSource&) override
    {
        edit_(h, *this);
        return true;
    }

private:
    Edit edit_;

public:
    double dx, dy;
};

void exchangeXY(TraceHeader& h, const PerTrace&)
{
    double a = h.ReceiverX, b = h.ReceiverY;
    h.ReceiverX = b, h.ReceiverY = a;
    a = h.ShotX, b = h.ShotY;
    h.ShotX = b, h.ShotY = a;
    a = h.CMPX, b = h.CMPY;
    h.CMPX = b, h.CMPY = a;
}

void receiverToDistance(TraceHeader& h, const PerTrace&)
{
    h.Distance = h.ReceiverX;
    h.ReceiverX = h.ShotX, h.ReceiverY = h.ShotY;
    SetMidpointCMP(h);
}

void subtract(TraceHeader& h, const PerTrace& m)
{
    h.ReceiverX = h.ReceiverX - m.dx, h.ReceiverY = h.ReceiverY - m.dy;
    h.ShotX = h.ShotX - m.dx, h.ShotY = h.ShotY - m.dy;
    SetMidpointCMP(h);
}

void copyCMP(TraceHeader& h, const PerTrace&)
{
    h.ReceiverX = h.CMPX, h.ReceiverY = h.CMPY;
    h.ShotX = h.CMPX, h.ShotY = h.CMPY;
}

class Multiply : public HeaderMethod {
public:
    bool prepare(TraceSource&) override
    {
        return QueryNumber("multiplication factor", "enter multiplication factor", factor_);
    }
    bool apply(std::int64_t, TraceHeader& h, TraceSource&) override
    {
        h.ReceiverX = h.ReceiverX * factor_, h.ReceiverY = h.ReceiverY * factor_;
        h.ShotX = h.ShotX * factor_, h.ShotY = h.ShotY * factor_;
        SetMidpointCMP(h);
        return true;
    }

private:
    double factor_ = 0.0;
};

// Traces 1 to 10 form ensemble 1; from trace 11 on, each change of the shot x opens the next.
class EnsembleNumbers : public HeaderMethod {
public:
    bool apply(std::int64_t i, TraceHeader& h, TraceSource&) override
    {
        if (i <= 10) {
            counter_ = 1;
        } else if (lastShotX_ != h.ShotX) {
            ++counter_;
        }
        h.EnsembleNo = counter_;
        lastShotX_ = h.ShotX;
        return true;
    }

private:
    double lastShotX_ = 0.0;
    std::int32_t counter_ = 0;
};

// Receiver x/y as the mean over traces i - s .. i + s, for the traces whose whole window lies
// within the file.
class SmoothReceivers : public HeaderMethod {
public:
    explicit SmoothReceivers(double halfWindow) : h_(halfWindow)
    {
        const double s = std::nearbyint(halfWindow);
        s_ = s > 0 ? static_cast<std::int64_t>(std::min(s, 1e9)) : 0;
    }
    bool apply(std::int64_t i, TraceHeader& h, TraceSource& source) override
    {
        const auto n = source.count();
        const auto ri = static_cast<double>(i);
        if (!(h_ < ri && ri < static_cast<double>(n) - h_) || i - s_ < 1 || i + s_ > n) return true;
        double sx = 0, sy = 0;
        TraceHeader other;
        for (std::int64_t j = i - s_; j <= i + s_; ++j) {
            if (!source.header(j, other)) return true;
            sx += other.ReceiverX;
            sy += other.ReceiverY;
        }
        const auto summed = static_cast<double>(2 * s_ + 1);
        h.ReceiverX = sx / summed;
        h.ReceiverY = sy / summed;
        return true;
    }

private:
    double h_;
    std::int64_t s_ = 0;
};

// Distances along the receiver track need receivers that carry a position along a track: over
// a file whose receivers all lie at 0, or all at one point, every trace would get the start
// distance (or one and the same value), over the recording's own distances.
bool receiversCarryPositions(TraceSource& source, const std::string& fileName, bool withZ, const std::string& notDone)
{
    TrackPoints receivers(false, withZ);
    TraceHeader h;
    for (std::int64_t i = 1; i <= source.count() && source.header(i, h) && !receivers.settled(); ++i) receivers.add(h);
    if (!receivers.alongTrack()) {
        ReportNoPositions(fileName, notDone, receivers.where());
        return false;
    }
    return RefuseOriginDropouts(source, fileName, notDone);
}

// "exchange rec. -> distance": the distance is taken from the receiver x, so receivers that
// carry no position would put 0 over every recorded distance.
class ReceiverToDistance : public PerTrace {
public:
    explicit ReceiverToDistance(std::string fileName) : PerTrace(receiverToDistance), fileName_(std::move(fileName)) {}
    bool prepare(TraceSource& source) override
    {
        return receiversCarryPositions(source, fileName_, false, "distances not taken from the receivers");
    }

private:
    std::string fileName_;
};

class Distances : public HeaderMethod {
public:
    explicit Distances(std::string fileName) : fileName_(std::move(fileName)) {}
    bool prepare(TraceSource& source) override
    {
        return receiversCarryPositions(source, fileName_, CalculateDistanciesUseZCoordinate,
                                       "distances not calculated");
    }
    bool apply(std::int64_t i, TraceHeader& h, TraceSource&) override
    {
        // The receiver as the caller held it before the record narrowed it, where it did.
        std::array<double, 3> r = {h.ReceiverX, h.ReceiverY, h.ReceiverZ};
        if (UnnarrowedReceiverPositions && i <= static_cast<std::int64_t>(UnnarrowedReceiverPositions->size()))
            r = (*UnnarrowedReceiverPositions)[static_cast<std::size_t>(i - 1)];
        double d;
        if (i == 1 || (DataType == 3 && h.EnsembleNo != previousEnsemble_)) {
            d = StartDistanceForDistances;
        } else {
            const double dx = r[0] - px_, dy = r[1] - py_, dz = r[2] - pz_;
            double sum = dx * dx + dy * dy;
            if (CalculateDistanciesUseZCoordinate) sum += dz * dz;
            d = previousDistance_ + std::sqrt(sum);
        }
        h.Distance = d;
        previousDistance_ = d;
        px_ = r[0], py_ = r[1], pz_ = r[2];
        previousEnsemble_ = h.EnsembleNo;
        return true;
    }

private:
    std::string fileName_;
    double previousDistance_ = 0, px_ = 0, py_ = 0, pz_ = 0;
    std::int32_t previousEnsemble_ = 0;
};

// Receivers onto the x axis at their distance along the receiver track; shots at their
// signed distance from the receiver that lies nearest to its shot, taken from the whole file
// before the first trace is written.
class ProjectOnX : public HeaderMethod {
public:
    explicit ProjectOnX(std::string fileName) : fileName_(std::move(fileName)) {}
    bool prepare(TraceSource& source) override
    {
        if (!receiversCarryPositions(source, fileName_, false, "not projected on x")) return false;
        // Cancel keeps the start distance; a text that is no number ends the run.
        std::string text;
        if (QueryMethodText("start distance", "enter start distance", text)) {
            double v = 0.0;
            if (!answerNumber(text, v)) return false;
            StartDistanceForDistances = v;
        }
        // The reference receiver, as the traces come.
        TraceHeader h;
        for (std::int64_t i = 1; i <= source.count(); ++i) {
            if (!source.header(i, h)) break;
            step(i, h);
        }
        previousDistance_ = px_ = py_ = 0;
        scanned_ = true;
        return true;
    }
    bool apply(std::int64_t i, TraceHeader& h, TraceSource&) override
    {
        step(i, h);
        h.ReceiverX = previousDistance_;
        h.ReceiverY = 0;
        const double dx = h.ShotX - refX_, dy = h.ShotY - refY_;
        h.ShotX = SingleSign(static_cast<float>(dx + dy)) * std::sqrt(dx * dx + dy * dy) + refDistance_;
        h.ShotY = 0;
        return true;
    }

private:
    // Distance of trace i along the track, and the reference while the file is scanned.
    void step(std::int64_t i, TraceHeader& h)
    {
        double d;
        if (i == 1) {
            d = StartDistanceForDistances;
        } else {
            const double dx = h.ReceiverX - px_, dy = h.ReceiverY - py_;
            d = previousDistance_ + std::sqrt(dx * dx + dy * dy);
        }
        h.Distance = d;
        previousDistance_ = d;
        if (!scanned_) {
            const double sx = h.ShotX - h.ReceiverX, sy = h.ShotY - h.ReceiverY;
            const double separation = std::sqrt(sx * sx + sy * sy);
            if (i == 1 || separation < std::fabs(smallest_)) {
                smallest_ = separation;
                refX_ = h.ReceiverX, refY_ = h.ReceiverY, refDistance_ = d;
            }
        }
        px_ = h.ReceiverX, py_ = h.ReceiverY;
    }

    std::string fileName_;
    double previousDistance_ = 0, px_ = 0, py_ = 0;
    double smallest_ = 0, refX_ = 0, refY_ = 0, refDistance_ = 0;
    bool scanned_ = false;
};

// Scan direction (1 along x, 2 along y) and ensemble number (rising at every new line) from
// the receiver track.
class ScanDirection : public HeaderMethod {
public:
    bool prepare(TraceSource& source) override
    {
        TraceHeader h;
        if (source.header(1, h)) next_ = {double(h.ReceiverX), double(h.ReceiverY)}, previous_ = next_;
        if (source.header(2, h)) previous_ = {double(h.ReceiverX), double(h.ReceiverY)};
        return true;
    }
    bool apply(std::int64_t i, TraceHeader& h, TraceSource& source) override
    {
        const std::pair<double, double> current{double(h.ReceiverX), double(h.ReceiverY)};
        TraceHeader after;
        if (source.header(i + 1, after)) {
            next_ = {double(after.ReceiverX), double(after.ReceiverY)};
        } else {
            next_ = {current.first + (current.first - previous_.first),
                     current.second + (current.second - previous_.second)};
        }
        std::int32_t direction = 0;
        if (std::fabs(current.first - next_.first) <= 1e-6 || std::fabs(current.first - previous_.first) <= 1e-6)
            direction = 2;
        else if (std::fabs(current.second - next_.second) <= 1e-6 ||
                 std::fabs(current.second - previous_.second) <= 1e-6)
            direction = 1;
        if (direction == 1 && current.second != previous_.second) ++counter_;
        if (direction == 2 && current.first != previous_.first) ++counter_;
        h.ScanDirection = direction;
        h.EnsembleNo = counter_;
        previous_ = current;
        return true;
    }

private:
    std::pair<double, double> next_{0, 0}, previous_{0, 0};
    std::int32_t counter_ = 1;
};

} // namespace

std::unique_ptr<HeaderMethod> MakeHeaderEditMethod(const std::string& name, const std::string& FileName, double Param1,
                                                  double Param2, double Param3)
{
    if (name == "EnsembleNo") return std::make_unique<EnsembleNumbers>();
    if (name == "exchange xy-coordinates") return std::make_unique<PerTrace>(exchangeXY);
    if (name == "exchange rec. -> distance") return std::make_unique<ReceiverToDistance>(FileName);
    if (name == "subtract constant value") return std::make_unique<PerTrace>(subtract, Param2, Param3);
    if (name == "multiply by constant value") return std::make_unique<Multiply>();
    if (name == "CopyCMPCoordToShotRecCoord") return std::make_unique<PerTrace>(copyCMP);
    if (name == "smooth xy-receiver coordinates") return std::make_unique<SmoothReceivers>(Param1);
    if (name == "generate scandirection" || name == "get ensemble/scandir.from coord.")
        return std::make_unique<ScanDirection>();
    if (name == "calculate distancies") return std::make_unique<Distances>(FileName);
    if (name == "project on x-coord.") return std::make_unique<ProjectOnX>(FileName);
    return nullptr;
}
