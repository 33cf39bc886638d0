// The solid-modelling kernel layer's module (see pk_kernel_module.h): the
// calls the loader reaches by a plain name, and the table of the layer's
// calls that the program makes, through which the module's link takes the
// layer's code for those calls and for nothing else.
#include "platform/pk/pk_kernel_module.h"

#include <type_traits>

#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"

extern "C" __attribute__((visibility("default"))) int kw_pk_kernel_module_1(void) { return 1; }

extern "C" __attribute__((visibility("default"))) int kw_pk_facet_body_1(int body,
                                                                        const pk_layer::FacetOptions* options,
                                                                        pk_layer::FacetBody* out) {
    return pk_layer::pk_facet_body(body, *options, out);
}

static_assert(std::is_same<decltype(&kw_pk_facet_body_1), kw_pk_facet_body_function>::value,
              "the facet entry has the type the loader calls it with");

// The calls the loader looks up (by name, with dlsym).
#define KW_PK_ENTRY(type, name, parameters, arguments) reinterpret_cast<void*>(&name),
extern "C" __attribute__((visibility("default"), used)) void* const kw_pk_kernel_calls_1[] = {
#include "platform/pk/pk_kernel_entries.h"
    reinterpret_cast<void*>(&pk_layer_start),
    reinterpret_cast<void*>(&pk_layer_stop),
    reinterpret_cast<void*>(&KABORT),
};
#undef KW_PK_ENTRY
