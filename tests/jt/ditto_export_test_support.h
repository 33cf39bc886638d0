// Test support: the standalone dittos of a block written under a root
// assembly by the product structure writer, exported as a JT file into a
// directory and the file read back through the in-tree reader.
#ifndef KW_TESTS_JT_DITTO_EXPORT_TEST_SUPPORT_H
#define KW_TESTS_JT_DITTO_EXPORT_TEST_SUPPORT_H

#include <string>

#include "base/containers/string_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "jt/product_structure.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/jt_reader.h"

// Empty when the file was written and read, else what went wrong.
inline std::string export_standalone_dittos_and_read(gco_block* block, JtkAssembly* root, const std::string& dir,
                                                     jtread::File& file) {
    JtkPartTable* parts = JtkEntityFactory::createPartTable();
    JtkEntityTable* entities = JtkEntityFactory::createEntityTable();
    JtkPartTable* hybrid = JtkEntityFactory::createPartTable();
    StringList names;
    for (int32_t id = 0; id < block->num_ents; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (slot.he_id >= 0 && slot.header && slot.header->entity_type == GCO_DITTO && slot.header->usage == 'n')
            put_ditto_node(block, id, root, parts, entities, &names, hybrid, "", "", nullptr, nullptr, dir.c_str(),
                           "model");
    }
    JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
    exporter->setOutputPath(JtkString(dir.c_str()));
    JtkEntityList* faults = nullptr;
    if (!exporter->exportJt(root, faults)) return "export failed";
    if (exporter->writtenFiles().empty()) return "no file written";
    return jtread::readFile(exporter->writtenFiles().front(), file);
}

#endif
