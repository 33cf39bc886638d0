// The solid-modelling kernel layer's module (see pk_kernel_module.h): with the
// layer's library it holds the calls the loader reaches by a plain name.
#include "platform/pk/pk_kernel_module.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) int kw_pk_kernel_module_1(void) { return 1; }

extern "C" __attribute__((visibility("default"))) int kw_pk_facet_body_1(int body,
                                                                        const pk_layer::FacetOptions* options,
                                                                        pk_layer::FacetBody* out) {
    return pk_layer::pk_facet_body(body, *options, out);
}

static_assert(std::is_same<decltype(&kw_pk_facet_body_1), kw_pk_facet_body_function>::value,
              "the facet entry has the type the loader calls it with");
