// libFuzzer target over the library parts file reader: every input is taken
// as a library parts file, split into lines, and read again by recordings of
// leaf parts whose input texts are the input's own first lines (and a name
// found in no line), with and without instanced names. The split must keep
// to its limits, a recording must leave a readable file readable, and the
// reads must end: no crash, no overrun, no hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "fuzz_input_file.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "jt/library_parts.h"
#include "jt/reuse_parts.h"

namespace {

std::string read_back(const char* path) {
    std::string text;
    if (FILE* f = std::fopen(path, "rb")) {
        char chunk[4096];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, got);
        std::fclose(f);
    }
    return text;
}

// Appends an entity to the block; its id, or -1.
int32_t add_entity(gco_block* block, int type, void* object, char usage) {
    if (block->num_ents >= block->max_ents && grow_gco_block(block, 1) != 0) return -1;
    const int32_t id = block->num_ents++;
    block->gco_data[id].he_id = id;
    block->gco_data[id].header = create_entity_header(600, type, 1, 'm', 'y', 'y', usage);
    block->gco_data[id].entity = object;
    return id;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = take_fuzz_input_file("library_parts_fuzz", "txt", data, size);
    if (!path) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> lines;
    std::string problem;
    const int split = split_library_part_lines(bytes, &lines, &problem);
    if (split == 0) {
        for (const std::string& line : lines) {
            if (line.size() > LIBRARY_PART_LINE_LIMIT) std::abort();
            for (char c : line)
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t') std::abort();
        }
    } else if (problem.empty()) {
        std::abort();
    }

    // Input texts: the first lines of pairs, cut to a length a model holds,
    // and one that no line holds.
    std::vector<std::string> inputs;
    for (size_t i = 0; i < lines.size() && inputs.size() < 4; i += 2) inputs.push_back(lines[i].substr(0, 200));
    inputs.push_back("/models/never_in_the_file_" + std::to_string(size) + ".prt");

    static char library_option[4096];
    std::snprintf(library_option, sizeof library_option, "%s", path);
    run_options.library_parts = library_option;
    run_options.create_part_lib = 1;
    reuse_output.directory = "/jt/out";
    reset_library_part_ids();

    gco_block block{nullptr, 0, 0, 1};
    const double transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (size_t i = 0; i < inputs.size(); ++i) {
        const int32_t detail_id = add_entity(&block, GCO_DETAIL, create_detail(0), 'g');
        if (detail_id < 0) break;
        attach_text_attribute(block.gco_data, detail_id, 20010905, i % 2 ? "REFASSYNAME" : "FILENAME",
                              inputs[i].c_str());
        const int32_t ditto_id = add_entity(&block, GCO_DITTO, create_ditto(2710, detail_id, 1.0, transform), 'n');
        if (ditto_id < 0) break;
        run_options.lib_instances = static_cast<int32_t>(i % 2);
        library_part_id(&block, ditto_id);
        record_library_part(&block, ditto_id, detail_id, i % 3 ? "PART" : "P_ART.jt");
        // A file the reader took stays one it takes.
        if (split == 0 && split_library_part_lines(read_back(path), nullptr, nullptr) != 0) std::abort();
    }
    free_gco_block(&block);
    run_options.library_parts = nullptr;
    run_options.create_part_lib = 0;
    run_options.lib_instances = 0;
    return 0;
}
