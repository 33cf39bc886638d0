// libFuzzer target over the names of Parasolid transmit files that a
// detail's attribute 21002 gives: each input's first byte chooses what the
// kernel layer's test hooks hand out (nothing, a body, an assembly of up to
// seven instances of bodies, assemblies and deleted bodies, or a file that
// fails the version check), the rest is the name. The name goes to the
// transmit file reader and, as the text of a detail's attribute, to the
// detail read-back onto a JT part. Names only ever name files to look at:
// the target runs in a directory of its own holding a few transmit files,
// and creates no file from an input. The reads must end without a crash, an
// overrun or a hang, the interface parameters must be as before, and a
// read-back that reports a tag must have put a body on the part. The
// directory of the target's own is left in /dev/shm (or the temporary
// directory) for the run to remove.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "fuzz_input_file.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "jt/export_helpers.h"
#include "jt/node_writers.h"
#include "parasolid/ps_transmit_file.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_hierarchy.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"

namespace {

int transmit_fuzz_parameter(int token) {
    int value = -1, ifail = 0;
    double second = 0.0;
    OUINTP(&token, &value, &second, &ifail);
    return ifail == 0 ? value : -1;
}

int transmit_fuzz_sphere(double radius) {
    const double centre[3] = {0, 0, 0};
    int body = 0, ifail = 0;
    CRSPSO(centre, &radius, &body, &ifail);
    return ifail == 0 ? body : 0;
}

// An assembly of count instances; kinds from the bits of pattern (0 a body,
// 1 an empty assembly; every third a body deleted afterwards).
int transmit_fuzz_assembly(int count, unsigned pattern) {
    const int cls = KI_assembly_collective;
    int assembly = 0, ifail = 0;
    CREASS(&cls, &assembly, &ifail);
    if (ifail != 0) return 0;
    for (int i = 0; i < count; ++i) {
        int part = 0;
        if (pattern & (1u << i)) {
            CREASS(&cls, &part, &ifail);
        } else {
            part = transmit_fuzz_sphere(0.001 * (i + 1));
        }
        if (part == 0) continue;
        const int instance_class = KI_instance_positioning, none = 0;
        int instance = 0;
        CREINS(&assembly, &part, &instance_class, &none, &instance, &ifail);
        if (i % 3 == 2 && !(pattern & (1u << i))) DELENT(&part, &ifail);
    }
    return assembly;
}

}  // namespace

namespace {

// The directory of the target's own, with a transmit file of each form, and
// the directory the fuzzer was started in. Each input runs in the former;
// libFuzzer's own files (corpus, artifacts, jobs) are made in the latter.
std::string transmit_fuzz_dir;
std::string transmit_fuzz_start_dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    transmit_fuzz_dir = fuzz_input_path("transmit_file_fuzz", "d");
    std::error_code error;
    transmit_fuzz_start_dir = std::filesystem::current_path(error).string();
    std::filesystem::create_directories(transmit_fuzz_dir, error);
    for (const char* name : {"part.x_t", "part.x_b", "part.xmt_txt", "part.xmt_bin", "PART.X_T", "bin.x_b"})
        std::ofstream(transmit_fuzz_dir + "/" + name) << "**PART1;\n";
    std::filesystem::create_directories(transmit_fuzz_dir + "/folder.x_t", error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (open_fuzz_message_sinks(), true);
    (void)ready;
    if (size < 1) return 0;
    if (chdir(transmit_fuzz_dir.c_str()) != 0) std::abort();
    const unsigned mode = data[0];
    const std::string name(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string text = name.substr(0, name.find('\0'));  // as an attribute holds it

    pk_layer_reset();
    JtkEntityFactory::init(0, 0, nullptr);
    auto arm_hooks = [mode]() {
        switch (mode & 3) {
        case 1: pk_layer_set_transmit_part(transmit_fuzz_sphere(0.01)); break;
        case 2: pk_layer_set_transmit_part(transmit_fuzz_assembly(static_cast<int>((mode >> 2) & 7), mode >> 5)); break;
        case 3:
            pk_layer_set_transmit_version_failure(1);
            pk_layer_set_transmit_part(transmit_fuzz_sphere(0.01));
            break;
        default: break;
        }
    };

    arm_hooks();
    int part = 0;
    const int read = read_xt_file(text.c_str(), &part);
    if (read != 0 && read != -1) std::abort();
    if (transmit_fuzz_parameter(KI_param_transmit_form) != 1 || transmit_fuzz_parameter(KI_param_transmit_check) != 1)
        std::abort();

    pk_layer_reset();
    arm_hooks();
    gco_block block{nullptr, 0, 0, 1};
    if (grow_gco_block(&block, 1) == 0) {
        gco_data& slot = block.gco_data[0];
        block.num_ents = 1;
        slot.he_id = 0;
        slot.header = create_entity_header(600, GCO_DETAIL, 1, 'm', 'y', 'y', 'n');
        slot.entity = create_detail(0);
        add_text_attribute_k_u(block.gco_data, 0, ATTR_KEY_ALTMPARTNAME, "ALTMPARTNAME", text.c_str(), ATTR_KNOWN);
        JtkPart* jt_part = JtkEntityFactory::createPart(JtkString("fuzz"));
        const int tag = read_parasolid_part(&block, 0, jt_part);
        if (tag < -1) std::abort();
        if (tag >= 0 && jt_part->numXTBodies() < 1) std::abort();
        if (transmit_fuzz_parameter(KI_param_transmit_form) != 1 ||
            transmit_fuzz_parameter(KI_param_transmit_check) != 1)
            std::abort();
        if (pk_layer_live_blocks() != 0) std::abort();
    }
    free_gco_block(&block);
    JtkEntityFactory::fini();
    pk_layer_reset();
    if (chdir(transmit_fuzz_start_dir.c_str()) != 0) std::abort();
    return 0;
}
