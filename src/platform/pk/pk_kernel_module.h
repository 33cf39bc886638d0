// The solid-modelling kernel layer as a module loaded on demand.
//
// The program does not link the kernel layer and Open CASCADE: they form the
// shared module KW_PK_KERNEL_MODULE (module/, and the layer's code for the
// calls the program makes: pk_kernel_entries.h), and the program links the
// layer's loader (loader/) in their place. The loader has each call the
// program makes; the first call that needs the kernel loads the module and
// each call goes on to the module's own. A run without B-rep solids thus
// never loads Open CASCADE and TBB, whose loading and symbol binding were
// nearly all of the program's start-up time, nor maps their pages.
//
// The loader answers three calls itself until the module is loaded, without
// loading it: pk_layer_start (the session starts with the first call that
// loads the module, as a failed start would), pk_layer_stop (no session is
// running), and KABORT (a signal handler may call it; no kernel call is
// under way, and the flag it sets would be forgotten by the next outermost
// call).
//
// A module that cannot be loaded, or is not this build's, ends the program at
// the call that needed it: a message on standard error naming the module and
// why, and the status KW_PK_KERNEL_MISSING_STATUS, that of a program whose
// shared libraries cannot be loaded.
//
// The module lies in <prefix>/lib/catia4jt beside <prefix>/bin
// (program_module_path), in the build tree as in the install.
#ifndef KW_PLATFORM_PK_PK_KERNEL_MODULE_H
#define KW_PLATFORM_PK_PK_KERNEL_MODULE_H

#include "platform/pk/pk_facet.h"

// The module's file name.
#define KW_PK_KERNEL_MODULE "libkwc_pk_kernel.so"

// A function that only this build's module has: its number changes with the
// loader's calls into the module, so that another build's module is refused
// when it is loaded rather than misread.
#define KW_PK_KERNEL_MODULE_MARK "kw_pk_kernel_module_1"

// The module's entry for pk_layer::pk_facet_body (a C++ call, reached by a
// plain name).
#define KW_PK_KERNEL_FACET_ENTRY "kw_pk_facet_body_1"
using kw_pk_facet_body_function = int (*)(int body, const pk_layer::FacetOptions* options,
                                          pk_layer::FacetBody* out);

// The exit status when the module cannot be had.
#define KW_PK_KERNEL_MISSING_STATUS 127

// Loader only. Whether the module is loaded (1) or not yet (0).
extern "C" int pk_kernel_module_loaded(void);
// Tests: name (a path, or a name the dynamic loader looks up) stands in for
// the module's path (null goes back to it). The
// module is loaded once per process, so the stand-in counts only when set
// before the first call that loads it.
extern "C" void pk_set_kernel_module_stand_in(const char* name);

#endif
