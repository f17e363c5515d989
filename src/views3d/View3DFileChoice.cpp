/*
 * Carries out the file choices of the 3D window: it asks for a file where needed, sets the shared
 * volume names, preparations and overlay flags, and then has the window load the volumes.
 * Choose3DFile branches on the sender; ApplySecond3DFileChoice loads again after the processing
 * form when a second file is involved. The loads depend on shared state, so Volume3DPreparation
 * and the flags are set before each Load. A preparation of 3 is carried out as separate loads with
 * 0 and 2, and code that lowered it for them often puts the 3 back afterwards. Some paths call
 * Choose3DFile again to fill the secondary volume from the primary file.
 */
#include "views3d/View3DFileChoice.h"

#include "base/SharedState.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"
#include "views3d/View3DDrawing.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"

#include <algorithm>
#include <filesystem>

namespace {

using S = ChoiceSender;

bool OneOf(S s, std::initializer_list<S> list) { return std::find(list.begin(), list.end(), s) != list.end(); }

// Compares the first 12 characters only, so text after the prefix does not matter; a shorter text
// simply compares unequal.
bool SnapshotData() { return DataTypeText.substr(0, 12) == "FD-Snapshots"; }

// Load f into the primary (second false) or secondary volume as n with kind index k.
void Load(View3DChoiceWindow& w, int f, bool second, int n, int k) { w.Load(f, second, n, k); }

// The primary file reloaded when ReloadPrimaryAfterSecond is set.
void ReloadPrimaryIfAsked(View3DChoiceWindow& w)
{
    if (ReloadPrimaryAfterSecond) Load(w, 1, false, 1, 1);
}

// The mark has to be cleared before the call, since the view is brought in line with the marks.
void HideSecondWindow(View3DChoiceWindow& w)
{
    w.Marks.Second3DFile = false;
    w.SecondViewFollowsMarks();
}

// The secondary volume from the primary file (Sender ShowTimeSliceInAddition).
void SecondFromPrimary(View3DChoiceWindow& w)
{
    Volume3DFileName[2] = Volume3DFileName[1];
    Volume3DPreparation[2] = SnapshotData() ? 0 : 2;
    Load(w, 2, true, 2, 2);
    w.ResetViewZoom();
}

// The secondary file is loaded; false when Choose3DFile ends without its final step.
bool LoadSecondary(View3DChoiceWindow& w)
{
    // LoadPrimary leaves the preparation at 0 after splitting a 3 into two loads. The active
    // overlay flag is what remains of that choice, so the 3 is restored from it before the form is
    // shown.
    if (Volume3DOverlayActive) Volume3DPreparation[1] = 3;
    w.ShowProcessingForm(Volume3DOverlayActive, true);
    // Preparation 2 is read after the form has been shown. Anything but 3 ends the overlay of the
    // primary file, so the inner test for an active overlay is reached only with a 3 for the
    // second file.
    if (Volume3DPreparation[2] != 3) Volume3DOverlayActive = false;
    if (Volume3DPreparation[2] == 3) {
        w.Marks.Second3DFile = false;
        Volume3DOverlayLoading = true;
        if (Volume3DOverlayActive) {
            w.Marks.ShowTimeSliceInAddition = false;
            // The preparation of 3 is split: the second file goes into the primary volume with 0
            // and then, if that load succeeded, into the secondary volume with 2.
            Volume3DPreparation[2] = 0;
            Load(w, 2, false, 2, 2);
            // The flag is consumed here so that it does not affect the next load. Returning false
            // makes Choose3DFile skip its palette label update.
            if (Volume3DAdjusted) {
                Volume3DAdjusted = false;
                return false;
            }
            if (!Volume3DNotLoaded) {
                Volume3DPreparation[2] = 2;
                Load(w, 2, true, 2, 2);
                Volume3DOverlayActive = true;
                w.Marks.ShowTimeSliceInAddition = false;
            } else {
                Volume3DOverlayLoading = false;
            }
        } else {
            // With only the primary volume in use, the second file is prepared like the first, so
            // that the two match when overlaid.
            Volume3DPreparation[2] = Volume3DPreparation[1];
            Load(w, 2, false, 2, 2);
            ReloadPrimaryIfAsked(w);
        }
        HideSecondWindow(w);
        w.ResetViewZoom();
        // The loads above needed other values; the 3 is put back so that the stored choice again
        // says overlay.
        Volume3DPreparation[2] = 3;
        w.Marks.Overlaid3DFile = true;
    } else {
        // A separate second file goes to the secondary volume, which therefore can no longer show
        // the primary file's time slice.
        w.Marks.ShowTimeSliceInAddition = false;
        Volume3DOverlayActive = false;
        Load(w, 2, true, 2, 2);
        ReloadPrimaryIfAsked(w);
    }
    w.ResetViewZoom();
    return true;
}

void LoadPrimary(View3DChoiceWindow& w)
{
    w.Marks.N3Dcube1 = false;
    w.Marks.Shift3DCutActive = false;
    w.ShowProcessingForm(true, false);
    // A preparation of 3 fills both volumes from one file: first the primary with 0, then the
    // secondary through the nested Choose3DFile. That call goes to SecondFromPrimary, which does
    // not come back here, so the nesting ends after one level.
    if (Volume3DPreparation[1] == 3) {
        w.Marks.ShowTimeSliceInAddition = false;
        Volume3DPreparation[1] = 0;
        Load(w, 1, false, 1, 1);
        Choose3DFile(w, S::ShowTimeSliceInAddition);
        // Set after both loads, and it is also the only trace of the 3, because
        // Volume3DPreparation[1] stays at 0. LoadSecondary and ApplySecond3DFileChoice restore the
        // 3 from this flag.
        Volume3DOverlayActive = true;
        w.Marks.ShowTimeSliceInAddition = false;
        HideSecondWindow(w);
        w.ResetViewZoom();
    } else {
        Volume3DOverlayActive = false;
        Load(w, 1, false, 1, 1);
    }
}

// A single 3D file; false when Choose3DFile ends without its final step.
bool ChooseSingleFile(View3DChoiceWindow& w, S s)
{
    const bool primary = OneOf(s, {S::rohdata1, S::procdata1, S::procdatafilter1, S::vozuVoz3I1, S::N3Dfile1});
    if (primary) {
        static const char* const captions[] = {"3D-raw", "3D-proc", "3D-procf", "VozuVoz3i", "3D-file"};
        // The caption is found by the distance from rohdata1, so the five primary senders have to
        // stay consecutive in ChoiceSender and in the order of this array. An enumerator inserted
        // between them would shift the captions.
        w.SetDataKindCaption(captions[static_cast<int>(s) - static_cast<int>(S::rohdata1)]);
    }
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.title = "single 3D-file choice";
    const int v = primary ? 1 : 2;
    // Cut normalization and cut shifts were set for the previous primary file, so a new one starts
    // without them; a second file leaves them alone.
    if (v == 1) w.Marks.Normalize3DCutActive = w.Marks.Shift3DCutActive = false;
    // Reset before the branches, as only the VozuVoz3i choices set the kind to 1.
    Volume3DFileKind[static_cast<std::size_t>(v)] = 0;
    if (OneOf(s, {S::rohdata1, S::rohdata2})) {
        request.initialDirectory = ProjectSubfolder(ProjectDirectory, "rohdata");
        request.filter = "rohdata(*.dat)|*.dat";
    } else if (OneOf(s, {S::vozuVoz3I1, S::VozuVoz3I2})) {
        request.initialDirectory = ProjectSubfolder(ProjectDirectory, "work");
        request.filter = "VozuVoz3i-data(*.hd)|*.hd";
        Volume3DFileKind[static_cast<std::size_t>(v)] = 1;
    } else if (OneOf(s, {S::procdatafilter1, S::procdatafilter2})) {
        request.initialDirectory = ProjectSubfolder(ProjectDirectory, "procdata");
        // The question has to be asked before the filter is built, because its answer arrives in
        // QueryAnswer.
        const bool confirmed = w.AskNameFilter();
        request.filter = NameFilterDialogFilter(confirmed, QueryAnswer);
    } else if (s == S::N3Dfile1) {
        request.initialDirectory = ProjectSubfolder(ProjectDirectory, "");
        request.filter = "3d-data(*.??t)|*.??t";
    } else {
        request.initialDirectory = ProjectSubfolder(ProjectDirectory, "procdata");
        request.filter = "procdata(*.??t)|*.??t";
    }
    // Cleared before the dialog, so after a cancelled dialog the name is empty. That path returns
    // true without loading, and the palette labels are still updated.
    Volume3DFileName[static_cast<std::size_t>(v)].clear();
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (chosen.empty()) return true;
    Volume3DFileName[static_cast<std::size_t>(v)] = chosen.front();
    DataFileStem = FileNameStem(chosen.front());
    XWindowScale = YWindowScale = 1.0f;
    TraceHeaderDistances = false;
    // Has to be set before LoadPrimary: its nested Choose3DFile call refuses to work while no
    // single 3D file counts as loaded.
    Volume3DFromSingleFile = true;
    w.Marks.Picks1 = false;
    if (v == 2) return LoadSecondary(w);
    LoadPrimary(w);
    return true;
}

// The files of the views are set up and shown; `used` files.
void ShowSeveralFiles(View3DChoiceWindow& w, int used)
{
    XWindowScale = YWindowScale = 1.0f;
    // From here on Choose3DFile refuses secondary files until a single 3D file is chosen again.
    Volume3DFromSingleFile = false;
    View3DShownFileCount = used;
    w.SetUpSeveralFiles();
    w.ResetViewZoom();
}

// Several 2D files; false when Choose3DFile ends without its final step.
bool ChooseSeveralFiles(View3DChoiceWindow& w, S s)
{
    w.SetDataKindCaption(s == S::rohdata3 ? "2D-raw" : s == S::procdata3 ? "2D-proc" : "2D-procf");
    // The image is hidden while the files change and shown again at the end; a cancelled dialog
    // leaves it hidden with a file count of 0.
    w.SetImage1Visible(false);
    FileDialogRequest request;
    request.kind = FileDialogKind::OpenMany;
    request.title = "several 2D-files choice";
    if (s == S::rohdata3) {
        request.initialDirectory = ProjectSubfolder(ProjectDirectory, "rohdata");
        request.filter = "rohdata(*.dat)|*.dat";
    } else {
        request.initialDirectory = ProjectSubfolder(ProjectDirectory, "procdata");
        request.filter = s == S::procdatafilter3 ? NameFilterDialogFilter(w.AskNameFilter(), QueryAnswer)
                                                 : "procdata(*.??t)|*.??t";
    }
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (chosen.empty()) {
        View3DShownFileCount = 0;
        return true;
    }
    View3DChosenFileCount = static_cast<int>(chosen.size());
    Volume3DFileName[1].clear();
    // Taken from the first file as the dialog returned it, before sorting; one directory stands
    // for the whole choice.
    InputFileDirectory = std::filesystem::path(chosen.front()).parent_path().string();
    bool cut = false;
    const std::vector<std::string> names = Sorted2DFiles(chosen, cut);
    if (cut) ShowMessageDialog(MessageKind::Warning, TooMany2DFilesText(), mbOK);
    // Emptied first so that names of a longer earlier choice do not remain behind the new ones.
    // Slot 0 stays unused: names[0] goes to slot 1 and the last of 25 names to slot 25.
    View3DFileNames = {};
    for (std::size_t i = 0; i < names.size(); ++i) View3DFileNames[i + 1] = names[i];
    // Replaces the count of picked files by the count kept: 30 picks become 25. Both the names and
    // this count are in place before SortSeveralFiles runs.
    View3DChosenFileCount = static_cast<int>(names.size());
    if (w.Marks.SortByConstantCoordinate) w.SortSeveralFiles();
    ShowSeveralFiles(w, static_cast<int>(names.size()));
    w.SetImage1Visible(true);
    return true;
}

} // namespace

