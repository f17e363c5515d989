#pragma once
// What the tests of the 3D loading share: a recording stand-in for the 3D window and small
// 3D data sets written by the tests (trace-data file pairs whose ensemble numbers form the
// lines, description files with ASCII data).

#include "base/DataFileFixture.h"
#include "base/SharedState.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "views3d/Load3DData.h"
#include "state/Volume3D.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Keeps the memo as the window would show it and every other call by name.
class RecordingLoadWindow : public Load3DWindow {
public:
    void ScrollMemoClear() override { memo.clear(); }
    void ScrollMemoAdd(const std::string& line) override { memo.push_back(line); }
    void ScrollMemoDelete(int index) override
    {
        if (index >= 0 && index < static_cast<int>(memo.size())) memo.erase(memo.begin() + index);
    }
    bool SlicesViewMode() const override { return slices; }
    bool DistortionFreeChecked() const override { return distortionFree; }
    void SetDistortionFree(bool checked) override
    {
        distortionFree = checked;
        calls.push_back(checked ? "DistortionFree on" : "DistortionFree off");
    }
    void SetModeButtonCaptions(const std::string& a, const std::string& b, const std::string& c) override
    {
        captions = {a, b, c};
    }
    void SetImage5Visible(bool visible) override { image5 = visible; }
    void SetImage6Visible(bool visible) override { image6 = visible; }
    void Set3DAxisTitles() override { calls.push_back("Set3DAxisTitles"); }
    bool Second3DFileChecked() const override { return secondView; }
    void HideSecondView() override
    {
        secondView = false;
        calls.push_back("HideSecondView");
    }
    void ShowSecondView() override
    {
        secondView = true;
        calls.push_back("ShowSecondView");
    }
    void ApplySecondFileChoice() override
    {
        secondView = true;
        calls.push_back("ApplySecondFileChoice");
    }
    bool AdjustTwo3DFiles(int label) override
    {
        calls.push_back("AdjustTwo3DFiles " + std::to_string(label));
        return canAdjust;
    }
    void SetPartButtons(const std::string& next, const std::string& pred) override { partButtons = {next, pred}; }
    void ResetViewControls() override { calls.push_back("ResetViewControls"); }
    void Setup3DView(int volumeNo) override { calls.push_back("Setup3DView " + std::to_string(volumeNo)); }
    bool CubeMode() const override { return cube; }
    void Plot3DView() override { calls.push_back("Plot3DView"); }
    void ShowNormalize3DCuts() override { calls.push_back("ShowNormalize3DCuts"); }

    bool called(const std::string& name) const
    {
        for (const std::string& c : calls)
            if (c == name) return true;
        return false;
    }

    std::vector<std::string> memo;
    std::vector<std::string> calls;
    std::vector<std::string> captions;
    std::vector<std::string> partButtons;
    bool slices = false, distortionFree = false, secondView = false, canAdjust = false, cube = false;
    bool image5 = false, image6 = false;
};

// One trace of a 3D test data set: its ensemble number (the line) and its samples.
using VolumeSampleFiller = std::function<float(int trace, int sample)>;

// A trace-data file pair (format 3 unless said) whose trace i has ensemble number
// ensembles[i - 1] and sample k the filler's value; the header is X/Y sorted with the given
// increments, start positions and a line increment of 2.
struct VolumeFileSpec {
    std::vector<int> Ensembles;
    int Samples = 4;
    int Format = 3;
    Str20 Direction = "X";
    Str20 Constant = "Y";
    float TraceIncrement = 0.5f;
    float LineIncrement = 2.0f;
    float TimeIncrement = 0.1f;
    double XStart = 100.0, YStart = 200.0;
    VolumeSampleFiller Value = [](int trace, int sample) { return static_cast<float>(100 * trace + sample); };
};

inline void WriteVolumeFile(const std::string& dataName, const VolumeFileSpec& spec)
{
    resetSharedState();
    ProfileDirection = spec.Direction;
    ProfileConstantAxis = spec.Constant;
    TraceIncrement = spec.TraceIncrement;
    LineIncrement = spec.LineIncrement;
    TimeIncrement = spec.TimeIncrement;
    TimeDimension = "ns";
    DistanceDimension = "METER";
    DataType = 3;
    XStart = spec.XStart;
    YStart = spec.YStart;
    WriteTestDataFile(dataName, spec.Format, static_cast<int>(spec.Ensembles.size()), spec.Samples,
                      [&spec](int i, TraceHeader& h, float* samples) {
                          h.EnsembleNo = spec.Ensembles[static_cast<std::size_t>(i - 1)];
                          for (int k = 1; k <= spec.Samples; ++k) samples[k] = spec.Value(i, k);
                      });
}

// Ensemble numbers of lines of the given lengths: line j has number j.
inline std::vector<int> LinesOf(const std::vector<int>& lengths)
{
    std::vector<int> ensembles;
    for (std::size_t j = 0; j < lengths.size(); ++j)
        for (int t = 0; t < lengths[j]; ++t) ensembles.push_back(static_cast<int>(j) + 1);
    return ensembles;
}

// Writes a text file as given.
inline void WriteText(const std::string& name, const std::string& text)
{
    std::ofstream(name, std::ios::binary) << text;
}

// Loads a data file into Volume3D with the primary rules; NotLoaded is returned.
inline bool LoadPrimary(Load3DWindow& window, std::string fileName, int kind = 0)
{
    bool notLoaded = false;
    Load3DData(window, fileName, notLoaded, 1, Volume3D, kind, false);
    return notLoaded;
}

// The volume cell [i][j][k].
inline int Cell(const T3DSmallIntArray& volume, int i, int j, int k) { return volume[i][j][k]; }

// The texts of the recorded messages.
inline std::vector<std::string> MessageTexts() { return Dialogs().texts(); }
