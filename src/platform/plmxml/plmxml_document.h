// PLM XML document layer: the document, product definition, instance graph,
// product revision views and instances, transforms, representations and user
// data that the PLM XML writer builds, kept in memory and saved in one call as
// a PLM XML file (namespace http://www.plmxml.org/Schemas/PLMXMLSchema) with
// Xerces-C.
//
// Ownership: an object handed to an Add... call belongs to the object it was
// added to, and the document owns the whole tree; objects made by an Add...
// call that returns them belong to their parent from the start. References
// (root views, instance references, part references) only point at objects,
// which must be part of the same document when it is saved.
//
// Identifiers ("id1", "id2", ...) are given in document order when the file is
// written; a reference to an object that is not in the document makes the
// save fail.
#ifndef KW_PLATFORM_PLMXML_PLMXML_DOCUMENT_H
#define KW_PLATFORM_PLMXML_PLMXML_DOCUMENT_H

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plmxml60 {
class Object;
}

namespace plmxml_api {

// Text of a document value. Every text is taken as UTF-8; the encoding mark
// (2 for text that holds characters outside the three-byte range) is kept with
// it.
class String {
public:
    String() = default;
    String(const char* text) { Set(text, text ? std::char_traits<char>::length(text) : 0); }
    void Set(const char* text, size_t length, int encoding = 0);
    const std::string& Text() const { return text_; }
    int Encoding() const { return encoding_; }

private:
    std::string text_;
    int encoding_ = 0;
};

// Outcome of a save.
class Result {
public:
    Result() = default;
    static Result Error(std::string message);
    bool HasError() const { return error_; }
    const char* GetMessage() const { return message_.c_str(); }

private:
    bool error_ = false;
    std::string message_;
};

// Save settings; the defaults are the only ones used.
class Configuration {};

// A 4 x 4 placement matrix. FromMatrix4x4 takes it row by row with the
// translation in column 3 (points are placed as M.p). The file holds it the
// schema's way, the sixteen values column by column, so that the translation
// comes at positions 12 to 14.
class Transf {
public:
    Transf();
    void FromMatrix4x4(const double matrix[16]);
    double At(int row, int column) const { return m_[row * 4 + column]; }

private:
    double m_[16];
};

// Reference to an object of the document.
class Handle {
public:
    explicit Handle(plmxml60::Object* target) : target_(target) {}
    plmxml60::Object* Target() const { return target_; }

private:
    plmxml60::Object* target_;
};

}  // namespace plmxml_api

namespace plmxml60 {

class Document;

// An element of the document: its name, attributes, references, text content
// and child elements.
class Object {
public:
    explicit Object(const char* element_name);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Adds child as a child element (user data, for instance); takes ownership.
    void AddElement(Object* child);
    // Sets the text content to the matrix of a transform.
    void SetContent(const plmxml_api::Transf& transf);

    // Inspection.
    const std::string& ElementName() const { return element_; }
    const std::vector<std::unique_ptr<Object>>& Children() const { return children_; }
    // Value of an attribute (not of a reference), or null.
    const plmxml_api::String* Attribute(const char* name) const;
    // Objects named by a reference attribute (empty when none).
    std::vector<Object*> References(const char* name) const;
    const std::string& Content() const { return content_; }
    const plmxml_api::Transf* Matrix() const { return has_matrix_ ? &matrix_ : nullptr; }
    // Whether the element carries an id attribute in the file.
    virtual bool HasId() const { return true; }

