// Stand-ins for CATIA V4 interface calls that only clear their status.
#include "catia4/model/emulated_calls.h"

// Unlike the emul_ok routines, this leaves the status as it was, so an error code outlives the
// report.
void report_cat_error(int32_t* /*status*/) {}
void emul_ok3(void*, void*, int32_t* status) { *status = 0; }
void emul_ok4(void*, void*, void*, int32_t* status) { *status = 0; }
void emul_ok5(void*, void*, void*, void*, int32_t* status) { *status = 0; }
void emul_ok6_single(void*, void*, void*, void*, void*, int32_t* status) { *status = 0; }
void emul_ok7(void*, void*, void*, void*, void*, void*, int32_t* status) { *status = 0; }
// Without a status argument nothing is written, and the caller's variables keep their values.
void emul_noop4(void*, void*, void*, void*) {}
void emul_noop3(void*, void*, void*) {}
// The buffer is not filled; the zero length is what tells the caller so.
void emul_ok6(void*, void*, void*, int32_t* length, void*, int32_t* status) {
    *length = 0;
    *status = 0;
}
void emul_ok4b(void*, void*, int32_t* flag, int32_t* status) {
    *flag = 0;
    *status = 0;
}
void no_op() {}
void gvp_interface(const char*, int32_t, const char*, int32_t, int32_t, int32_t) {}
