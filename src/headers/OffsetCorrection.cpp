/*
 * Moves the shot, receiver and CMP of a trace along and across the local direction of the receiver
 * track. prepare settles the offsets, notes the distances of the traces and fills a history of S
 * receivers; apply derives a direction from that history, advances it and changes the header it
 * was given. The history, k_ and e_ carry over from call to call, so apply has to run once per
 * trace in ascending order, after prepare. The offsets come from the constructor or, in the
 * trace-header window, from a text file that is read forward only.
 */
#include "headers/OffsetCorrection.h"

#include "base/NumericHelpers.h"
#include "headers/TraceHeaderUpdates.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <vector>

namespace {

constexpr int Back = 0, Middle = 1, Forward = 2;

class OffsetCorrection : public HeaderMethod {
public:
    OffsetCorrection(double Param1, double Param2, double Param3, double Param4)
        : o_(Param2), l_(Param3), direction_(static_cast<int>(std::nearbyint(Param4)))
    {
        // nearbyint rounds halves to even in the default mode, so 2.5 gives 2. A NaN has to be
        // replaced first, because clamp would hand it on to the integer cast.
        const double s = std::nearbyint(Param1);
        s_ = static_cast<int>(std::clamp(std::isnan(s) ? 1.0 : s, 1.0, 100.0));
        // Entry 0 stays unused, so that history indices run from 1 to S.
        x_.assign(static_cast<std::size_t>(s_) + 1, 0.0);
        y_ = x_;
    }

    bool prepare(TraceSource& source) override
    {
        n_ = source.count();
        fromFile_ = CorrectOffsetReadFromFileChecked && TraceHeaderFormUpdating;
        if (fromFile_) {
            if (DataType == 3) direction_ = Back;
            offsets_.open(ResolveExistingPath(ProjectDirectory + "/ASCII/CorrectOffset.txt"));
            int channel = 0;
            if (!offsets_ || !nextLine(channel)) {
                ShowErrorOK("error during reading Correct offset file CorrectOffset.txt");
                return false;
            }
            // nextLine stores the offsets of each line it reads, so stopping at the wanted channel
            // leaves that line's values in force; if the channel does not occur, those of the last
            // line read stay.
            if (DataType != 3) {
                const int wanted = static_cast<int>(std::nearbyint(ChannelNumber));
                while (channel != wanted && nextLine(channel)) {
                }
            }
            lastChannel_ = channel;
        }
        // The distances of this file's traces, read for this run.
        distances_.assign(static_cast<std::size_t>(n_) + 1, 0.0);
        TraceHeader h;
        for (std::int64_t i = 1; i <= n_; ++i)
            if (source.header(i, h)) distances_[static_cast<std::size_t>(i)] = h.Distance;
        fill(1, source);
        return true;
    }

