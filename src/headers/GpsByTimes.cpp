// GPS positions by acquisition time: each trace takes the position linear in time between the
// two fixes of a GPS log around its acquisition time. Traces without usable times are spread
// evenly over the log, moving along the track with a simple speed model.

#include "headers/TraceHeaderUpdates.h"

#include "base/DataFileOperations.h"
#include "base/TraceRecords.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "headers/PositionFiles.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

struct Fix {
    double t = 0, x = 0, y = 0, z = 0;
};

// hhmmss.ss to seconds of the day.
double clockTime(double v)
{
    const double h = static_cast<double>(static_cast<long long>(std::trunc(v)) / 10000);
    const double m = static_cast<double>(static_cast<long long>(std::trunc(v - 10000.0 * h)) / 100);
    return h * 3600.0 + m * 60.0 + (v - 10000.0 * h - 100.0 * m);
}

// "hh:mm:ss.s": a part that is not a number is left out.
double parseClockTime(const std::string& text)
{
    double sum = 0.0, v = 0.0;
    if (text.size() >= 2 && PositionNumber(text.substr(0, 2), v)) sum += v * 3600.0;
    if (text.size() >= 5 && PositionNumber(text.substr(3, 2), v)) sum += v * 60.0;
    if (text.size() >= 7 && PositionNumber(text.substr(6), v)) sum += v;
    return sum;
}

bool nmeaFix(const std::string& line, bool noDegreeConversion, int latitudeTarget, Fix& f)
{
    const int kind = NmeaSentenceKind(line);
    if (kind != 1 && kind != 3) return false;
    const std::vector<std::string> fields = NmeaFields(line);
    auto field = [&](std::size_t k) { return k >= 1 && k <= fields.size() ? fields[k - 1] : std::string(); };
    double time = 0;
    if (field(2).empty() || !PositionNumber(field(2), time)) return false;
    // hhmmss.ss lies below 240000: a larger (or negative) value is no clock time.
    if (!(time >= 0.0 && time < 1000000.0)) return false;
    f.t = clockTime(time);
    const std::size_t lat = kind == 1 ? 3 : 4;
    bool error = false;
    double latitude = 0, longitude = 0;
    ParseNmeaAngle(field(lat), 2, latitude, noDegreeConversion, error);
    if (field(lat + 1) == "S") latitude = -latitude;
    ParseNmeaAngle(field(lat + 2), 3, longitude, noDegreeConversion, error);
    if (field(lat + 3) == "W") longitude = -longitude;
    f.z = 0;
    if (kind == 1) {
        std::int64_t quality = 0;
        if (!PositionWholeNumber(field(7), quality) || quality == 0 || !PositionNumber(field(10), f.z)) error = true;
    }
    if (error) return false;
    f.x = latitude, f.y = longitude;
    if (latitudeTarget == 1) std::swap(f.x, f.y);
    return true;
}

bool asciiFix(const std::string& line, int format, Fix& f)
{
    int position = 1;
    std::string w[8];
    for (auto& word : w) ReadNextWord(line, position, word);
    // ASCII1: x y z date time; MapSource: -, zone (then one more word unless it is 3), x y date time z.
    std::size_t k = 0;
    std::string x, y, z, time;
    if (format == 1) {
        x = w[0], y = w[1], z = w[2], time = w[4];
    } else {
        double zone = 0;
        k = PositionNumber(w[1], zone) && zone == 3 ? 2 : 3;
        x = w[k], y = w[k + 1], time = w[k + 3], z = w[k + 4];
    }
    if (!PositionNumber(x, f.x) || !PositionNumber(y, f.y) || !PositionNumber(z, f.z)) return false;
    f.t = parseClockTime(time);
    return true;
}

double secondsToTimeOfDay(double s) { return std::nearbyint(s - std::trunc(s / 86400.0) * 86400.0); }

// The acquisition time of a trace in seconds of the day.
double traceTime(const TraceHeader& h)
{
    const double collect = h.TimeCollect;
    const std::int32_t day = h.TimeOfDay;
    if (day < 0 && collect <= 1e-5)
        return secondsToTimeOfDay(21474836.48 - std::fabs(static_cast<double>(day)) * 0.01 + 21474836.48);
    if (day > 0 && collect <= 1e-5) return secondsToTimeOfDay(day * 0.01);
    return collect;
}

