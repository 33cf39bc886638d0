// PLM XML document layer: the shared module that holds its Xerces-C code.
//
// The Xerces-C DOM, its serializer (plmxml_writer_module.h) and its parser
// (xml_tree_reader.h) live in a shared module of their own (module/, built
// as KW_PLMXML_WRITER_MODULE), which the layer loads the first time a
// document is saved or an XML file is read. A run that does neither never
// loads Xerces-C, nor the three dozen libraries it needs (network transfer,
// encryption, Unicode tables), whose loading and symbol binding were most of
// the program's start-up time.
//
// The module lies in <prefix>/lib/catia4jt beside <prefix>/bin
// (program_module_path), in the build tree as in the install.
#ifndef KW_PLATFORM_PLMXML_XML_MODULE_H
#define KW_PLATFORM_PLMXML_XML_MODULE_H

#include <string>

#include "platform/plmxml/xml_tree_reader.h"

// The parser's entry; its number changes with its signature or with the tree
// it fills, so that a module of another build is refused rather than misread.
#define KW_XML_READ_TREE_ENTRY "kw_xml_read_tree_1"

// The parser's entry: read_xml_file_tree's work, done in the module.
using kw_xml_read_tree_function = XmlReadFailure (*)(const char* path, XmlTreeNode* root, std::string* message);

// An entry of the module as the layer finds it.
struct XmlModuleEntry {
    bool loaded = false;      // the module could be loaded
    std::string module;       // the module's path (or the stand-in's name)
    std::string load_error;   // why it could not be loaded
    void* entry = nullptr;    // the entry, null when the module lacks it
};

// Loads the module at the first call (the outcome holds for the rest of the
// process, and the module stays loaded) and looks up the entry named.
XmlModuleEntry xml_module_entry(const char* entry_name);

#endif