    bool apply(std::int64_t i, TraceHeader& h, TraceSource& source) override
    {
        ++k_;
        if (fromFile_ && DataType == 3) {
            bool read = false;
            int channel = 0;
            while (h.EnsembleNo != lastChannel_ && nextLine(channel)) {
                lastChannel_ = channel;
                read = true;
            }
            // New offsets restart the window at this trace, so that no direction is measured
            // across the jump from one ensemble to the next.
            if (read) {
                k_ = 1;
                fill(i, source);
            }
        }
        const double r = std::sqrt(o_ * o_ + l_ * l_);
        const double s = SingleSign(static_cast<float>(o_)) * r;
        const double t = distances_[static_cast<std::size_t>(i)] - s;
        const int half = s_ / 2;
        double dx, dy;
        // The first S - 1 traces have too few receivers behind them and share one vector, fixed at
        // k_ = 1: with S = 5, traces 1 to 4 use receiver 1 to receiver 5, and trace 5 gets the
        // same span from the last branch.
        if (direction_ == Back && k_ <= s_ - 1) {
            if (k_ == 1) backVector_ = {X(s_) - h.ReceiverX, Y(s_) - h.ReceiverY};
            dx = backVector_.first, dy = backVector_.second;
        } else if (direction_ == Middle) {
            // Near the end no further receivers come in, so the start entry moves up instead: with
            // S = 5 and 20 traces, traces 18, 19 and 20 measure from entries 1, 2 and 3 to entry
            // 5.
            if (i >= n_ - half) {
                dx = X(s_) - X(e_ + 1), dy = Y(s_) - Y(e_ + 1);
                ++e_;
            } else if (i <= half) {
                // The middle history is first filled from entry S / 2 on, so the start entry must
                // not lie below it: with S = 5, trace 1 measures from entry 2 and trace 2, after
                // one shift, from entry 1.
                const int j = half - static_cast<int>(i - 1);
                dx = X(s_) - X(j), dy = Y(s_) - Y(j);
            } else {
                dx = X(s_) - X(1), dy = Y(s_) - Y(1);
            }
        } else if (direction_ == Forward) {
            if (i <= n_ - s_ + 1) {
                dx = X(s_) - X(1), dy = Y(s_) - Y(1);
            } else {
                // With S = 5 and 20 traces the history stops at receivers 16 to 20 after trace 16;
                // trace 17 still measures from 16 to 20, and trace 20 from 19 to 20.
                dx = X(s_) - X(e_ + 1), dy = Y(s_) - Y(e_ + 1);
                ++e_;
            }
        } else {
            dx = h.ReceiverX - X(1), dy = h.ReceiverY - Y(1);
        }
        double a = angle(dx, dy);
        if (o_ != 0) {
            // The lateral offset is folded into the angle: for an offset of 3 and a lateral offset
            // of 4, a turn by atan(4 / 3) and a length r of 5 make 3 along the track and 4 across
            // it.
            a += std::atan(l_ / o_);
        } else {
            a += l_ < 0 ? -std::numbers::pi / 2 : std::numbers::pi / 2;
        }

        TraceHeader other;
        if (direction_ == Middle) {
            if ((i - 1) + half < n_ && source.header(i + half, other)) shift(other.ReceiverX, other.ReceiverY);
        } else if (direction_ == Forward) {
            if ((i - 1) + s_ < n_ && source.header(i + s_, other)) shift(other.ReceiverX, other.ReceiverY);
        } else if (direction_ == Back && k_ >= s_) {
            // The receiver enters the history before it is moved below; otherwise later directions
            // would follow the corrected track.
            shift(h.ReceiverX, h.ReceiverY);
        }

        // A purely inline move that stays within the profile takes over the position of an
        // existing trace: at distance 10 with s = 3, the trace nearest to distance 7. The range
        // test relies on distances that rise from the first trace to the last.
        if (n_ >= 1 && distances_[1] <= t && t <= distances_[static_cast<std::size_t>(n_)] && l_ == 0 &&
            direction_ == Back && s != 0) {
            std::int64_t nearest = 1;
            double best = 1e10;
            for (std::int64_t m = 1; m <= n_; ++m) {
                const double difference = std::fabs(distances_[static_cast<std::size_t>(m)] - t);
                // With <= the later of two equally near traces wins.
                if (difference <= best) best = difference, nearest = m;
            }
            if (source.header(nearest, other)) {
                h.ShotX = other.ShotX, h.ShotY = other.ShotY;
                h.ReceiverX = other.ReceiverX, h.ReceiverY = other.ReceiverY;
                h.CMPX = other.CMPX, h.CMPY = other.CMPY;
            }
        } else {
            const double cx = std::cos(a) * s, cy = std::sin(a) * s;
            h.ReceiverX = h.ReceiverX - cx, h.ReceiverY = h.ReceiverY - cy;
            h.ShotX = h.ShotX - cx, h.ShotY = h.ShotY - cy;
            h.CMPX = h.CMPX - cx, h.CMPY = h.CMPY - cy;
        }
        return true;
    }

private:
    // History entries 1..S; an index outside them (which the rules never give) reads 0.
    double X(int j) const { return j >= 1 && j <= s_ ? x_[static_cast<std::size_t>(j)] : 0.0; }
    double Y(int j) const { return j >= 1 && j <= s_ ? y_[static_cast<std::size_t>(j)] : 0.0; }

