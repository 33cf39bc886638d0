// Visibility attributes of drawing entities (see view_visibility.h).
//
// Sections: the per-view table cache; curve portions; the sub-parts of one
// entity; attributes and view masks; dr_vis_attr.
#include "catia4/drafts/view_visibility.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <new>
#include <utility>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/drafts/draft_readers.h"
#include "catia4/drafts/drawing_routines.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/pcurve.h"

namespace {

constexpr int kViewMaskKey = 1;
constexpr int kVisibilityKey = 2;
const char* const kVisibilityName = "ENT VIS ATTR";
constexpr int kCurveEntry = 32;   // bytes of a curve's per-view entry
constexpr int kPlainEntry = 16;   // bytes of another entity's per-view entry
constexpr int kNoTable = -5;      // get_entity_dra: no such sub-record

bool debug4() { return get_cat_debug_level() == 4; }

bool is_curve_type(int32_t type) {
    return type == 2 || type == 3 || (type >= 20 && type <= 24) || type == 103;
}

bool has_view_visibility(int32_t type) {
    switch (type) {
        case 1: case 2: case 3: case 5: case 6: case 7: case 13: case 17: case 20: case 21: case 22: case 23:
        case 24: case 103: case 117: case 317: return true;
        default: return false;
    }
}

void print_subpart(const char* head, size_t index, const subparts_struct& s, bool full) {
    log_debug(head, static_cast<int>(index));
    log_debug("\t .bpln %d\n", s.bpln);
    log_debug("\t .number %d\n", s.number);
    if (full) {
        log_debug("\t .start_arc %d\n", s.start_arc);
        log_debug("\t .start_parameter %f\n", s.start_parameter);
        log_debug("\t .end_arc %d\n", s.end_arc);
        log_debug("\t .end_parameter %f\n", s.end_parameter);
    }
    log_debug("\t .isho %d\n", s.isho);
    if (full) {
        log_debug("\t .icol %d\n", s.icol);
        log_debug("\t .ithk %d\n", s.ithk);
        log_debug("\t .ilnt %d\n", s.ilnt);
    }
}

// ---- The per-view table cache (one curve's table) ----

struct TableCache {
    std::vector<unsigned char> bytes;   // the table
    int32_t entity = 0;                 // CATIA entity it belongs to; 0 none
    int64_t position = -1;              // byte offset of the current entry; -1 none
};
TableCache cache;

int16_t be16_at(const unsigned char* p) { return static_cast<int16_t>(load_be16(p)); }

// Reads a curve's table into the cache: 0 (also when it has none) or the
// read error.
int load_curve_table(int32_t jent) {
    cache = TableCache();
    cache.entity = jent;
    const int32_t d = entity_data_offset(jent);
    const int32_t a = d >= 16 ? data_pointer_at(d) : -2;
    if (a < 0) return -2;
    const int32_t p = index_pointer_n(a, 1);
    if (p == -2) return -2;
    if (p <= 0) return 0;   // no designated record: no table
    const int32_t table = get_index_data_pointer(p);
    if (table == -2) return -2;
    if (table <= 0) return 0;
    int32_t status = 0;
    try {
        if (!get_entity_dra(table, 44, 1, cache.bytes, &status)) {
            cache.bytes.clear();
            return status == kNoTable ? 0 : (status < 0 ? status : -2);
        }
    } catch (const std::bad_alloc&) {
        cache.bytes.clear();
        return -1;
    }
    return 0;
}

// The next entry of the current view after `processed` of them: *ordinal,
// *done 0 with the entry current, or *done 1 at the end of the view's first
// run of entries. The error of the table read.
int find_view_subpart(int32_t jent, int32_t processed, int32_t* ordinal, int32_t* done) {
    int32_t view = 0;
    get_current_view(&view);
    *done = 1;
    if (cache.entity != jent) {
        const int r = load_curve_table(jent);
        if (r != 0) {
            cache = TableCache();
            return r;
        }
    }
    const size_t entries = cache.bytes.size() / kCurveEntry;
    int32_t count = 0;
    cache.position = -1;
    for (size_t e = 0; e < entries; ++e) {
        const unsigned char* p = &cache.bytes[e * kCurveEntry];
        if (be16_at(p) != view) {
            if (count > 0) {
                *ordinal = processed;
                return 0;
            }
            continue;
        }
        count += 1;
        if (count == processed + 1) {
            *done = 0;
            *ordinal = count;
            cache.position = static_cast<int64_t>(e * kCurveEntry);
            return 0;
        }
    }
    return 0;
}

const unsigned char* current_entry(int32_t jent) {
    if (cache.entity != jent || cache.position < 0) return nullptr;
    return &cache.bytes[static_cast<size_t>(cache.position)];
}

// Start and end of the current entry; the parameters of a conic curve come
// in radians and are taken to degrees. Both arcs 0 and both parameters 0:
// arcs -1, the whole curve.
void get_subpart_limits(int32_t jent, int32_t type, int32_t* start_arc, double* start, int32_t* end_arc,
                        double* end) {
    const unsigned char* p = current_entry(jent);
    if (!p) return;
    *start_arc = be16_at(p + 8);
    *start = read_buffer_double(p + 16);
    *end_arc = be16_at(p + 10);
    *end = read_buffer_double(p + 24);
    // The entity's own Index record type (3 also for a curve the walk gives
    // as a conic), whatever type the caller gives.
    if (type == 3 || type == 103) {
        const int32_t d = entity_data_offset(jent);
        const int32_t a = d >= 16 ? data_pointer_at(d) : -1;
        int32_t stored = -1, subtype = 0, view = 0;
        if (a >= 0 && get_index_type_fields(a, &stored, &subtype, &view) == 0 && stored == 3 &&
            get_curve_data_kind(a / 4) == 103) {
            const double k = 45.0 / std::atan(1.0);
            *start *= k;
            *end *= k;
        }
    }
    if (*start_arc == 0 && *end_arc == 0 && std::fabs(*start) < 1e-6 && std::fabs(*end) < 1e-6) {
        *start_arc = -1;
        *end_arc = -1;
    }
}

// ---- Curve portions ----

// The GCO curve parameter (arc, fraction) of a table position.
void subpart_param_to_gco(const gco_data& slot, int32_t type, const XmatCell* xmat, int32_t cells, int32_t arc,
                          double t, bool start, int32_t* out_arc, double* out) {
    *out_arc = 0;
    const int gco = slot.header ? slot.header->entity_type : 0;
    if (type == 2) {
        double u = start ? 0.0 : 1.0;
        if (xmat && cells >= 2) {
            const double t0 = xmat_double(xmat, 0), t1 = xmat_double(xmat, 1);
            if (t1 != t0) u = (t - t0) / (t1 - t0);
        }
        if (u < 0.0 || (start && arc == -1)) u = 0.0;
        if (u > 1.0 || (!start && arc == -1)) u = 1.0;
        *out = u;
        return;
    }
    if (gco == GCO_CONIC && slot.entity) {
        // Circles and conics (also a curve whose data is of the conic kind).
        const auto* c = static_cast<const gco_conic*>(slot.entity);
        *out = arc == -1 ? (start ? c->start_angle : c->end_angle) : t * std::atan(1.0) / 45.0;
        return;
    }
    if (gco != GCO_PCURVE || !slot.entity) {
        *out = start ? 0.0 : 1.0;
        return;
    }
    const auto* c = static_cast<const gco_pcurve*>(slot.entity);
    const int64_t d = c->degree, n = c->npoints;
    const int64_t knots = n + d - 1;
    double lo = 0.0, hi = 1.0;
    if (c->trim_flag == 1) {
        lo = c->extents[0];
        hi = c->extents[1];
    } else if (c->knots && knots >= 1 && n + d - 2 >= 0) {
        lo = c->knots[0];
        hi = c->knots[n + d - 2];
    }
    double u = start ? lo : hi;
    if (arc != -1 && c->knots && d > 0) {
        const int64_t i0 = (static_cast<int64_t>(arc) - 1) * d, i1 = static_cast<int64_t>(arc) * d;
        if (i0 >= 0 && i1 < knots) u = c->knots[i0] + t * (c->knots[i1] - c->knots[i0]);
    }
    const double whole = std::trunc(u);
    *out_arc = static_cast<int32_t>(whole);
    *out = u - whole;
}

// Display of the current entry: show, colour, thickness and line type, -1
// for what it does not give.
void get_subpart_display(int32_t jent, int32_t* show, int32_t* colour, int32_t* thickness, int32_t* line_type) {
    const unsigned char* p = current_entry(jent);
    if (!p) return;
    if (p[2] == 0) {
        *show = *colour = *thickness = *line_type = -1;
        return;
    }
    *thickness = (p[6] & 4) ? p[14] : -1;
    *show = 1 - ((p[7] >> 3) & 1);
    *colour = (p[7] & 32) ? p[13] : -1;
    *line_type = (p[7] & 1) ? (p[15] >> 4) + 1 : -1;
}

// The per-view table of a non-curve entity (its own first sub-record 44);
// empty when it has none or it cannot be read.
std::vector<unsigned char> read_entity_table(int32_t jent) {
    std::vector<unsigned char> table;
    int32_t status = 0;
    const int32_t d = entity_data_offset(jent);
    try {
        if (d < 16 || !get_entity_dra(d, 44, 1, table, &status)) table.clear();
    } catch (const std::bad_alloc&) {
        table.clear();
    }
    return table;
}

// Show flag of a non-curve entity in the current view from its table: -1
// when the table has no entry for the view.
int32_t get_view_visibility(const std::vector<unsigned char>& table) {
    int32_t view = 0;
    get_current_view(&view);
    for (size_t e = 0; e + kPlainEntry <= table.size(); e += kPlainEntry) {
        const unsigned char* p = &table[e];
        if (be16_at(p) != view) continue;
        return p[2] != 0 ? 1 - ((p[7] >> 3) & 1) : -1;
    }
    return -1;
}

// The slot of the k-th view asked for (in drawing and view order) among
// the first `searched` slots by its he_id, or -1. Every entity asks for the
// same views in the same order: the slot found for position k is kept and
// used again while it still holds that view.
struct ViewSlotCache {
    const gco_data* slots = nullptr;                  // the slot array the slots were found in
    std::vector<std::pair<int32_t, int32_t>> found;   // per position: (he_id, slot)
};
ViewSlotCache view_slots;

int32_t find_view_slot(const gco_data* slots, int32_t searched, size_t k, int32_t view_id) {
    const gco_data*& cached_slots = view_slots.slots;
    std::vector<std::pair<int32_t, int32_t>>& cached = view_slots.found;
    if (slots != cached_slots) {
        cached.clear();
        cached_slots = slots;
    }
    if (k < cached.size()) {
        const auto& c = cached[k];
        if (c.first == view_id && c.second >= 0 && c.second < searched && slots[c.second].he_id == view_id) {
            return c.second;
        }
    }
    int32_t found = -1;
    for (int32_t s = 0; s < searched && found < 0; ++s) {
        if (slots[s].he_id == view_id) found = s;
    }
    if (found >= 0 && k < 65536) {
        try {
            if (cached.size() <= k) cached.resize(k + 1, std::make_pair(-1, -1));
            cached[k] = std::make_pair(view_id, found);
        } catch (const std::bad_alloc&) {
        }
    }
    return found;
}

// Makes the plane the current view (unless it is already).
int32_t make_current(int32_t model, int32_t plane) {
    int32_t current = 0, status = 0;
    get_current_view(&current);
    if (current != plane) cicbpl(&model, &plane, &status);
    return status;
}

// ---- The sub-parts of one entity ----

// Appends a sub-part; false after the out-of-memory lines when it cannot.
bool append_subpart(std::vector<subparts_struct>& parts, const subparts_struct& s) {
    try {
        parts.push_back(s);
        return true;
    } catch (const std::bad_alloc&) {
        log_error("Error: in malloc subpart_struct\n");
        log_error("      insufficient memory available.\n");
        return false;
    }
}

int get_view_subparts(int32_t model, gco_data* slots, int32_t searched, int32_t id, int32_t jent,
                      const XmatCell* xmat, int32_t cells, int32_t type, const DrawingList& drawings,
                      std::vector<subparts_struct>& parts) {
    const entity_header* h = slots[id].header;
    if (run_options.draft <= 0 || !h || h->realm != 'm' || drawings.ids.empty() || !has_view_visibility(type)) {
        return 0;
    }
    // A non-curve entity's table is read once for all views.
    const std::vector<unsigned char> table = is_curve_type(type) ? std::vector<unsigned char>() : read_entity_table(jent);
    size_t position = 0;
    constexpr int32_t kNoPlane = INT32_MIN;
    int32_t last_plane = kNoPlane;   // the view examined last becomes the current view
    for (int32_t drawing : drawings.ids) {
        if (drawing < 0 || drawing >= searched || slot_entity_type(slots, drawing) != GCO_DRAWING) return -1;
        const auto* d = static_cast<const gco_drawing*>(slots[drawing].entity);
        for (int32_t v = 0; d->view_ids && v < d->view_count; ++v) {
            const int32_t view = find_view_slot(slots, searched, position++, d->view_ids[v]);
            if (view < 0 || slot_entity_type(slots, view) != GCO_VIEW) return -1;
            const int32_t plane = static_cast<const gco_view*>(slots[view].entity)->number;
            last_plane = plane;
            if (debug4()) log_debug("Debug: VISIBILITY in bpln %d\n", plane);
            // Without a table (a curve's, once looked for, or another
            // entity's) a view has nothing to add: only the current view is
            // left at the last view examined, below.
            const bool no_table = is_curve_type(type) ? cache.entity == jent && cache.bytes.empty() : table.empty();
            if (no_table) continue;
            const int32_t status = make_current(model, plane);
            if (status != 0) return status;
            if (is_curve_type(type)) {
                int32_t processed = 0;
                // Each pass takes one more entry of the table: the table's
                // length bounds the loop.
                for (;;) {
                    int32_t ordinal = 0, done = 1;
                    const int r = find_view_subpart(jent, processed, &ordinal, &done);
                    if (r != 0) return r;
                    if (done != 0) break;
                    subparts_struct s{plane, ordinal, 0, 0.0, 0, 1.0, -1, -1, -1, -1};
                    int32_t start_arc = 0, end_arc = 0;
                    double start = 0.0, end = 0.0;
                    get_subpart_limits(jent, type, &start_arc, &start, &end_arc, &end);
                    subpart_param_to_gco(slots[id], type, xmat, cells, start_arc, start, true, &s.start_arc,
                                         &s.start_parameter);
                    subpart_param_to_gco(slots[id], type, xmat, cells, end_arc, end, false, &s.end_arc,
                                         &s.end_parameter);
                    int32_t show = -1, colour = -1, thickness = -1, line_type = -1;
                    get_subpart_display(jent, &show, &colour, &thickness, &line_type);
                    if (show == 0) clear_view_entity_bit(slots[view].attributes, plane, id);
                    s.isho = show;
                    s.icol = colour;
                    s.ithk = thickness;
                    s.ilnt = line_type > 0 ? limit_line_type(line_type) : -1;
                    if (!append_subpart(parts, s)) return -1;
                    if (debug4()) print_subpart("Debug: *subparts_struct[%d]\n", parts.size() - 1, s, true);
                    processed = ordinal;
                }
            } else if (!table.empty() && get_view_visibility(table) == 0) {
                const subparts_struct s{plane, -1, 0, 0.0, 1, 0.0, 0, -1, -1, -1};
                if (!append_subpart(parts, s)) return -1;
                if (debug4()) print_subpart("Debug: subparts_struct[%d]\n", parts.size() - 1, s, false);
                clear_view_entity_bit(slots[view].attributes, plane, id);
            }
        }
    }
    return last_plane == kNoPlane ? 0 : make_current(model, last_plane);
}

}  // namespace

