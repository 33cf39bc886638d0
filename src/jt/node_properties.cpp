// Node properties (see node_properties.h).
//
// Sections: property creation; the mapping step; value texts; the filter
// list and time stamp; the attribute rows; put_jt_node_properties.
#include "jt/node_properties.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <vector>

#include "base/config_values.h"
#include "base/containers/string_list.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "base/string_utils.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "jt/cad_property_map.h"
#include "jt/pmi_counts.h"
#include "jt/selection_sets.h"
#include "jt/translator_properties.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

constexpr int kKeyParameterName = 44448;
constexpr int kKeyParameterValue = 44449;
constexpr int kKeyTranslatorVersion = 33300002;
constexpr int kKeyTitle = 33300003;
// View-visibility bookkeeping rows whose cells are not values of their type
// (a mask pointer, doubles among integers); never written as properties.
constexpr int kKeyViewVisibilityMask = 1;
constexpr int kKeyViewVisibility = 2;

bool instance_mode = false;   // instance-attribute mode

struct FilterState {
    bool built = false;               // the list was built (first call with a block)
    bool decided = false;             // the first call has been made
    bool time_stamp = true;           // time stamp written
    std::vector<std::string> names;   // attribute names never written
};

FilterState& filter_state() {
    static FilterState state;
    return state;
}

// Properties made earlier, attached again: the nodes of a run mostly carry
// the same translator, unit, source and time-stamp properties, and one
// property object serves every node that carries it (nothing changes a
// property once it is attached). The last property made under each key and
// state code is kept, for the toolkit generation it was made in.
struct PropertyCache {
    unsigned long generation = 0;                        // JtkEntityFactory::generation of the entries
    std::unordered_map<std::string, JtkProperty*> last;  // key, NUL, state code -> property
};

PropertyCache& property_cache() {
    static PropertyCache cache;
    return cache;
}

// ------------------------------------------------------ property creation ---

// text, or a UTF-8 copy of it read as Latin-1 when it is not UTF-8.
std::string utf8_text(const char* text) {
    if (!text) return std::string();
    if (JtkString::isUTF8Encoded(text)) return text;
    char* converted = to_utf8(text);
    if (!converted) return std::string();
    std::string out(converted);
    std::free(converted);
    return out;
}

}  // namespace

int attach_node_property(JtkHierarchy* node, const char* key, const char* value, int state) {
    if (!node || !key) return 0;
    const std::string k = utf8_text(key);
    const std::string v = utf8_text(value ? value : "");
    if (k != key || (value && v != value))
        log_debug("Property [%s] : text that is not UTF-8 read as Latin-1\n", k.c_str());
    PropertyCache& cache = property_cache();
    if (cache.generation != JtkEntityFactory::generation()) {
        cache.last.clear();
        cache.generation = JtkEntityFactory::generation();
    }
    JtkProperty*& known = cache.last[k + '\0' + std::to_string(state)];
    if (known && known->getTextValue().str() == v) {
        node->attachProperty(known);
        return 1;
    }
    JtkProperty* property = JtkEntityFactory::createProperty(JtkString(k), JtkString(v), 1, 1);
    if (!property) {
        log_debug("Property [%s] not created by the JT toolkit (skipped)\n", k.c_str());
        return 0;
    }
    if (state != 0 && state != NODE_PROP_STATE_UNITS) property->setStateCode(state);
    node->attachProperty(property);
    if (state == NODE_PROP_STATE_UNITS) property->setStateCode(state);
    known = property;
    return 1;
}

void set_instance_attribute_mode(int on) { instance_mode = on != 0; }
int instance_attribute_mode() { return instance_mode ? 1 : 0; }

// ------------------------------------------------------- the mapping step ---

int count_text_lines(const char* text) {
    if (!text) return 0;
    int lines = 0;
    const char* start = text;
    for (;;) {
        const char* end = std::strchr(start, '\n');
        const size_t length = end ? static_cast<size_t>(end - start) : std::strlen(start);
        if (length > 0) ++lines;
        if (!end) break;
        start = end + 1;
    }
    return lines;
}

