// Child processes through posix_spawnp (see the header).
#include "platform/os/process.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

// Starts child processes, reaps them, and ends the calling process itself. Both start functions
// check the argument vector, go through os_spawn_call and leave a pid in os_process; waiting and
// polling turn that pid's waitpid status into finished and exit_code. Once finished is set neither
// asks the system again, because the pid of a reaped child may be given to another process.
extern char** environ;

os_spawn_function os_spawn_call = os_default_spawn;

int os_default_spawn(pid_t* pid, const char* file, char* const argv[], int new_group, const char* output_path) {
    posix_spawnattr_t attributes;
    int status = posix_spawnattr_init(&attributes);
    if (status != 0) return status;
    if (new_group) {
        // The group value 0 makes the child's own pid its group id; without the flag that value
        // would be ignored.
        status = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        if (status == 0) status = posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawn_file_actions_t actions;
    bool have_actions = false;
    if (status == 0 && output_path) {
        // Standard output to the file, standard error to the same file.
        status = posix_spawn_file_actions_init(&actions);
        // Remembered apart from status, so that a later failing step still destroys the actions,
        // and actions that were never initialised are not touched.
        have_actions = status == 0;
        if (status == 0)
            status = posix_spawn_file_actions_addopen(&actions, 1, output_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // File actions run in the order added, so descriptor 1 is already the file when it is
        // copied to 2. Both then share one file offset and do not overwrite each other.
        if (status == 0) status = posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    if (status == 0) status = posix_spawnp(pid, file, have_actions ? &actions : nullptr, &attributes, argv, environ);
    if (have_actions) posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return status;
}

int os_start_process(const char* const* argv, int new_group, os_process* process) {
    return os_start_process_to_file(argv, new_group, nullptr, process);
}

int os_start_process_to_file(const char* const* argv, int new_group, const char* output_path, os_process* process) {
    if (!process) return EINVAL;
    *process = os_process{0, 0, 0};
    if (!argv || !argv[0] || !argv[0][0]) return EINVAL;
    // posix_spawn takes non-const pointers but does not change the texts.
    std::vector<char*> arguments;
    for (const char* const* a = argv; *a; ++a) arguments.push_back(const_cast<char*>(*a));
    arguments.push_back(nullptr);
    pid_t pid = 0;
    const int status = os_spawn_call(&pid, arguments[0], arguments.data(), new_group, output_path);
    if (status != 0) return status;
    // Set only after a successful start: a failed one leaves pid 0, which waiting and polling
    // reject.
    process->pid = pid;
    return 0;
}

namespace {

// Records how a reaped child ended.
void record_end(os_process* process, int status) {
    process->finished = 1;
    // A child that exits with 3 gives 3; one ended by signal 9 gives 128 + 9 = 137.
    if (WIFEXITED(status))
        process->exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        process->exit_code = 128 + WTERMSIG(status);
    else
        process->exit_code = -1;
}

}  // namespace

int os_wait_process(os_process* process) {
    if (!process || process->pid <= 0) return EINVAL;
    if (process->finished) return 0;
    int status = 0;
    pid_t done;
    do {
        done = waitpid(process->pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    if (done < 0) return errno;
    record_end(process, status);
    return 0;
}

int os_poll_process(os_process* process) {
    if (!process || process->pid <= 0) return -1;
    if (process->finished) return 1;
    int status = 0;
    const pid_t done = waitpid(process->pid, &status, WNOHANG);
    if (done < 0) return -1;
    if (done == 0) return 0;
    record_end(process, status);
    return 1;
}

namespace {
std::atomic<os_early_end_function> early_end{nullptr};
}

void os_set_early_end(os_early_end_function function) { early_end.store(function); }

void os_end_process(int status) {
    // Emptied before the call, so a function that itself comes back to os_end_process finds null
    // and is not run again.
    const os_early_end_function function = early_end.exchange(nullptr);
    if (function) function(status);
    // _Exit need not write out buffered stdio output, so it is flushed first.
    std::fflush(nullptr);
    std::_Exit(status);
}
