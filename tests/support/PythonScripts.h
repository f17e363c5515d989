#pragma once
// The system's Python 3 for the checks with peer tools and independent encoders.

#include "support/CommandOutput.h"

#include <string>
#include <vector>

// Runs /usr/bin/python3 with a script and arguments; the script's standard output (and errors).
inline std::string RunPython(const std::string& script, const std::vector<std::string>& args)
{
    std::string command = "/usr/bin/python3 " + script;
    for (const std::string& a : args) command += " '" + a + "'";
    return CommandOutput(command);
}
