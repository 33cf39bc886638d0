// PLM XML document layer (see plmxml_document.h): the object tree.
#include "platform/plmxml/plmxml_document.h"

#include <cstdio>
#include <cstring>

namespace plmxml_api {

// Holds the document in memory as a tree of elements with attributes, references and children. The
// Add methods that make a child pass it to AddElement, which takes ownership, and return a
// borrowed pointer for the caller to fill in. Attributes and references sit in lists searched by
// name, so a name occurs once in its list and keeps its first position.
void String::Set(const char* text, size_t length, int encoding) {
    // A null text gives an empty string whatever length says.
    text_.assign(text ? text : "", text ? length : 0);
    encoding_ = encoding;
}

Result Result::Error(std::string message) {
    Result r;
    r.error_ = true;
    r.message_ = std::move(message);
    return r;
}

Transf::Transf() {
    // Indexes 0, 5, 10 and 15 are the diagonal, so a new placement is the identity.
    for (int i = 0; i < 16; ++i) m_[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void Transf::FromMatrix4x4(const double matrix[16]) {
    for (int i = 0; i < 16; ++i) m_[i] = matrix[i];
}

}  // namespace plmxml_api

namespace plmxml60 {

Object::Object(const char* element_name) : element_(element_name) {}

Object::~Object() = default;

void Object::AddElement(Object* child) {
    // The child is deleted with this object from now on, so it must come from new and be added
    // only once.
    if (child) children_.emplace_back(child);
}

namespace {

// Shortest "%g" text that reads back as the same double.
std::string number_text(double value) {
    char text[40];
    // 0.1 already reads back at 15 digits, while 0.1 + 0.2 needs 17 and gives 0.30000000000000004.
    // Seventeen digits are enough for any finite double.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

}  // namespace

void Object::SetContent(const plmxml_api::Transf& transf) {
    matrix_ = transf;
    has_matrix_ = true;
    content_.clear();
    // The column loop is the outer one: an identity matrix with translation (5, 6, 7) becomes "1 0
    // 0 0 0 1 0 0 0 0 1 0 5 6 7 1".
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            if (!content_.empty()) content_ += ' ';
            content_ += number_text(transf.At(row, column));
        }
}

const plmxml_api::String* Object::Attribute(const char* name) const {
    for (const auto& a : attributes_)
        if (a.first == name) return &a.second;
    return nullptr;
}

std::vector<Object*> Object::References(const char* name) const {
    for (const Reference& r : references_)
        if (r.name == name) return r.targets;
    return {};
}

void Object::SetAttribute(const char* name, const plmxml_api::String& value) {
    for (auto& a : attributes_)
        if (a.first == name) {
            a.second = value;
            return;
        }
    attributes_.emplace_back(name, value);
}

void Object::SetReference(const char* name, Object* target, bool as_uri) {
    for (Reference& r : references_)
        if (r.name == name) {
            // Drops all earlier targets of this name; the as_uri of the first call stays in force.
            r.targets.assign(1, target);
            return;
        }
    references_.push_back(Reference{name, as_uri, {target}});
}

void Object::AddReference(const char* name, Object* target, bool as_uri) {
    for (Reference& r : references_)
        if (r.name == name) {
            r.targets.push_back(target);
            return;
        }
    references_.push_back(Reference{name, as_uri, {target}});
}

Transform* StructureUsage::AddTransform() {
    Transform* t = new Transform();
    AddElement(t);
    return t;
}

InstanceGraph* StructureDef::AddInstanceGraph() {
    InstanceGraph* g = new InstanceGraph();
    AddElement(g);
    return g;
}

ProductDef* Document::AddProductDef() {
    ProductDef* p = new ProductDef();
    AddElement(p);
    return p;
}

void DocumentBase::SetDate(const plmxml_api::String& date) {
    const std::string& d = date.Text();
    // Indexes d without a bounds check, so the size test has to come first in the condition below.
    auto digits = [&](size_t from, size_t n) {
        for (size_t i = from; i < from + n; ++i)
            if (d[i] < '0' || d[i] > '9') return false;
        return true;
    };
    // 31/12/2024 becomes 2024-12-31; text of any other shape is stored unchanged.
    if (d.size() == 10 && d[2] == '/' && d[5] == '/' && digits(0, 2) && digits(3, 2) && digits(6, 4)) {
        const std::string iso = d.substr(6, 4) + "-" + d.substr(3, 2) + "-" + d.substr(0, 2);
        SetAttribute("date", iso.c_str());
    } else {
        SetAttribute("date", date);
    }
}

}  // namespace plmxml60
