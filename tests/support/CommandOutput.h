#pragma once
// The output of a shell command, for tests that read files back with peer tools.

#include <cstdio>
#include <string>

// The standard output and error output of a shell command.
inline std::string CommandOutput(const std::string& command)
{
    std::string output;
    if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
        pclose(p);
    }
    return output;
}
