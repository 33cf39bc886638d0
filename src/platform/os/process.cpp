// Child processes through posix_spawnp (see the header).
#include "platform/os/process.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

os_spawn_function os_spawn_call = os_default_spawn;

int os_default_spawn(pid_t* pid, const char* file, char* const argv[], int new_group) {
    posix_spawnattr_t attributes;
    int status = posix_spawnattr_init(&attributes);
    if (status != 0) return status;
    if (new_group) {
        status = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        if (status == 0) status = posix_spawnattr_setpgroup(&attributes, 0);
    }
    if (status == 0) status = posix_spawnp(pid, file, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    return status;
}

int os_start_process(const char* const* argv, int new_group, os_process* process) {
    if (!process) return EINVAL;
    *process = os_process{0, 0, 0};
    if (!argv || !argv[0] || !argv[0][0]) return EINVAL;
    // posix_spawn takes non-const pointers but does not change the texts.
    std::vector<char*> arguments;
    for (const char* const* a = argv; *a; ++a) arguments.push_back(const_cast<char*>(*a));
    arguments.push_back(nullptr);
    pid_t pid = 0;
    const int status = os_spawn_call(&pid, arguments[0], arguments.data(), new_group);
    if (status != 0) return status;
    process->pid = pid;
    return 0;
}

namespace {

// Records how a reaped child ended.
void record_end(os_process* process, int status) {
    process->finished = 1;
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
