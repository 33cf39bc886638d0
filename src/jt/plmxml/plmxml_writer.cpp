// PLM XML writer (see plmxml_writer.h).
//
// Sections: detail and ditto services; names, formats and texts; user data;
// placements; instances and views; the file.
#include "jt/plmxml/plmxml_writer.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/message_log.h"
#include "base/output_footer.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/well_known_attributes.h"
#include "jt/plmxml/plmxml_property_map.h"
#include "jt/utf8_code_points.h"
#include "platform/plmxml/plmxml_document.h"

namespace {

// Key of the text attribute that get_refassyname_location reads as a second source for a file
// name, beside MPARTNAME.
constexpr int kRefAssyNameKey = 21101;
// Key of the integer attribute that lets classify_detail treat a detail with ditto members as a
// leaf; a value of 0 or more counts, and -1 stands for no value.
constexpr int kOriginalLeafKey = 40005;
constexpr int kVisibilityMaskKey = 1;   // display state, not a property
const char* const kDefaultAuthor = "Borvane PLMXML V1.0.0";

// True when id names a slot of the block.
bool in_block(const gco_block* block, int id) {
    // The data pointer is tested as well as the range, so a block without slots holds no valid id
    // and callers may index gco_data right after a true result.
    return block && block->gco_data && id >= 0 && id < block->num_ents;
}

// The slot's header when it holds a live entity, else null.
const entity_header* live_header(const gco_block* block, int id) {
    if (!in_block(block, id)) return nullptr;
    const gco_data& slot = block->gco_data[id];
    // A negative he_id marks a slot without a live entity, so its header is not handed out even if
    // the pointer is still set.
    if (slot.he_id < 0) return nullptr;
    return slot.header;
}

// Type code of a live entity, or 0 when there is none. Callers compare the result with a GCO_ code
// straight away, so they need no range check of their own.
int live_type(const gco_block* block, int id) {
    return live_header(block, id) ? slot_entity_type(block->gco_data, id) : 0;
}

// The entity pointer carries no type of its own, so the cast rests on the type code checked just
// before it. Null covers a bad id, a dead slot and an entity of another type alike.
const detail* detail_object(const gco_block* block, int id) {
    if (live_type(block, id) != GCO_DETAIL) return nullptr;
    return static_cast<const detail*>(block->gco_data[id].entity);
}

const ditto* ditto_object(const gco_block* block, int id) {
    if (live_type(block, id) != GCO_DITTO) return nullptr;
    return static_cast<const ditto*>(block->gco_data[id].entity);
}

// Hands ids over as a new malloc'd array: 0, or -1 with none when empty.
int hand_over(const std::vector<int>& ids, int* count, int** out) {
    // Both outputs are preset, so the empty list and the failed allocation leave a count of 0 and
    // a null array without further code.
    if (count) *count = 0;
    if (out) *out = nullptr;
    if (ids.empty()) return -1;
    // The array comes from malloc because callers release it with free(); new[] would not match
    // that.
    int* array = static_cast<int*>(std::malloc(ids.size() * sizeof(int)));
    if (!array) {
        log_error("PLMXML : out of memory listing %d entities\n", static_cast<int>(ids.size()));
        return -1;
    }
    std::memcpy(array, ids.data(), ids.size() * sizeof(int));
    if (count) *count = static_cast<int>(ids.size());
    // A caller that wants just the count may pass a null out; the copy is then freed here, as
    // nobody else would own it.
    if (out)
        *out = array;
    else
        std::free(array);
    return 0;
}

// Value of the first ORIGINAL_LEAF row, or -1 when the detail has none.
int original_leaf_value(gco_block* block, int id) {
    int index = -1;
    if (find_attribute_by_key(block->gco_data, id, kOriginalLeafKey, &index) != 0) return -1;
    int32_t value = -1;
    // On entry count is the room in value, one integer; on return it is tested again, because a
    // row without values would leave nothing to judge.
    int count = 1;
    if (get_int_attribute_values(block->gco_data, id, index, &count, &value) != 0 || count < 1) return -1;
    return value;
}

}  // namespace

