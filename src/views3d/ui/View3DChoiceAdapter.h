#pragma once
// The 3D window as the file choice sees it (View3DChoiceWindow over TQdx3DAnalysis): the check
// marks are read from the window's items when made and written back before every load and
// redraw, and read again after, so that the load and the choice see the same marks.

#include "views3d/View3DFileChoice.h"
#include "display/WindowZoom.h"

class QObject;
class TQdx3DAnalysis;

class Qdx3DChoiceAdapter : public View3DChoiceWindow {
public:
    explicit Qdx3DChoiceAdapter(TQdx3DAnalysis& window);
    ~Qdx3DChoiceAdapter() override;

    void SetDataKindCaption(const std::string& caption) override;
    void DisablePartButtons() override;
    bool AskNameFilter() override;
    void ShowProcessingForm(bool primaryGroup, bool secondaryGroup) override;
    void Load(int fileIndex, bool secondVolume, int volumeNo, int kindIndex) override;
    void SecondViewFollowsMarks() override;
    void ResetViewZoom() override;
    void SetImage1Visible(bool visible) override;
    void SetUpSeveralFiles() override;
    void SortSeveralFiles() override;
    void UpdatePaletteLabels() override;

private:
    void ReadMarks();
    void WriteMarks();
    TQdx3DAnalysis& w_;
    // The choice and the loads it runs work with the 3D window's own zoom.
    const WindowZoomScope zoom_{&View3DWindowZoom};
};

// The sender of a window command as the choice names it (Other for anything else).
ChoiceSender ChoiceSenderOf(TQdx3DAnalysis& window, QObject* sender);
