// The Run step window names each unit of the step reference in the profile's units and proposes
// the radar example's amplitudes and distances only on a profile of its kind.

#include "processing/StepChoices.h"
#include "processing/StepReference.h"

#include "base/SharedState.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Every unit the reference names that depends on the profile, on the radar example's units, a
// seismic shot's and a profile in feet and µs.
TEST(StepUnits, EachProfileDependentUnitIsNamedInTheProfilesUnits)
{
    struct Case {
        const char* time;
        const char* distance;
        const char* unit;
        const char* shown;
    };
    const Case cases[] = {
        {"ns", "METER", StepDistanceUnit, "m"},          {"ms", "METER", StepDistanceUnit, "m"},
        {"\xB5s", "FOOT", StepDistanceUnit, "ft"},       {"ns", "CM", StepDistanceUnit, "cm"},
        {"ns", "SPURNR.", StepDistanceUnit, "distance unit"},
        {"ns", "METER", StepTimeRateUnit, "per ns"},      {"ps", "METER", StepTimeRateUnit, "per ns"},
        {"ms", "METER", StepTimeRateUnit, "per s"},       {"\xB5s", "METER", StepTimeRateUnit, "per s"},
        {"ms", "METER", StepFrequencyUnit, "Hz"},         {"ms", "METER", StepTimeUnit, "ms"},
        {"ns", "FOOT", StepDistancePerTimeUnit, "ft/ns"},
    };
    for (const Case& c : cases) {
        TimeDimension = c.time;
        DistanceDimension = c.distance;
        EXPECT_EQ(StepParameterUnitText(c.unit), c.shown) << c.time << " " << c.distance << " " << c.unit;
    }
    // No field of any step is shown with the reference's placeholders on the seismic shot's units.
    TimeDimension = "ms";
    DistanceDimension = "METER";
    int fields = 0;
    for (const StepReferenceEntry& e : StepReferenceTable())
        for (const std::string& name : StepParameterNames(e.Label)) {
            EXPECT_EQ(name.find("[distance unit]"), std::string::npos) << e.Label << ": " << name;
            EXPECT_EQ(name.find("[rate]"), std::string::npos) << e.Label << ": " << name;
            fields += name.find('[') != std::string::npos;
        }
    EXPECT_GT(fields, 100);
}

// Every amplitude and distance field of every step: the reference's value on the radar example's
// kind of profile (ns, metres), none on a seismic shot (ms) or a profile in feet, where only a
// value of 0 (0 in every unit) is proposed.
TEST(StepUnits, AmplitudesAndDistancesAreProposedOnlyOnTheRadarExamplesKind)
{
    int amplitudes = 0, distances = 0;
    for (const StepReferenceEntry& e : StepReferenceTable())
        for (const StepParameterInfo& p : e.Parameters) {
            if (p.Unit != StepAmplitudeUnit && p.Unit != StepDistanceUnit) continue;
            (p.Unit == StepAmplitudeUnit ? amplitudes : distances) += 1;
            TimeDimension = "ns";
            DistanceDimension = "METER";
            EXPECT_EQ(StepParameterProposal(e.Label, p.Name), p.Default) << e.Label << " " << p.Name;
            const std::string elsewhere = std::atof(p.Default.c_str()) == 0.0 ? p.Default : "";
            TimeDimension = "ms";
            EXPECT_EQ(StepParameterProposal(e.Label, p.Name), elsewhere) << e.Label << " " << p.Name;
            TimeDimension = "ns";
            DistanceDimension = "FOOT";
            EXPECT_EQ(StepParameterProposal(e.Label, p.Name), elsewhere) << e.Label << " " << p.Name;
        }
    // The seismic shot's case of "set ampl.range to 0" and "make equidist.traces".
    TimeDimension = "ms";
    DistanceDimension = "METER";
    EXPECT_EQ(StepParameterProposal("set ampl.range to 0", "p4"), "");
    EXPECT_EQ(StepParameterProposal("make equidist.traces", "p6"), "");
    EXPECT_GE(amplitudes, 5);
    EXPECT_GE(distances, 39);
    std::printf("amplitude fields %d, distance fields %d\n", amplitudes, distances);
}
