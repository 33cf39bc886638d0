// Pipes and pipe groups (see pipes.h).
//
// Divisions: the pipe data and identifiers; bends; the objects made per
// primitive and per detail; dr_cat_pipe; dr_cat_pipe_group with its chains.
#include "catia4/elements/pipes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/elements/colours.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/model/codecs.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/model_damage.h"
#include "catia4/read/entity_loop.h"
#include "catia4/read/project_attributes.h"
#include "catia4/read/read_context.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/well_known_attributes.h"
#include "geometry/conic_conversion.h"
#include "geometry/curve_dispatch.h"
#include "math/vector_math.h"

namespace {

// Turns the segment table of a pipe into GCO objects in consecutive slots of a block: a centre
// line per segment, then pipe solids that refer to those curves by slot id. One entry point makes
// a solid per segment; the other sorts segments by node, joins touching centre lines into chains
// and makes a solid per chain. block->num_ents is the shared cursor, both the next slot and the id
// of what goes there, and moves on only once a slot is filled. Both entry points check the free
// slots first, because the helpers here append without a check of their own.
constexpr int kPipelineKey = 21104;          // "PIPELINE" attribute: the pipe line's identifier on a segment
// Used both for the pipe record and for turning conic centre lines into pcurves.
constexpr double kPipeChordTolerance = 0.001;
constexpr double kRadiusTolerance = 1e-5;    // group segments whose radii differ more are warned about

// ---- The pipe data and identifiers ----

// One segment record of the pipe data.
struct PipeSegment {
    int32_t kind;       // 1 straight, 2 arc, 3 curve, 4 bend by its end records
    int32_t colour;     // colour (0 none)
    int32_t size;       // data area in cells
    int32_t entity;     // segment entity number
    int32_t node;       // node entity number, 0 none
    int32_t layer;      // layer of the segment
    double diameter;    // decoded diameter
    int64_t area;       // first cell of its data area
};

// Cell 0 holds the count and each segment record takes four cells, so n segments need 1 + 4n
// cells: with n = 2 at least 9. The product is formed in 64 bits so that a huge count cannot wrap
// round and pass. An empty pipe (n = 0) is accepted.
int32_t segment_count(const XmatCell* xmat, int32_t cells) {
    if (cells < 1) return -1;
    const int32_t n = xmat_word(xmat, 0);
    return (n < 0 || 1 + 4 * static_cast<int64_t>(n) > cells) ? -1 : n;
}

// The segment count of usable pipe data with room for its slots; -1 (and
// status -1) after a message otherwise.
int32_t usable_segment_count(const XmatCell* xmat, int32_t cells, int32_t jent, const gco_block* block,
                             int32_t* status) {
    *status = 0;
    const int32_t n = segment_count(xmat, cells);
    if (n < 0) {
        // The sum is 64-bit as well. This is the one place where room in the block is tested
        // before slots are filled.
        log_error("Error: pipe %d: segment count larger than its data of %d cells\n", jent, cells);
    } else if (block->num_ents + static_cast<int64_t>(pipe_slots_needed(xmat, cells)) > block->max_ents) {
        log_error("Error: no room for the %d segments of pipe %d\n", n, jent);
    } else {
        return n;
    }
    *status = -1;
    return -1;
}

// Record i fills cells 1 + 4i to 4 + 4i. Its integers are addressed as words, two to a cell, hence
// 2 + 8i, and the diameter is the fourth cell. For i = 1 the words start at 10 (cell 5) and the
// diameter is cell 8. The record does not say where its data area starts; the caller has to pass
// the running position.
PipeSegment segment_record(const XmatCell* xmat, int32_t i, int64_t area) {
    const int64_t w = 2 + 8 * static_cast<int64_t>(i);
    PipeSegment s;
    s.kind = xmat_word(xmat, w);
    s.colour = xmat_word(xmat, w + 1);
    s.size = xmat_word(xmat, w + 2);
    s.entity = xmat_word(xmat, w + 3);
    s.node = xmat_word(xmat, w + 4);
    s.layer = xmat_word(xmat, w + 5);
    s.diameter = xmat_double(xmat, 1 + 4 * static_cast<int64_t>(i) + 3);
    s.area = area;
    return s;
}

// The entity's identifier without trailing blanks (the first character is
// always kept); empty when it has none or cannot be read.
std::string entity_identifier(int32_t entity, bool* read) {
    char text[KW_IDENT_TEXT_SIZE] = {};
    int32_t length = 0, status = 0;
    get_entity_ident(1, &entity, &length, text, &status);
    *read = status == 0;
    // The length is clamped to the buffer, and the next line cuts the text at its first zero byte,
    // so a wrong length cannot bring in bytes from beyond the text.
    std::string ident(text, static_cast<size_t>(std::max<int32_t>(0, std::min<int32_t>(length, KW_IDENT_TEXT_SIZE - 1))));
    ident.resize(std::strlen(ident.c_str()));
    while (ident.size() > 1 && ident.back() == ' ') ident.pop_back();
    return ident;
}

// Identifiers are looked up for tags (cnode) or to name the pipe details (group_pipes); with both
// off the tags that depend on them are left out.
bool reads_identifiers() { return run_options.cnode != 0 || run_options.group_pipes != 0; }

// ---- Bends ----

double area_value(const XmatCell* area, int k) { return xmat_double(area, k); }

// Writes in the same file form that area_value reads, so a converted area can go to the element
// reader like one taken from the model.
void set_area_value(XmatCell* area, int k, double v) { encode_file_double(v, area[k].bytes); }

// The element type of a kind's centre line; 0 for a kind that has none.
int32_t centre_line_type(int32_t kind) {
    // A bend (kind 4) gets type 20, not the 103 of an arc, and its area fits that type only after
    // convert_pipe_bend has rewritten it.
    switch (kind) {
        case 1: return 2;
        case 2: return 103;
        case 3: return 3;
        case 4: return 20;
        default: return 0;
    }
}

int32_t rgb_of(int32_t colour) {
    int32_t rgb = colour;
    map_colour_index(0, &rgb);
    return rgb;
}

// ---- Objects made per primitive and per detail ----

// The object that make() creates, with its header, in the next slot (he_id
// jent); its id, or -1 with the slot left unused when either cannot be made.
int32_t place_entity(gco_block* block, int type, int32_t layer, int usage, int32_t jent,
                     const std::function<void*()>& make) {
    // The id is the slot index, taken before make() runs. The count goes up only at the end, so
    // after a failure the same slot serves the next object.
    const int32_t id = block->num_ents;
    gco_data* slot = &block->gco_data[id];
    slot->header = create_entity_header(600, type, layer, 'm', 'y', 'y', usage);
    if (!slot->header) return -1;
    slot->entity = make();
    if (!slot->entity) {
        // The header already hangs in the slot at this point, so it has to be released before the
        // slot is marked unused.
        free_entity_header(&slot->header);
        set_unused_slot(*slot);
        return -1;
    }
    slot->he_id = jent;
    slot->tg_id = 0;
    block->num_ents += 1;
    return id;
}

// The pipe primitive on the curves in the next slot: its id, or -1.
int32_t make_pipe_primitive(gco_block* block, const std::vector<int32_t>& curves, double radius, int32_t layer,
                            int32_t jent, int32_t colour) {
    char text[64];
    // The radius goes into the record twice, as a number and as text; 15 significant digits keep
    // the two in step.
    std::snprintf(text, sizeof text, "%.15g", radius);
    feature_info* info = create_feature_info(0);
    ppipe* record = info ? create_ppipe(2600, info, static_cast<int>(curves.size()), curves.data(), radius, text, 0.0,
                                        "0.0", kPipeChordTolerance)
                         : nullptr;
    free_feature_info(&info);
    // The record has one owner at a time. It passes to the solid inside the callback, and the
    // callback returns null exactly when it made no solid. So whenever place_entity fails the
    // record is still held here, and freeing it below cannot free it twice.
    const int32_t id = place_entity(block, GCO_PSOL, layer, KW_USAGE_STANDALONE, jent, [&]() -> void* {
        psol* solid = record ? create_psol(2600, PSOL_PIPE) : nullptr;
        if (solid) solid->prim.record = record;
        return solid;
    });
    if (id < 0) {
        free_ppipe(&record);
        return -1;
    }
    set_colour_attribute(block->gco_data, id, 100, rgb_of(colour));
    return id;
}

// The detail of the primitives and its instance in the next two slots; the
// primitives become members (usage 'g'). The id of the instance, or -1.
int32_t make_pipe_detail(gco_block* block, const std::vector<int32_t>& members, int32_t layer, int32_t jent,
                         const std::string& ident, const char* message) {
    if (get_cat_debug_level() != 0) log_debug("DEBUG: Created pipeline detail %d\n", block->num_ents);
    // The detail is itself made as a member; what stands alone in the model is the instance placed
    // after it.
    const int32_t id = place_entity(block, GCO_DETAIL, layer, KW_USAGE_MEMBER, jent, [&]() -> void* {
        return create_detail(2700, static_cast<int>(members.size()), members.data());
    });
    if (id < 0) return -1;
    gco_data* slots = block->gco_data;
    log_info(message, id, ident.c_str());
    log_info("   containing %d entities\n", static_cast<int>(members.size()));
    log_info("\n");
    if (!ident.empty()) set_tag_attribute(slots, id, ident.c_str());
    // The members lose their standalone usage only once the detail that holds them exists. If the
    // detail cannot be made they stay standalone.
    for (int32_t m : members) slots[m].header->usage = KW_USAGE_MEMBER;
    // Three unit axes followed by a zero translation: with scale 1.0 the instance leaves the
    // members where they are.
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const int32_t instance = place_entity(block, GCO_DITTO, layer, KW_USAGE_STANDALONE, jent,
                                          [&]() -> void* { return create_ditto(2710, id, 1.0, identity); });
    if (instance < 0) return -1;
    set_tag_attribute(slots, instance, ident.c_str());
    return instance;
}

// The centre line of a segment into the next slot (usage 'g', he_id 1):
// 0, 1 when the segment cannot have one (reported), or the failure of
// dr_cat_ent. The area is copied: a bend is converted in the copy.
int read_centre_line(gco_block* block, const XmatCell* xmat, const PipeSegment& s, int32_t index, int32_t n,
                     int32_t jent, int32_t layer) {
    int32_t type = centre_line_type(s.kind);
    // The caller must have checked the area with area_inside, since this copies s.size cells
    // without a test. Working on a copy keeps the pipe data unchanged, which dr_cat_pipe_group
    // relies on because it walks the same records once per group.
    std::vector<XmatCell> area(xmat + s.area, xmat + s.area + s.size);
    if (type == 0) {
        log_error("Error: processing segment %d of pipe with %d sections - type unrecognised\n", index + 1, n);
        raise_read_error();
        return 1;
    }
    // The conversion reads 12 cells but writes 15, so a shorter area is turned away before the
    // call.
    if (s.kind == 4 && (area.size() < 15 || convert_pipe_bend(area.data()) != 0)) {
        log_error("Error: processing segment %d of pipe with %d sections\n", index + 1, n);
        raise_read_error();
        return 1;
    }
    gco_data* slot = &block->gco_data[block->num_ents];
    const int r = dr_cat_ent(0, jent, area.data(), static_cast<int32_t>(area.size()), type, 0, layer,
                             KW_USAGE_MEMBER, slot);
    // Callers skip just the segment when they get 1, and give up the whole pipe on other non-zero
    // results. The count has not moved yet, so the slot is not taken up by a failed read.
    if (r != 0) return r;
    slot->he_id = 1;
    block->num_ents += 1;
    return 0;
}

// The segment's data area must lie in the data.
bool area_inside(const PipeSegment& s, int32_t cells) {
    // A negative size would move the running position backwards and is refused. s.area is 64-bit,
    // so the sum does not overflow.
    return s.size >= 0 && s.area >= 0 && s.area + s.size <= cells;
}

}  // namespace

