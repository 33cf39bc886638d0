// Material mapping reader (see material_mapping.h): not built yet.
#include "jt/material_mapping.h"

#include "base/message_log.h"

namespace {
MaterialMappingReader* process_reader = nullptr;   // owned; replaced by a later run's file
}

MaterialMappingReader::MaterialMappingReader(const char* path, const char* application_key)
    : path_(path ? path : ""), application_key_(application_key ? application_key : "") {}

int MaterialMappingReader::ParseGumidXml() {
    log_debug("MaterialMappingReader: not built yet; %s not read, no material mapped\n", path_.c_str());
    return 0;
}

MaterialMappingReader* material_mapping_reader() { return process_reader; }

void set_material_mapping_reader(MaterialMappingReader* reader) {
    if (reader == process_reader) return;
    delete process_reader;
    process_reader = reader;
}
