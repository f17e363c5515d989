#pragma once
// Ensemble numbers of the traces of a data file (equidistant or at markers, or in groups of
// three components) and the projection of shot and receiver onto a coordinate plane. Both
// rewrite every trace header of the file through the work file, which replaces the data file
// only when it is complete; the samples and the other fields stay as they are.

#include "base/SharedState.h"

#include <string>

// How "create" starts a new ensemble: the items of Create3DEnsemblesRadioGroup.
enum class EnsembleRule { Equidistant = 0, DistanceMarkers = 1, CommentMarkers = 2, ConstructionChangeMarkers = 3 };

// One step of the three-component numbering for trace i (1-based): FieldRecordNo := the
// component 1, 2, 3 of the trace, and Counter grows by one at every first component. The
// ensemble number of the trace is Counter afterwards.
void NextThreeComponentEnsemble(int i, int& Counter, std::int32_t& FieldRecordNo);

// Gives every trace of FileName its ensemble number: with threeComponents by
// NextThreeComponentEnsemble, otherwise by the rule (a new ensemble every TracesPerEnsemble
// traces, or at each distance marker 1..100, each comment marker 101.., or each comment marker
// whose COMMENT.FIL text equals CommentMarkerText; a marker on the last record starts nothing).
// TracesPerEnsemble below 1 with "equidistant" is refused ("nr. traces must be at least 1")
// before any file is touched. Failed is set on any failure (reported); the data file then
// stays as it was.
void NumberEnsembles(const std::string& FileName, EnsembleRule Rule, int TracesPerEnsemble, bool threeComponents,
                     bool& Failed);

// The projection of one trace in single precision: mode 1 drops z (onto the xy-plane), mode 2
// drops y (onto the xz-plane). Shot and receiver keep their midpoint and move apart within the
// plane so that their separation there is their former three-dimensional distance; the
// dropped coordinate of both becomes 0. Any other mode changes nothing.
void ProjectShotReceiverOntoPlane(double& ShotX, double& ShotY, double& ShotZ, double& ReceiverX, double& ReceiverY,
                                  double& ReceiverZ, int Mode);

// The question "you want to project the y-coordinates onto the xz-plane" (mode 2) or "... the
// z-coordinates onto the xy-plane" (otherwise): true when answered OK.
bool ConfirmProjectionOntoPlane(int Mode);
// After that question (asked here unless `Ask` is false: the caller asked it before), answered
// OK, projects every trace of FileName (header read by the name rule) by
// ProjectShotReceiverOntoPlane. Cancel changes nothing (Failed true, no message); other failures
// as above.
void ProjectTracesOntoPlane(const std::string& FileName, int Mode, bool& Failed, bool Ask = true);
