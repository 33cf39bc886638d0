// PLM XML document layer, its XML writer module (see plmxml_writer_module.h):
// the document as PLM XML text, through a Xerces-C DOM and its serializer.
// Built as a shared module that the layer loads at the first save; it exports
// its entry alone.
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>

#include "platform/plmxml/plmxml_document.h"
#include "platform/plmxml/plmxml_writer_module.h"

namespace {

using namespace xercesc;

// Turns a document tree into PLM XML text in two passes. Numbering walks the whole tree first,
// checking attribute values and giving out ids; only then does build_element mirror the tree in a
// Xerces DOM, because a reference may name an object that stands later in the file. Both passes
// take children from ordered_children, so ids rise in the order the elements are written. The
// entry runs the passes, serializes the DOM into memory and hands back the text or a message.
const char* const kNamespace = "http://www.plmxml.org/Schemas/PLMXMLSchema";
const char* const kSchemaVersion = "6";

// Length of the UTF-8 sequence text[i..] starts, or 0 when it is not a valid
// sequence (overlong forms, surrogates and code points past U+10FFFF
// included). *code receives the code point.
size_t utf8_sequence(const std::string& text, size_t i, unsigned* code) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    size_t n;
    unsigned c, min;
    if (b < 0x80) { *code = b; return 1; }
    // Lead bytes C0 and C1 could only start overlong forms, and F5 upwards only values past
    // U+10FFFF, so they end in the 0 below, as do stray continuation bytes.
    if (b >= 0xC2 && b <= 0xDF) { n = 2; c = b & 0x1F; min = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { n = 3; c = b & 0x0F; min = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { n = 4; c = b & 0x07; min = 0x10000; }
    else return 0;
    // A sequence cut off by the end of the text is refused before the loop reads its continuation
    // bytes.
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char t = static_cast<unsigned char>(text[i + k]);
        if ((t & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: for E2 82 AC, c starts as 0x2, becomes 0x82 and
        // then 0x20AC, and the length returned is 3.
        c = (c << 6) | (t & 0x3F);
    }
    // min catches overlong forms the lead byte lets through: E0 80 80 decodes to 0, below 0x800.
    // F4 90 80 80 gives 0x110000 and fails the upper bound.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *code = c;
    return n;
}

// Empty when text can stand in an XML 1.0 document as UTF-8, else why not.
std::string text_problem(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        unsigned code = 0;
        const size_t n = utf8_sequence(text, i, &code);
        // Must return before i advances by n, since a length of 0 would keep the loop on the same
        // byte. Messages count bytes from 1.
        if (n == 0) return "is not UTF-8 (byte " + std::to_string(i + 1) + ")";
        if (code < 0x20 && code != '\t' && code != '\n' && code != '\r')
            return "holds the control character " + std::to_string(code) + " (byte " + std::to_string(i + 1) + ")";
        if (code == 0xFFFE || code == 0xFFFF) return "holds a character XML cannot carry (byte " + std::to_string(i + 1) + ")";
        i += n;
    }
    return std::string();
}

// The text in printable form for a message: bytes outside printable ASCII
// as \xNN.
std::string shown(const std::string& text) {
    std::string out;
    // Taken as unsigned char so that bytes from 0x80 up stay positive: C3 A9 comes out as
    // \xC3\xA9, without sign-extended digits.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// Xerces string of a UTF-8 text (checked beforehand).
class XStr {
public:
    explicit XStr(const std::string& text)
        : t_(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "UTF-8") {}
    const XMLCh* x() const { return t_.str(); }

private:
    // Owns the converted text, so the pointer from x() lasts only as long as this object; a
    // temporary XStr covers just the expression it stands in.
    TranscodeFromStr t_;
};

// Children in the order the schema wants them: user data before the
// elements a view or an instance adds (representations, transforms), the
// rest as added.
std::vector<const plmxml60::Object*> ordered_children(const plmxml60::Object& object) {
    std::vector<const plmxml60::Object*> out;
    for (const auto& c : object.Children())
        if (c->ElementName() == "UserData") out.push_back(c.get());
    for (const auto& c : object.Children())
        if (c->ElementName() != "UserData") out.push_back(c.get());
    return out;
}

// Identifiers in document order, and a check of every text.
class Numbering {
public:
    bool walk(const plmxml60::Object& object, std::string* error) {
        // Numbered before its children, so the document itself is id1. Objects without an id, such
        // as UserValue, stay out of the map and use up no number.
        if (object.HasId()) ids_[&object] = "id" + std::to_string(++count_);
        for (const auto& a : object.Attributes()) {
            const std::string problem = text_problem(a.second.Text());
            if (!problem.empty()) {
                *error = "PLMXML : the " + a.first + " \"" + shown(a.second.Text()) + "\" of a " +
                         object.ElementName() + " " + problem;
                return false;
            }
        }
        for (const plmxml60::Object* c : ordered_children(object))
            if (!walk(*c, error)) return false;
        return true;
    }
    // "" when the object has no id in this document.
    std::string id(const plmxml60::Object* object) const {
        // A null target, or one from another document, is simply not found; build_element turns
        // the empty result into the save's error.
        auto it = ids_.find(object);
        return it == ids_.end() ? std::string() : it->second;
    }

private:
    std::map<const plmxml60::Object*, std::string> ids_;
    int count_ = 0;
};

// Fills an element that its caller has already created and attached, then does the same for each
// child. When it returns false the DOM is left half built, and the entry releases it.
bool build_element(DOMDocument* doc, DOMElement* element, const plmxml60::Object& object, const Numbering& ids,
                   std::string* error) {
    const XStr ns(kNamespace);
    const std::string id = ids.id(&object);
    if (!id.empty()) element->setAttribute(XStr("id").x(), XStr(id).x());
    for (const auto& a : object.Attributes()) element->setAttribute(XStr(a.first).x(), XStr(a.second.Text()).x());
    for (const plmxml60::Object::Reference& r : object.ReferenceList()) {
        std::string value;
        for (const plmxml60::Object* target : r.targets) {
            const std::string target_id = ids.id(target);
            if (target_id.empty()) {
                *error = "PLMXML : the " + r.name + " of a " + object.ElementName() +
                         " names an object that is not part of the document";
                return false;
            }
            // Two plain targets give "id4 id7"; a single target written as a URI gives "#id4".
            if (!value.empty()) value += ' ';
            if (r.as_uri) value += '#';
            value += target_id;
        }
        element->setAttribute(XStr(r.name).x(), XStr(value).x());
    }
    if (!object.Content().empty()) element->appendChild(doc->createTextNode(XStr(object.Content()).x()));
    for (const plmxml60::Object* c : ordered_children(object)) {
        DOMElement* child = doc->createElementNS(ns.x(), XStr(c->ElementName()).x());
        element->appendChild(child);
        if (!build_element(doc, child, *c, ids, error)) return false;
    }
    return true;
}

// Keeps the Xerces platform initialised for one save (the calls nest).
struct XercesScope {
    // Xerces counts these calls, and only the Terminate that matches the first Initialize shuts
    // the platform down.
    XercesScope() { XMLPlatformUtils::Initialize(); }
    ~XercesScope() { XMLPlatformUtils::Terminate(); }
};

std::string exception_text(const XMLCh* message) {
    if (!message) return "unknown error";
    // The buffer comes from Xerces' own allocator, in the local code page, so it is copied and
    // then given back through XMLString::release rather than delete.
    char* text = XMLString::transcode(message);
    std::string out = text ? text : "unknown error";
    XMLString::release(&text);
    return out;
}

}  // namespace

// The entry (plmxml_writer_module.h), named by KW_PLMXML_WRITER_ENTRY.
extern "C" __attribute__((visibility("default"))) bool kw_plmxml_serialize_1(const plmxml60::Document& document,
                                                                             std::string* text,
                                                                             std::string* error) {
    text->clear();
    error->clear();
    Numbering ids;
    if (!ids.walk(document, error)) return false;
    try {
        // Stands before the first XStr, because transcoding needs the platform initialised, and
        // lasts until the DOM objects below have been released.
        XercesScope scope;
        DOMImplementation* impl = DOMImplementationRegistry::getDOMImplementation(XStr("LS").x());
        if (!impl) {
            *error = "PLMXML : no XML serializer available";
            return false;
        }
        DOMDocument* doc = impl->createDocument(XStr(kNamespace).x(), XStr(document.ElementName()).x(), nullptr);
        DOMElement* root = doc->getDocumentElement();
        root->setAttribute(XStr("schemaVersion").x(), XStr(kSchemaVersion).x());
        bool built = build_element(doc, root, document, ids, error);
        bool written = false;
        if (built) {
            DOMLSSerializer* serializer = static_cast<DOMImplementationLS*>(impl)->createLSSerializer();
            DOMConfiguration* config = serializer->getDomConfig();
            // Asked first because setParameter throws a DOMException for a setting the serializer
            // does not support.
            if (config->canSetParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true))
                config->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true);
            DOMLSOutput* output = static_cast<DOMImplementationLS*>(impl)->createLSOutput();
            // The output only points at this buffer, so the bytes have to be copied into text
            // before the block ends.
            MemBufFormatTarget target;
            output->setByteStream(&target);
            output->setEncoding(XStr("UTF-8").x());
            written = serializer->write(doc, output);
            if (written)
                text->assign(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
            else
                *error = "PLMXML : the document could not be serialized";
            output->release();
            serializer->release();
        }
        // Reached after a failed build or write as well, so the DOM is released before the
        // function returns false.
        doc->release();
        if (!built || !written) {
            text->clear();
            return false;
        }
    } catch (const OutOfMemoryException&) {
        // OutOfMemoryException does not derive from XMLException, so the handler below would not
        // catch it.
        text->clear();
        *error = "PLMXML : out of memory while writing the document";
        return false;
    } catch (const XMLException& e) {
        text->clear();
        *error = "PLMXML : " + exception_text(e.getMessage());
        return false;
    } catch (const DOMException& e) {
        text->clear();
        *error = "PLMXML : " + exception_text(e.getMessage());
        return false;
    }
    return true;
}

// The layer finds the entry by name and casts the address to this function type, so a changed
// signature would otherwise go unnoticed until the call; here it stops the build.
static_assert(std::is_same<decltype(&kw_plmxml_serialize_1), kw_plmxml_serialize_function>::value,
              "the entry has the type the layer calls it with");