    // The history from the receivers of traces from, from + 1, ...; traces past the end of the
    // file repeat the last one. A middle window of one trace (S = 1) holds trace `from`.
    void fill(std::int64_t from, TraceSource& source)
    {
        std::fill(x_.begin(), x_.end(), 0.0);
        std::fill(y_.begin(), y_.end(), 0.0);
        int first = 0;
        if (direction_ == Back || direction_ == Forward) first = 1;
        if (direction_ == Middle) first = std::max(s_ / 2, 1);
        if (first == 0) return;
        TraceHeader h;
        for (int j = first; j <= s_; ++j) {
            const std::int64_t trace = std::min<std::int64_t>(from + (j - first), n_);
            if (source.header(trace, h)) x_[static_cast<std::size_t>(j)] = h.ReceiverX, y_[static_cast<std::size_t>(j)] = h.ReceiverY;
        }
    }

    void shift(double x, double y)
    {
        // The ascending order matters, since each entry is copied down before it is overwritten.
        for (int j = 2; j <= s_; ++j) {
            x_[static_cast<std::size_t>(j - 1)] = x_[static_cast<std::size_t>(j)];
            y_[static_cast<std::size_t>(j - 1)] = y_[static_cast<std::size_t>(j)];
        }
        x_[static_cast<std::size_t>(s_)] = x;
        y_[static_cast<std::size_t>(s_)] = y;
    }

    // The angle of (dx, dy) in [0, 2 pi); a vertical vector gives arctan 10000.
    static double angle(double dx, double dy)
    {
        double a = 0.0;
        if (dx != 0) {
            // The arctangent of the absolute slope covers the first quadrant only, and the signs
            // of dx and dy unfold it below: (-1, 1) gives pi / 4, then 3 pi / 4. A zero vector
            // keeps angle 0.
            a = std::atan(std::fabs(dy / dx));
        } else if (dy != 0) {
            a = std::atan(std::fabs(dy / (dy * 0.0001)));
        }
        if (dy >= 0 && dx < 0) a = std::numbers::pi - a;
        else if (dy < 0 && dx < 0) a = std::numbers::pi + a;
        else if (dy < 0 && dx >= 0) a = 2 * std::numbers::pi - a;
        return a;
    }

    // The next line of the offsets file: channel, offset, lateral offset. Blank lines are
    // skipped; false at the end of the file or at a line that does not hold them.
    bool nextLine(int& channel)
    {
        std::string line;
        while (std::getline(offsets_, line)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            std::istringstream s(line);
            int c = 0;
            double o = 0, l = 0;
            // All three numbers are parsed before anything is stored, so a bad line or the end of
            // the file leaves the offsets in force. Text after the third number is ignored.
            if (!(s >> c >> o >> l)) return false;
            channel = c, o_ = o, l_ = l;
            return true;
        }
        return false;
    }

    double o_, l_;
    int direction_;
    int s_ = 1;
    std::vector<double> x_, y_;
    std::vector<double> distances_;
    // k_ counts the traces since the window was last started, e_ the entries given up at the end
    // of the file. prepare resets neither, so one object serves one pass.
    std::int64_t n_ = 0, k_ = 0;
    int e_ = 0;
    std::pair<double, double> backVector_{0, 0};
    bool fromFile_ = false;
    std::ifstream offsets_;
    int lastChannel_ = 0;
};

} // namespace

std::unique_ptr<HeaderMethod> MakeOffsetCorrectionMethod(const std::string& name, double Param1, double Param2,
                                                         double Param3, double Param4)
{
    if (name != "correct for offset in profile direction") return nullptr;
    return std::make_unique<OffsetCorrection>(Param1, Param2, Param3, Param4);
}
