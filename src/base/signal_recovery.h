// Signal recovery: turns a fault in geometry or model code into an error
// return of the step that asked for it, and into an orderly end elsewhere.
//
// A stack of recovery points, innermost on top. A caller pushes a point and
// saves its execution context in it before risky work, and pops it afterwards.
// The handler, installed for segmentation faults (11), interrupts (2), illegal
// instructions (4) and floating-point errors (8), resumes execution at the
// innermost point, which it removes first; the saving call then returns the
// signal number. Without a point it prints "Program terminating  due to ..."
// on the console and ends the process with exit status -999.
//
// Exit status: the process status is 8 bits on this platform, so a caller
// (shell, waitpid) sees -999 & 0xFF = 25 for a program ended by a fault.
//
// Use (the save must stand in the caller's own frame, as the whole condition
// of an if statement; keep locals that the work changes volatile):
//
//   if (push_recovery_point() == 0) {
//       if (sigsetjmp(innermost_recovery_context(), 1) != 0) {
//           // the work faulted: last_recovery_signal() names the signal;
//           // the point is gone already, do not pop it
//       } else {
//           ... risky work ...
//           pop_recovery_point();
//       }
//   }
//
// Interrupts and faults are not counted: the limits given to the first
// installation are recorded and never take effect. One thread.
#ifndef KW_BASE_SIGNAL_RECOVERY_H
#define KW_BASE_SIGNAL_RECOVERY_H

#include <setjmp.h>

// Exit status of a program ended by a fault without a recovery point; the
// calling process sees 25.
constexpr int KW_FAULT_EXIT_STATUS = -999;

// One saved execution context on the recovery stack.
struct recovery_point {
    sigjmp_buf context;        // the caller's context, saved with the signal mask
    recovery_point* next;      // enclosing point; null for the outermost
};

// On the first call records the limits and marks the handlers installed; on
// every call registers on_signal for signals 11, 2, 4 and 8.
void install_signal_handlers(int interrupt_limit, int limit_1, int limit_2, int limit_3);

// Pushes a new point (installing the handlers with the limits 2, 100, 100,
// 100 when not yet installed). The new point starts with a copy of the
// enclosing point's context, so a fault before the caller saves its own
// resumes where the enclosing point would. 0 when pushed; -1 when memory ran
// out and nothing was pushed (the caller must not save then).
int push_recovery_point();

// Removes and frees the innermost point; nothing on an empty stack. The very
// first call of a process installs the handlers and removes nothing.
void pop_recovery_point();

// Context of the innermost point, for sigsetjmp right after a successful push.
// With an empty stack, a spare context that nothing resumes.
sigjmp_buf& innermost_recovery_context();

// The handler: resumes the innermost point with the signal number, or ends the
// process (see above).
void on_signal(int signal_number);

// Number of points on the stack.
int recovery_depth();

// Signal that last resumed a point; 0 before the first.
int last_recovery_signal();

// Console text for a fault without a recovery point: "Program terminating "
// + reason + "\n", e.g. "Program terminating  due to segmentation
// violation\n\n". Written into buffer (size >= 1), cut at size - 1 characters
// and terminated; returns the length. Safe inside a signal handler.
int format_termination_message(int signal_number, char* buffer, int size);

// Append text or a decimal number to buffer at *length, keeping room for the
// terminator (the buffer holds size characters; nothing is terminated).
// Safe inside a signal handler.
void append_text(char* buffer, int size, int* length, const char* text);
void append_number(char* buffer, int size, int* length, int value);

#endif