void add_multiline_property(JtkHierarchy* node, const char* key, const char* text, int hidden) {
    if (!node || !key || !text) return;
    const int state = hidden ? NODE_PROP_STATE_HIDDEN : (instance_mode ? NODE_PROP_STATE_INSTANCE : 0);
    const int lines = count_text_lines(text);
    if (lines <= 1) {
        attach_node_property(node, key, text, state);
        return;
    }
    log_debug("Multi-line attribute with [%d] lines\n", lines);
    const char* format = lines < 100 ? "%s_%.2d" : lines <= 9999 ? "%s_%.4d" : lines <= 999999 ? "%s_%.6d" : "%s_%.8d";
    int counter = 1;
    const char* start = text;
    for (;;) {
        const char* end = std::strchr(start, '\n');
        const size_t length = end ? static_cast<size_t>(end - start) : std::strlen(start);
        if (length > 0) {
            const int needed = std::snprintf(nullptr, 0, format, key, counter);
            std::string line_key(static_cast<size_t>(needed > 0 ? needed : 0) + 1, '\0');
            std::snprintf(&line_key[0], line_key.size(), format, key, counter);
            line_key.resize(line_key.size() - 1);
            attach_node_property(node, line_key.c_str(), std::string(start, length).c_str(), state);
            ++counter;
        }
        if (!end) break;
        start = end + 1;
    }
}

namespace {

// Writes a property under the mapping's target name (codes 1 and 6 only).
void write_mapped_property(JtkHierarchy* node, const CadPropertyMapping& m, const char* value_text,
                           const char* raw_text) {
    if (m.code != CAD_PROP_AS_GIVEN && m.code != CAD_PROP_AS_GIVEN_HIDDEN) return;
    const bool hidden = m.code == CAD_PROP_AS_GIVEN_HIDDEN;
    if (raw_text) {
        add_multiline_property(node, m.target.c_str(), raw_text, hidden ? 1 : 0);
        return;
    }
    const int state = hidden ? NODE_PROP_STATE_HIDDEN : (instance_mode ? NODE_PROP_STATE_INSTANCE : 0);
    attach_node_property(node, m.target.c_str(), value_text, state);
}

}  // namespace

void add_node_property(JtkHierarchy* node, const char* name, const char* default_key, const char* value_text,
                       const char* raw_text, char kind) {
    if (!node || !name || !default_key) return;
    if (!value_text) value_text = "";
    CadPropertyMapping mapping;
    if (std::strcmp(name, default_key) != 0 && map_property_name(default_key, &mapping)) {
        write_mapped_property(node, mapping, value_text, raw_text);
        return;
    }
    if (map_property_name(name, &mapping)) {
        write_mapped_property(node, mapping, value_text, raw_text);
        return;
    }
    if (kind != ATTR_UNKNOWN) return;
    const bool units = std::strcmp(default_key, "JT_PROP_MEASUREMENT_UNITS") == 0;
    const int state = units ? NODE_PROP_STATE_UNITS : (instance_mode ? NODE_PROP_STATE_INSTANCE : 0);
    attach_node_property(node, default_key, value_text, state);
}

// ------------------------------------------------------------- value texts ---

namespace {

// The attribute row, or null.
const gco_attribute* attribute_row(gco_block* block, int index, int row) {
    if (!block || !block->gco_data || index < 0 || index >= block->num_ents) return nullptr;
    const gco_attribute_list* list = block->gco_data[index].attributes;
    if (!list || !list->attributes || row < 0 || row >= list->num_attributes) return nullptr;
    return &list->attributes[row];
}

// First text of a text row ("" when it has none).
const char* first_text(const gco_attribute* a) {
    if (!a || a->value_type != 't' || a->num_values < 1 || !a->values || !a->values[0].t) return "";
    return a->values[0].t;
}

bool is_view_visibility_row(const gco_attribute* a) {
    return a->kind == ATTR_KNOWN && (a->key == kKeyViewVisibilityMask || a->key == kKeyViewVisibility);
}

}  // namespace

int estimate_attribute_text_size(gco_block* block, int index, int row) {
    const gco_attribute* a = attribute_row(block, index, row);
    if (!a) return -1;
    size_t size = a->value_type == 't' ? std::strlen(first_text(a)) : 30u * static_cast<size_t>(a->num_values > 0 ? a->num_values : 0);
    if (size < 256) size = 256;
    return size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size);
}

int format_attribute_value(gco_block* block, int index, int row, std::string& out) {
    out.clear();
    const gco_attribute* a = attribute_row(block, index, row);
    if (!a) return -1;
    if (a->value_type == 't') {
        for (const char* c = first_text(a); *c; ++c) {
            if (*c == '\n' || *c == '\r') {
                if (!out.empty() && out.back() == ' ') continue;
                out.push_back(' ');
            } else {
                out.push_back(*c);
            }
        }
        return 0;
    }
    if (!a->values) return 0;
    char cell[40];
    for (int i = 0; i < a->num_values; ++i) {
        const gco_attribute_value& v = a->values[i];
        switch (a->value_type) {
            case 'd': std::snprintf(cell, sizeof cell, "%.16g ", v.d); break;
            case 'f': std::snprintf(cell, sizeof cell, "%.6g ", static_cast<double>(v.f)); break;
            case 'i': std::snprintf(cell, sizeof cell, "%d ", v.i); break;
            case 's': std::snprintf(cell, sizeof cell, "%d ", v.s); break;
            case 'c': std::snprintf(cell, sizeof cell, "%c ", v.c); break;
            default: cell[0] = '\0'; break;
        }
        out += cell;
    }
    return 0;
}

