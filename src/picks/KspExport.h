#pragma once
// The K+S pick table ".KSP": one fixed-column text line per pick with the object number, the
// antenna position range, direction and position texts, the antenna separation, the travel
// time, the depth from the travel time and the amplitude class.

#include "display/PickFiles.h"

#include <string>

// The amplitude class of an amplitude: m = AmplitudeClassCount classes, the strongest
// amplitudes (|a| at or above ReferenceAmplitude) class 1, the weakest class m; class m for
// every amplitude when the reference is not above 0.
int KspAmplitudeClass(float Amplitude, int ClassCount, float Reference);

// Writes Picks into ProjectDirectory + "/ASCII/" + Name + ".KSP". Velocity is the dialog's
// velocity in the header's velocity unit (0 becomes 0.13 and is given back so). A failure
// shows its message, sets Error and leaves no file behind. When a pick's trace cannot be read,
// the line takes start, end and centre 0 and the separation of the file header
// (ShotReceiverDistance). ShowResult, when given, shows the written file.
void WritePicksKsp(PickSet& Picks, bool& Error, const std::string& Name, const std::string& DataFileName,
                   bool UseTraceHeaderDistances, float& Velocity, const std::string& DirectionText,
                   const std::string& ObjectNumber, bool AirTrigger,
                   const std::function<void(const std::string&)>& ShowResult = {});
