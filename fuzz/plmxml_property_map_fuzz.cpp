// libFuzzer target over the PLM XML property mapping file reader: every input
// is taken as a mapping file, loaded afresh and asked about names taken from
// its own lines and about a name no line gives, directly and through the user
// data of a small block, whose attribute rows it renames or drops. No crash,
// no overrun, no hang; the table holds only lines of six fields.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/run_options.h"
#include "fuzz_input_file.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/entity_header.h"
#include "gco/objects/assembly_objects.h"
#include "gco/attribute_list.h"
#include "jt/plmxml/plmxml_property_map.h"
#include "jt/plmxml/plmxml_writer.h"
#include "platform/plmxml/plmxml_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = take_fuzz_input_file("plmxml_property_map_fuzz", "txt", data, size);
    if (!path) return 0;
    reset_plmxml_property_map();
    int broken = -1;
    const int taken = load_plmxml_property_map(path, &broken);
    if (taken < 0 || broken < 0) std::abort();

    const std::string text(reinterpret_cast<const char*>(data), size);
    run_options.plmxml_prop_map_file = const_cast<char*>(path);
    PlmxmlPropertyMapping found;
    size_t start = 0;
    std::string first_name;
    for (int n = 0; n < 8 && start <= text.size(); ++n) {
        size_t end = text.find_first_of(",\n", start);
        if (end == std::string::npos) end = text.size();
        // A name is a C text: it ends at the first NUL of its field.
        const std::string name = text.substr(start, end - start).c_str();
        if (n == 0) first_name = name;
        const int r = map_plmxml_property(name.c_str(), &found);
        if (r < 0 || r > 1 || (r == 1 && found.source != name)) std::abort();
        start = end + 1;
    }
    // No line of the file can name a text that holds a line break.
    if (map_plmxml_property("no such\nname", &found) != 0) std::abort();

    // The same table through the user data of a design with two rows.
    gco_block block{nullptr, 0, 0, 1};
    if (grow_gco_block(&block, 1) == 0) {
        gco_data& slot = block.gco_data[0];
        slot.he_id = 0;
        slot.tg_id = 0;
        slot.header = create_entity_header(600, GCO_DESIGN, 1, 'm', 'y', 'y', 'n');
        slot.entity = create_design(-1);
        block.num_ents = 1;
        attach_text_attribute(block.gco_data, 0, 9000, first_name.substr(0, 79).c_str(), "one\ntwo");
        attach_int_attribute(block.gco_data, 0, 9001, "LEN", 3);
        delete make_attribute_user_data(&block, 0);
        free_gco_block(&block);
    }
    run_options.plmxml_prop_map_file = nullptr;
    return 0;
}