// ------------------------------------------------- detail and ditto services ---

int classify_detail(gco_block* block, int gco_id) {
    // The type check comes first, so a bad id ends as -1 with an error line. add_plmxml_instances
    // relies on that value: a node of class -1 gets neither a representation nor a level of its
    // own below it.
    const detail* d = detail_object(block, gco_id);
    if (!d) {
        log_error("Detail : %d Is NOT a DETAIL \n", gco_id);
        return -1;
    }
    int dittos = 0;
    int others = 0;
    for (int i = 0; d->members && i < d->num_ents; ++i) {
        const int member = d->members[i];
        // A member that is no live ditto counts as other, whatever it is. Two dittos and one solid
        // give dittos = 2 and others = 1, hence class 2; two dittos alone give class 1.
        if (live_type(block, member) == GCO_DITTO)
            ++dittos;
        else
            ++others;
    }
    // This test must precede the ones below, which would class the detail as 1 or 2 on account of
    // its dittos. As a leaf it gets a representation, and the walk does not go down into its
    // members.
    if (dittos > 0 && run_options.subnode && has_original_leaf_attribute(block->gco_data, gco_id) &&
        original_leaf_value(block, gco_id) >= 0) {
        log_debug("Detail : %d Is a Leaf Node with subnode structure \n", gco_id);
        return 0;
    }
    // A detail without members also ends here, since both counters stay 0, and is a leaf.
    if (dittos == 0) {
        log_debug("Detail : %d Is a Leaf Node \n", gco_id);
        return 0;
    }
    if (others == 0) {
        log_debug("Detail : %d Is a Sub Assembly \n", gco_id);
        return 1;
    }
    log_debug("Detail : %d Is a Sub Assembly with geometry \n", gco_id);
    return 2;
}

// A scan over the slots that stops at the first match. Usage 'n' separates standalone entities
// from those that are not placed at the top level themselves.
int root_has_geometry(gco_block* block) {
    for (int id = 0; block && id < block->num_ents; ++id) {
        const entity_header* h = live_header(block, id);
        if (!h || h->usage != 'n') continue;
        const int type = slot_entity_type(block->gco_data, id);
        if (type != GCO_DITTO && type != GCO_DETAIL && type != GCO_DESIGN) {
            log_info("Assembly with root geometry \n");
            return 1;
        }
    }
    log_info("Assembly with no root geometry \n");
    return 0;
}

// The loose geometry is remembered in a flag and appended after the loop, so -1 occurs at most
// once and comes last however many loose entities there are. Slots 3 and 7 with dittos and slot 5
// with a solid give 3, 7, -1.
int list_top_level_dittos(gco_block* block, int* count, int** ids) {
    std::vector<int> list;
    bool loose = false;
    for (int id = 0; block && id < block->num_ents; ++id) {
        const entity_header* h = live_header(block, id);
        if (!h || h->usage != 'n') continue;
        const int type = slot_entity_type(block->gco_data, id);
        if (type == GCO_DITTO)
            list.push_back(id);
        else if (type != GCO_DESIGN)
            loose = true;
    }
    if (loose) list.push_back(-1);
    return hand_over(list, count, ids);
}

// An id that is no detail gives d = null, so the loop does not run and the result is the same as
// for a detail without dittos: -1, a count of 0 and no array.
int list_ditto_members(gco_block* block, int detail_id, int* count, int** ids) {
    std::vector<int> list;
    const detail* d = detail_object(block, detail_id);
    for (int i = 0; d && d->members && i < d->num_ents; ++i)
        if (live_type(block, d->members[i]) == GCO_DITTO) list.push_back(d->members[i]);
    return hand_over(list, count, ids);
}