double horizontal(const Fix& a, const Fix& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The option "ignore time collect" set for one run and put back afterwards.
struct IgnoreTimesForTheRun {
    IgnoreTimesForTheRun() : saved(IgnoreTimeCollectChecked) { IgnoreTimeCollectChecked = true; }
    ~IgnoreTimesForTheRun() { IgnoreTimeCollectChecked = saved; }
    bool saved;
};

} // namespace

void AssignGpsByTimes(bool& errorFlag, const std::string& dataFile, const std::string& gpsFile, bool writeTraces,
                      bool interpolate, bool noDegreeConversion, int format, bool pureLinear, bool checkAccelerations,
                      bool useLineParts, bool checkDeviation, int latitudeTarget)
{
    const IgnoreTimesForTheRun ignoreTimes;
    LoadPositionFileHeader(dataFile);
    errorFlag = true;
    std::vector<std::string> lines;
    if (!ReadTextFileLines(gpsFile, lines)) {
        ShowErrorOK("error during opening GPS ASCII-file " + gpsFile);
        return;
    }
    // Fixes 1..D (index 0 unused).
    std::vector<Fix> P(1);
    for (const std::string& line : lines) {
        Fix f;
        if (format == 0 ? nmeaFix(line, noDegreeConversion, latitudeTarget, f) : asciiFix(line, format, f))
            P.push_back(f);
    }
    const int D = static_cast<int>(P.size()) - 1;
    if (D < 1) {
        ShowErrorOK("no gps positions found within " + gpsFile + " - trace headers not changed");
        return;
    }
    auto t = [&](int k) { return P[static_cast<std::size_t>(k)].t; };
    std::vector<double> speed(static_cast<std::size_t>(D) + 1, 0.0);
    for (int k = 1; k < D; ++k)
        if (t(k + 1) > t(k)) speed[std::size_t(k)] = horizontal(P[std::size_t(k)], P[std::size_t(k + 1)]) / (t(k + 1) - t(k));

    if (!writeTraces) {
        errorFlag = false;
        return;
    }
    if (useLineParts) {
        bool failed = false;
        RewriteDataFileViaWorkFile(dataFile, failed);
        if (failed) return;
    }
    // First pass: the range of the trace times.
    double minU = 1e300, maxU = -1e300;
    if (!ScanTraceHeaders(dataFile, [&](std::int64_t, const TraceHeader& h) {
            const double u = traceTime(h);
            minU = std::min(minU, u), maxU = std::max(maxU, u);
        })) {
        ShowErrorOK(InputOpenFailureText(dataFile));
        return;
    }
    const bool spread = minU == maxU; // no usable times: traces spread over the log
    float step = 0.0f;
    if (spread) {
        if (D < 2) {
            ShowErrorOK("at least two gps positions are needed to spread the traces - trace headers not changed");
            return;
        }
        step = static_cast<float>((t(D) - t(1)) / std::max(NumberOfTraces, 1));
        char calculated[64];
        std::snprintf(calculated, sizeof calculated, "%.2f", 1.0 / static_cast<double>(step));
        ShowNotice("acquired scans/s: " + std::to_string(static_cast<long long>(std::nearbyint(ScansPerSecond))) +
                   " / calc. scans/s: " + calculated);
    }

    // Speed model along the track (spread mode).
    int N = 1;
    double vStart = 0, a = 0, vEnd = 0, previousMean = 0, mean = 0, dist = 0, dt = 0, f = 0;
    if (D > 1) {
        dist = horizontal(P[1], P[2]);
        dt = t(2) - t(1);
        if (dt != 0) a = (dist - dt * vStart) * 2 / (dt * dt);
        if (dt > 0) mean = dist / dt;
        if (pureLinear || 0.1 * mean >= std::fabs(previousMean - mean)) vStart = vEnd = mean, a = 0;
    }
    int Q = 1;
    std::int64_t p = 0;
    std::int32_t previousEnsemble = 0;
    bool blanked = false, blankedByDeviation = false, fit = false;
    const bool written = RewriteTraceHeaders(dataFile, [&](std::int64_t i, TraceHeader& h) {
        if (useLineParts) {
            if (i == 1 || h.EnsembleNo != previousEnsemble) p = 0, N = 1, Q = 1;
            ++p;
            previousEnsemble = h.EnsembleNo;
        } else {
            p = i;
        }
        const double o = t(1) + static_cast<double>(p - 1) * static_cast<double>(step);
        if (N < D && o >= t(N + 1)) {
            ++N;
            if (N < D) {
                vEnd = a * dt + vStart;
                dist = horizontal(P[std::size_t(N)], P[std::size_t(N + 1)]);
                dt = t(N + 1) - t(N);
                previousMean = mean;
                if (dt > 0) mean = dist / dt;
                const double before = speed[std::size_t(N - 1)], now = speed[std::size_t(N)];
                if (checkAccelerations && ((vEnd > mean && before < now) || (vEnd < mean && before > now)))
                    vStart = vEnd = (previousMean + mean) / 2, a = 0;
                if (pureLinear || 0.1 * mean >= std::fabs(previousMean - mean)) {
                    vStart = vEnd = mean, a = 0;
                } else {
                    vStart = vEnd;
                    if (dt != 0) a = (dist - dt * vStart) * 2 / (dt * dt);
                }
            }
        }
        double x = h.ShotX, y = h.ShotY, z = h.ShotZ;
        if (spread && N < D) {
            const double since = o - t(N);
            const double s = since * since * a / 2 + since * vStart;
            if (dist > 0) f = s / dist;
            if (f > 1) f = 1;
            const Fix &A = P[std::size_t(N)], &B = P[std::size_t(N + 1)];
            x = A.x + (B.x - A.x) * f, y = A.y + (B.y - A.y) * f, z = A.z + (B.z - A.z) * f;
        } else {
            const double U = traceTime(h);
            // The search goes on from the last bracket while the times run forward; a time
            // before that bracket's lower fix (the times ran backwards, also after the last
            // fix) is searched from the first fix, so that it finds its own segment.
            int L = t(Q) > U ? 1 : Q;
            while (L <= D && !(t(L) > U)) ++L;
            int Z = 0;
            if (L <= D) {
                Z = L;
                if (L > 1) Q = L - 1;
            }
            double dev = 0, fraction = 0;
            if (Z == 0) { // at or after the last fix: on along the last segment
                if (D == 1) {
                    Q = Z = 1;
                } else {
                    Q = D, Z = D - 1;
                    dev = t(D) - U;
                    if (t(D) - t(D - 1) > 0) fraction = dev / (t(D) - t(D - 1));
                }
            } else if (Z == 1 || (t(Q) < minU && Q < D && !blanked)) {
                if (D == 1) {
                    Q = Z = 1;
                } else {
                    ++Z;
                    if (t(Q) < minU && Z != 1) ++Q;
                    // Past the last fix: the last segment.
                    if (Z > D) Q = D - 1, Z = D;
                    dev = U - t(Q);
                    if (t(Z) - t(Q) > 0) fraction = dev / (t(Z) - t(Q));
                }
            } else {
                if (t(Z) > maxU && Z > 2 && !blanked) --Q, --Z;
                dev = U - t(Q);
                if (t(Z) - t(Q) > 0) fraction = dev / (t(Z) - t(Q));
            }
            const bool deviates = checkDeviation && std::fabs(dev) > 1.0;
            if (U == 0 || deviates) {
                x = y = z = 0;
                h.Distance = 0;
                blanked = true;
                blankedByDeviation = blankedByDeviation || deviates;
            } else {
                const Fix &A = P[std::size_t(Q)], &B = P[std::size_t(Z)];
                x = A.x + (B.x - A.x) * fraction, y = A.y + (B.y - A.y) * fraction, z = A.z + (B.z - A.z) * fraction;
            }
            if (t(Q) <= U && U <= t(Z)) fit = true;
        }
        h.ShotX = h.ReceiverX = h.CMPX = x;
        h.ShotY = h.ReceiverY = h.CMPY = y;
        h.ShotZ = h.ReceiverZ = z;
    });
    if (!written) return;
    errorFlag = false;
    if (useLineParts) RewriteDataFileViaWorkFile(dataFile, errorFlag);
    if (spread) return;
    // Blanked traces are filled from their neighbours.
    if (blanked && interpolate) {
        bool failed = false;
        InterpolateTraceHeaders(dataFile, false, true, false, failed, blankedByDeviation ? 11 : 0);
        errorFlag = errorFlag || failed;
    }
    if (!fit)
        ShowMessageDialog(MessageKind::Warning,
                          "gps times did not fit in with the Zozozor traceheader times - pure extrapolation has been "
                          "done - please check, maybe the wrong gps-file has been loaded",
                          mbOK);
}