// ---- Attributes and view masks ----

void get_line_thickness(int32_t, int32_t code, double* width, int32_t* error) {
    *width = code / 10.0;
    *error = 0;
}

int32_t limit_line_type(int32_t type) { return type >= 1 && type <= 6 ? type : 1; }

void clear_view_entity_bit(gco_attribute_list* list, int32_t view_number, int32_t id) {
    if (!list || !list->attributes || id < 0) return;
    for (int16_t r = 0; r < list->num_attributes; ++r) {
        gco_attribute& row = list->attributes[r];
        if (row.key != kViewMaskKey || row.num_values < 2 || !row.values || !row.values[1].mask) continue;
        int32_t bit = id;
        const int32_t bits = row.values[0].i;
        if (bits < 0) continue;
        if (bits < bit) {
            log_warn("Warning: View %d VIEW ENT VIS BITMASK is too small\n", view_number);
            bit = bits;
        }
        row.values[1].mask[bit / 8] &= static_cast<unsigned char>(~(0x80u >> (bit % 8)));
    }
}

int add_ent_vis_attributes(gco_data* slots, int32_t id, const std::vector<subparts_struct>& parts) {
    for (const subparts_struct& s : parts) {
        if (s.isho != 0 && s.icol != 0 && s.ithk <= 0 && s.ilnt <= 1) continue;
        const int font = s.isho == 0 ? 0 : (s.ilnt > 0 ? s.ilnt : -1);
        const int thick = s.ithk > 0 ? s.ithk : -1;
        // The row is built here and appended as one copy (the list copies
        // whatever it is given).
        gco_attribute_value cells[8];
        for (gco_attribute_value& c : cells) c.d = 0.0;
        cells[0].i = s.bpln;
        cells[1].i = s.start_arc;
        cells[2].d = s.start_parameter;
        cells[3].i = s.end_arc;
        cells[4].d = s.end_parameter;
        cells[5].i = font;
        cells[6].i = thick;
        cells[7].i = -1;
        gco_attribute row{};
        row.kind = ATTR_KNOWN;
        row.key = kVisibilityKey;
        std::snprintf(row.name, sizeof row.name, "%s", kVisibilityName);
        row.value_type = 'i';
        row.num_values = 8;
        row.values = cells;
        if (!slots[id].attributes) slots[id].attributes = create_attributes(0);
        const int16_t before = slots[id].attributes ? slots[id].attributes->num_attributes : 0;
        if (slots[id].attributes) modify_attributes(&slots[id].attributes, 101, &row);
        if (!slots[id].attributes || slots[id].attributes->num_attributes <= before) {
            log_error("Error: in malloc/realloc for visiblity attributes\n");
            return -1;
        }
        if (debug4()) {
            log_debug("Debug: ENT_VIS_ATTR added : \n");
            log_debug("Debug: view number = %d\n", s.bpln);
            log_debug("Debug: start seg   = %d\n", s.start_arc);
            log_debug("Debug: start param = %f\n", s.start_parameter);
            log_debug("Debug: end   seg   = %d\n", s.end_arc);
            log_debug("Debug: end   param = %f\n", s.end_parameter);
            log_debug("Debug: line font   = %d\n", font);
            log_debug("Debug: line thick  = %d\n", thick);
            log_debug("Debug: line colour = %d\n", -1);
        }
    }
    return 0;
}