// A test on the text alone; the file system is not consulted. Both slash kinds count as separators
// on every platform, so a name means the same wherever the file is read.
bool plmxml_location_stays_inside(const std::string& location) {
    if (location.empty() || location[0] == '/' || location[0] == '\\') return false;
    if (location.size() >= 2 && location[1] == ':') return false;   // a drive
    size_t start = 0;
    // Each component is compared as a whole: "a/../b" fails on its second component, while
    // "a..b/c" passes. The bound includes size() because a trailing separator leaves start there,
    // where compare still accepts the position and sees an empty component.
    while (start <= location.size()) {
        const size_t end = location.find_first_of("/\\", start);
        const size_t stop = end == std::string::npos ? location.size() : end;
        if (location.compare(start, stop - start, "..") == 0) return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

// The caller's own pointer comes back for ".xml", which keeps its spelling (".XML" stays ".XML")
// but also ties the result to the life of that string. The other result is a literal.
const char* plmxml_output_extension(const char* extension) {
    if (extension && strcasecmp(extension, ".xml") == 0) return extension;
    return ".plmxml";
}

// -------------------------------------------------- names, formats and texts ---

namespace {

// Name of the design in slot 0 after its last backslash, or after its last
// slash when it has none; false when there is no named design.
bool get_design_base_name(gco_block* block, std::string* name) {
    // The design is looked for in slot 0 alone, the same slot whose attributes write_plmxml_file
    // puts on the root view.
    if (live_type(block, 0) != GCO_DESIGN) return false;
    const design* d = static_cast<const design*>(block->gco_data[0].entity);
    if (!d || !d->name) return false;
    log_info("DESIGN : NAME %s \n", d->name);
    const char* cut = std::strrchr(d->name, '\\');
    if (!cut) cut = std::strrchr(d->name, '/');
    *name = cut ? cut + 1 : d->name;
    return true;
}

// Takes a new text of an entity (freed here) into *out and logs it as
// "DETAIL : <label> <text>"; false when there is none.
bool take_detail_text(char* text, const char* label, std::string* out) {
    // Takes ownership of text: the string is copied before the free, and *out keeps its old
    // content when there is no text.
    if (!text) return false;
    log_info("DETAIL : %s %s \n", label, text);
    *out = text;
    std::free(text);
    return true;
}

// The TAG text of an entity; false when it has none.
bool get_node_tag_name(gco_block* block, int id, std::string* name) {
    // The range check has to stand before the attribute call, which is given gco_data directly; &&
    // keeps the call from running on a bad id.
    return in_block(block, id) && take_detail_text(get_text_attribute(block->gco_data, id), "Name", name);
}

// The MPARTNAME text of a detail, used as the location as it stands.
bool get_mpartname_location(gco_block* block, int id, std::string* location) {
    return in_block(block, id) &&
           take_detail_text(get_mpartname_attribute(block->gco_data, id), "MPARTNAME", location);
}

// Same contract as the MPARTNAME variant, but read by key, so that set_representation_location can
// try the two in either order.
bool get_refassyname_location(gco_block* block, int id, std::string* location) {
    return in_block(block, id) &&
           take_detail_text(copy_text_attribute_by_key(block->gco_data, id, kRefAssyNameKey), "REFASSYNAME", location);
}

}  // namespace

// The comparison is case-sensitive and looks at the last dot: "a.b.jt" gives "JT", "part.x_t"
// stays "x_t", and "rev.2/part" is "unknown" because its dot lies before a slash.
std::string representation_format_from_name(const char* name) {
    const char* dot = name ? std::strrchr(name, '.') : nullptr;
    // A dot in a directory name is no extension.
    if (!dot || std::strpbrk(dot, "/\\")) return "unknown";
    const char* extension = dot + 1;
    if (std::strcmp(extension, "xmt_txt") == 0 || std::strcmp(extension, "X_T") == 0) return "XT";
    if (std::strcmp(extension, "jt") == 0) return "JT";
    return extension;
}

// The result is set by lead bytes alone; the Unicode lookup further down feeds the log and never
// changes it. Null and empty text give false. The scan does not stop at the first hit, so the log
// covers the whole text.
bool needs_plmxml_encoding(const char* text) {
    bool result = false;
    const size_t length = text ? std::strlen(text) : 0;
    for (size_t i = 0; i < length;) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            log_debug("INFO : First byte = %d %c - normal ascii char ?\n", lead, lead);
            ++i;
            continue;
        }
        size_t count;
        // Lead bytes E0 to EF start three-byte characters, the one multi-byte form that leaves
        // result as it was. Text of ASCII and such characters therefore gives false, while a
        // single two-byte character such as C3 A9 gives true.
        if (lead >= 0xE0 && lead <= 0xEF) {
            count = 3;
        } else {
            log_debug("INFO : First byte = %d %d (Outside 3-byte range)\n", lead, lead);
            result = true;
            if (lead >= 0xC0 && lead <= 0xDF) {
                count = 2;
            } else if (lead >= 0xF0 && lead <= 0xF7) {
                count = 4;
            } else if (lead >= 0xF8) {
                log_error("Error - Invalid 1st byte in UTF8 sequence\n");
                // A byte from F8 up starts no valid character; the scan steps over three bytes, or
                // fewer at the end, and goes on.
                count = 3;
            } else {
                log_debug("INFO : assuming ascii (1-byte) special char\n");
                // Here the lead is 80 to BF, a continuation byte without a start, so it is stepped
                // over alone.
                count = 1;
            }
        }
        // Without this cap, a text ending in the first byte of a longer character would be read
        // past its end. With i = 4 and length = 5, a count of 3 becomes 1.
        if (count > length - i) count = length - i;   // a character cut by the end of the text
        const std::string character(text + i, count);
        unsigned short code = 0;
        // The global debug level is lowered for the lookup alone and put back right after it,
        // before the log lines that follow.
        const int saved_debug = run_options.debug;
        run_options.debug = 0;
        const int status = utf8_to_unicode(reinterpret_cast<const unsigned char*>(character.data()),
                                           static_cast<int>(count), &code);
        run_options.debug = saved_debug;
        if (status == 0) {
            log_debug("INFO : unicode value for utf8 %d-char (%s) is %d (%x)\n", static_cast<int>(count),
                      character.c_str(), code, code);
        } else {
            log_info("INFO : No unicode value for utf8 %d-char (%s) in lookup table\n", static_cast<int>(count),
                     character.c_str());
        }
        i += count;
    }
    return result;
}