// Four slots per segment cover the costliest case, a group of one segment: centre line, solid,
// detail and instance. Two segments ask for 10 slots. Bad data gives 0, but usable_segment_count
// has refused it by then. A change that makes more objects per segment must raise this figure.
int32_t pipe_slots_needed(const XmatCell* xmat, int32_t cells) {
    const int32_t n = segment_count(xmat, cells);
    return n < 0 ? 0 : 4 * n + 2;
}

// ---- Bends ----

int convert_pipe_bend(XmatCell* area) {
    // Finds the circle that leaves p0 along t and passes through p1, and rewrites the area as a
    // placed arc. Example: p0 (0,0,0), stored direction (-1,0,0) and so t (1,0,0), p1 (1,1,0) give
    // centre (0,1,0), radius 1 and angle 90. All input is read into locals first and written at
    // the very end, so a refused bend leaves the area untouched.
    double p0[3], t[3], p1[3], e[3], k[3];
    for (int i = 0; i < 3; ++i) {
        p0[i] = area_value(area, i);
        // The start direction is stored pointing away from the bend, so its sign is turned to make
        // t run into it.
        t[i] = -area_value(area, 3 + i);
        p1[i] = area_value(area, 6 + i);
        e[i] = area_value(area, 9 + i);
        k[i] = p1[i] - p0[i];
    }
    if (!all_finite(p0, 3) || !all_finite(p1, 3)) return -1;
    if (normalise_vector(t) != 0 || normalise_vector(e) != 0 || normalise_vector(k) != 0) return -1;
    const double te = t[0] * e[0] + t[1] * e[1] + t[2] * e[2];
    // Equal directions at both ends mean no turn and so no circle. The test is written as a
    // negated >= so that a NaN is refused too; the one on d below works the same way. The end
    // direction e has no other use.
    if (!(std::fabs(1.0 - te) >= 1e-6)) return -1;
    double n[3], u[3], w[3];
    // The order matters: n, the normal of the bend's plane, is needed by the other two. u is
    // square to t and w square to the chord, both in that plane. A chord parallel to t has no
    // normal and fails here.
    if (unit_cross_product(t, k, n, 1e-6) != 0 || unit_cross_product(t, n, u, 1e-6) != 0 ||
        unit_cross_product(n, k, w, 1e-6) != 0) {
        return -1;
    }
    double h[3];
    for (int i = 0; i < 3; ++i) h[i] = (p1[i] - p0[i]) / 2;
    const double a = h[0] * u[0] + h[1] * u[1] + h[2] * u[2];
    double b = h[0] * t[0] + h[1] * t[1] + h[2] * t[2];
    const double c = w[0] * u[0] + w[1] * u[1] + w[2] * u[2];
    const double d = w[0] * t[0] + w[1] * t[1] + w[2] * t[2];
    if (!(std::fabs(d) >= 1e-6)) return -1;
    // The centre lies on the line through p0 along u and on the chord's perpendicular bisector, so
    // rho u = h + s w. The t part gives s = -b/d, and the u part then gives rho. In the example a
    // = -0.5, b = 0.5 and c = d, so rho = -1. It comes out negative because u points away from the
    // centre, which puts p0 at angle 0.
    const double rho = a - c * b / d;
    double centre[3];
    for (int i = 0; i < 3; ++i) centre[i] = p0[i] + rho * u[i];
    // Rounding noise in b, including its sign, is removed so that a half circle comes out at 180
    // degrees.
    if (std::fabs(b) < 1e-10) b = 0.0;
    // Seen from the centre, p1 has the components 2a - rho along u and 2b along t; 45 / atan(1)
    // turns radians into degrees. In the example atan2(1, 0) gives 90. With p1 at (-1,1,0) it
    // gives -90, which the next line makes 270, the long way round in the direction of t.
    double angle = std::atan2(2 * b, 2 * a - rho) * 45.0 / std::atan(1.0);
    if (angle < 0) angle += 360.0;
    for (int i = 0; i < 3; ++i) {
        // Cells 0 to 8 hold three rows, one per coordinate, each with centre, u axis and t axis;
        // cells 9 to 11 repeat the centre. Radius, start angle and end angle follow in 12 to 14.
        set_area_value(area, 3 * i, centre[i]);
        set_area_value(area, 3 * i + 1, u[i]);
        set_area_value(area, 3 * i + 2, t[i]);
        set_area_value(area, 9 + i, centre[i]);
    }
    set_area_value(area, 12, std::fabs(rho));
    set_area_value(area, 13, 0.0);
    set_area_value(area, 14, angle);
    return 0;
}

