// Signal recovery: the recovery stack, the handler and its installation.
//
// The handler runs on the faulting thread and touches only the stack, the
// console and the process exit. It does not free the point it removes: the
// fault may have struck inside the allocator, so removed points are retired
// and freed by the next push or pop, outside the handler.
#include "base/signal_recovery.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <unistd.h>

namespace {

recovery_point* stack_top = nullptr;   // innermost point; null when the stack is empty
recovery_point* retired = nullptr;     // points removed by the handler, freed later
bool handlers_installed = false;       // set by the first installation
int interrupt_limit = 0;               // recorded by the first installation; not enforced
int fault_limits[3] = {0, 0, 0};       // recorded by the first installation; not enforced
volatile sig_atomic_t last_signal = 0; // signal that last resumed a point
sigjmp_buf spare_context;              // saved into when the stack is empty; never resumed

const int handled_signals[] = {SIGSEGV, SIGINT, SIGILL, SIGFPE};

void register_handlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (int s : handled_signals) sigaction(s, &action, nullptr);
}

void free_retired_points() {
    while (retired) {
        recovery_point* next = retired->next;
        delete retired;
        retired = next;
    }
}

}  // namespace

void append_text(char* buffer, int size, int* length, const char* text) {
    for (; *text && *length < size - 1; ++text) buffer[(*length)++] = *text;
}

void append_number(char* buffer, int size, int* length, int value) {
    char digits[16];
    int n = 0;
    long v = value;
    bool negative = v < 0;
    if (negative) v = -v;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && n < 15);
    if (negative && *length < size - 1) buffer[(*length)++] = '-';
    while (n > 0 && *length < size - 1) buffer[(*length)++] = digits[--n];
}

void install_signal_handlers(int interrupt_limit_value, int limit_1, int limit_2, int limit_3) {
    if (!handlers_installed) {
        interrupt_limit = interrupt_limit_value;
        fault_limits[0] = limit_1;
        fault_limits[1] = limit_2;
        fault_limits[2] = limit_3;
        handlers_installed = true;
    }
    register_handlers();
}

int push_recovery_point() {
    if (!handlers_installed) install_signal_handlers(2, 100, 100, 100);
    free_retired_points();
    recovery_point* point = new (std::nothrow) recovery_point;
    if (!point) return -1;
    if (stack_top)
        std::memcpy(&point->context, &stack_top->context, sizeof(sigjmp_buf));
    else
        std::memset(&point->context, 0, sizeof(sigjmp_buf));
    point->next = stack_top;
    stack_top = point;
    return 0;
}

void pop_recovery_point() {
    if (!handlers_installed) {
        install_signal_handlers(2, 100, 100, 100);
        return;
    }
    free_retired_points();
    if (!stack_top) return;
    recovery_point* removed = stack_top;
    stack_top = removed->next;
    delete removed;
}

sigjmp_buf& innermost_recovery_context() {
    return stack_top ? stack_top->context : spare_context;
}

int recovery_depth() {
    int depth = 0;
    for (const recovery_point* p = stack_top; p; p = p->next) ++depth;
    return depth;
}

int last_recovery_signal() { return last_signal; }

int format_termination_message(int signal_number, char* buffer, int size) {
    if (!buffer || size < 1) return 0;
    int length = 0;
    append_text(buffer, size, &length, "Program terminating ");
    switch (signal_number) {
    case SIGILL:
        append_text(buffer, size, &length, " due to too many illegal instructions\n");
        break;
    case SIGFPE:
        append_text(buffer, size, &length, " due to too many floating point errors\n");
        break;
    case SIGSEGV:
        append_text(buffer, size, &length, " due to segmentation violation\n");
        break;
    case 0:
        append_text(buffer, size, &length, " due to unknown error\n");
        break;
    default:
        append_text(buffer, size, &length, " due to unknown error (signal ");
        append_number(buffer, size, &length, signal_number);
        append_text(buffer, size, &length, ")\n");
        break;
    }
    append_text(buffer, size, &length, "\n");
    buffer[length] = '\0';
    return length;
}

void on_signal(int signal_number) {
    register_handlers();
    if (stack_top) {
        sigjmp_buf resume;
        std::memcpy(&resume, &stack_top->context, sizeof(sigjmp_buf));
        recovery_point* removed = stack_top;
        stack_top = removed->next;
        removed->next = retired;
        retired = removed;
        last_signal = signal_number;
        siglongjmp(resume, signal_number);
    }
    // No recovery point: end the program. Pending console output goes first
    // so that the message, an error on standard error, follows what was
    // printed before the fault.
    char message[128];
    int length = format_termination_message(signal_number, message, sizeof message);
    std::fflush(stdout);
    ssize_t written = write(STDERR_FILENO, message, static_cast<size_t>(length));
    (void)written;
    _exit(KW_FAULT_EXIT_STATUS);
}
