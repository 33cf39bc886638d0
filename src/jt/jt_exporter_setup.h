// Exporter set-up of the JT product-structure writer: the run's JT
// configuration applied to the exporter, and the class of its structure
// option, which External Detail Naming and the reuse of parts read.
#ifndef KW_JT_JT_EXPORTER_SETUP_H
#define KW_JT_JT_EXPORTER_SETUP_H

#include <cstdint>

class JtkConfig;
class JtkCADExporter;

// Class of the exporter's structure option, recorded by configure_jt_exporter.
enum JtStructureClass {
    JT_STRUCTURE_OTHER = 0,         // monolithic, per node or custom
    JT_STRUCTURE_PER_PART = 1,      // one file per part
    JT_STRUCTURE_FULL_SHATTER = 2   // one file per node
};
extern int32_t jt_structure_class;

// Loads the JT configuration into config and applies it and the run options
// to the exporter; records jt_structure_class from the exporter's structure.
void configure_jt_exporter(JtkConfig* config, JtkCADExporter* exporter);

#endif
