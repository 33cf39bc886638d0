// Material mapping reader: the GUMID XML file that maps material names of the
// source system to JT materials, read once and kept for the material writer
// of the whole process. Not built yet: the reader keeps the file's path and
// says at the debug level that it reads nothing, so no material is mapped.
#ifndef KW_JT_MATERIAL_MAPPING_H
#define KW_JT_MATERIAL_MAPPING_H

#include <string>

class MaterialMappingReader {
public:
    MaterialMappingReader(const char* path, const char* application_key);
    // Reads the file. 0: nothing read.
    int ParseGumidXml();

    const std::string& path() const { return path_; }
    const std::string& applicationKey() const { return application_key_; }

private:
    std::string path_;              // the GUMID XML file
    std::string application_key_;   // the application whose names are mapped
};

// The reader of the material writer; null until a run names a mapping file.
MaterialMappingReader* material_mapping_reader();
// Makes reader the process's reader; an earlier one is deleted.
void set_material_mapping_reader(MaterialMappingReader* reader);

#endif