namespace {

// All texts that may hold non-ASCII characters should pass through here, since the choice between
// the two forms of Set depends on the content and not on the place where the text is used.
plmxml_api::String make_plmxml_string(const std::string& text) {
    plmxml_api::String s;
    if (needs_plmxml_encoding(text.c_str()))
        s.Set(text.c_str(), text.size(), 2);
    else
        s.Set(text.c_str(), text.size());
    return s;
}

// -------------------------------------------------------------- user data ---

// Name and value text of an attribute row; false for a row that is no
// property (the visibility mask).
bool get_attribute_name_value(const gco_attribute& row, std::string* name, std::string* value) {
    // The row is refused before name or value is touched, so a false result leaves both as the
    // caller had them.
    if (row.key == kVisibilityMaskKey) return false;
    *name = row.name;
    value->clear();
    // Large enough for any single number printed below: a double in %.16g takes at most some two
    // dozen characters.
    char cell[64];
    for (int i = 0; row.values && i < row.num_values; ++i) {
        const gco_attribute_value& v = row.values[i];
        switch (row.value_type) {
            case 't':
                // A text row gives its first value and no trailing blank; the continue belongs to
                // the for loop and skips the append, as cell holds nothing here.
                if (i == 0 && v.t) *value = v.t;
                continue;
            // Numbers are joined with a blank after each one, so the integers 1, 2 and 3 give "1 2
            // 3 " with the last blank kept. Sixteen digits are used for doubles and six for
            // floats, close to what each type can hold.
            case 'd': std::snprintf(cell, sizeof cell, "%.16g ", v.d); break;
            case 'f': std::snprintf(cell, sizeof cell, "%.6g ", static_cast<double>(v.f)); break;
            case 'i': std::snprintf(cell, sizeof cell, "%d ", v.i); break;
            case 's': std::snprintf(cell, sizeof cell, "%d ", static_cast<int>(v.s)); break;
            case 'c': std::snprintf(cell, sizeof cell, "%c ", v.c); break;
            default: continue;
        }
        *value += cell;
    }
    return true;
}

// The title and the value are encoded separately, so an accented value does not change how a plain
// title is stored.
void add_user_value(plmxml60::UserData* data, const std::string& title, const std::string& value) {
    plmxml60::UserValue* v = new plmxml60::UserValue();
    v->SetTitle(make_plmxml_string(title));
    v->SetValue(make_plmxml_string(value));
    data->AddUserValue(v);
}

}  // namespace

