// libFuzzer target over the PMI attribute filter file reader: every input is
// taken as a filter file, loaded afresh, and every key it gave is searched
// for through a note whose TAG is that key, whose text then becomes a user
// attribute of a part (split into columns as the width option asks). The
// load must end with one of its statuses and every entry must fit the line
// limit: no crash, no overrun, no hang.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/run_options.h"
#include "fuzz_input_file.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/dimension2.h"
#include "jt/pmi_attributes.h"
#include "jt/pmi_filter.h"
#include "platform/jtk/jtk_entity_factory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = take_fuzz_input_file("pmi_attr_filter_fuzz", "txt", data, size);
    if (!path) return 0;
    reset_pmi_attr_filter();
    run_options.pmi_attr_map_file = const_cast<char*>(path);
    load_pmi_attr_filter();
    run_options.pmi_attr_map_file = nullptr;
    const int status = pmi_attr_filter_status();
    if (status != 1 && status != 5 && (status < 6 || status > 8)) std::abort();

    // A note of the input's first bytes as UTF-8 text, tagged with each key.
    gco_block block{nullptr, 0, 0, 1};
    if (grow_gco_block(&block, 1) != 0) return 0;
    dimension2* note = create_dimension2(-1);
    note->dim_type = 9;
    note->text = static_cast<Gco_char_block2**>(std::calloc(1, sizeof(Gco_char_block2*)));
    note->text[0] = create_dimension2_text(0);
    note->ntext = 1;
    Gco_char_block2* text = note->text[0];
    text->stxt = static_cast<dim2_text_line**>(std::calloc(1, sizeof(dim2_text_line*)));
    text->stxt[0] = create_dimension2_text_line(0);
    text->nstxt = 1;
    const size_t bytes = size < 400 ? size : 400;
    const int cells = static_cast<int>(bytes / 4 + 1);
    text->stxt[0]->string->chars = static_cast<int32_t*>(std::calloc(static_cast<size_t>(cells), 4));
    std::memcpy(text->stxt[0]->string->chars, data, bytes);
    text->stxt[0]->string->nchars = cells;
    text->stxt[0]->params.font_id = -2;
    text->stxt[0]->nline = size > 0 ? data[0] % 5 : 1;
    block.num_ents = 1;
    block.gco_data[0].he_id = 1;
    block.gco_data[0].header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
    block.gco_data[0].entity = note;

    JtkPart* part = JtkEntityFactory::createPart(JtkString("P"));
    run_options.pmi_attr_split = 1;
    run_options.pmi_attr_width = size > 1 ? 1 + data[1] % 40 : 10;
    for (int i = 0; i < pmi_attr_filter_count() && i < 8; ++i) {
        const PmiAttrFilterEntry* entry = pmi_attr_filter_entry(i);
        if (!entry || static_cast<int>(entry->key.size() + entry->value.size()) >= PMI_FILTER_LINE_LIMIT) std::abort();
        add_text_attribute_k_u(block.gco_data, 0, 1001, "TAG", entry->key.c_str(), 'k');
        const int found = find_pmi_attr_filter(block.gco_data[0].attributes);
        if (found >= pmi_attr_filter_count()) std::abort();
        if (found >= 0) put_user_attribute_from_note(part, note, found);
        free_attributes(&block.gco_data[0].attributes);
    }
    free_gco_block(&block);
    JtkEntityFactory::fini();
    reset_run_options(run_options);
    run_options.info = 1;
    run_options.debug = 1;
    return 0;
}
