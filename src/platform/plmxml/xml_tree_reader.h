// XML files read into a plain tree, through the Xerces-C DOM parser.
//
// The one place where the program parses XML: callers get our own tree of
// nodes (the DOM node types, names, values, attributes and children of the
// document's root element) and never see a Xerces type, so the parser can
// be set up, loaded and replaced here alone.
//
// The parse is set up for files that come from outside: no DTD or entity is
// fetched from outside the file (an external entity the document refers to
// fails the parse), no validation, and at most XML_TREE_MAX_ENTITY_EXPANSIONS
// expansions of entities declared in the file itself. Entity references are
// kept as reference nodes and not expanded into the tree.
#ifndef KW_PLATFORM_PLMXML_XML_TREE_READER_H
#define KW_PLATFORM_PLMXML_XML_TREE_READER_H

#include <string>
#include <vector>

// Deepest element nesting read (the root element is at depth 0); a deeper
// document fails the parse.
constexpr int XML_TREE_MAX_DEPTH = 256;
// Most expansions of the document's own entities.
constexpr unsigned XML_TREE_MAX_ENTITY_EXPANSIONS = 1000;

// DOM node types as the tree keeps them.
enum XmlNodeType {
    XML_ELEMENT_NODE = 1,
    XML_ATTRIBUTE_NODE = 2,
    XML_TEXT_NODE = 3,
    XML_CDATA_SECTION_NODE = 4,
    XML_ENTITY_REFERENCE_NODE = 5,
    XML_PROCESSING_INSTRUCTION_NODE = 7,
    XML_COMMENT_NODE = 8,
};

// One node of the tree. Texts are UTF-8.
struct XmlTreeNode {
    int type = 0;                          // DOM node type (XmlNodeType and the others of the DOM)
    bool has_name = false;                 // the DOM gave a name
    std::string name;                      // element or attribute name; "#text" and the like for others
    bool has_value = false;                // the DOM gave a value (attributes, text, comments)
    std::string value;                     // its value
    std::vector<XmlTreeNode> attributes;   // an element's attributes, in the DOM's order
    std::vector<XmlTreeNode> children;     // child nodes in document order (none below a reference)
};

// Why a read failed.
enum XmlReadFailure {
    XML_READ_OK = 0,
    XML_READ_PLATFORM = 1,        // the parser could not be started
    XML_READ_XML_EXCEPTION = 2,   // the parser raised an XML exception (a file that cannot be read among them)
    XML_READ_DOM_EXCEPTION = 3,   // the DOM raised an exception
    XML_READ_NOT_WELL_FORMED = 4, // the file is not well-formed XML (or refers to an external entity)
    XML_READ_TOO_DEEP = 5,        // nesting deeper than XML_TREE_MAX_DEPTH
    XML_READ_OTHER = 6,           // any other failure (memory among them)
};

// Parses the file at path into *root (the root element). XML_READ_OK, or the
// failure with *message (may be null) saying what and where; *root is then
// empty.
XmlReadFailure read_xml_file_tree(const char* path, XmlTreeNode* root, std::string* message);

#endif
