// PMI attribute properties and notes written as user attributes (see
// pmi_attributes.h).
//
// Sections: attribute properties; the note text; the user attribute.
#include "jt/pmi_attributes.h"

#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_block.h"
#include "gco/objects/dimension2.h"
#include "jt/cad_property_map.h"
#include "jt/node_properties.h"
#include "jt/pmi_counts.h"
#include "jt/pmi_filter.h"
#include "jt/pmi_text.h"
#include "platform/jtk/jtk_pmi.h"

// ---------------------------------------------------- attribute properties ---

void add_pmi_attr_properties(JtkPMIGenericEntity* pmi, gco_block* block, int gco_id) {
    // An index outside the block ends the call before anything is written, the level properties at
    // the end included.
    if (!pmi || !block || !block->gco_data || gco_id < 0 || gco_id >= block->num_ents) return;
    gco_data& slot = block->gco_data[gco_id];
    const gco_attribute_list* list = slot.attributes;
    // Without a mapping file no row becomes a property: the loop then just reports the known
    // attributes it filters. The call to put_pmi_properties after the loop does not depend on
    // this.
    const bool mapping = run_options.cad_prop_map_file && run_options.cad_prop_map_file[0];
    for (int row = 0; list && list->attributes && row < list->num_attributes; ++row) {
        const gco_attribute& a = list->attributes[row];
        // keep_kw_attrs stored 1 drops the translator's own attributes.
        if ((a.kind == 'k' || a.kind == 'K') && run_options.keep_kw_attrs) continue;
        if (is_known_node_attribute(a.name)) {
            log_debug("Filter Out Known PMI attr %s\n", a.name);
            continue;
        }
        if (!mapping) continue;
        std::string value;
        // A row whose value cannot be formatted is left out without a message.
        if (format_attribute_value(block, gco_id, row, value) != 0) continue;
        CadPropertyMapping found;
        const char* name = a.name;
        // A name without a mapping is kept under its own name, so the file renames or drops what
        // it lists and does not act as a list of permitted names.
        if (!map_property_name(name, &found)) {
            log_debug("Adding PMI (un mapped) attr key [%s] value [%s]\n", name, value.c_str());
            pmi->addAttrProperty(JtkString(name), JtkString(value.c_str()), 0);
            continue;
        }
        const std::string& target = found.target;
        const std::string& fallback = found.default_value;
        // Inside the switch, continue means the row is done, while break leads to the fallback
        // below that writes the original name and value. Codes 3 and 4 take that way when their
        // mapping has no default.
        switch (found.code) {
            case 1:
            case 6:
                log_debug("Adding PMI (mapped) attr key [%s] value [%s]\n", target.c_str(), value.c_str());
                pmi->addAttrProperty(JtkString(target.c_str()), JtkString(value.c_str()), 0);
                continue;
            case 0:
                log_debug("Filter Out PMI attr %s\n", name);
                continue;
            case 3:
                if (!fallback.empty()) {
                    log_debug("Adding PMI (mapped - default used) attr key [%s] value [%s]\n", target.c_str(),
                              fallback.c_str());
                    pmi->addAttrProperty(JtkString(target.c_str()), JtkString(fallback.c_str()), 0);
                    continue;
                }
                break;
            case 4:
                // With target "COLOUR" and default "red", the value "blue" gives COLOUR = blue and
                // an empty value gives COLOUR = red.
                if (!fallback.empty()) {
                    if (!value.empty()) {
                        log_debug("Adding PMI (mapped - use value) attr key [%s] value [%s]\n", target.c_str(),
                                  value.c_str());
                        pmi->addAttrProperty(JtkString(target.c_str()), JtkString(value.c_str()), 0);
                    } else {
                        log_debug("Adding PMI (mapped - NULL value so use default) attr key [%s] value [%s]\n",
                                  target.c_str(), fallback.c_str());
                        pmi->addAttrProperty(JtkString(target.c_str()), JtkString(fallback.c_str()), 0);
                    }
                    continue;
                }
                break;
            default:
                break;
        }
        log_debug("Adding PMI (mapping option %d not supported) attr key [%s] value [%s]\n", found.code, name,
                  value.c_str());
        pmi->addAttrProperty(JtkString(name), JtkString(value.c_str()), 0);
    }
    if (run_options.pmi_if_level != 0) put_pmi_properties(block->gco_data, gco_id, pmi, block->num_ents);
}

// ------------------------------------------------------------- the note text ---

