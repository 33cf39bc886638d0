// Test-only PLM XML file reader (see plmxml_file_check.h).
#include "support/plmxml_file_check.h"

#include <set>
#include <sstream>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

namespace {

using namespace xercesc;

// Gives an empty string for null text, such as the namespace of an element that has none. adopt()
// hands the transcoded buffer over to this function, which copies it and must release it.
std::string utf8(const XMLCh* text) {
    if (!text) return std::string();
    char* bytes = reinterpret_cast<char*>(TranscodeToStr(text, "UTF-8").adopt());
    std::string out = bytes ? bytes : "";
    XMLString::release(&bytes);
    return out;
}

class CountingErrors : public HandlerBase {
public:
    void warning(const SAXParseException&) override {}
    // Errors are recorded and not thrown, so read_plmxml_file looks at them after the parse. Only
    // the first message is kept, since later ones often follow from it.
    void error(const SAXParseException& e) override { note(e); }
    void fatalError(const SAXParseException& e) override { note(e); }
    std::string first;

private:
    void note(const SAXParseException& e) {
        if (first.empty())
            first = "line " + std::to_string(e.getLineNumber()) + ": " + utf8(e.getMessage());
    }
};

// Walks the DOM depth first and appends an element before its children, which gives document order
// with the root at 0. The strings are copied, so the result outlives the parser.
void collect(const DOMElement* element, int parent, PlmxmlFile& file) {
    const int index = static_cast<int>(file.elements.size());
    file.elements.emplace_back();
    {
        PlmxmlElement& e = file.elements.back();
        e.name = utf8(element->getLocalName());
        e.ns = utf8(element->getNamespaceURI());
        e.parent = parent;
        const DOMNamedNodeMap* attributes = element->getAttributes();
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
            const DOMNode* a = attributes->item(i);
            e.attributes[utf8(a->getNodeName())] = utf8(a->getNodeValue());
        }
    }
    if (parent >= 0) file.elements[parent].children.push_back(index);
    for (const DOMNode* n = element->getFirstChild(); n; n = n->getNextSibling()) {
        // Pieces of text separated by child elements are joined into one string, and the text of
        // the children is not included.
        if (n->getNodeType() == DOMNode::TEXT_NODE) file.elements[index].text += utf8(n->getNodeValue());
        if (n->getNodeType() == DOMNode::ELEMENT_NODE) collect(static_cast<const DOMElement*>(n), index, file);
    }
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Fills by_id and sets problem. Both loops stop after the first element that sets it, so by_id is
// complete only when the first loop found nothing wrong.
void check(PlmxmlFile& file) {
    if (file.elements.empty()) {
        file.problem = "no root element";
        return;
    }
    const char* const kNamespace = "http://www.plmxml.org/Schemas/PLMXMLSchema";
    if (file.elements[0].name != "PLMXML") file.problem = "root element " + file.elements[0].name;
    for (size_t i = 0; i < file.elements.size() && file.problem.empty(); ++i) {
        const PlmxmlElement& e = file.elements[i];
        if (e.ns != kNamespace) file.problem = e.name + " is outside the PLM XML namespace";
        auto id = e.attributes.find("id");
        // emplace does not replace an existing entry, so its false result reveals a repeated id
        // and by_id keeps the first element.
        if (id != e.attributes.end() && !file.by_id.emplace(id->second, static_cast<int>(i)).second)
            file.problem = "id " + id->second + " used twice";
    }
    // References need a second pass because one may name an element further down the file, whose
    // id is known only once by_id is full.
    for (size_t i = 0; i < file.elements.size() && file.problem.empty(); ++i) {
        for (const char* name : {"rootRefs", "instanceRefs", "partRef"}) {
            auto it = file.elements[i].attributes.find(name);
            if (it == file.elements[i].attributes.end()) continue;
            // One attribute can hold several references separated by white space; an empty one
            // yields no words and passes.
            for (const std::string& ref : words(it->second))
                if (file.target(ref) < 0)
                    file.problem = std::string(name) + " " + ref + " of " + file.elements[i].name + " names nothing";
        }
    }
}

}  // namespace

std::vector<int> PlmxmlFile::all(const std::string& name) const {
    std::vector<int> out;
    for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i].name == name) out.push_back(static_cast<int>(i));
    return out;
}

int PlmxmlFile::target(const std::string& reference) const {
    // "#id7" and "id7" both look up "id7". A reference with anything before the # is looked up
    // unchanged.
    const std::string id = !reference.empty() && reference[0] == '#' ? reference.substr(1) : reference;
    auto it = by_id.find(id);
    return it == by_id.end() ? -1 : it->second;
}

std::string PlmxmlFile::attribute(int element, const std::string& name) const {
    // The -1 of target() and child() may be passed straight in and gives "", so lookups can be
    // chained. An index past the end is not checked.
    if (element < 0) return std::string();
    auto it = elements[element].attributes.find(name);
    return it == elements[element].attributes.end() ? std::string() : it->second;
}

int PlmxmlFile::child(int element, const std::string& name) const {
    if (element < 0) return -1;
    for (int c : elements[element].children)
        if (elements[c].name == name) return c;
    return -1;
}

std::vector<std::pair<std::string, std::string>> PlmxmlFile::user_values(int element) const {
    std::vector<std::pair<std::string, std::string>> out;
    const int data = child(element, "UserData");
    if (data < 0) return out;
    // Every child of the first UserData element gives a pair, whatever its name; a missing title
    // or value becomes "".
    for (int c : elements[data].children) out.emplace_back(attribute(c, "title"), attribute(c, "value"));
    return out;
}

std::vector<double> PlmxmlFile::transform(int instance) const {
    std::vector<double> out;
    const int t = child(instance, "Transform");
    if (t < 0) return out;
    // The number of values is not checked here, so a caller has to test the size; no Transform
    // child gives an empty list. std::stod throws on a word that does not start with a number.
    for (const std::string& w : words(elements[t].text)) out.push_back(std::stod(w));
    return out;
}

// Parses, copies the tree with collect() and then runs check(), which needs all elements in place.
// Failures are reported through problem, and elements stays empty when the parse fails.
PlmxmlFile read_plmxml_file(const std::string& path) {
    PlmxmlFile file;
    XMLPlatformUtils::Initialize();
    {
        XercesDOMParser parser;
        // Without namespace processing the local names and namespace URIs that collect() reads
        // would not be set.
        parser.setDoNamespaces(true);
        parser.setValidationScheme(XercesDOMParser::Val_Never);
        CountingErrors errors;
        parser.setErrorHandler(&errors);
        try {
            parser.parse(path.c_str());
        } catch (...) {
            // An exception may arrive without any call of the error handler; the text keeps
            // problem from ending in an empty reason.
            if (errors.first.empty()) errors.first = "the parser gave up";
        }
        if (!errors.first.empty() || parser.getErrorCount() > 0) {
            file.problem = "not well formed: " + errors.first;
        } else if (!parser.getDocument() || !parser.getDocument()->getDocumentElement()) {
            file.problem = "no document";
        } else {
            collect(parser.getDocument()->getDocumentElement(), -1, file);
            check(file);
        }
    }
    XMLPlatformUtils::Terminate();
    return file;
}
