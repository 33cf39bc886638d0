// libFuzzer target over the CAD property mapping file reader: every input is
// taken as a mapping file, loaded afresh and asked about names taken from its
// own lines, about names that no line gives and through the node property
// writer, which turns what the table answers into properties. The answers
// must be 0 or 1 with a derivation code read from the file: no crash, no
// overrun, no hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/run_options.h"
#include "fuzz_input_file.h"
#include "jt/cad_property_map.h"
#include "jt/node_properties.h"
#include "platform/jtk/jtk_entity_factory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = take_fuzz_input_file("cad_property_map_fuzz", "csv", data, size);
    if (!path) return 0;
    reset_cad_property_mapping();
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    CadPropertyMapping found;
    for (int n = 0; n < 8 && start <= text.size(); ++n) {
        size_t end = text.find_first_of(",\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string name = text.substr(start, end - start);
        if (read_cad_property_mapping(path, name.c_str(), &found) > 1) std::abort();
        start = end + 1;
    }
    if (read_cad_property_mapping(path, "no such name \x01", &found) > 1) std::abort();

    // The same table through the property writer.
    run_options.cad_prop_map_file = const_cast<char*>(path);
    JtkAssembly* node = JtkEntityFactory::createAssembly(JtkString("NODE"));
    add_node_property(node, "TAG", "Model Name", "value", "line one\nline two", 'u');
    add_node_property(node, text.substr(0, text.find('\n')).c_str(), "key", "value", nullptr, 'k');
    run_options.cad_prop_map_file = nullptr;
    JtkEntityFactory::fini();
    return 0;
}