void free_view_table_cache() {
    cache = TableCache();
    view_slots = ViewSlotCache();
}

// ---- dr_vis_attr ----

int dr_vis_attr_rows(int32_t model, gco_data* slots, int32_t searched, int32_t id, int32_t jent, const XmatCell* xmat,
                     int32_t cells, int32_t type, const DrawingList& drawings) {
    if (debug4()) log_debug("Debug: ENTITY VISIBLIITY jele %d\n", jent);
    int32_t show = 0, pick = 0, colour = 0, blank = 0, thickness = 0, line_type = 0, error = 0;
    cirvis(&model, &jent, &show, &pick, &colour, &blank, &thickness, &line_type, &error);
    if (error != 0) return error;
    double width = 0.0;
    int32_t status = 0;
    get_line_thickness(model, thickness, &width, &status);
    std::vector<subparts_struct> parts;
    try {
        parts.push_back(subparts_struct{-1, -1, 0, 0.0, 0, 1.0, show, colour,
                                        static_cast<int32_t>(width * 10.0 + 1e-9), map_line_texture(line_type)});
    } catch (const std::bad_alloc&) {
        log_error("Error: in malloc or realloc subpart_struct\n");
        log_error("      insufficient memory available.\n");
        return -1;
    }
    if (debug4()) print_subpart("Debug: subparts_struct[%d]\n", 0, parts[0], true);
    const int r = get_view_subparts(model, slots, searched, id, jent, xmat, cells, type, drawings, parts);
    if (r == 0) add_ent_vis_attributes(slots, id, parts);
    return r;
}

int dr_vis_attr(int32_t model, gco_data* slots, int32_t searched, int32_t id, int32_t jent, const XmatCell* xmat,
                int32_t cells, int32_t type, const DrawingList& drawings) {
    // Only runs that read drafts record visibility: the attributes would
    // change the output of every other run.
    if (run_options.draft <= 0) return 0;
    return dr_vis_attr_rows(model, slots, searched, id, jent, xmat, cells, type, drawings);
}
