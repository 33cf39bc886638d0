// Test-only reader of a written PLM XML file, through Xerces-C's own parser:
// the file must be well formed, its root the PLMXML element of the PLM XML
// namespace, every id unique and every reference (rootRefs, instanceRefs,
// partRef) must name an element of the file. What the tests look at is kept
// in plain structures.
#ifndef KW_TESTS_SUPPORT_PLMXML_FILE_CHECK_H
#define KW_TESTS_SUPPORT_PLMXML_FILE_CHECK_H

#include <map>
#include <string>
#include <vector>

struct PlmxmlElement {
    std::string name;                               // local name
    std::string ns;                                 // namespace URI
    std::map<std::string, std::string> attributes;
    std::string text;                               // text content of the element itself
    std::vector<int> children;                      // indexes into PlmxmlFile::elements
    int parent = -1;
};

struct PlmxmlFile {
    std::string problem;                  // empty when every check passed
    std::vector<PlmxmlElement> elements;  // document order; 0 is the root
    std::map<std::string, int> by_id;

    // Indexes of the elements with this local name, in document order.
    std::vector<int> all(const std::string& name) const;
    // The element a reference ("idN" or "#idN") names, or -1.
    int target(const std::string& reference) const;
    // Attribute value, or "" when missing.
    std::string attribute(int element, const std::string& name) const;
    // First child with the local name, or -1.
    int child(int element, const std::string& name) const;
    // The title -> value pairs of the UserData child of an element, in order.
    std::vector<std::pair<std::string, std::string>> user_values(int element) const;
    // The sixteen numbers of the Transform child of an instance.
    std::vector<double> transform(int instance) const;
};

// Parses and checks the file at path.
PlmxmlFile read_plmxml_file(const std::string& path);

#endif
