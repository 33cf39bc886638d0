// Routines that stand for CATIA V4 interface calls the translator does not
// need (logon, model allocation, error report, geometry validation). They
// only clear their status; every argument is passed by address as in the
// interface, the status last.
#ifndef KW_CATIA4_MODEL_EMULATED_CALLS_H
#define KW_CATIA4_MODEL_EMULATED_CALLS_H

#include <cstdint>

void report_cat_error(int32_t* status);
void emul_ok3(void* a1, void* a2, int32_t* status);
void emul_ok4(void* a1, void* a2, void* a3, int32_t* status);
void emul_ok5(void* a1, void* a2, void* a3, void* a4, int32_t* status);
void emul_ok6_single(void* a1, void* a2, void* a3, void* a4, void* a5, int32_t* status);
void emul_ok7(void* a1, void* a2, void* a3, void* a4, void* a5, void* a6, int32_t* status);
void emul_noop4(void* a1, void* a2, void* a3, void* a4);
void emul_noop3(void* a1, void* a2, void* a3);
// The identifier query of a CSG primitive: *length 0 (no identifier), status 0.
void emul_ok6(void* model, void* a2, void* a3, int32_t* length, void* buffer, int32_t* status);
// The active-state query of a CSG primitive: *flag 0 (active), status 0.
void emul_ok4b(void* model, void* entity, int32_t* flag, int32_t* status);
void no_op();
// The geometry validation interface: an empty routine in this system.
void gvp_interface(const char* log_file, int32_t model, const char* report_file, int32_t subtract,
                   int32_t absolute, int32_t noshow);

#endif
