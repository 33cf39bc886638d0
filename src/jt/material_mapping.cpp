// Material mapping reader (see material_mapping.h).
//
// The file is parsed into a plain tree by the XML layer (which fetches
// nothing from outside the file and limits nesting and entity expansion),
// then walked node by node, every step logged at the debug level with an
// indentation of four spaces a level, capped at MAX_INDENT_LEVELS levels.
#include "jt/material_mapping.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "base/containers/char_list.h"
#include "base/message_log.h"
#include "platform/plmxml/xml_tree_reader.h"

namespace {

// Collects GUMID and material name pairs by walking a parsed XML tree recursively. ParseGumidXml
// loads the file and passes the root to processNode, which picks a handler by node type; the
// element handler calls back into processNode for its attributes and then its children. The
// handlers talk to each other only through member state (element kind, selection, last GUMID), so
// a text node is stored according to the attributes visited before it. Lookups scan the finished
// map, and one process-wide pointer owns the reader the material writer uses.
MaterialMappingReader* process_reader = nullptr;   // owned; replaced by a later run's file

// Deepest level whose indentation grows; deeper levels keep it.
constexpr int MAX_INDENT_LEVELS = 24;

// Clamps the level before multiplying: depth 3 gives 12 spaces, depth 30 gives 96 as depth 24
// does, and a negative depth gives none.
std::string indent(int depth) {
    const int levels = depth < 0 ? 0 : (depth > MAX_INDENT_LEVELS ? MAX_INDENT_LEVELS : depth);
    return std::string(static_cast<size_t>(4 * levels), ' ');
}

// Element kinds.
constexpr int KIND_OTHER = 0;
constexpr int KIND_DATABASE = 1;   // AdvancedMaterialDB
constexpr int KIND_BLOCK = 2;      // MaterialMapping
constexpr int KIND_MAPPING = 3;    // Mapping

}  // namespace

// The flags keep a null argument apart from an empty string, since the stored strings look the
// same for both. With an application key the selection starts off, so mappings met before the
// first matching block are dropped.
MaterialMappingReader::MaterialMappingReader(const char* path, const char* application_key)
    : has_path_(path != nullptr),
      path_(path ? path : ""),
      has_application_key_(application_key != nullptr),
      application_key_(application_key ? application_key : ""),
      selected_(application_key ? 0 : 1) {}

int MaterialMappingReader::ParseGumidXml() {
    if (!has_path_) {
        log_debug("ParseGumidXml : XML file pointer is NULL !\n");
        return 0;
    }
    XmlTreeNode root;
    std::string message;
    // The walk starts only once the whole file has parsed, so a file that fails halfway adds
    // nothing to the map.
    switch (read_xml_file_tree(path_.c_str(), &root, &message)) {
        case XML_READ_OK: break;
        case XML_READ_DOM_EXCEPTION:
            log_error("DOMException - %s\n", message.c_str());
            return 0;
        case XML_READ_OTHER:
            log_error("XML Parse Unexpected Exception !\n");
            log_debug("ParseGumidXml : %s: %s\n", path_.c_str(), message.c_str());
            return 0;
        default:
            // Not well-formed, too deep, an external entity refused, or the
            // parser's own exception: the reason and where it was found.
            log_error("XMLException - %s\n", (path_ + ": " + message).c_str());
            return 0;
    }
    // Neither the map nor the selection is reset first: a second call adds to the earlier entries
    // and starts with the selection the last block left.
    processNode(root, 0);
    dumpGumidMap();
    return 1;
}

void MaterialMappingReader::processNode(const XmlTreeNode& node, int depth) {
    const std::string pad = indent(depth);
    log_debug("%sProcess Node at depth %d Type %d\n", pad.c_str(), depth, node.type);
    // A child element overwrites the kind, so it is saved here and put back at the end. After a
    // Mapping inside a MaterialMapping the kind goes from 3 back to 2, and the white space between
    // two mappings is not taken for a material name.
    const int kind_on_entry = element_kind_;
    switch (node.type) {
        case XML_ELEMENT_NODE:
            log_debug("%sType ELEMENT node\n", pad.c_str());
            readElementNode(node, depth);
            break;
        case XML_ATTRIBUTE_NODE:
            log_debug("%sType ATTRIBUTE node\n", pad.c_str());
            readAttributeNode(node);
            break;
        case XML_TEXT_NODE:
            log_debug("%sType TEXT node\n", pad.c_str());
            readTextNode(node);
            break;
        default:
            log_debug("%sUNEXPECTED NODE TYPE (%d)\n", pad.c_str(), node.type);
            break;
    }
    log_debug("%s END Process Node at depth %d Type %d\n", pad.c_str(), depth, node.type);
    // Only the kind is undone. selected_ and current_gumid_ must outlive the attribute node that
    // set them, because the text node that needs them is visited later.
    element_kind_ = kind_on_entry;
}

