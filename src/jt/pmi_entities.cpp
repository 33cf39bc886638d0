// Stroked PMI entities (see pmi_entities.h).
//
// Sections: the counter and the split table; the placement of an
// annotation; the entity writer.
#include "jt/pmi_entities.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/dimension2.h"
#include "gco/well_known_attributes.h"
#include "jt/pmi_attributes.h"
#include "jt/pmi_polylines.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_pmi.h"

// ---------------------------------------------- the counter and split table ---

int32_t pmi_id_counter = 0;

namespace {

// Pairs of one export; grown by 20 entries at a time.
struct SplitTable {
    // Entry i of this vector belongs to entry i of pmi_ids, so the two must always grow and be
    // cleared together.
    std::vector<int> gco_ids;   // GCO id of the annotation
    std::vector<int> pmi_ids;   // PMI id of one of its entities
};

// Lives across calls of put_stroked_pmi and collects until clear_pmi_split_table is called.
SplitTable split_table;

void add_split_entry(int gco_id, int pmi_id) {
    // Only the capacity of gco_ids is tested, which serves for both because they are reserved and
    // filled in step.
    if (split_table.gco_ids.size() == split_table.gco_ids.capacity()) {
        split_table.gco_ids.reserve(split_table.gco_ids.size() + 20);
        split_table.pmi_ids.reserve(split_table.pmi_ids.size() + 20);
    }
    split_table.gco_ids.push_back(gco_id);
    split_table.pmi_ids.push_back(pmi_id);
}

}  // namespace

int pmi_split_table_count() { return static_cast<int>(split_table.gco_ids.size()); }

// Returns 1 when the entry exists. Otherwise it returns 0 and leaves the outputs as they were;
// either output pointer may be null.
int pmi_split_table_entry(int index, int* gco_id, int* pmi_id) {
    if (index < 0 || index >= pmi_split_table_count()) return 0;
    if (gco_id) *gco_id = split_table.gco_ids[static_cast<size_t>(index)];
    if (pmi_id) *pmi_id = split_table.pmi_ids[static_cast<size_t>(index)];
    return 1;
}

void clear_pmi_split_table() {
    // Assigning a fresh vector gives the storage back, which clear() would not do. pmi_id_counter
    // is not reset here, so ids continue after the table is emptied.
    split_table.gco_ids = std::vector<int>();
    split_table.pmi_ids = std::vector<int>();
}

// Types 9, 23 and 27 are notes by rule, while an unlisted type becomes a note with *unexpected
// set, which lets the caller warn about it. unexpected may be null.
int stroked_pmi_kind(int32_t dim_type, bool* unexpected) {
    if (unexpected) *unexpected = false;
    switch (dim_type) {
        case 0: case 1: case 2: case 24: return JtkPMI_DIMENSION;
        case 8: return 142;
        case 9: case 23: case 27: return JtkPMI_NOTE;
        case 10: return JtkPMI_FEATURE_CONTROL_FRAME;
        case 11: return JtkPMI_DATUM_FEATURE_SYMBOL;
        case 12: return JtkPMI_DATUM_TARGET;
        case 14: return JtkPMI_SURFACE_FINISH;
        case 15: return JtkPMI_SPOT_WELD;
        case 25: case 26: return JtkPMI_LINE_WELD;
        default:
            if (unexpected) *unexpected = true;
            return JtkPMI_NOTE;
    }
}

// ---------------------------------------------- the placement of an annotation ---

