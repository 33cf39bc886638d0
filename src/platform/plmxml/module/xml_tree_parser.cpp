// PLM XML document layer, its XML module (see xml_module.h): XML files read
// into a plain tree through the Xerces-C DOM parser (see xml_tree_reader.h).
// Built into the shared module that the layer loads at its first XML read or
// save; it exports its entry alone.
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>

#include "platform/plmxml/xml_module.h"
#include "platform/plmxml/xml_tree_reader.h"

using namespace xercesc;

namespace {

std::string utf8(const XMLCh* text) {
    if (!text) return std::string();
    TranscodeToStr out(text, "UTF-8");
    return std::string(reinterpret_cast<const char*>(out.str()), out.length());
}

// A fatal error ends the parse (the DOM is not used); an error or a warning
// (validation is off, so none is expected) is noted and the parse goes on.
class FailOnFatal : public ErrorHandler {
public:
    void warning(const SAXParseException&) override {}
    void error(const SAXParseException&) override {}
    void fatalError(const SAXParseException& e) override { throw e; }
    void resetErrors() override {}
};

// Refuses every entity from outside the file: the parse fails, naming it.
struct ExternalEntityRefused {
    std::string system_id;   // what the document asked for
};

class RefuseExternalEntities : public XMLEntityResolver {
public:
    InputSource* resolveEntity(XMLResourceIdentifier* id) override {
        throw ExternalEntityRefused{id ? utf8(id->getSystemId()) : std::string()};
    }
};

// Stops the parse as soon as elements nest past the limit, before the
// document is built any deeper.
struct NestingTooDeep {};

class DepthLimitedParser : public XercesDOMParser {
public:
    void startElement(const XMLElementDecl& decl, const unsigned int url, const XMLCh* const prefix,
                      const RefVectorOf<XMLAttr>& attributes, const XMLSize_t count, const bool empty,
                      const bool root) override {
        if (!empty && ++open_ > XML_TREE_MAX_DEPTH + 1) throw NestingTooDeep();
        XercesDOMParser::startElement(decl, url, prefix, attributes, count, empty, root);
    }
    void endElement(const XMLElementDecl& decl, const unsigned int url, const bool root,
                    const XMLCh* const prefix) override {
        --open_;
        XercesDOMParser::endElement(decl, url, root, prefix);
    }

private:
    int open_ = 0;   // elements open at the scanner's position
};

// The DOM node and everything below it (within the depth limit) into out.
bool copy_node(const DOMNode* node, int depth, XmlTreeNode* out) {
    out->type = node->getNodeType();
    if (const XMLCh* name = node->getNodeName()) {
        out->has_name = true;
        out->name = utf8(name);
    }
    if (const XMLCh* value = node->getNodeValue()) {
        out->has_value = true;
        out->value = utf8(value);
    }
    if (out->type == DOMNode::ELEMENT_NODE) {
        if (depth > XML_TREE_MAX_DEPTH) return false;
        if (const DOMNamedNodeMap* attributes = node->getAttributes()) {
            const XMLSize_t count = attributes->getLength();
            out->attributes.resize(count);
            for (XMLSize_t i = 0; i < count; ++i) copy_node(attributes->item(i), depth + 1, &out->attributes[i]);
        }
    }
    // The children of an entity reference are its expansion, which is not
    // part of the tree.
    if (out->type == DOMNode::ENTITY_REFERENCE_NODE) return true;
    for (const DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
        out->children.emplace_back();
        if (!copy_node(child, depth + 1, &out->children.back())) return false;
    }
    return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) XmlReadFailure kw_xml_read_tree_1(const char* path, XmlTreeNode* root,
                                                                                    std::string* message) {
    std::string ignored;
    std::string& why = message ? *message : ignored;
    why.clear();
    if (!root) return XML_READ_OTHER;
    *root = XmlTreeNode();
    if (!path) {
        why = "no file named";
        return XML_READ_OTHER;
    }
    try {
        XMLPlatformUtils::Initialize();
    } catch (const XMLException& e) {
        why = utf8(e.getMessage());
        return XML_READ_PLATFORM;
    } catch (...) {
        why = "the XML parser could not be started";
        return XML_READ_PLATFORM;
    }
    XmlReadFailure result = XML_READ_OK;
    {
        FailOnFatal errors;
        RefuseExternalEntities resolver;
        SecurityManager security;
        security.setEntityExpansionLimit(XML_TREE_MAX_ENTITY_EXPANSIONS);
        try {
            DepthLimitedParser parser;
            parser.setValidationScheme(XercesDOMParser::Val_Never);
            parser.setDoNamespaces(true);
            parser.setDoSchema(false);
            parser.setLoadExternalDTD(false);
            parser.setLoadSchema(false);
            parser.setDisableDefaultEntityResolution(true);
            parser.setXMLEntityResolver(&resolver);
            parser.setSecurityManager(&security);
            parser.setErrorHandler(&errors);
            parser.parse(path);
            const DOMDocument* document = parser.getDocument();
            const DOMElement* element = document ? document->getDocumentElement() : nullptr;
            if (!element) {
                why = "the document has no root element";
                result = XML_READ_NOT_WELL_FORMED;
            } else if (!copy_node(element, 0, root)) {
                why = "elements nest deeper than " + std::to_string(XML_TREE_MAX_DEPTH) + " levels";
                result = XML_READ_TOO_DEEP;
            }
        } catch (const SAXParseException& e) {
            why = "line " + std::to_string(e.getLineNumber()) + ", column " + std::to_string(e.getColumnNumber()) +
                  ": " + utf8(e.getMessage());
            result = XML_READ_NOT_WELL_FORMED;
        } catch (const NestingTooDeep&) {
            why = "elements nest deeper than " + std::to_string(XML_TREE_MAX_DEPTH) + " levels";
            result = XML_READ_TOO_DEEP;
        } catch (const ExternalEntityRefused& e) {
            why = "the document refers to the external entity \"" + e.system_id + "\", which is not read";
            result = XML_READ_NOT_WELL_FORMED;
        } catch (const OutOfMemoryException&) {
            why = "out of memory";
            result = XML_READ_OTHER;
        } catch (const XMLException& e) {
            why = utf8(e.getMessage());
            result = XML_READ_XML_EXCEPTION;
        } catch (const DOMException& e) {
            why = utf8(e.getMessage());
            result = XML_READ_DOM_EXCEPTION;
        } catch (const std::bad_alloc&) {
            why = "out of memory";
            result = XML_READ_OTHER;
        } catch (...) {
            why = "unexpected failure";
            result = XML_READ_OTHER;
        }
    }
    XMLPlatformUtils::Terminate();
    if (result != XML_READ_OK) *root = XmlTreeNode();
    return result;
}

static_assert(std::is_same<decltype(&kw_xml_read_tree_1), kw_xml_read_tree_function>::value,
              "the entry has the type the layer calls it with");