// A bad id gives an empty object instead of null, so callers can pass the result to AddElement
// without a test.
plmxml60::UserData* make_attribute_user_data(gco_block* block, int id) {
    plmxml60::UserData* data = new plmxml60::UserData();
    if (!in_block(block, id)) return data;
    const gco_attribute_list* list = block->gco_data[id].attributes;
    for (int r = 0; list && list->attributes && r < list->num_attributes; ++r) {
        std::string name;
        std::string value;
        if (!get_attribute_name_value(list->attributes[r], &name, &value)) continue;
        std::string title = name;
        PlmxmlPropertyMapping mapping;
        if (map_plmxml_property(name.c_str(), &mapping)) {
            // A mapped attribute is written when derived_from is 1, then under the target name;
            // with another value the row is dropped. A name without a mapping keeps its own title.
            if (mapping.derived_from != 1) continue;
            title = mapping.target;
        }
        log_debug("DESIGN/DETAIL : Attribute Name : %s Attribute Value : %s\n", title.c_str(), value.c_str());
        if (value.find('\n') == std::string::npos) {
            add_user_value(data, title, value);
            continue;
        }
        std::vector<std::string> lines;
        size_t start = 0;
        // Splits at each newline. Empty lines in the middle are kept, so that numbering follows
        // the text, but a newline at the very end starts no further line: "a", newline, newline,
        // "b", newline gives the three lines "a", "" and "b".
        for (;;) {
            const size_t end = value.find('\n', start);
            if (end == std::string::npos) {
                if (start < value.size()) lines.push_back(value.substr(start));
                break;
            }
            lines.push_back(value.substr(start, end - start));
            start = end + 1;
        }
        const size_t n = lines.size();
        // The width depends on the number of lines and is the same for all of them, so the titles
        // sort in line order. With 12 lines a title NOTE becomes NOTE_01 to NOTE_12; with 150
        // lines it runs from NOTE_0001 to NOTE_0150.
        const int width = n < 100 ? 2 : n < 10000 ? 4 : n < 1000000 ? 6 : 8;
        for (size_t j = 0; j < n; ++j) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "_%.*d", width, static_cast<int>(j + 1));
            add_user_value(data, title + suffix, lines[j]);
        }
    }
    return data;
}

// ------------------------------------------------------------- placements ---

int get_ditto_detail(gco_block* block, int id) {
    // The stored id is returned unchecked; it may name a slot that is no detail, which
    // classify_detail reports later.
    const ditto* d = ditto_object(block, id);
    return d ? d->detail_id : -1;
}

