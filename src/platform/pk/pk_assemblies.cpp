// Assemblies and transmit files: CREASS, CREINS, PK_ASSEMBLY_ask_instances,
// PK_INSTANCE_ask, GETMOD and its test hook, and DELENT of assemblies and
// instances.
//
// An assembly lists its instances' tags in the order made; an instance
// names its assembly, its part and its transformation. The list is changed
// only by replacing the assembly's payload, so a roll-back puts it back.
// An instance's part and transformation are kept by tag: deleting them
// later leaves the instance naming dead tags, never other entities.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/pk/pk.h"
#include "platform/pk/pk_attributes.h"
#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_internal.h"
#include "platform/pk/pk_session.h"

namespace pk_layer {

namespace {

const std::vector<int>& instances_of(const AssemblyData& assembly) {
    static const std::vector<int> none;
    return assembly.instances ? *assembly.instances : none;
}

// Whether a part is a live body or assembly: 0, KI_bad_tag, KI_wrong_class.
int check_part(int part) {
    const Entity* entity = session().find(part);
    if (!entity) return KI_bad_tag;
    const TopologyData* topology = std::get_if<TopologyData>(entity);
    if (topology && topology->cls == KI_class_body) return KI_no_errors;
    return std::holds_alternative<AssemblyData>(*entity) ? KI_no_errors : KI_wrong_class;
}

// Whether assembly is part, or is placed by an instance somewhere inside
// part (each assembly walked once, so a malformed graph cannot loop).
bool holds(int part, int assembly) {
    std::vector<int> open = {part};
    std::unordered_set<int> seen;
    while (!open.empty()) {
        const int at = open.back();
        open.pop_back();
        if (at == assembly) return true;
        const AssemblyData* found = nullptr;
        if (!seen.insert(at).second || find_payload(at, &found) != KI_no_errors) continue;
        for (int instance : instances_of(*found)) {
            const InstanceData* data = nullptr;
            if (find_payload(instance, &data) == KI_no_errors) open.push_back(data->part);
        }
    }
    return false;
}

// The assembly's payload with its instance list changed by change(list).
template <class Change>
AssemblyData with_instances(const AssemblyData& assembly, Change change) {
    auto instances = std::make_shared<std::vector<int>>(instances_of(assembly));
    change(instances.get());
    AssemblyData changed = assembly;
    changed.instances = std::move(instances);
    return changed;
}

// --- Transmit files ---------------------------------------------------------------

// The part the test hook hands out, in the session it was set in.
struct TransmitHook {
    unsigned long session = 0;  // pk_layer_starts() when set
    int part = 0;               // 0: none
};
TransmitHook transmit_hook;

// The session in which every file found fails the version check (0: none).
unsigned long version_failure_session = 0;

// The extensions GETMOD tries, by transmit form (1 text, 2 binary): the
// file system here tells case apart, so both cases are tried.
const char* const kTextExtensions[] = {".x_t", ".xmt_txt", ".X_T", ".XMT_TXT"};
const char* const kBinaryExtensions[] = {".x_b", ".xmt_bin", ".X_B", ".XMT_BIN"};

// Whether path names a regular file that opens for reading.
bool readable_file(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream file(path, std::ios::binary);
    return file.is_open();
}

}  // namespace

int delete_assembly_entity(int tag, const Entity& entity) {
    Session& s = session();
    if (const AssemblyData* assembly = std::get_if<AssemblyData>(&entity)) {
        const std::vector<int> instances = instances_of(*assembly);  // the payload goes with the first removal
        for (int instance : instances)
            if (s.find(instance))
                if (int code = s.remove(instance)) return code;
        return s.remove(tag);
    }
    const InstanceData* instance = std::get_if<InstanceData>(&entity);
    if (!instance) return KI_wrong_class;
    const AssemblyData* assembly = nullptr;
    if (find_payload(instance->assembly, &assembly) == KI_no_errors) {
        AssemblyData changed = with_instances(*assembly, [tag](std::vector<int>* list) {
            list->erase(std::remove(list->begin(), list->end(), tag), list->end());
        });
        if (int code = s.replace(instance->assembly, std::move(changed))) return code;
    }
    return s.remove(tag);
}

}  // namespace pk_layer

using pk_layer::classic_call;
using pk_layer::pk_call;
using pk_layer::session;

extern "C" void CREASS(const int* assembly_class, int* assembly, int* ifail) {
    classic_call("CREASS", ifail, [&]() -> int {
        if (!assembly_class || !assembly) return KI_null_argument;
        if (*assembly_class != KI_assembly_collective) return KI_bad_token;
        pk_layer::AssemblyData made;
        made.assembly_class = *assembly_class;
        return session().add(std::move(made), assembly);
    });
}