// ------------------------------------------- the filter list and time stamp ---

namespace {

bool filtered(const char* name) {
    for (const std::string& n : filter_state().names)
        if (n == name) return true;
    return false;
}

}  // namespace

int is_known_node_attribute(const char* name) { return name && filtered(name) ? 1 : 0; }

namespace {

void build_filter_list(gco_block* block, int index) {
    FilterState& f = filter_state();
    f.built = true;
    const int type = slot_entity_type(block->gco_data, index);
    if (!(std::strcmp(run_options.data_source, "CATIA") == 0 && type == GCO_DESIGN)) f.names.push_back("TAG");
    for (const char* n : {"REFASSYNAME", "EXT_REF_PART", "Area", "Volumn", "NUM_ALLOC",
                          "view entity visibility attribute", "ORIGINAL_SUBASSY", "ORIGINAL_LEAF",
                          "KW_ATTR_READ_LEG_CODE", "PARENT DITTO", "BOM_PROPERTY"})
        f.names.push_back(n);
    if (run_options.mprops)
        for (const char* n : {"MPROPS", "DENSITY", "DENSITY Kg/M^3", "COG M", "INERTIA MATRIX KgM2",
                              "INERTIA VOLUME M^3", "INERTIA WET AREA M^2", "MASS Kg"})
            f.names.push_back(n);
    StringList keys;
    read_config_values(run_options.opts_config, "Filter", "MetadataKey", &keys);
    for (uint32_t i = 0; i < keys.count; ++i) {
        const char* key = keys.get(i);
        if (!key) continue;
        if (std::strcmp(key, "Source Model Name") == 0) f.names.push_back("MPARTNAME");
        else if (std::strcmp(key, "Source File Last Modified") == 0) f.names.push_back("FILESAVETIME");
        else if (std::strcmp(key, "Source File Owner") == 0) f.names.push_back("FILEOWNER");
        else if (std::strcmp(key, "Translation Date/Time") == 0) f.time_stamp = false;
        else f.names.push_back(key);
    }
}

// Local date and time with the offset from UTC, ISO 8601.
std::string local_time_stamp() {
    const time_t now = std::time(nullptr);
    struct tm local;
    if (!localtime_r(&now, &local)) return std::string();
    char text[64];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local) == 0) return std::string();
    long offset = local.tm_gmtoff / 60;   // minutes east of UTC
    const char sign = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    char zone[48];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", sign, offset / 60, offset % 60);
    return std::string(text) + zone;
}

// The C library's calendar-time text of a count of seconds as local time,
// without its line feed; empty when the count is not positive.
std::string calendar_time(const char* seconds_text) {
    if (!seconds_text || !seconds_text[0]) return std::string();
    const long long seconds = std::strtoll(seconds_text, nullptr, 10);
    if (seconds <= 0) return std::string();
    const time_t t = static_cast<time_t>(seconds);
    char text[64];
    if (!ctime_r(&t, text)) return std::string();
    std::string out(text);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    if (out.empty() || out.size() >= 30) return std::string();
    return out;
}

// -------------------------------------------------------- the attribute rows ---

// Key text of a PARAMETER_NAME text: after its last backslash (the backslash
// itself when it ends the text), or the whole text with PARAMETER_TOPNODE_PATH.
std::string parameter_key(const char* text) {
    if (run_options.PARAMETER_TOPNODE_PATH) return text;
    const char* last = std::strrchr(text, '\\');
    if (!last) return text;
    if (last[1] == '\0') return "\\";
    return last + 1;
}

// Registers the selection set that a SELECTION_SET<n> attribute names.
void register_selection_set(const char* attribute_name, const char* raw_text) {
    if (!raw_text) return;
    SelectionSetList& sets = SelectionSetList::instance();
    if (sets.indexOf(raw_text) >= 0) return;
    const int index = sets.addSet(raw_text);
    const char* number = std::strstr(attribute_name, "SELECTION_SET") + std::strlen("SELECTION_SET");
    double id = std::strtod(number, nullptr);
    if (!(id > -2147483648.0)) id = id < 0 ? -2147483648.0 : 0.0;   // NaN gives 0
    if (id > 2147483647.0) id = 2147483647.0;
    sets.setSetId(index, static_cast<int>(id));
}

