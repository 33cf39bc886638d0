// libFuzzer target over the material mapping (GUMID XML) file reader: every
// input is taken as a mapping file, parsed for the CATIA V5 key, for the V4
// key and with no key, and asked for the GUMIDs of names taken from its own
// map and of a name no file gives. Every answer must be a GUMID of the map
// whose name matches, or none: no crash, no overrun, no hang, nothing read
// from outside the file.
#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input_file.h"
#include "jt/material_mapping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = take_fuzz_input_file("material_mapping_fuzz", "xml", data, size);
    if (!path) return 0;
    for (const char* key : {"CATIA V5", "CATIA V4", static_cast<const char*>(nullptr)}) {
        MaterialMappingReader reader(path, key);
        const int parsed = reader.ParseGumidXml();
        const auto map = reader.gumids();
        if (parsed == 0 && !map.empty()) std::abort();   // a failed parse maps nothing
        for (const auto& entry : map) {
            char* found = reader.getGumidForMaterial(entry.second.c_str());
            // The first GUMID of a name equal without regard to case.
            if (!found) std::abort();
            bool known = false;
            for (const auto& other : map)
                if (other.first == found && strcasecmp(other.second.c_str(), entry.second.c_str()) == 0) known = true;
            std::free(found);
            if (!known) std::abort();
        }
        // Control characters cannot stand in XML text, so no file maps this name.
        char* none = reader.getGumidForMaterial("\x01 no such material \x02");
        if (none) std::abort();
    }
    return 0;
}