// ---- dr_cat_pipe ----

int dr_cat_pipe(int32_t, const XmatCell* xmat, int32_t cells, int32_t jent, int32_t layer, int32_t colour,
                gco_block* block, int32_t* status) {
    const int32_t n = usable_segment_count(xmat, cells, jent, block, status);
    if (n < 0) return -1;
    std::string ident;
    if (reads_identifiers()) {
        bool read = false;
        ident = entity_identifier(jent, &read);
        if (read && !ident.empty()) log_read("pipe line catia id %d ident %s\n", jent, ident.c_str());
        // entity_identifier keeps the first character even when it is blank, so an all-blank
        // identifier arrives with length 1. Names that short count as none.
        if (ident.size() < 2) ident.clear();
    }
    std::vector<int32_t> primitives;
    int failures = 0;
    // The data areas follow the segment table back to back, so each start is the sum of the sizes
    // before it.
    int64_t area = 1 + 4 * static_cast<int64_t>(n);
    for (int32_t i = 0; i < n && area < cells; ++i) {
        PipeSegment s = segment_record(xmat, i, area);
        // A positive colour from the caller overrides the colour of every segment.
        if (colour > 0) {
            log_info("Colour %d %d\n", s.colour, colour);
            s.colour = colour;
        }
        const int32_t seg_layer = run_options.pipeline_layer ? layer : s.layer;
        const double radius = s.diameter / 2;
        if (!area_inside(s, cells)) {
            *status = -1;
            return -1;
        }
        // Moved on before the segment can be skipped, or each later segment would read the wrong
        // area.
        area += s.size;
        if (!std::isfinite(radius)) {
            log_error("Error: processing segment %d of pipe with %d sections\n", i + 1, n);
            raise_read_error();
            ++failures;
            continue;
        }
        // The centre line will take this slot if it is read, so the id is known beforehand.
        const int32_t curve = block->num_ents;
        const int r = read_centre_line(block, xmat, s, i, n, jent, seg_layer);
        if (r == 1) {
            ++failures;
            continue;
        }
        if (r != 0) {
            *status = r;
            return r;
        }
        const int32_t id = make_pipe_primitive(block, {curve}, radius, seg_layer, jent, s.colour);
        if (id < 0) {
            *status = -1;
            return -1;
        }
        gco_data* slots = block->gco_data;
        // Attributes of the pipe entity go on the solid only when one solid stands for the whole
        // pipe.
        if (n == 1) read_cat_attributes(1, jent, GCO_PSOL, &slots[id]);
        primitives.push_back(id);
        if (!ident.empty()) {
            std::string segment_ident;
            bool read = false;
            if (s.entity != jent) segment_ident = entity_identifier(s.entity, &read);
            std::string tag = ident;
            // For pipe P1 and segment S3 the tag is "P1 S3". When pipes are grouped it is just
            // "S3", as the detail then carries "P1".
            if (!segment_ident.empty()) tag = run_options.group_pipes == 0 ? ident + " " + segment_ident : segment_ident;
            if (s.node > 0) {
                const std::string node_ident = entity_identifier(s.node, &read);
                if (!node_ident.empty()) {
                    log_read("pipe segment %d %s associated to pipe group %d %s\n", s.entity, tag.c_str(), s.node,
                             node_ident.c_str());
                }
            }
            set_tag_attribute(slots, id, tag.c_str());
            // Keeps the link to the pipe line even where the tag holds the segment's name alone.
            if (s.entity != jent) add_text_attribute_k_u(slots, id, kPipelineKey, "PIPELINE", ident.c_str(), 'u');
        }
        char name[40];
        std::snprintf(name, sizeof name, "pipe segment %d", i + 1);
        print_entity_processed(1, s.entity, seg_layer, name, id);
    }
    // Decided by the number of segments in the data, not of solids made: three segments of which
    // two fail still give a detail, with one member.
    if (run_options.group_pipes != 0 && n > 1 && !primitives.empty()) {
        if (make_pipe_detail(block, primitives, layer, jent, ident, "Add pipeline detail id %d %s\n") < 0) {
            *status = -1;
            return -1;
        }
    }
    *status = failures > 0 ? -1 : 0;
    return *status;
}