void put_attribute_rows(gco_block* block, int index, JtkHierarchy* node) {
    const gco_attribute_list* list = block->gco_data[index].attributes;
    const bool multi_line = run_options.disable_multi_line_attribs != 0;
    std::string value;
    for (int row = 0; row < list->num_attributes; ++row) {
        const gco_attribute* a = &list->attributes[row];
        if (filtered(a->name) || is_view_visibility_row(a)) continue;
        if (estimate_attribute_text_size(block, index, row) > NODE_PROP_MAX_ATTRIBUTE_SIZE) {
            log_warn("Very Large (32K plus) attribute detected [%s] (ignored)\n", a->name);
            continue;
        }
        format_attribute_value(block, index, row, value);
        const char* raw = (a->value_type == 't' && multi_line) ? first_text(a) : nullptr;

        if (std::strcmp(a->name, "MPARTNAME") == 0) {
            add_node_property(node, "MPARTNAME", "Source Model Name", value.c_str(), raw, ATTR_UNKNOWN);
        } else if (std::strcmp(a->name, "TAG") == 0) {
            add_node_property(node, "TAG", "Model Name", value.c_str(), raw, ATTR_UNKNOWN);
        } else if (std::strcmp(a->name, "MTIME") == 0) {
            const std::string when = calendar_time(value.c_str());
            if (!when.empty()) add_node_property(node, "MTIME", "Model Save date/time", when.c_str(), nullptr, ATTR_UNKNOWN);
        } else if (std::strcmp(a->name, "FILEOWNER") == 0) {
            add_node_property(node, "FILEOWNER", "File Owner", value.c_str(), raw, ATTR_UNKNOWN);
        } else if (std::strcmp(a->name, "FILESAVETIME") == 0) {
            add_node_property(node, "FILESAVETIME", "File Last Modified", value.c_str(), raw, ATTR_UNKNOWN);
        } else if (std::strstr(a->name, "SELECTION_SET")) {
            add_node_property(node, "SELECTION_SET", "Selection Set", value.c_str(), raw, ATTR_UNKNOWN);
            register_selection_set(a->name, raw);
        } else if (a->key == kKeyParameterName) {
            const gco_attribute* next = row + 1 < list->num_attributes ? &list->attributes[row + 1] : nullptr;
            if (!next || next->key != kKeyParameterValue) {
                log_warn("PARAMETER_NAME attribute found without PARAMETER_VALUE\n");
                continue;
            }
            const std::string key = parameter_key(first_text(a));
            const char* next_raw = (next->value_type == 't' && multi_line) ? first_text(next) : nullptr;
            add_node_property(node, key.c_str(), key.c_str(), first_text(next), next_raw, ATTR_UNKNOWN);
            ++row;
        } else if (a->key == kKeyTranslatorVersion || a->key == kKeyTitle) {
            // These feed the translator properties.
        } else {
            add_node_property(node, a->name, a->name, value.c_str(), raw, a->kind);
        }
    }
}

}  // namespace

// ------------------------------------------------------ put_jt_node_properties ---

int put_jt_node_properties(gco_block* block, int index, JtkHierarchy* node) {
    if (!node) return 0;
    if (block && (!block->gco_data || index < 0 || index >= block->num_ents)) block = nullptr;
    if (block) {
        put_translator_properties(block, index, node);
        const int type = slot_entity_type(block->gco_data, index);
        if (run_options.pmi_if_level != 0 && (type == GCO_DESIGN || type == GCO_DETAIL))
            put_pmi_counts(block->gco_data, block->num_ents, index, node);
    }

    FilterState& f = filter_state();
    if (!f.decided) {
        f.decided = true;
        if (block) build_filter_list(block, index);
    }

    if (f.time_stamp) {
        const std::string stamp = local_time_stamp();
        add_node_property(node, "Time stamp", "Time stamp", stamp.c_str(), nullptr, ATTR_UNKNOWN);
    }

    if (!block || !block->gco_data[index].attributes || !block->gco_data[index].attributes->attributes) return 0;
    put_attribute_rows(block, index, node);
    return 0;
}

void release_node_property_cache() { property_cache() = PropertyCache(); }

void reset_node_property_state() {
    filter_state() = FilterState();
    property_cache() = PropertyCache();
    instance_mode = false;
}
