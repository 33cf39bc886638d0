// A program run as a child process for a benchmark: started with an argument
// vector (posix_spawn), its standard output and error into one file, and its
// CPU time (user and system) and peak resident memory read from wait4.
#ifndef KW_BENCH_BENCH_CHILD_PROGRAM_H
#define KW_BENCH_BENCH_CHILD_PROGRAM_H

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

struct ChildProgramRun {
    bool started = false;    // the program was started
    bool waited = false;     // and waited for
    bool ok = false;         // it ended with status 0
    double cpu_seconds = 0;  // its user and system time
    double peak_mb = 0;      // its peak resident memory
};

// Whether a child that ended with status (from wait4) ended with exit status
// 0; its CPU time (user and system) and peak resident memory from usage.
inline bool child_ended_well(int status, const struct rusage& usage, double* cpu_seconds, double* peak_mb) {
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    *cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    *peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return true;
}

// Runs args[0] with args, its console into console.
inline ChildProgramRun run_child_program(std::vector<std::string> args, const std::string& console) {
    ChildProgramRun run;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    run.started = true;
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child) return run;
    run.waited = true;
    run.ok = child_ended_well(status, usage, &run.cpu_seconds, &run.peak_mb);
    return run;
}

#endif