// ---- dr_cat_pipe_group ----

namespace {

// The segments of one group: those under one node, or a lone segment.
struct PipeGroup {
    // Both kinds of key are entity numbers and may coincide, so lone has to be compared along with
    // the key.
    int32_t key;        // the node's entity number, or the lone segment's
    bool lone;          // a segment without a node
    int32_t segments;   // segments in the group
};

// One centre line of a group and its links to its neighbours.
struct ChainCurve {
    int32_t id;          // GCO id of the curve
    double start[3];     // its start point
    double end[3];       // its end point
    int32_t start_link;  // 1-based position of the curve at its start, 0 free
    int32_t end_link;    // 1-based position of the curve at its end, 0 free
};

bool near(const double a[3], const double b[3], double tol) {
    double d = 0.0;
    point_distance(a, b, &d);
    return d <= tol;
}

// Links the curves whose free ends meet within tol.
void link_curves(std::vector<ChainCurve>& c, double tol) {
    // Each end takes one link at most, and links are set in pairs, so either curve leads to the
    // other. The first match in list order wins where several ends meet. Example: curve 0 from A
    // to B and curve 1 from C to B get end_link 2 and end_link 1, positions counted from 1 because
    // 0 means free.
    for (size_t s = 0; s < c.size(); ++s) {
        for (size_t p = s + 1; p < c.size(); ++p) {
            if (c[s].start_link != 0 && c[s].end_link != 0) break;
            if (c[p].start_link != 0 && c[p].end_link != 0) continue;
            const int32_t sp = static_cast<int32_t>(p) + 1, ss = static_cast<int32_t>(s) + 1;
            if (c[s].start_link == 0 && c[p].start_link == 0 && near(c[s].start, c[p].start, tol)) {
                c[s].start_link = sp;
                c[p].start_link = ss;
            }
            if (c[s].start_link == 0 && c[p].end_link == 0 && near(c[s].start, c[p].end, tol)) {
                c[s].start_link = sp;
                c[p].end_link = ss;
            }
            if (c[s].end_link == 0 && c[p].start_link == 0 && near(c[s].end, c[p].start, tol)) {
                c[s].end_link = sp;
                c[p].start_link = ss;
            }
            if (c[s].end_link == 0 && c[p].end_link == 0 && near(c[s].end, c[p].end, tol)) {
                c[s].end_link = sp;
                c[p].end_link = ss;
            }
        }
    }
}

// Orders the curves into chains (reversing those that run against their
// chain); each chain is a list of GCO ids in chain order. A curve with both
// ends joined or both free (a closed loop, a curve that touches nothing)
// starts a chain of its own when no curve with one free end is left.
std::vector<std::vector<int32_t>> build_chains(gco_block* block, std::vector<ChainCurve>& c, double tol, int debug) {
    std::vector<std::vector<int32_t>> chains;
    std::vector<bool> taken(c.size(), false);
    size_t placed = 0;
    while (placed < c.size()) {
        size_t first = c.size();
        // Starting from a curve with exactly one free end lets the walk take in a whole open
        // chain; starting in its middle would split it.
        for (size_t k = 0; k < c.size() && first == c.size(); ++k) {
            if (!taken[k] && ((c[k].start_link == 0) != (c[k].end_link == 0))) first = k;
        }
        for (size_t k = 0; k < c.size() && first == c.size(); ++k) {
            if (!taken[k]) first = k;
        }
        std::vector<int32_t> chain;
        size_t cur = first;
        // If only the end is free the curve is walked backwards, so that the chain starts at the
        // free end.
        bool forward = c[cur].start_link == 0 || c[cur].end_link != 0;
        for (;;) {
            taken[cur] = true;
            ++placed;
            // Reverses the curve in its slot, while the links and points in c keep the old
            // orientation. That is why the next line picks the link by forward.
            if (!forward) reverse_gco_curve(&block->gco_data[c[cur].id]);
            chain.push_back(c[cur].id);
            const int32_t next = forward ? c[cur].end_link : c[cur].start_link;
            if (debug >= 30) screen_print("%d %d %d\n", static_cast<int>(cur), next, forward ? 1 : 0);
            // Stops at a free end, or in a closed loop on coming back to a curve already placed.
            if (next == 0 || taken[static_cast<size_t>(next - 1)]) break;
            const size_t prev = cur;
            cur = static_cast<size_t>(next - 1);
            // With the two curves of the link_curves example, curve 0 runs forward and leads to
            // curve 1. Its start_link is 0, not 1, so it is reversed, and the chain runs A, B, C.
            forward = c[cur].start_link == static_cast<int32_t>(prev) + 1;
        }
        chains.push_back(chain);
        if (placed < c.size()) {
            log_warn("Warn: Gap found in segment center curves > %g\n", tol);
            if (debug >= 30) screen_print("*****\n");
        }
    }
    if (debug >= 30) {
        screen_print("Ordered list of curve ids\n");
        for (const auto& chain : chains) {
            for (size_t k = 0; k + 1 < chain.size(); ++k) screen_print("scurve %d mcurve %d\n", chain[k], chain[k + 1]);
        }
        screen_print("Final list of connections\n");
        for (size_t k = 0; k < c.size(); ++k) {
            screen_print("%d %d %d %d\n", static_cast<int>(k), c[k].id, c[k].start_link, c[k].end_link);
        }
    }
    return chains;
}

// A centre line that came out as a conic becomes a NURBS pcurve within the
// pipe's chord tolerance.
void conic_to_pcurve_slot(gco_data* slot) {
    if (!slot->header || slot->header->entity_type != GCO_CONIC) return;
    auto* conic = static_cast<gco_conic*>(slot->entity);
    gco_pcurve* curve = nullptr;
    // If the conversion fails the conic simply stays in the slot. It is freed only after success,
    // and the pcurve takes over its slot, header and id, so references to the id still hold.
    if (conic_to_pcurve_by_tol(conic, kPipeChordTolerance, &curve) != 0 || !curve) return;
    free_conic(&conic);
    slot->entity = curve;
    slot->header->entity_type = GCO_PCURVE;
}

}  // namespace

