// Material mapping reader: the GUMID XML file that gives named materials of
// the source system a global material identifier (GUMID), read once per JT
// export and kept for the material writer of the whole process.
//
// The file as the reader understands it (element names compared without
// regard to case, wherever the elements occur; the nesting is not checked):
//
//   <AdvancedMaterialDB>
//     <MaterialMapping Application="CATIA V5">      block of one application
//       <Mapping GUMID="id-1">Steel</Mapping>       identifier and material name
//     </MaterialMapping>
//     <MaterialMapping Application="CATIA V4"> ... </MaterialMapping>
//   </AdvancedMaterialDB>
//
// Only the mappings of blocks whose "Application" equals the reader's
// application key (without regard to case) are kept; a block without that
// attribute keeps the selection of the block before it. The "GUMID"
// attribute name is compared exactly. A GUMID met again keeps its first
// material name.
#ifndef KW_JT_MATERIAL_MAPPING_H
#define KW_JT_MATERIAL_MAPPING_H

#include <string>
#include <utility>
#include <vector>

#include "base/containers/char_char_hash.h"

struct XmlTreeNode;

class MaterialMappingReader {
public:
    // Both arguments may be null. Without an application key the selection
    // starts on, and a block's "Application" attribute switches it off.
    MaterialMappingReader(const char* path, const char* application_key);
    // Reads the file into the map. 1 on success; 0 without a path or when
    // the file cannot be parsed (the map then keeps what was added before).
    int ParseGumidXml();
    // A new copy (free with free()) of the GUMID whose material name equals
    // name without regard to case, the first in the map's order; null when
    // there is none.
    char* getGumidForMaterial(const char* name) const;
    // Logs every GUMID and its material name at the debug level.
    void dumpGumidMap() const;

    const std::string& path() const { return path_; }
    const std::string& applicationKey() const { return application_key_; }
    // The map in its visiting order: (GUMID, material name).
    std::vector<std::pair<std::string, std::string>> gumids() const;

private:
    void processNode(const XmlTreeNode& node, int depth);
    void readElementNode(const XmlTreeNode& node, int depth);
    void readAttributeNode(const XmlTreeNode& node);
    void readTextNode(const XmlTreeNode& node);

    bool has_path_;                 // a path was given
    std::string path_;              // the GUMID XML file
    bool has_application_key_;      // an application key was given
    std::string application_key_;   // the application whose names are mapped
    std::string current_gumid_;     // the last "GUMID" attribute seen
    bool has_gumid_ = false;        // one was seen
    int selected_;                  // 1 while a block of the application is read
    int element_kind_ = 0;          // 0 none or other, 1 AdvancedMaterialDB, 2 MaterialMapping, 3 Mapping
    Generic_CharChar_Hash map_;     // GUMID -> material name; the first name of a GUMID stays
};

// The reader of the material writer; null until a run names a mapping file.
MaterialMappingReader* material_mapping_reader();
// Makes reader the process's reader; an earlier one is deleted.
void set_material_mapping_reader(MaterialMappingReader* reader);

#endif