extern "C" void CREINS(const int* assembly, const int* part, const int* instance_class, const int* transform,
                       int* instance, int* ifail) {
    classic_call("CREINS", ifail, [&]() -> int {
        if (!assembly || !part || !instance_class || !transform || !instance) return KI_null_argument;
        const pk_layer::AssemblyData* found = nullptr;
        if (int code = pk_layer::find_payload(*assembly, &found)) return code;
        if (int code = pk_layer::check_part(*part)) return code;
        if (*instance_class != KI_instance_positioning) return KI_bad_token;
        pk_layer::Session& s = session();
        const pk_layer::TransformData* placing = nullptr;
        if (*transform != 0)
            if (int code = pk_layer::find_payload(*transform, &placing)) return code;
        if (pk_layer::holds(*part, *assembly)) return KI_assembly_cycle;

        // The assembly's new list names the tag the instance is about to
        // get, so that everything is allocated before the first change.
        const int next = s.last_tag() + 1;
        pk_layer::AssemblyData changed =
            pk_layer::with_instances(*found, [next](std::vector<int>* list) { list->push_back(next); });
        pk_layer::InstanceData made;
        made.instance_class = *instance_class;
        made.assembly = *assembly;
        made.part = *part;
        made.transform = *transform;
        int tag = 0;
        if (int code = s.add(std::move(made), &tag)) return code;
        if (tag != next) return KI_internal_failure;
        if (int code = s.replace(*assembly, std::move(changed))) return code;
        *instance = tag;
        return KI_no_errors;
    });
}

extern "C" void GETMOD(const int* name_length, const char* name, int* part, int* ifail) {
    classic_call("GETMOD", ifail, [&]() -> int {
        if (!name_length || !name || !part) return KI_null_argument;
        if (*name_length < 0) return KI_bad_count;
        if (*name_length > KI_max_file_name) return KI_bad_name;
        const std::string given(name, static_cast<std::size_t>(*name_length));
        int form = 1;
        double second = 0.0;
        if (int code = session().parameter(KI_param_transmit_form, &form, &second)) return code;
        bool found = false;
        // A NUL inside the name would cut it short: no file has such a name.
        if (given.find('\0') == std::string::npos) {
            for (const char* extension : form == 2 ? pk_layer::kBinaryExtensions : pk_layer::kTextExtensions)
                if (pk_layer::readable_file(given + extension)) {
                    found = true;
                    break;
                }
        }
        if (!found) return KI_file_not_found;
        if (pk_layer::version_failure_session != 0 && pk_layer::version_failure_session == pk_layer_starts()) {
            int check = 1;
            if (int code = session().parameter(KI_param_transmit_check, &check, &second)) return code;
            if (check != 0) return KI_transmit_version_failed;
        }
        pk_layer::TransmitHook& hook = pk_layer::transmit_hook;
        const bool hooked = hook.part != 0 && hook.session == pk_layer_starts();
        const int handed = hook.part;
        hook.part = 0;  // once
        if (!hooked || pk_layer::check_part(handed) != KI_no_errors) return KI_transmit_unsupported;
        *part = handed;
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_ASSEMBLY_ask_instances(PK_ASSEMBLY_t assembly, int* n_instances,
                                                     PK_INSTANCE_t** instances) {
    return pk_call("PK_ASSEMBLY_ask_instances", [&]() -> int {
        if (!n_instances || !instances) return KI_null_argument;
        const pk_layer::AssemblyData* found = nullptr;
        if (int code = pk_layer::find_payload(assembly, &found)) return code;
        const std::vector<int>& list = pk_layer::instances_of(*found);
        pk_layer::hand_out_ints(list.data(), list.size(), n_instances, instances);
        return KI_no_errors;
    });
}

extern "C" PK_ERROR_code_t PK_INSTANCE_ask(PK_INSTANCE_t instance, PK_INSTANCE_sf_t* description) {
    return pk_call("PK_INSTANCE_ask", [&]() -> int {
        if (!description) return KI_null_argument;
        const pk_layer::InstanceData* found = nullptr;
        if (int code = pk_layer::find_payload(instance, &found)) return code;
        description->assembly = found->assembly;
        description->part = found->part;
        description->transform = found->transform;
        return KI_no_errors;
    });
}

extern "C" int pk_layer_set_transmit_part(int part) {
    try {
        if (part != 0)
            if (int code = pk_layer::check_part(part)) return code;
    } catch (...) {
        return KI_out_of_memory;  // the session could not be started
    }
    pk_layer::transmit_hook.session = pk_layer_starts();
    pk_layer::transmit_hook.part = part;
    return KI_no_errors;
}

extern "C" int pk_layer_set_transmit_version_failure(int on) {
    try {
        session();  // started now, so that the hook is of the session GETMOD will run in
        pk_layer::version_failure_session = on ? pk_layer_starts() : 0;
    } catch (...) {
        return KI_out_of_memory;  // the session could not be started
    }
    return KI_no_errors;
}
