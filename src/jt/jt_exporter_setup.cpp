// Exporter set-up (see the header). Loading the JT configuration file and
// mapping the run options onto exporter options come with the product-
// structure writer; until then the exporter keeps the settings it was made
// with and only the structure class is recorded from them.
#include "jt/jt_exporter_setup.h"

#include "base/message_log.h"
#include "platform/jtk/jtk_entity_factory.h"

int32_t jt_structure_class = JT_STRUCTURE_OTHER;

void configure_jt_exporter(JtkConfig* config, JtkCADExporter* exporter) {
    (void)config;
    log_debug("configure_jt_exporter : JT configuration and run options not applied yet (not built)\n");
    int structure = JtkMONOLITHIC;
    if (exporter) exporter->getSetting(JtkSTRUCTURE, structure);
    if (structure == JtkPER_PART)
        jt_structure_class = JT_STRUCTURE_PER_PART;
    else if (structure == JtkFULL_SHATTER)
        jt_structure_class = JT_STRUCTURE_FULL_SHATTER;
    else
        jt_structure_class = JT_STRUCTURE_OTHER;
}
