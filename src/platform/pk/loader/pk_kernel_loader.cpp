// The solid-modelling kernel layer's loader (see pk_kernel_module.h): the
// calls of the layer, each going on to the module's own, which the first of
// them loads.
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/os/process.h"
#include "platform/os/system_info.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_facet.h"
#include "platform/pk/pk_kernel_module.h"

namespace {

const char* module_stand_in = nullptr;

// The module's KABORT once the module is loaded: KABORT reads it, possibly in
// a signal handler.
using kabort_function = void (*)(const int* how, int* ifail);
std::atomic<kabort_function> module_kabort{nullptr};
static_assert(std::atomic<kabort_function>::is_always_lock_free, "KABORT must be safe in a signal handler");

[[noreturn]] void module_missing(const std::string& why) {
    std::fflush(nullptr);
    std::fprintf(stderr, "Error - the solid kernel module could not be loaded: %s\n", why.c_str());
    std::fflush(stderr);
    os_end_process(KW_PK_KERNEL_MISSING_STATUS);
}

std::string module_path() {
    return module_stand_in ? std::string(module_stand_in) : program_module_path(KW_PK_KERNEL_MODULE);
}

// The module's symbol name; the end of the program when it has none.
void* module_symbol(void* module, const std::string& module_name, const char* name) {
    void* symbol = dlsym(module, name);
    if (!symbol) module_missing(module_name + " is not the solid kernel module of this program (it has no " + name + ")");
    return symbol;
}

// The module, loaded at the first call; the end of the program when it cannot
// be loaded. It stays loaded for the rest of the process.
void* kernel_module() {
    static void* const module = [] {
        const std::string name = module_path();
        if (name.empty()) module_missing(KW_PK_KERNEL_MODULE ": the program's own path is not known");
        void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            module_missing(why ? why : name);
        }
        module_symbol(handle, name, KW_PK_KERNEL_MODULE_MARK);
        module_kabort.store(reinterpret_cast<kabort_function>(module_symbol(handle, name, "KABORT")));
        return handle;
    }();
    return module;
}

void* kernel_entry(const char* name) { return module_symbol(kernel_module(), module_path(), name); }

bool loaded() { return module_kabort.load(std::memory_order_acquire) != nullptr; }

}  // namespace

// Each call finds its entry in the module at its first use.
#define KW_PK_ENTRY(type, name, parameters, arguments)                                      \
    extern "C" type name parameters {                                                       \
        static const auto entry = reinterpret_cast<decltype(&name)>(kernel_entry(#name));   \
        return entry arguments;                                                             \
    }
#include "platform/pk/pk_kernel_entries.h"
#undef KW_PK_ENTRY

// The three calls the loader answers itself until the module is loaded.
extern "C" int pk_layer_start(void) {
    if (!loaded()) return KI_no_errors;
    static const auto entry = reinterpret_cast<decltype(&pk_layer_start)>(kernel_entry("pk_layer_start"));
    return entry();
}

extern "C" void pk_layer_stop(void) {
    if (!loaded()) return;
    static const auto entry = reinterpret_cast<decltype(&pk_layer_stop)>(kernel_entry("pk_layer_stop"));
    entry();
}

extern "C" void KABORT(const int* how, int* ifail) {
    const kabort_function entry = module_kabort.load(std::memory_order_acquire);
    if (entry) {
        entry(how, ifail);
        return;
    }
    if (ifail) *ifail = KI_no_errors;
}

namespace pk_layer {

int pk_facet_body(int body, const FacetOptions& options, FacetBody* out) {
    static const auto entry = reinterpret_cast<kw_pk_facet_body_function>(kernel_entry(KW_PK_KERNEL_FACET_ENTRY));
    return entry(body, &options, out);
}

}  // namespace pk_layer

extern "C" int pk_kernel_module_loaded(void) { return loaded() ? 1 : 0; }

extern "C" void pk_set_kernel_module_stand_in(const char* name) { module_stand_in = name; }