// Runs one choice from start to end. The overlay flags are settled first, then one branch per
// group of senders does the loading, and the palette labels follow last unless a helper returned
// false.
void Choose3DFile(View3DChoiceWindow& Window, ChoiceSender Sender)
{
    View3DChoiceWindow& w = Window;
    const S s = Sender;
    const bool secondaryOrCopy = OneOf(s, {S::rohdata2, S::procdata2, S::procdatafilter2, S::VozuVoz3I2,
                                           S::ShowTimeSliceInAddition});
    // The senders in this list add to what is already loaded, so they keep the overlay state;
    // LoadSecondary depends on it. Other senders begin without an overlay.
    if (!OneOf(s, {S::ShowTimeSliceInAddition, S::rohdata2, S::procdata2, S::procdatafilter2})) {
        w.Marks.ShowTimeSliceInAddition = false;
        Volume3DOverlayActive = false;
    }
    // A second volume makes sense only beside a primary one, so the choice ends here before any
    // load and without a label update.
    if (secondaryOrCopy && !Volume3DFromSingleFile) {
        ShowErrorAbort("no primary 3D-file loaded");
        return;
    }
    if (!secondaryOrCopy) w.DisablePartButtons();
    Volume3DOverlayLoading = false;

    bool final = true;
    if (OneOf(s, {S::rohdata1, S::procdata1, S::procdatafilter1, S::vozuVoz3I1, S::N3Dfile1, S::rohdata2, S::procdata2,
                  S::procdatafilter2, S::VozuVoz3I2})) {
        final = ChooseSingleFile(w, s);
    } else if (s == S::ShowTimeSliceInAddition) {
        SecondFromPrimary(w);
    } else if (s == S::Import3DFile) {
        w.SetImage1Visible(false);
        XWindowScale = YWindowScale = 1.0f;
        Volume3DFromSingleFile = true;
        w.Marks.Picks1 = w.Marks.N3Dcube1 = false;
        Volume3DPreparation[1] = 0;
        w.Marks.ShowTimeSliceInAddition = false;
        Volume3DOverlayActive = false;
        Load(w, 1, false, 1, 0);
        // The reload hides window 1's image while it loads; it is shown again afterwards, or the
        // new volume would stay invisible.
        w.SetImage1Visible(true);
    } else if (OneOf(s, {S::rohdata3, S::procdata3, S::procdatafilter3})) {
        final = ChooseSeveralFiles(w, s);
    } else if (s == S::IntChoiceForm) {
        w.SetImage1Visible(false);
        // No dialog here: the files come from the count already set in View3DShownFileCount. A
        // count of 30 brings the warning and shows 25, and a negative count is treated as 0.
        View3DChosenFileCount = View3DShownFileCount;
        int used = View3DChosenFileCount;
        if (used > Max2DFilesShown) {
            ShowMessageDialog(MessageKind::Warning, TooMany2DFilesText(), mbOK);
            used = Max2DFilesShown;
        }
        ShowSeveralFiles(w, std::max(used, 0));
        // Shown again, as after the menu's choice: the files are drawn into it.
        w.SetImage1Visible(true);
    }
    // Senders without a branch above still get here; Options1 is the one that skips the update.
    if (final && s != S::Options1) w.UpdatePaletteLabels();
}

