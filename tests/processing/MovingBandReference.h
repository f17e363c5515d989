#pragma once
// What the tests of the moving band of "filter/timedependent" hold its output against: the frozen
// reference (a fixed band-pass for every sample), the energy of a window of a trace, and the
// traces the ringing notices of a run name.

#include "processing/filters/BandpassFilters.h"

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

// The frozen reference of a moving band: sample k of it is sample k of the trace filtered by the
// fixed band-pass of the band the moving band has at sample k (the corners F1-F2 at the start
// moving linearly to F3-F4 at sample N), one fixed filter for every sample.
inline std::vector<double> FrozenReference(const std::vector<float>& trace, double f1, double f2, double f3,
                                           double f4, double dt)
{
    const int n = static_cast<int>(trace.size());
    auto in = std::make_unique<FilterArray>(), out = std::make_unique<FilterArray>();
    std::vector<double> reference(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) {
        std::fill_n(in->begin(), n + 60, 0.0f);
        std::copy(trace.begin(), trace.end(), in->begin() + 1);
        bool first = true;
        RecursiveBandpassTrace(*in, *out, n, f1 + (f3 - f1) * k / n, f2 + (f4 - f2) * k / n, 0.0, 0.0, 0.001 * dt,
                               first, false);
        reference[static_cast<std::size_t>(k - 1)] = (*out)[static_cast<std::size_t>(k)];
    }
    return reference;
}

// The energy of samples First..Last (1-based) of a trace.
template <typename Sample> double WindowEnergy(const std::vector<Sample>& trace, int First, int Last)
{
    double e = 0.0;
    for (int k = First; k <= Last; ++k) {
        const auto v = static_cast<double>(trace[static_cast<std::size_t>(k - 1)]);
        e += v * v;
    }
    return e;
}

// The traces a notice names: "traces 3-5, 9" gives 3, 4, 5, 9.
inline std::vector<int> NamedTraces(const std::string& list)
{
    std::vector<int> traces;
    const std::regex run(R"((\d+)(?:-(\d+))?)");
    for (auto m = std::sregex_iterator(list.begin(), list.end(), run); m != std::sregex_iterator(); ++m) {
        const int first = std::stoi((*m)[1]);
        const int last = (*m)[2].matched ? std::stoi((*m)[2]) : first;
        for (int t = first; t <= last; ++t) traces.push_back(t);
    }
    return traces;
}

// What a run says of its windows: by the window's time span ("25.6-38.2"), the traces named and
// the highest trace up to which that list is whole (a list of more than ten runs of traces ends
// in "and N more").
struct NamedWindow {
    std::vector<int> traces;
    int wholeUpTo = INT_MAX;
    double upTo = 0.0; // "adds up to ... times"
};
inline std::map<std::string, NamedWindow> RingingNotices(const std::vector<std::string>& texts)
{
    std::map<std::string, NamedWindow> windows;
    const std::regex said(R"(filter/timedependent: traces? ([0-9, -]+?)( and \d+ more)?: in ([0-9.]+-[0-9.]+) ns the )"
                          R"(moving band adds up to ([0-9.e+]+) times the energy the fixed band passes \([0-9.e+]+ )"
                          R"(times over these traces\) - ringing of the moving filter)");
    for (const std::string& text : texts) {
        std::size_t from = 0;
        while (from <= text.size()) {
            const std::size_t end = std::min(text.find('\n', from), text.size());
            const std::string line = text.substr(from, end - from);
            from = end + 1;
            std::smatch m;
            if (!std::regex_match(line, m, said)) continue;
            NamedWindow& w = windows[m[3]];
            w.traces = NamedTraces(m[1]);
            if (m[2].matched && !w.traces.empty()) w.wholeUpTo = w.traces.back();
            w.upTo = std::stod(m[4]);
        }
    }
    return windows;
}
