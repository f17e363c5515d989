#pragma once
// Two runs of the program at once in one project, each in a process of its own that starts as a
// copy of the test process as it is now (its settings and header state): run A goes until it
// calls the pause it is given, run B then runs whole, the test looks at the project as B left
// it, and A goes on to its end. No timing: A waits at its pause until B has ended.

#include "base/DataFileOperations.h"

#include <cstdlib>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

struct PausedRunsOutcome {
    bool paused = false; // A reached its pause (B ran only then)
    bool firstDone = false, secondDone = false;
};

namespace paused_runs {
inline int ExitCodeOf(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace paused_runs

// Runs `work` in a child process; true when it returned true.
inline bool RunInAnotherProcess(const std::function<bool()>& work)
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(work() ? 0 : 1);
    return child > 0 && paused_runs::ExitCodeOf(child) == 0;
}

// A: `first`, given the pause to call; B: `second`; `whileAPaused` runs in the test process after
// B ended and before A goes on.
inline PausedRunsOutcome RunOneWhileTheOtherIsPaused(const std::function<bool(const std::function<void()>&)>& first,
                                                    const std::function<bool()>& second,
                                                    const std::function<void()>& whileAPaused)
{
    PausedRunsOutcome outcome;
    int toTest[2], toFirst[2];
    if (::pipe(toTest) != 0 || ::pipe(toFirst) != 0) return outcome;
    const pid_t a = ::fork();
    if (a == 0) {
        ::close(toTest[0]);
        ::close(toFirst[1]);
        const auto pause = [&] {
            char c = 'p';
            if (::write(toTest[1], &c, 1) != 1) ::_exit(3);
            if (::read(toFirst[0], &c, 1) != 1) ::_exit(3);
        };
        ::_exit(first(pause) ? 0 : 1);
    }
    ::close(toTest[1]);
    ::close(toFirst[0]);
    char c = 0;
    outcome.paused = a > 0 && ::read(toTest[0], &c, 1) == 1 && c == 'p';
    if (outcome.paused) {
        outcome.secondDone = RunInAnotherProcess(second);
        whileAPaused();
        c = 'g';
        if (::write(toFirst[1], &c, 1) != 1) outcome.paused = false;
    }
    ::close(toFirst[1]);
    ::close(toTest[0]);
    outcome.firstDone = a > 0 && paused_runs::ExitCodeOf(a) == 0;
    return outcome;
}

// A: `first`, given the pause to call, which it may call where it holds the lock of a folder (in
// the middle of putting its files in place); B: `second`, which runs whole or, when it comes to
// wait for A's lock, until it waits (it says so through FolderLockWaitPoll); A then goes on, and
// both end (B after A lets go). `whileAPaused` runs in the test process before A goes on.
inline PausedRunsOutcome RunOneAtTheOthersSeam(const std::function<bool(const std::function<void()>&)>& first,
                                              const std::function<bool()>& second,
                                              const std::function<void()>& whileAPaused = [] {})
{
    PausedRunsOutcome outcome;
    int toTest[2], toFirst[2], fromSecond[2];
    if (::pipe(toTest) != 0 || ::pipe(toFirst) != 0 || ::pipe(fromSecond) != 0) return outcome;
    const pid_t a = ::fork();
    if (a == 0) {
        ::close(toTest[0]);
        ::close(toFirst[1]);
        ::close(fromSecond[0]);
        ::close(fromSecond[1]);
        bool once = false;
        const auto pause = [&] {
            if (once) return;
            once = true;
            char c = 'p';
            if (::write(toTest[1], &c, 1) != 1) ::_exit(3);
            if (::read(toFirst[0], &c, 1) != 1) ::_exit(3);
        };
        ::_exit(first(pause) ? 0 : 1);
    }
    ::close(toTest[1]);
    ::close(toFirst[0]);
    char c = 0;
    outcome.paused = a > 0 && ::read(toTest[0], &c, 1) == 1 && c == 'p';
    pid_t b = -1;
    if (outcome.paused) {
        b = ::fork();
        if (b == 0) {
            ::close(fromSecond[0]);
            ::close(toFirst[1]);
            ::close(toTest[0]);
            FolderLockWaitPoll = [&] {
                static bool said = false;
                if (said) return;
                said = true;
                char w = 'w';
                if (::write(fromSecond[1], &w, 1) != 1) ::_exit(3);
            };
            const bool done = second();
            ::_exit(done ? 0 : 1);
        }
        ::close(fromSecond[1]);
        // B ended (its end of the pipe closed) or waits for A's lock.
        if (::read(fromSecond[0], &c, 1) < 0) outcome.paused = false;
        whileAPaused();
        c = 'g';
        if (::write(toFirst[1], &c, 1) != 1) outcome.paused = false;
    } else {
        ::close(fromSecond[1]);
    }
    ::close(fromSecond[0]);
    ::close(toFirst[1]);
    ::close(toTest[0]);
    outcome.firstDone = a > 0 && paused_runs::ExitCodeOf(a) == 0;
    outcome.secondDone = b > 0 && paused_runs::ExitCodeOf(b) == 0;
    return outcome;
}