void MaterialMappingReader::readElementNode(const XmlTreeNode& node, int depth) {
    const std::string pad = indent(depth);
    if (!node.has_name) {
        log_debug("readElementNode failed (no key)\n");
        element_kind_ = KIND_OTHER;
    } else if (strcasecmp(node.name.c_str(), "AdvancedMaterialDB") == 0) {
        element_kind_ = KIND_DATABASE;
    } else if (strcasecmp(node.name.c_str(), "MaterialMapping") == 0) {
        element_kind_ = KIND_BLOCK;
    } else if (strcasecmp(node.name.c_str(), "Mapping") == 0) {
        element_kind_ = KIND_MAPPING;
    } else {
        // An unknown element hides the kind around it, so text in an element nested inside a
        // Mapping is not stored.
        element_kind_ = KIND_OTHER;
    }
    log_debug("%sType ELEMENT node num attributes %d\n", pad.c_str(), static_cast<int>(node.attributes.size()));
    // Attributes must come before children: Application decides whether the block's mappings
    // count, and GUMID is the key under which the child text is stored.
    for (size_t i = 0; i < node.attributes.size(); ++i) {
        log_debug("%sAttribute %d\n", pad.c_str(), static_cast<int>(i));
        processNode(node.attributes[i], depth + 1);
    }
    log_debug("%sNode num children %d\n", pad.c_str(), static_cast<int>(node.children.size()));
    for (size_t i = 0; i < node.children.size(); ++i) {
        log_debug("%sChild  %d\n", pad.c_str(), static_cast<int>(i));
        processNode(node.children[i], depth + 1);
    }
}

void MaterialMappingReader::readAttributeNode(const XmlTreeNode& node) {
    if (!node.has_name || !node.has_value) {
        log_debug("readAttributeNode (no key/val) !\n");
        return;
    }
    const char* key = node.name.c_str();
    const char* value = node.value.c_str();
    log_debug("readAttributeNode key %s = %s\n", key, value);
    // The kind still belongs to the element that owns this attribute, so the same attribute name
    // can matter in one element and only be logged in another.
    switch (element_kind_) {
        case KIND_DATABASE: log_debug("XML AdvancedMaterialDB (Key) %s = %s\n", key, value); break;
        case KIND_BLOCK:
            log_debug("XML MaterialMapping (Key) %s = %s\n", key, value);
            if (strcasecmp(key, "Application") == 0) {
                // With the key "CATIA V5", the value "catia v5" switches the selection on and
                // "CATIA V4" switches it off. Without a key the first test fails, so whatever the
                // value, the selection goes off.
                if (has_application_key_ && strcasecmp(value, application_key_.c_str()) == 0) {
                    selected_ = 1;
                    log_debug("START XML Mapping\n");
                } else {
                    selected_ = 0;
                    log_debug("END XML Mapping\n");
                }
            }
            break;
        case KIND_MAPPING:
            log_debug("XML Mapping (Key) %s = %s content %s \n", key, value, value);
            if (node.name == "GUMID") {
                current_gumid_ = node.value;
                has_gumid_ = true;
            }
            break;
        default: log_debug("XML unhandled current element %d\n", element_kind_); break;
    }
}

void MaterialMappingReader::readTextNode(const XmlTreeNode& node) {
    if (!node.has_value) {
        log_debug("readTextNode (no value) !\n");
        return;
    }
    if (element_kind_ != KIND_MAPPING) return;
    log_debug("XML Mapping (Key) %s = %s content %s \n", has_gumid_ ? current_gumid_.c_str() : "(none)",
              node.value.c_str(), node.value.c_str());
    // A GUMID already in the map keeps its first name (addToHash refuses it).
    if (selected_ && has_gumid_) map_.addToHash(current_gumid_.c_str(), node.value.c_str());
}

// Takes the keys first and looks each one up again. The pairs hold their own copies of the text,
// and a key without a value gets an empty name.
std::vector<std::pair<std::string, std::string>> MaterialMappingReader::gumids() const {
    std::vector<std::pair<std::string, std::string>> out;
    Generic_Char_List keys;
    map_.visitAll(keys);
    for (uint32_t i = 0; i < keys.count; ++i) {
        const char* key = keys.get(i);
        const char* value = key ? map_.getValue(key) : nullptr;
        if (key) out.emplace_back(key, value ? value : "");
    }
    return out;
}

// The map is keyed by GUMID, so finding a name means a scan with one lookup for each key, ended by
// the first match. A null name skips the scan and ends in the same error message and null result
// as a name that is not found.
char* MaterialMappingReader::getGumidForMaterial(const char* name) const {
    if (name) {
        Generic_Char_List keys;
        map_.visitAll(keys);
        for (uint32_t i = 0; i < keys.count; ++i) {
            const char* key = keys.get(i);
            if (!key) continue;
            log_debug("DIAGNOSTIC : GUMID [%s]\n", key);
            const char* value = map_.getValue(key);
            if (!value) continue;
            log_debug("DIAGNOSTIC : Material Name [%s]\n", value);
            if (strcasecmp(value, name) == 0) {
                log_debug("Found GUMID \"%s\" for Material \"%s\"\n", key, name);
                return strdup(key);
            }
        }
    }
    log_error("Failed to find GUMID for Material \"%s\"\n", name ? name : "NULL");
    return nullptr;
}

void MaterialMappingReader::dumpGumidMap() const {
    for (const auto& entry : gumids()) {
        log_debug("DIAGNOSTIC : GUMID [%s]\n", entry.first.c_str());
        log_debug("DIAGNOSTIC : Material Name [%s]\n", entry.second.c_str());
    }
}

MaterialMappingReader* material_mapping_reader() { return process_reader; }

void set_material_mapping_reader(MaterialMappingReader* reader) {
    // Without this test, setting the current reader again would delete it and keep a pointer to
    // freed memory. Passing null deletes the reader and leaves none; a pointer fetched before a
    // replacement must not be used after it.
    if (reader == process_reader) return;
    delete process_reader;
    process_reader = reader;
}