int dr_cat_pipe_group(int32_t, const XmatCell* xmat, int32_t cells, int32_t jent, int32_t layer, int32_t colour,
                      gco_block* block, int32_t* status) {
    const int32_t n = usable_segment_count(xmat, cells, jent, block, status);
    if (n < 0) return -1;
    const int debug = get_cat_debug_level();
    const double unit = run_options.units > 0.0 ? run_options.units : 1.0;
    // The joining tolerance shrinks as the units option grows: 0.001 at 1, 0.0001 at 10. A zero or
    // negative option counts as 1.
    const double tol = 0.001 / unit;
    // 1. The groups, in order of first appearance.
    std::vector<PipeGroup> groups;
    for (int32_t i = 0; i < n; ++i) {
        // Only the node and entity numbers matter in this pass, so no area position is needed.
        const PipeSegment s = segment_record(xmat, i, 0);
        bool joined = false;
        for (PipeGroup& g : groups) {
            if (s.node > 0 && !g.lone && g.key == s.node) {
                ++g.segments;
                joined = true;
                break;
            }
        }
        if (!joined) groups.push_back({s.node > 0 ? s.node : s.entity, s.node <= 0, 1});
    }
    int failures = 0;
    for (const PipeGroup& g : groups) {
        std::string ident;
        if (reads_identifiers()) {
            bool read = false;
            ident = entity_identifier(g.key, &read);
            if (ident.size() < 2) ident.clear();
            if (read && !ident.empty()) {
                log_info("pipe group catia id %d ident %s has %d entities\n", g.key, ident.c_str(), g.segments);
            }
        }
        // 2. The centre lines of the group's segments.
        std::vector<ChainCurve> curves;
        int32_t group_colour = 0, last_layer = 0, last_segment = 0, last_position = 0;
        double radius = 0.0;
        bool first = true;
        int64_t area = 1 + 4 * static_cast<int64_t>(n);
        // Every group walks all segments again, not just its own, because an area's position
        // follows from the sizes of all those before it.
        for (int32_t i = 0; i < n && area < cells; ++i) {
            PipeSegment s = segment_record(xmat, i, area);
            if (!area_inside(s, cells)) {
                *status = -1;
                return -1;
            }
            area += s.size;
            const bool member = g.lone ? s.entity == g.key && s.node <= 0 : s.node == g.key;
            if (!member) continue;
            const double r = s.diameter / 2;
            if (first) {
                if (colour > 0) {
                    log_info("Colour %d %d\n", s.colour, colour);
                    s.colour = colour;
                }
                // The first member settles colour and radius for the whole group, while layer and
                // reported segment come from the last one. Members whose centre line then fails
                // count for this as well.
                group_colour = s.colour;
                radius = r;
                first = false;
            } else if (!(std::fabs(r - radius) <= kRadiusTolerance)) {
                log_warn("Warning radius if different $g $g\n");
            }
            last_layer = run_options.pipeline_layer ? layer : s.layer;
            last_segment = s.entity;
            last_position = i;
            const int32_t id = block->num_ents;
            const int rc = read_centre_line(block, xmat, s, i, n, jent, last_layer);
            if (rc == 1) {
                ++failures;
            } else if (rc != 0) {
                *status = rc;
                return rc;
            } else {
                bool read = false;
                const std::string segment_ident = entity_identifier(s.entity, &read);
                if (!segment_ident.empty()) {
                    log_info("pipe group catia id %d %s has segment %d %s \n", s.node, ident.c_str(), s.entity,
                             segment_ident.c_str());
                    set_tag_attribute(block->gco_data, id, segment_ident.c_str());
                }
                conic_to_pcurve_slot(&block->gco_data[id]);
                ChainCurve c{id, {0, 0, 0}, {0, 0, 0}, 0, 0};
                double ends[6] = {};
                const double params[2] = {0.0, 1.0};
                // Parameters 0 and 1 give the two ends, start in the first three values and end in
                // the last three. They are taken before build_chains reverses anything, as
                // link_curves compares them.
                if (eval_gco_curve(block->gco_data, id, 2, params, 1, ends) == 0) {
                    std::copy(ends, ends + 3, c.start);
                    std::copy(ends + 3, ends + 6, c.end);
                }
                curves.push_back(c);
            }
            // A lone group has a single segment, so the walk can end once it is found.
            if (g.lone) break;
        }
        // Nothing could be read for this group, so it gets neither solid nor detail; other groups
        // go on.
        if (curves.empty()) continue;
        if (!std::isfinite(radius)) {
            log_error("Error: processing segment %d of pipe with %d sections\n", last_position + 1, n);
            raise_read_error();
            ++failures;
            continue;
        }
        // 3.-6. One primitive per chain.
        std::vector<std::vector<int32_t>> chains;
        // A single curve needs no linking and keeps its direction.
        if (curves.size() == 1) {
            chains.push_back({curves[0].id});
        } else {
            if (debug >= 30) {
                screen_print("Unordered curve ids of segments\n");
                for (const ChainCurve& c : curves) screen_print("%d ", c.id);
                screen_print("\n");
                for (const ChainCurve& c : curves) {
                    screen_print("%d\n", c.id);
                    screen_print("%g, %g, %g\n", c.start[0], c.start[1], c.start[2]);
                    screen_print("%g, %g, %g\n", c.end[0], c.end[1], c.end[2]);
                }
            }
            link_curves(curves, tol);
            if (debug >= 30) {
                screen_print("List %d of connections\n", static_cast<int>(curves.size()));
                for (size_t k = 0; k < curves.size(); ++k) {
                    screen_print("%d %d %d %d\n", static_cast<int>(k), curves[k].id, curves[k].start_link,
                                 curves[k].end_link);
                }
            }
            chains = build_chains(block, curves, tol, debug);
        }
        std::vector<int32_t> primitives;
        for (size_t k = 0; k < chains.size(); ++k) {
            // All chains of a group share radius, layer and colour; a gap in the run splits the
            // solid, not the group.
            const int32_t id = make_pipe_primitive(block, chains[k], radius, last_layer, jent, group_colour);
            if (id < 0) {
                *status = -1;
                return -1;
            }
            if (!ident.empty()) {
                std::string tag = ident;
                // The first chain keeps the plain name: group G7 with three chains gives G7, G7_1
                // and G7_2.
                if (k > 0) {
                    char suffix[24];
                    std::snprintf(suffix, sizeof suffix, "_%-d", static_cast<int>(k));
                    tag += suffix;
                }
                set_tag_attribute(block->gco_data, id, tag.c_str());
            }
            char name[40];
            std::snprintf(name, sizeof name, "pipe segment %d", last_position + 1);
            print_entity_processed(1, last_segment, last_layer, name, id);
            primitives.push_back(id);
        }
        // 7. The group's detail and instance.
        if (make_pipe_detail(block, primitives, last_layer, jent, ident, "Add pipegroup detail id %d %s\n") < 0) {
            *status = -1;
            return -1;
        }
    }
    *status = failures > 0 ? -1 : 0;
    return *status;
}
