// The kernel call of the per-face sheet builder that tests replace: CRTSFA,
// reachable through one settable entry, so that a test can script the
// states and failures the kernel reports and count the calls.
#ifndef KW_PARASOLID_PS_FACE_SHEET_CALLS_H
#define KW_PARASOLID_PS_FACE_SHEET_CALLS_H

using ps_crtsfa_call = void (*)(const int* surface, const int* option, const int* loops, const double* etol,
                                const double* ftol, const int* check, const int* mode, int* body, int* face,
                                int* state, int* ifail);

// Makes the builder call `call` in place of CRTSFA; null puts CRTSFA back.
void set_ps_crtsfa_call(ps_crtsfa_call call);

#endif
