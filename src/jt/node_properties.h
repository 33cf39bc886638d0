// Node properties: the attributes of a node's GCO entity as JT properties,
// pairs of a key text and a value text attached to the node.
//
// put_jt_node_properties writes, for one node and one entity: the translator
// and unit properties, the PMI counts of a design or detail, a time stamp,
// then one property per attribute row, with fixed renamings for the
// well-known attributes. add_node_property is the single step through which
// every node property passes: the CAD property mapping decides there whether
// it is written, under which key and whether hidden.
//
// State codes given to properties: 1 while the instance-attribute mode is on
// (properties of leaf instance nodes under inst_attr), 2 hidden by the
// mapping, 3 the measurement-units property.
//
// Process-wide state: the attribute filter list (built at the first call that
// has a block), the time-stamp switch and the selection sets.
//
// Texts that are not UTF-8 (keys or values) are taken as Latin-1 and
// converted, so that the JT file holds the characters the model meant.
#ifndef KW_JT_NODE_PROPERTIES_H
#define KW_JT_NODE_PROPERTIES_H

#include <string>

class JtkHierarchy;
struct gco_block;

// State codes of node properties.
constexpr int NODE_PROP_STATE_INSTANCE = 1;
constexpr int NODE_PROP_STATE_HIDDEN = 2;
constexpr int NODE_PROP_STATE_UNITS = 3;

// Attributes larger than this (size estimate) are not written.
constexpr int NODE_PROP_MAX_ATTRIBUTE_SIZE = 32000;

// Properties of entity index (a design, detail, ditto or geometry entity;
// block may be null: then only the time stamp) on node. 0 in every case.
int put_jt_node_properties(gco_block* block, int index, JtkHierarchy* node);

// Writes one property through the CAD property mapping. name is the internal
// or attribute name, default_key the key used when no mapping applies,
// value_text the formatted value, raw_text the attribute's unformatted text
// (may be null), kind the attribute's kind character ('u' for properties the
// writer composes). An unmapped property is written only for kind 'u'.
void add_node_property(JtkHierarchy* node, const char* name, const char* default_key, const char* value_text,
                       const char* raw_text, char kind);

// Writes text under key as one property, or with two or more non-empty lines
// as one property per line (key_01, key_02, ...). hidden gives state code 2.
void add_multiline_property(JtkHierarchy* node, const char* key, const char* text, int hidden);

// Creates the property key = value (texts repaired to UTF-8 when they are not)
// with state code state (0 none) and attaches it to node. 1 when attached;
// 0 when the JT toolkit refused the key (reported at debug level).
int attach_node_property(JtkHierarchy* node, const char* key, const char* value, int state);

// Value text of attribute row row of entity index: each value followed by one
// blank ("%.16g " doubles, "%.6g " floats, "%d " integers, "%c " characters);
// a text row gives its first text with line breaks turned into blanks (or
// dropped after a blank). 0, or -1 for a missing row.
int format_attribute_value(gco_block* block, int index, int row, std::string& out);

// Size the value text of the row may need: the length of the first text of a
// text row, else 30 per value; never below 256. -1 for a missing row.
int estimate_attribute_text_size(gco_block* block, int index, int row);

// Number of non-empty lines of text, split at line feeds.
int count_text_lines(const char* text);

// Instance-attribute mode, switched on by the product-structure writer around
// the property calls of a leaf instance node under inst_attr.
void set_instance_attribute_mode(int on);
int instance_attribute_mode();

// 1 when name is on the filter list of attribute names that are written as
// node properties of their own (TAG, REFASSYNAME, ...): such attributes are
// not written again elsewhere. The list is built by the first
// put_jt_node_properties call that has a block; before that nothing is on it.
int is_known_node_attribute(const char* name);

// Forgets the filter list and switches the time stamp on again, as at the
// start of a process (tests).
void reset_node_property_state();

// Forgets the properties kept for attaching again (their objects stay with
// the toolkit): called at the end of each export, so that the export leaves
// none of its memory behind.
void release_node_property_cache();

#endif