    // A reference attribute: the ids of its objects, blank separated; as_uri
    // writes each as "#id".
    struct Reference {
        std::string name;
        bool as_uri = false;
        std::vector<Object*> targets;
    };
    const std::vector<std::pair<std::string, plmxml_api::String>>& Attributes() const { return attributes_; }
    const std::vector<Reference>& ReferenceList() const { return references_; }

protected:
    void SetAttribute(const char* name, const plmxml_api::String& value);
    // Replaces (single) or extends (list) the reference attribute name.
    void SetReference(const char* name, Object* target, bool as_uri);
    void AddReference(const char* name, Object* target, bool as_uri);

private:
    std::string element_;
    std::vector<std::pair<std::string, plmxml_api::String>> attributes_;
    std::vector<Reference> references_;
    std::vector<std::unique_ptr<Object>> children_;
    std::string content_;
    plmxml_api::Transf matrix_;
    bool has_matrix_ = false;
};

class DescriptionObject : public Object {
public:
    using Object::Object;
    void SetName(const plmxml_api::String& name) { SetAttribute("name", name); }
};

class UserValue : public Object {
public:
    UserValue() : Object("UserValue") {}
    void SetTitle(const plmxml_api::String& title) { SetAttribute("title", title); }
    void SetValue(const plmxml_api::String& value) { SetAttribute("value", value); }
    bool HasId() const override { return false; }
};

class UserData : public Object {
public:
    UserData() : Object("UserData") {}
    void AddUserValue(UserValue* value) { AddElement(value); }
};

class Transform : public Object {
public:
    Transform() : Object("Transform") {}
};

// Format of a representation's file ("JT", "XT", ...), as a text.
class eRepresentationFormatType {
public:
    explicit eRepresentationFormatType(const char* text) : text_(text ? text : "") {}
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

class Representation : public DescriptionObject {
public:
    Representation() : DescriptionObject("Representation") {}
    void SetExternalRefURI(const plmxml_api::String& location) { SetAttribute("location", location); }
    void SetFormat(const eRepresentationFormatType& format) { SetAttribute("format", format.Text().c_str()); }
};

class StructureRevisionView : public DescriptionObject {
public:
    using DescriptionObject::DescriptionObject;
    void AddInstanceRef(Object* instance) { AddReference("instanceRefs", instance, false); }
};

class ProductRevisionView : public StructureRevisionView {
public:
    ProductRevisionView() : StructureRevisionView("ProductRevisionView") {}
    void AddRepresentation(Representation* representation) { AddElement(representation); }
};

class StructureUsage : public DescriptionObject {
public:
    using DescriptionObject::DescriptionObject;
    // A new transform child of this usage.
    Transform* AddTransform();
    void SetPartURI(const plmxml_api::Handle& part) { SetReference("partRef", part.Target(), true); }
};

class ProductInstance : public StructureUsage {
public:
    ProductInstance() : StructureUsage("ProductInstance") {}
};

class InstanceGraph : public Object {
public:
    InstanceGraph() : Object("InstanceGraph") {}
    void AddStructureRevisionView(StructureRevisionView* view) { AddElement(view); }
    void AddRootRef(StructureRevisionView* view) { AddReference("rootRefs", view, false); }
    void AddInstance(StructureUsage* instance) { AddElement(instance); }
};

class StructureDef : public Object {
public:
    using Object::Object;
    // A new instance graph child.
    InstanceGraph* AddInstanceGraph();
};

class ProductDef : public StructureDef {
public:
    ProductDef() : StructureDef("ProductDef") {}
};

class DocumentBase : public Object {
public:
    using Object::Object;
    void SetAuthor(const plmxml_api::String& author) { SetAttribute("author", author); }
    // "dd/mm/yyyy"; written as the schema's date (yyyy-mm-dd).
    void SetDate(const plmxml_api::String& date);
    // "hh:mm:ss".
    void SetTime(const plmxml_api::String& time) { SetAttribute("time", time); }
};

// The root element PLMXML. Save writes the whole document to a temporary file
// in the target's directory and renames it to path only when it is complete,
// so that a failed save leaves no partial file under the final name (an
// existing file there is then left as it was).
class Document : public DocumentBase {
public:
    Document() : DocumentBase("PLMXML") {}
    // A new product definition child.
    ProductDef* AddProductDef();
    plmxml_api::Result Save(const char* path, const plmxml_api::Configuration& configuration = {}) const;
    // The document as the text Save writes; an error result leaves text empty.
    plmxml_api::Result Serialize(std::string* text) const;
};

}  // namespace plmxml60

#endif
