// Child processes: start a program with an argument vector, wait for it or
// poll it. The program is searched on PATH when its name holds no '/'. No
// shell is involved, so blanks, quotes, semicolons and other shell characters
// in the arguments reach the child exactly as given.
//
// The start call is reachable through a replaceable pointer so that tests can
// make it fail.
#ifndef KW_PLATFORM_OS_PROCESS_H
#define KW_PLATFORM_OS_PROCESS_H

#include <sys/types.h>

// A started child.
struct os_process {
    pid_t pid;        // process id; 0 when no child was started
    int finished;     // 1 once the child was reaped by os_wait_process or os_poll_process
    int exit_code;    // the child's exit status once finished; 128 + the signal number when a signal ended it
};

// Starts argv[0] with the arguments argv (ended by a null entry), inheriting
// the environment and the open files. With new_group the child leads a new
// process group, so that an interrupt of the translator's group does not reach
// it. 0 with *process filled; otherwise the system error number (process
// cleared), also EINVAL for a null or empty argument vector.
int os_start_process(const char* const* argv, int new_group, os_process* process);

// As os_start_process, with the child's standard output and standard error
// both going to the file output_path (created or emptied) when it is not
// null. A file that cannot be opened makes the start fail (its error number).
int os_start_process_to_file(const char* const* argv, int new_group, const char* output_path, os_process* process);

// Waits without time limit for the child to end. 0 with process->exit_code
// set; otherwise the system error number.
int os_wait_process(os_process* process);

// Looks whether the child has ended without waiting: 1 when it has
// (exit_code set), 0 while it runs, -1 when it cannot be asked.
int os_poll_process(os_process* process);

// The start call used by os_start_process: posix_spawnp by default. Tests may
// set another one and must restore the default.
// output_path is null when the child keeps the translator's output streams.
using os_spawn_function = int (*)(pid_t* pid, const char* file, char* const argv[], int new_group,
                                  const char* output_path);
extern os_spawn_function os_spawn_call;
int os_default_spawn(pid_t* pid, const char* file, char* const argv[], int new_group, const char* output_path);

// The ending of this process from a layer that cannot return to the run that
// called it (the kernel layer's loader, when the kernel module is missing):
// the function set last runs first, once, with the status (so that the run
// can tell a calling process how it ended), then the process ends with the
// status without running its exit handlers.
using os_early_end_function = void (*)(int status);
void os_set_early_end(os_early_end_function function);
[[noreturn]] void os_end_process(int status);

#endif
