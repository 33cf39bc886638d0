// PLM XML document layer: loading its XML module (see xml_module.h).
#include "platform/plmxml/xml_module.h"

#include <dlfcn.h>

#include "platform/os/system_info.h"
#include "platform/plmxml/plmxml_writer_module.h"

namespace {

// Loads the shared XML module once and hands out its entries by name. The first lookup fills a
// function-local static with the path, the handle and any load error; later lookups reuse that
// outcome, a failure included, and only search for their own entry.
const char* module_stand_in = nullptr;

struct LoadedModule {
    void* handle = nullptr;
    std::string module;
    std::string error;
};

const LoadedModule& loaded_module() {
    static const LoadedModule loaded = [] {
        LoadedModule m;
        m.module = module_stand_in ? module_stand_in : program_module_path(KW_PLMXML_WRITER_MODULE);
        if (m.module.empty()) {
            m.error = "the program's own path is not known";
            return m;
        }
        // RTLD_NOW binds the module's symbols here, so an unresolved function shows up as a load
        // error and not in the middle of a save.
        m.handle = dlopen(m.module.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m.handle) {
            const char* why = dlerror();
            m.error = why ? why : m.module;
        }
        return m;
    }();
    return loaded;
}

}  // namespace

XmlModuleEntry xml_module_entry(const char* entry_name) {
    const LoadedModule& loaded = loaded_module();
    XmlModuleEntry found;
    found.module = loaded.module;
    found.loaded = loaded.handle != nullptr;
    found.load_error = loaded.error;
    if (found.loaded && entry_name) found.entry = dlsym(loaded.handle, entry_name);
    return found;
}

// Only the pointer is kept, so the string must stay alive until the first lookup has read it.
void plmxml_set_writer_module_stand_in(const char* name) { module_stand_in = name; }