void get_ditto_plmxml_matrix(gco_block* block, int ditto_id, double matrix[16]) {
    // Indices 0, 5, 10 and 15 are the diagonal. The identity is laid down first because other ids
    // return right after it, and because row 3 is otherwise not filled in.
    for (int i = 0; i < 16; ++i) matrix[i] = (i % 5 == 0) ? 1.0 : 0.0;
    const ditto* d = ditto_object(block, ditto_id);
    if (!d) return;
    // The translation goes out in metres: model units times the model unit
    // in millimetres, over 1000.
    const double unit_scale = run_options.units > 0.0 ? run_options.units : 1.0;
    const double* t = d->transform;
    for (int k = 0; k < 3; ++k) {
        // The transform holds the rotation in elements 0 to 8 and the translation in 9 to 11. Row
        // k takes elements k, k + 3 and k + 6, which is the transposition; row 0, for instance,
        // gets t[0], t[3] and t[6].
        matrix[k * 4 + 0] = t[k];
        matrix[k * 4 + 1] = t[k + 3];
        matrix[k * 4 + 2] = t[k + 6];
        matrix[k * 4 + 3] = t[9 + k] * unit_scale / 1000.0;
    }
    // A scale of 1.0005 is within the tolerance and leaves the 1 of the identity; a scale of 2 is
    // logged and still written to the last element. The rotation is not multiplied by it.
    if (std::fabs(d->scale - 1.0) > 0.001) {
        log_info("DITTO : %d - Scale value %16g is not valid for the downstream software\n", ditto_id, d->scale);
        matrix[15] = d->scale;
    }
    for (int k = 0; k < 3; ++k)
        log_debug("DITTO : %d - Transform Rotation Row %d : %16g %16g %16g \n", ditto_id, k + 1, matrix[k * 4],
                  matrix[k * 4 + 1], matrix[k * 4 + 2]);
    log_debug("DITTO : %d - Transform Translation    : %16g %16g %16g \n", ditto_id, matrix[3], matrix[7],
              matrix[11]);
    log_debug("DITTO : %d - Transform Perspective    : %16g %16g %16g \n", ditto_id, matrix[12], matrix[13],
              matrix[14]);
    log_debug("DITTO : %d - Transform Scale          : %16g \n", ditto_id, matrix[15]);
}

// ---------------------------------------------------- instances and views ---