namespace {

// The UTF-8 bytes of a line's cells, up to the first NUL byte.
std::string utf8_line_bytes(const dim2_string* string) {
    if (!string || !string->chars || string->nchars <= 0) return std::string();
    const char* bytes = reinterpret_cast<const char*>(string->chars);
    // nchars counts cells of four bytes, so 3 cells hold at most 12 bytes. The bound matters
    // because a line that fills its cells has no terminating NUL.
    const size_t room = static_cast<size_t>(string->nchars) * sizeof(int32_t);
    return std::string(bytes, strnlen(bytes, room));
}

// The text with U+2265 and U+2264 written as ">=" and "<="; unchanged when it
// holds neither.
std::string replace_relation_signs(const std::string& text) {
    std::vector<int32_t> values;
    utf8_bytes_to_unicode(text.data(), text.size(), values);
    std::vector<int32_t> out;
    out.reserve(values.size() + 8);
    bool replaced = false;
    for (int32_t v : values) {
        log_debug("%x ", static_cast<unsigned>(v));
        if (v == 0x2265 || v == 0x2264) {
            out.push_back(v == 0x2265 ? '>' : '<');
            out.push_back('=');
            replaced = true;
        } else {
            out.push_back(v);
        }
    }
    log_debug("\n");
    // A text without either sign goes back as it came, so it does not pass through decoding and
    // encoding.
    if (!replaced) return text;
    for (int32_t& v : out) v &= 0xFFFF;
    std::string rebuilt;
    unicode_to_utf8(out.data(), out.size(), rebuilt);
    return rebuilt;
}

}  // namespace

// Joins the lines of all text blocks. UTF-8 lines (font_id -2) place line feeds by their line
// number; other lines are converted character by character and appended without one. width gets
// the widest line, counted in bytes for UTF-8 lines and in characters before conversion for the
// others; it is 0 for a null dimension.
std::string note_text_for_user_attribute(const dimension2* dimension, int* width) {
    std::string text;
    int widest = 0;
    int previous_line = 1;   // line number of the previous UTF-8 line
    for (int b = 0; dimension && dimension->text && b < dimension->ntext; ++b) {
        const Gco_char_block2* block = dimension->text[b];
        if (!block || !block->stxt) continue;
        for (int l = 0; l < block->nstxt; ++l) {
            const dim2_text_line* line = block->stxt[l];
            if (!line) continue;
            if (line->params.font_id == -2) {
                // A hostile line number adds no more line feeds than the
                // text could show.
                for (int n = previous_line; n < line->nline && n - previous_line < 10000; ++n) text += '\n';
                previous_line = line->nline;
                const std::string piece = replace_relation_signs(utf8_line_bytes(line->string));
                text += piece;
                if (static_cast<int>(piece.size()) > widest) widest = static_cast<int>(piece.size());
                continue;
            }
            const dim2_string* string = line->string;
            if (!string || !string->chars || string->nchars <= 0) continue;
            for (int c = 0; c < string->nchars; ++c) {
                char out[16];
                gco_char_to_font_markup(string->chars[c], out);
                // 124 is the vertical bar; where the conversion gives "!" for it, the bar itself
                // is put back.
                if (string->chars[c] == 124 && std::strcmp(out, "!") == 0) std::strcpy(out, "|");
                text += out;
            }
            if (string->nchars > widest) widest = string->nchars;
        }
    }
    if (width) *width = widest;
    return text;
}

// Cuts the lines into columns and writes them column by column. "abcdefgh" and "xy" with width 3
// and 3 columns give "abc", "xy", "def", "gh", each followed by a line feed. With keep_blank, "xy"
// also leaves a blank line in the second and third column. Text beyond columns * width is not
// written, so the caller must ask for enough columns.
std::string split_note_text_columns(const std::string& text, int width, int columns, int keep_blank) {
    if (width < 1) width = 1;
    std::vector<std::string> lines;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = text.find('\n', start);
        // A final line feed adds no empty line after it, but empty lines in the middle are kept in
        // the list. Those hold no text in any column, so they show up in the result just with
        // keep_blank.
        if (end == std::string::npos) {
            if (start < text.size()) lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::string out;
    for (int c = 0; c < columns; ++c) {
        const size_t from = static_cast<size_t>(c) * static_cast<size_t>(width);
        for (const std::string& line : lines) {
            // A piece from every position inside the line, its last
            // character included.
            if (from < line.size()) {
                out += line.substr(from, static_cast<size_t>(width));
                out += '\n';
            } else if (keep_blank) {
                out += " \n";
            }
        }
    }
    return out;
}

// ------------------------------------------------------------ the user attribute ---

int put_user_attribute_from_note(JtkUnitHierarchy* part, const dimension2* dimension, int entry_index) {
    // Returns -1 when there is no filter, no such entry, no part or no dimension, so a caller can
    // tell that no attribute was written.
    if (pmi_attr_filter_count() == 0) return -1;
    const PmiAttrFilterEntry* entry = pmi_attr_filter_entry(entry_index);
    if (!entry || !part || !dimension) return -1;
    int width = 0;
    std::string text = note_text_for_user_attribute(dimension, &width);
    const int w = run_options.pmi_attr_width;
    if (run_options.pmi_attr_split && w > 0 && width > w) {
        // The extra column takes the remainder of the integer division: width 25 with a limit of
        // 10 gives 2 + 1 = 3 columns, holding 10, 10 and 5. The test above keeps w positive, so
        // the division is defined.
        const int columns = width / w + 1;
        log_info("PMI Attr width exceeds %d (width %d) - split into %d\n", w, width, columns);
        text = split_note_text_columns(text, w, columns, run_options.pmi_attr_blank);
    }
    // The log shows the first 19 bytes; the attribute gets the whole text.
    log_debug("User Attribute : Name %s Text %.19s....\n", entry->value.c_str(), text.c_str());
    part->addUserAttribute(JtkString(entry->value.c_str()), JtkString(text.c_str()));
    return 0;
}
