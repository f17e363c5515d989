#pragma once
// What a recording says of the unit of its positions, and the one rule every reader and the
// finishing of an import follow with it. A reader that finds the unit named (the SEG-2
// descriptor's UNITS, the pulseEKKO header's POSITION UNITS, the SEG-Y measurement system)
// notes it here; the positions are then written as the recording gives them, in the distance
// unit of the window, and the report names the recording's unit beside the one written when
// they differ. Positions the recording names in a unit of length are no longitudes or
// latitudes: a conversion from degrees of them is refused, naming the file.

#include <string>

// The unit a reader found named for the positions of the recording being converted ("ft",
// "METERS", "FOOT"); kept in ImportRecordingDistanceUnit until the next recording.
void NoteRecordingDistanceUnit(const std::string& named);
// The recording's positions are angles whatever unit it names for its lengths (SEG-Y
// coordinate units of seconds of arc or degrees, the "coord. in degree" option): `unit` names
// the angle they are written in ("seconds of arc", "degrees"), "" when it is not known.
void NoteRecordingPositionsAngular(const std::string& unit = {});
// The recording's angular positions were converted into a grid: they are lengths now.
void NoteRecordingPositionsConverted();
// Both forgotten: the next recording starts without them.
void ForgetRecordingUnits();

// The distance unit item a recording's name of a unit stands for ("ft" FOOT, "METERS" METER),
// else the name in capitals.
std::string DistanceUnitItemOf(const std::string& named);
// "  distance unit: FOOT", with a note when the recording names its positions in another unit
// whose numbers were kept as they are.
std::string ImportDistanceUnitText();
// The unit of the recording's angular positions as the notes name it ("seconds of arc"), or
// "angles" when the recording names none.
std::string RecordingAngleText();
// Why the recording's own positions are no degrees for a conversion from degrees, "" when they
// may be: seconds of arc as the recording gives them, without "coord. in degree".
std::string RecordingPositionsInSecondsOfArc();

// The unit of length the recording names for its positions (as it names it), "" when it names
// none or its positions are angles.
std::string RecordingLengthUnitOfPositions();
