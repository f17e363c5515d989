#pragma once
// The private folder of a benchmark program's files: made once per run in the system's
// temporary location under a name nobody can foresee, for the user alone (mode 0700), and
// removed with everything in it when the program ends. Every file a bench writes lies in it.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

inline const std::filesystem::path& BenchTempFolder()
{
    struct Folder {
        std::filesystem::path path;
        pid_t maker = 0;
        ~Folder()
        {
            if (maker != ::getpid()) return;
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder = [] {
        std::string name = (std::filesystem::temp_directory_path() /
                            ("quodax-" + std::string(program_invocation_short_name) + "-XXXXXX"))
                               .string();
        if (!::mkdtemp(name.data())) {
            std::perror(name.c_str());
            std::exit(1);
        }
        return Folder{name, ::getpid()};
    }();
    return folder.path;
}
