// JT node names of the dittos that the product structure writer turns into
// nodes.
//
// make_node_name, the standard rule, tries in turn:
//   1. External Detail Naming (ext_detail_naming): a mapped REFASSYNAME (base
//      name and extension) or MPARTNAME of the detail (edn_node_name);
//   2. use_instance_names: the ditto's own TAG;
//   3. cad_extension: the detail's MPARTNAME, split as a path, as
//      "base.extension" (or "base" without an extension);
//   4. hybrid_jt: the base name of the detail's last REFASSYNAME when the
//      detail also has a REFASSYTYPE "jt"; otherwise the detail's TAG;
//   5. expand_node_names / fdn: "name_suffix", the suffix being the base name
//      of the detail's REFASSYNAME, else of the fdn path (cached for the
//      process). A result of KW_EXPAND_NAME_LIMIT characters or more is
//      refused with a warning and the name kept.
//
// make_unique_node_name, the rule of the unique-name mode: the ditto's own
// TAG (else its MPARTNAME); the first ditto of a text gets the text, later
// ones the text, "-" and a count, counted over the whole process so that the
// next file of a batch run continues the count.
//
// A rule that finds no text leaves the name as the caller set it. Every name
// is at most KW_NODE_NAME_MAX bytes: a longer attribute text is cut at a
// character boundary with a warning, so that no caller's buffer is overrun.
#ifndef KW_JT_NODE_NAMES_H
#define KW_JT_NODE_NAMES_H

#include <cstddef>
#include <string>
#include <vector>

struct gco_block;

// A text attribute row: its name and the text of its first value.
struct AttributeText {
    std::string name;   // row name
    std::string text;   // first value
};
// The text rows of entity id in row order (rows of other kinds, and rows
// without a value, left out); empty for a deleted or missing entity.
std::vector<AttributeText> attribute_text_rows(gco_block* block, int id);

// Longest node name in bytes.
constexpr size_t KW_NODE_NAME_MAX = 527;
// Node name and expand suffix lengths that together refuse the suffix.
constexpr size_t KW_EXPAND_NAME_LIMIT = 510;

void make_node_name(gco_block* block, int ditto_id, std::string& name);
void make_unique_node_name(gco_block* block, int ditto_id, std::string& name);
// 1 when External Detail Naming gave detail_id a name (written to name), else 0.
int edn_node_name(gco_block* block, int detail_id, std::string& name);

#endif