// Shows the processing form again for the second file and reloads what the answer requires. The
// mark Second3DFile and the flag Volume3DOverlayLoading steer the later branches, and the reload
// of the primary file may swap one for the other.
void ApplySecond3DFileChoice(View3DChoiceWindow& Window, ChoiceSender Sender)
{
    View3DChoiceWindow& w = Window;
    View3DChoiceMarks& m = w.Marks;
    m.ShowTimeSliceInAddition = false;
    if (Volume3DOverlayActive) Volume3DPreparation[1] = 3;
    // An overlay hides the second window and clears its mark, so mark and preparation are restored
    // before the form is shown.
    if (Volume3DOverlayLoading) {
        Volume3DPreparation[2] = 3;
        m.Second3DFile = true;
    }
    w.ShowProcessingForm(true, m.Second3DFile || Volume3DOverlayLoading);
    // Cleared after the form call has used it; from here on it is true only if the primary reload
    // or the overlay set-up sets it again.
    Volume3DOverlayLoading = false;
    // Nothing in this function resets it, so later second file choices also reload the primary
    // file through ReloadPrimaryIfAsked.
    if (Sender == S::overlaid3Dfile1) ReloadPrimaryAfterSecond = true;

    // Entering from the scan takes the files of slots 1 and 2 and ends early. Preparation 0 or 1
    // loads the first file, 2 loads the second file into the primary volume, and any other value
    // fills both volumes as LoadPrimary does for 3.
    if (Sender == S::EnterScan3D) {
        m.ShowTimeSliceInAddition = false;
        Volume3DFileName[1] = SlotFileName[1];
        Volume3DFileName[2] = SlotFileName[2];
        XWindowScale = YWindowScale = 1.0f;
        Volume3DFromSingleFile = true;
        m.Picks1 = false;
        Volume3DOverlayActive = false;
        if (Volume3DPreparation[1] == 0 || Volume3DPreparation[1] == 1) {
            Load(w, 1, false, 1, 1);
        } else if (Volume3DPreparation[1] == 2) {
            Load(w, 2, false, 1, 1);
        } else {
            Volume3DPreparation[1] = 0;
            Load(w, 1, false, 1, 1);
            Choose3DFile(w, S::ShowTimeSliceInAddition);
            Volume3DOverlayActive = true;
        }
        HideSecondWindow(w);
        w.ResetViewZoom();
        return;
    }

    if (ReloadPrimaryAfterSecond || m.Second3DFile) {
        Load(w, 1, false, 1, 1);
        if (Volume3DPreparation[1] == 3) {
            m.ShowTimeSliceInAddition = false;
            Volume3DPreparation[1] = 0;
            Volume3DPreparation[2] = 2;
            Volume3DOverlayActive = true;
            // The primary file goes into the secondary volume as well, with the preparation of 2
            // set just above; the 3 is put back right after.
            Load(w, 1, true, 2, 1);
            Volume3DPreparation[2] = 3;
            // This has to come before HideSecondWindow, which clears the mark. The request for the
            // second file lives on in Volume3DOverlayLoading, so control later takes that branch
            // instead of the one for the mark.
            if (m.Second3DFile) {
                Volume3DOverlayLoading = true;
                m.Overlaid3DFile = true;
            }
            HideSecondWindow(w);
            w.ResetViewZoom();
        } else {
            Volume3DOverlayActive = false;
        }
    }

    // The second file overlaid into the primary volume.
    const auto overlaySetUp = [&] {
        m.Second3DFile = false;
        Volume3DOverlayLoading = true;
        m.Overlaid3DFile = true;
        // With the primary file in both volumes, the second file has to be overlaid in both too:
        // preparation 0 into the primary, 2 into the secondary. Otherwise one load with the
        // primary's preparation is enough.
        if (Volume3DOverlayActive) {
            m.ShowTimeSliceInAddition = false;
            Volume3DPreparation[2] = 0;
            Load(w, 2, false, 2, 2);
            Volume3DPreparation[2] = 2;
            Load(w, 2, true, 2, 2);
            Volume3DOverlayActive = true;
            m.ShowTimeSliceInAddition = false;
        } else {
            Volume3DPreparation[2] = Volume3DPreparation[1];
            Load(w, 2, false, 2, 2);
        }
    };
    if (m.Second3DFile) {
        if (Volume3DPreparation[2] == 3) {
            overlaySetUp();
            HideSecondWindow(w);
            // overlaySetUp changed the value for its loads; the 3 is restored so that the next
            // call finds the overlay choice again.
            Volume3DPreparation[2] = 3;
        } else {
            Load(w, 2, true, 2, 2);
        }
    } else if (Volume3DOverlayLoading) {
        if (Volume3DPreparation[2] == 3) {
            overlaySetUp();
            HideSecondWindow(w);
            w.ResetViewZoom();
            Volume3DPreparation[2] = 3;
        } else {
            Volume3DOverlayLoading = false;
            m.Second3DFile = true;
            m.ShowTimeSliceInAddition = false;
            Volume3DOverlayActive = false;
            Load(w, 2, true, 2, 2);
            Load(w, 1, false, 1, 1);
            if (Volume3DPreparation[1] == 3) {
                m.ShowTimeSliceInAddition = false;
                Volume3DPreparation[1] = 0;
                Choose3DFile(w, S::ShowTimeSliceInAddition);
                Volume3DOverlayActive = true;
                HideSecondWindow(w);
                w.ResetViewZoom();
            } else {
                Volume3DOverlayActive = false;
            }
        }
    }
    w.ResetViewZoom();
}

// Clears only these two names; the volume names, preparations and overlay flags keep their values.
void resetView3DFileChoiceState()
{
    InputFileDirectory.clear();
    DataFileStem.clear();
}