namespace {

// The details of the block, each with the view made for it (none at first).
class DetailViewTable {
public:
    // Must run before the walk, because set() ignores ids that are not entered here. The first
    // pass just counts, so that the total stands in the log ahead of the ids.
    void build(gco_block* block) {
        views_.clear();
        int total = 0;
        for (int id = 0; block && id < block->num_ents; ++id)
            if (detail_object(block, id)) ++total;
        log_info("DETAIL : Total : %d\n", total);
        for (int id = 0; block && id < block->num_ents; ++id) {
            if (!detail_object(block, id)) continue;
            log_info("DETAIL : ID : %d\n", id);
            views_[id] = nullptr;
        }
    }
    // Null means either an id that is no detail or a detail without a view so far; the walk makes
    // a new view in both cases.
    plmxml60::ProductRevisionView* find(int id) const {
        auto it = views_.find(id);
        return it == views_.end() ? nullptr : it->second;
    }
    // An id outside the table is ignored, so a ditto that points at something other than a detail
    // adds no entry, and each such placement gets a view of its own.
    void set(int id, plmxml60::ProductRevisionView* view) {
        auto it = views_.find(id);
        if (it != views_.end()) it->second = view;
    }

private:
    std::unordered_map<int, plmxml60::ProductRevisionView*> views_;
};

// Location and format of the representation of a leaf.
void set_representation_location(gco_block* block, int detail_id, plmxml60::Representation* representation) {
    std::string location;
    bool found;
    // The option changes the order of the two sources, not the set: whichever is missing, the
    // other one is used.
    if (run_options.use_ref_jt)
        found = get_refassyname_location(block, detail_id, &location) ||
                get_mpartname_location(block, detail_id, &location);
    else
        found = get_mpartname_location(block, detail_id, &location) ||
                get_refassyname_location(block, detail_id, &location);
    // The check applies to the one location that was chosen. When it is refused, the other
    // attribute is not tried and the leaf gets the placeholder below, but the rest of the document
    // is still written.
    if (found && !plmxml_location_stays_inside(location)) {
        // The PLM XML file names only files beside it or below it.
        log_warn("PLMXML : location %s of detail %d leaves the output directory - not written\n", location.c_str(),
                 detail_id);
        screen_warn("WARNING : PLMXML : location %s of detail %d leaves the output directory - not written\n",
                    location.c_str(), detail_id);
        ++warning_counter;
        found = false;
    }
    if (found) {
        representation->SetExternalRefURI(make_plmxml_string(location));
        representation->SetFormat(
            plmxml60::eRepresentationFormatType(representation_format_from_name(location.c_str()).c_str()));
    } else {
        representation->SetExternalRefURI("No referenced part");
        representation->SetFormat(plmxml60::eRepresentationFormatType("unknown"));
    }
}

// Entries to place below a parent: the top-level dittos (and -1 for the loose
// geometry) for the root, else the ditto members of the ditto's detail.
std::vector<int> instance_entries(gco_block* block, int ditto_id) {
    int count = 0;
    int* ids = nullptr;
    // A negative ditto_id stands for the root. An empty list comes back as a failure status and
    // simply gives no entries.
    const int status = ditto_id < 0 ? list_top_level_dittos(block, &count, &ids)
                                    : list_ditto_members(block, get_ditto_detail(block, ditto_id), &count, &ids);
    std::vector<int> out;
    if (status == 0 && ids) out.assign(ids, ids + count);
    std::free(ids);
    return out;
}

// Adds the instances below a parent view, depth first. The walk keeps its
// own stack, so that deep structures cannot exhaust the call stack; a detail
// gets one view, and its sub-structure is built once, however often it is
// placed (which also ends cycles of details placing each other).
void add_plmxml_instances(gco_block* block, int ditto_id, plmxml60::ProductRevisionView* parent,
                          plmxml60::InstanceGraph* graph, DetailViewTable& views) {
    struct Frame {
        // One level of the walk: the entries still to place, the position of the next one, and the
        // view that receives the instances.
        std::vector<int> entries;
        size_t next;
        plmxml60::ProductRevisionView* parent;
    };
    std::vector<Frame> stack;
    stack.push_back({instance_entries(block, ditto_id), 0, parent});
    while (!stack.empty()) {
        if (stack.back().next >= stack.back().entries.size()) {
            stack.pop_back();
            continue;
        }
        // The position is advanced and the parent copied out before anything is pushed, because a
        // push may move the frames and would leave a reference to the top one dangling.
        const int entry = stack.back().entries[stack.back().next++];
        plmxml60::ProductRevisionView* parent_view = stack.back().parent;

        int detail_id = 0;
        int node_class = 0;
        double matrix[16];
        // The entry -1 for loose geometry keeps this identity, together with detail id 0 and class
        // 0. It is thus written as a leaf whose name, location and format come from slot 0.
        get_ditto_plmxml_matrix(block, -1, matrix);
        if (entry >= 0) {
            detail_id = get_ditto_detail(block, entry);
            get_ditto_plmxml_matrix(block, entry, matrix);
            node_class = classify_detail(block, detail_id);
        }

        // Made for each entry, even when the detail already has a view: a detail placed five times
        // has five instances, each with its own matrix, pointing at one view.
        plmxml60::ProductInstance* instance = new plmxml60::ProductInstance();
        graph->AddInstance(instance);
        parent_view->AddInstanceRef(instance);
        std::string name;
        if (run_options.use_instance_names && entry >= 0 && get_node_tag_name(block, entry, &name))
            instance->SetName(name.c_str());
        plmxml_api::Transf transf;
        transf.FromMatrix4x4(matrix);
        instance->AddTransform()->SetContent(transf);

        // Ids below 1 are never looked up, so the loose geometry and a ditto without a detail
        // always get a fresh view.
        plmxml60::ProductRevisionView* view = detail_id >= 1 ? views.find(detail_id) : nullptr;
        if (!view) {
            view = new plmxml60::ProductRevisionView();
            graph->AddStructureRevisionView(view);
            // With instance names on, the view is named after the ditto that reaches it first;
            // later placements of the same detail find the view and do not rename it.
            const int named_by = (run_options.use_instance_names && entry >= 0) ? entry : detail_id;
            const bool named = get_node_tag_name(block, named_by, &name);
            if (named) view->SetName(make_plmxml_string(name));
            // Leaves and sub-assemblies with geometry of their own need a file to point at. A pure
            // sub-assembly, class 1, is described by its instances alone.
            if (node_class == 0 || node_class == 2) {
                plmxml60::Representation* representation = new plmxml60::Representation();
                if (named) representation->SetName(make_plmxml_string(name));
                view->AddRepresentation(representation);
                set_representation_location(block, detail_id, representation);
            }
            if (detail_id >= 1) {
                view->AddElement(make_attribute_user_data(block, detail_id));
                // The view has to be in the table before the children are handled. A detail that
                // places itself, directly or through others, then finds its view and is not
                // entered again, so the walk ends.
                views.set(detail_id, view);
                if (node_class == 1 || node_class == 2) stack.push_back({instance_entries(block, entry), 0, view});
            }
        }
        // Done for new and for known views alike; this link is what ties the placement to the
        // shared structure.
        instance->SetPartURI(plmxml_api::Handle(view));
    }
}

// Root view name from the output path or the design (see write_plmxml_file).
void name_root_view(gco_block* block, const char* path, plmxml60::ProductRevisionView* root) {
    std::string design_name;
    const bool has_design_name = get_design_base_name(block, &design_name);
    // With the option set, the path is not considered at all: a design without a name leaves the
    // root view unnamed.
    if (run_options.design_name) {
        if (has_design_name) {
            log_info("Root node using DESIGN NAME %s\n", design_name.c_str());
            root->SetName(design_name.c_str());
        }
        return;
    }
    if (!path || !*path) {
        if (has_design_name) {
            log_info("Root node using DESIGN NAME %s (no file name)\n", design_name.c_str());
            root->SetName(design_name.c_str());
        }
        return;
    }
    const char* separator = std::strrchr(path, '\\');
    if (!separator) separator = std::strrchr(path, '/');
    // A usable tail needs a separator and at least two characters after it. "/out/pump.plmxml"
    // gives "pump"; a path without a separator goes on to the design name at the end.
    if (separator && std::strlen(separator + 1) >= 2) {
        std::string tail(separator + 1);
        const size_t dot = tail.rfind('.');
        if (dot != std::string::npos) tail.resize(dot);
        // A tail such as ".plmxml" is empty once its extension is cut, so it falls through to the
        // design name as well.
        if (!tail.empty()) {
            log_info("Root node using OUTPUT File NAME %s\n", tail.c_str());
            root->SetName(tail.c_str());
            return;
        }
    }
    if (has_design_name) root->SetName(design_name.c_str());
}

}  // namespace

