// XML files read into a plain tree (see xml_tree_reader.h): the parse itself
// runs in the layer's XML module (xml_module.h), loaded at the first read.
#include "platform/plmxml/xml_tree_reader.h"

#include "platform/plmxml/xml_module.h"

XmlReadFailure read_xml_file_tree(const char* path, XmlTreeNode* root, std::string* message) {
    struct Reader {
        kw_xml_read_tree_function read = nullptr;
        std::string problem;
    };
    static const Reader reader = [] {
        Reader r;
        const XmlModuleEntry found = xml_module_entry(KW_XML_READ_TREE_ENTRY);
        if (!found.loaded) {
            r.problem = "the XML module could not be loaded: " + found.load_error;
        } else if (!found.entry) {
            r.problem = found.module + " is not the XML module of this program (it has no " KW_XML_READ_TREE_ENTRY ")";
        } else {
            r.read = reinterpret_cast<kw_xml_read_tree_function>(found.entry);
        }
        return r;
    }();
    if (!reader.read) {
        if (root) *root = XmlTreeNode();
        if (message) *message = reader.problem;
        return XML_READ_PLATFORM;
    }
    return reader.read(path, root, message);
}