namespace {

bool finite3(const double* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

double length3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// p = a X + b Y + c Z
void combine(const PmiStrokeFrame& f, double a, double b, double c, double* p) {
    // The axes are the columns of the orientation, so this takes annotation coordinates to model
    // coordinates. With X = (0,1,0), Y = (-1,0,0) and Z = (0,0,1), the input 10, 20, 5 gives (-20,
    // 10, 5). Only the axes are read, so p may be the origin of the same frame.
    for (int k = 0; k < 3; ++k) p[k] = a * f.x[k] + b * f.y[k] + c * f.z[k];
}

// The unit direction from `from` to `to`, or fallback when they coincide or
// are not numbers.
void direction(const double* from, const double* to, const double* fallback, double* out) {
    double d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const double n = length3(d);
    // Written as a negated comparison so that a NaN length also takes the fallback. From (0,0,0)
    // to (3,4,0) the length is 5 and the result (0.6, 0.8, 0).
    if (!(n > 0.0) || !std::isfinite(n)) {
        for (int k = 0; k < 3; ++k) out[k] = fallback[k];
        return;
    }
    for (int k = 0; k < 3; ++k) out[k] = d[k] / n;
}

// The frame attribute: 1 and its 8 values divided by the unit scale.
int frame_attribute(gco_block* block, int gco_id, double* values) {
    int row = -1;
    if (find_attribute_by_key(block->gco_data, gco_id, ATTR_KEY_PMI_FRAME, &row) != 0) return 0;
    int32_t key = 0;
    char type = 0;
    int count = 0;
    if (get_attribute_row_info(block->gco_data, gco_id, row, &key, &type, &count) != 0) return 0;
    // Anything but exactly 8 doubles counts as no frame, since the caller reads the values by
    // fixed position.
    if (type != 'd' || count != 8) return 0;
    int room = 8;
    if (get_attribute_doubles(block->gco_data, gco_id, row, &room, values) != 0) return 0;
    const double scale = run_unit_scale();
    for (int k = 0; k < 8; ++k) {
        // A failure here can leave values partly filled, so they may be used only after a return
        // of 1.
        values[k] /= scale;
        if (!std::isfinite(values[k])) return 0;
    }
    return 1;
}

bool flat_to_screen(gco_block* block, int gco_id) {
    // The presence of the environment variable is the switch; its value is not looked at. Without
    // it the attribute is ignored.
    if (!std::getenv("KW_JT_FLATTOSCREEN")) return false;
    int row = -1;
    if (find_attribute_by_key(block->gco_data, gco_id, ATTR_KEY_PMI_FLAT_TO_SCREEN, &row) != 0) return false;
    int32_t values[1] = {0};
    int count = 1;
    int32_t key = 0;
    char type = 0;
    int n = 0;
    if (get_attribute_row_info(block->gco_data, gco_id, row, &key, &type, &n) != 0 || type != 'i' || n < 1)
        return false;
    get_int_attribute_values(block->gco_data, gco_id, row, &count, values);
    return values[0] != 0;
}

// Serves the debug log only. Row 14 and column 5 collect whatever is out of range: type 20 with
// sub-type 7 is counted in table[14][5]. Null graphics are skipped.
void tally_graphics(const dimension2* d) {
    int table[15][6] = {};
    for (int i = 0; d->graphics && i < d->ngraphics; ++i) {
        const dim2_graphic* g = d->graphics[i];
        if (!g) continue;
        const int t = g->type >= 0 && g->type <= 13 ? g->type : 14;
        const int s = g->sub_type >= 0 && g->sub_type <= 4 ? g->sub_type : 5;
        ++table[t][s];
    }
    for (int t = 0; t < 15; ++t)
        for (int s = 0; s < 6; ++s)
            if (table[t][s] > 0) log_debug("Type %d Sub-type %d - %d occurrences \n", t, s, table[t][s]);
}

std::string name_buffer;   // name of the last annotation written

}  // namespace

// ------------------------------------------------------------- the entity writer ---

int put_stroked_pmi(JtkUnitHierarchy* part, gco_block* block, int gco_id) {
    // Each early return hands back the unchanged counter, so a caller can tell that nothing was
    // written only by comparing it with the value before the call.
    if (!block || !block->gco_data || gco_id < 0 || gco_id >= block->num_ents) return pmi_id_counter;
    gco_data& slot = block->gco_data[gco_id];
    if (!slot.header || slot.header->entity_type != GCO_DIMENSION2 || !slot.entity) return pmi_id_counter;
    const auto* d = static_cast<const dimension2*>(slot.entity);

    log_debug("Dimension %d Type %d Ngraphics %d \n", gco_id, d->dim_type, d->ngraphics);
    tally_graphics(d);
    if (!part) {
        log_warn("Dimension %d has no JT part to hold its PMI - not written\n", gco_id);
        return pmi_id_counter;
    }
    // An annotation without a text block (an arrow, an area) has no frame of
    // its own: its drawing is placed in the model axes rather than dropped.
    // Without text and drawing there is nothing to write.
    const Gco_char_block2* text = d->ntext > 0 && d->text ? d->text[0] : nullptr;
    // From here on text may be null, and each later use has to allow for that.
    if (!text && d->ngraphics <= 0) return pmi_id_counter;

    // The axes: the columns of the orientation; an orientation that is not
    // numbers or has a zero first or second column is taken as none.
    PmiStrokeFrame frame{};
    double od_xyz[3] = {0, 0, 0};
    if (text) {
        for (int k = 0; k < 3; ++k) {
            frame.x[k] = text->orient[k][0];
            frame.y[k] = text->orient[k][1];
            frame.z[k] = text->orient[k][2];
        }
        od_xyz[0] = text->origin.x;
        od_xyz[1] = text->origin.y;
        od_xyz[2] = text->origin.z;
    }
    // The lengths are tested as !(x > 0). The third column only has to be finite: if it is zero,
    // the depth coordinate simply contributes nothing.
    if (!text || !finite3(frame.x) || !finite3(frame.y) || !finite3(frame.z) || !(length3(frame.x) > 0.0) ||
        !(length3(frame.y) > 0.0)) {
        if (text) log_warn("Dimension %d has no usable text orientation - drawn in the model axes\n", gco_id);
        else log_debug("Dimension %d has no text block - drawn in the model axes\n", gco_id);
        const double axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (int k = 0; k < 3; ++k) {
            frame.x[k] = axes[k];
            frame.y[k] = axes[3 + k];
            frame.z[k] = axes[6 + k];
        }
    }
    // A NaN or infinite coordinate would spread through combine into all three components of the
    // origin and into the frame points.
    if (!finite3(od_xyz)) {
        log_warn("Dimension %d has a text origin that is not a number - placed at the origin\n", gco_id);
        od_xyz[0] = od_xyz[1] = od_xyz[2] = 0.0;
    }
    // For these two source systems only the depth along Z is kept: a text origin of (10, 20, 5)
    // places the drawing at 5 * Z. This has to happen before the origin is combined and before the
    // glyph offset is taken from od_xyz.
    if (block->source_system == 5 || block->source_system == 22) od_xyz[0] = od_xyz[1] = 0.0;
    // The text origin is given along the annotation's own axes, so it must be turned into model
    // coordinates.
    combine(frame, od_xyz[0], od_xyz[1], od_xyz[2], frame.origin);

    double of[3] = {0, 0, 0}, fx[3], fy[3];
    double fa[8];
    if (frame_attribute(block, gco_id, fa)) {
        double xe[3], ye[3];
        // The attribute holds points in the plane of the text: values 0 and 1 are the frame
        // origin, 2 and 3 a point on its x axis, 4 and 5 one on its y axis. The depth comes from
        // the text origin, which keeps the frame in the text plane. Values 6 and 7 are not used
        // here.
        combine(frame, fa[0], fa[1], od_xyz[2], of);
        combine(frame, fa[2], fa[3], od_xyz[2], xe);
        combine(frame, fa[4], fa[5], od_xyz[2], ye);
        // When the points coincide the text axes stand in, so the frame still gets usable
        // directions.
        direction(of, xe, frame.x, fx);
        direction(of, ye, frame.y, fy);
        frame.glyph_offset[0] = fa[0];
        frame.glyph_offset[1] = fa[1];
    } else {
        for (int k = 0; k < 3; ++k) {
            fx[k] = frame.x[k];
            fy[k] = frame.y[k];
        }
        // Without a frame attribute the glyph offset is the text origin itself, and the frame
        // origin stays at (0, 0, 0).
        frame.glyph_offset[0] = od_xyz[0];
        frame.glyph_offset[1] = od_xyz[1];
    }

    bool unexpected = false;
    const int kind = stroked_pmi_kind(d->dim_type, &unexpected);
    if (unexpected) log_warn("Unexpected DIM2 type %d - treated as NOTE\n", d->dim_type);

    char* tag = copy_text_attribute_by_key(block->gco_data, gco_id, ATTR_KEY_TAG);
    if (tag && tag[0]) {
        name_buffer = tag;
    } else {
        char name[64];
        // The counter is read before it is raised below, so the number in a generated name is one
        // less than the entity's id: at counter 7 the name is Note_7 and the id 8.
        std::snprintf(name, sizeof name, "%s_%d", "Note", pmi_id_counter);
        name_buffer = name;
    }
    // The tag is a copy owned by this function, and name_buffer has its own copy by now. Freeing a
    // null tag does nothing.
    std::free(tag);
    log_debug("DIM2 - stroked data name [%s]\n", name_buffer.c_str());
    log_debug("DIM2 - stroked data orig [%g %g %g]\n", frame.origin[0], frame.origin[1], frame.origin[2]);
    log_debug("DIM2 - stroked frame orig [%g %g %g]\n", of[0], of[1], of[2]);
    log_debug("DIM2 - stroked data xvec [%g %g %g]\n", frame.x[0], frame.x[1], frame.x[2]);
    log_debug("DIM2 - stroked data yvec [%g %g %g]\n", frame.y[0], frame.y[1], frame.y[2]);
    log_debug("DIM2 - stroked data zvec [%g %g %g]\n", frame.z[0], frame.z[1], frame.z[2]);
    log_debug("DIM2 - frame data xvec [%g %g %g]\n", fx[0], fx[1], fx[2]);
    log_debug("DIM2 - frame data yvec [%g %g %g]\n", fy[0], fy[1], fy[2]);

    const dim2_text_line* first = text && text->nstxt >= 1 && text->stxt ? text->stxt[0] : nullptr;
    // A missing first line or a height that is not positive falls back to 1.75, so the entity
    // never gets a zero text height.
    const double height = first && first->params.height > 0.0 ? first->params.height : 1.75;
    const int32_t colour = first ? first->params.colour : 0;
    char colour_text[16];
    // The lowest byte of the colour is written first: 0x112233 becomes "0x00332211". Without a
    // text line the colour is 0 and the text "0x00000000".
    std::snprintf(colour_text, sizeof colour_text, "0x00%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF,
                  (colour >> 16) & 0xFF);
    const bool flat = flat_to_screen(block, gco_id);
    // Three points, not directions: the frame origin and the points one unit along its x and y
    // axes.
    const double frame_points[9] = {of[0],         of[1],         of[2],         of[0] + fx[0], of[1] + fx[1],
                                    of[2] + fx[2], of[0] + fy[0], of[1] + fy[1], of[2] + fy[2]};
    double frame_single[9];
    // Rounds each coordinate to single precision, although the array passed on is of doubles.
    for (int k = 0; k < 9; ++k) frame_single[k] = static_cast<float>(frame_points[k]);

    ++pmi_id_counter;
    // Carries the position between passes: it starts at 0, put_stroked_pmi_geometry updates it,
    // and a value other than 0 afterwards asks for another entity to hold the rest.
    int resume = 0;
    for (;;) {
        JtkPMIEntity* entity = JtkEntityFactory::createPMI(kind, part);
        auto* pmi = static_cast<JtkPMIVisualEntity*>(entity);
        // Every piece of a split annotation is an entity of its own, so attributes, name, frame,
        // height and colours are set again on each pass.
        add_pmi_attr_properties(pmi, block, gco_id);
        pmi->setName(JtkString(name_buffer.c_str()));
        pmi->setVisualValidity(1);
        pmi->setVisualFrame(frame_single, frame_single + 3, frame_single + 6);
        pmi->setVisualTextHeight(static_cast<float>(height));
        if (flat) pmi->setShowFlatToScreenOnly(1);
        put_stroked_pmi_geometry(pmi, block, gco_id, frame, &resume);
        log_debug("Text colour = %s\n", colour_text);
        pmi->addAttrProperty(JtkString("PMITextForegroundColor"), JtkString(colour_text), 0);
        log_debug("Geometry colour = %s\n", colour_text);
        pmi->addAttrProperty(JtkString("PMIGeometryColor"), JtkString(colour_text), 0);
        pmi->setId(pmi_id_counter);
        log_debug("Added stroked PMI id %d\n", pmi_id_counter);
        if (resume == 0) break;
        // Only ids followed by another piece are recorded; the last id is the return value. With
        // the counter at 4 and three pieces, the ids are 5, 6 and 7, the table gains 5 and 6, and
        // 7 is returned. An annotation that fits in one entity adds no entry.
        add_split_entry(gco_id, pmi_id_counter);
        ++pmi_id_counter;
    }
    return pmi_id_counter;
}