// ---------------------------------------------------------------- the file ---

int write_plmxml_file(gco_block* block, const char* path, const char* author) {
    plmxml60::Document document;
    document.SetAuthor(author && *author ? author : kDefaultAuthor);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The variant with a caller-supplied struct is used, so no static buffer is shared with other
    // code.
    localtime_r(&now, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    document.SetDate(text);
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    document.SetTime(text);

    plmxml60::InstanceGraph* graph = document.AddProductDef()->AddInstanceGraph();
    plmxml60::ProductRevisionView* root = new plmxml60::ProductRevisionView();
    name_root_view(block, path, root);
    // Slot 0 is the design, so its attributes become the user data of the root view.
    root->AddElement(make_attribute_user_data(block, 0));
    graph->AddStructureRevisionView(root);
    graph->AddRootRef(root);

    DetailViewTable views;
    views.build(block);
    // The walk starts with -1, the root, and hangs the top-level entries below the root view.
    add_plmxml_instances(block, -1, root, graph, views);

    // A missing path becomes an error result without a call to Save, so both kinds of failure
    // share the reporting below.
    const plmxml_api::Result result = path && *path
                                          ? document.Save(path, plmxml_api::Configuration())
                                          : plmxml_api::Result::Error("PLMXML : no file name for the PLMXML file");
    int status = FOOTER_CREATED;
    if (result.HasError()) {
        log_error("%s\n", result.GetMessage());
        status = FOOTER_WRITE_FAILED;
        // A negative write_status is left as it is; counting it up could turn it into 0.
        if (write_status >= 0) ++write_status;
    }
    print_translator_footer("PLMXML", "", path, 1, status);
    return status == FOOTER_CREATED ? 0 : -1;
}
