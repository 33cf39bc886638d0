// Point and line grids of a drawing (draw_grids.h).
#include "catia4/drafts/draw_grids.h"

#include <cmath>
#include <climits>
#include <cstring>

#include "base/message_log.h"
#include "catia4/drafts/draft_readers.h"
#include "catia4/model/data_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/read/model_reader.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "transform/entity_transforms.h"
#include "transform/transform_record.h"

namespace {

int level() { return get_cat_debug_level(); }

// What both grids share: the plane, its transform and room for `count` entities.
struct GridPlace {
    // Written to the header's realm_id for each entity of the grid.
    int32_t plane = 0;
    // Selects realm 'd' and leaves the coordinates as they are; otherwise the realm is 'v' and the
    // transform is applied.
    bool in_drawing = false;
    // Applied only when in_drawing is false; for a drawing it is built from zeros and must not be
    // used.
    gco_transform transform{};
};

// Does every check that can refuse the whole grid before an entity is made, then reserves slots
// for all `count` of them. store() relies on this and does not test for room itself. `kind` and
// `routine` only fill in log messages.
int place_grid(int32_t model, int32_t jent, int32_t type, int64_t count, gco_block* block,
               const DrawingList& drawings, const char* kind, const char* routine, GridPlace* place) {
    int32_t plane = 0;
    const int r = entity_bpln(model, jent, type, 0, &plane);
    if (r != 0) {
        log_error("Error: %d evaluating %s bpln\n", r, kind);
        return r;
    }
    if (level() == 25) {
        log_debug("Debug: in %s() bpln %d\n", routine, plane);
        log_debug("Debug: in %s() num_ents %d\n", routine, block->num_ents);
    }
    // Not an error in the model: the grid is left out with an information message, though the
    // caller still gets -1.
    if (!is_required_bpln(plane, block->gco_data, block->num_ents)) {
        log_info("This draw element is not on a required background plane\n");
        return -1;
    }
    if (level() == 25) log_debug("Debug: in %s() on reqd bpln\n", routine);
    // Tested before the slot arithmetic, so the doubled count below is at most 2000000.
    if (count > KW_GRID_ENTITY_LIMIT) {
        log_error("Error: grid catia id %d claims %lld entities, more than %lld\n", jent, static_cast<long long>(count),
                  static_cast<long long>(KW_GRID_ENTITY_LIMIT));
        return -1;
    }
    place->plane = plane;
    place->in_drawing = find_drawing_by_bpln(block->gco_data, block->num_ents, plane);
    double values[12] = {};
    if (!place->in_drawing) get_bpln_transform(model, plane, values);
    place->transform = transform_from_values(values);
    const int64_t free_slots = static_cast<int64_t>(block->max_ents) - block->num_ents;
    if (free_slots < count) {
        // Grows by twice the count rather than by the shortfall. With max_ents 1000, 990 entities
        // and count 25, only 10 slots are free, so 1050 are requested.
        const int64_t want = static_cast<int64_t>(block->max_ents) + 2 * count;
        if (want > INT32_MAX) return -1;
        realloc_gco_data(block, static_cast<int32_t>(want), drawings);
        // The growth is checked by its effect: if max_ents still leaves too few free slots, the
        // grid is refused before anything is stored.
        if (static_cast<int64_t>(block->max_ents) - block->num_ents < count) return -1;
    }
    return 0;
}

// Stores the object in the next slot, placed on the plane; false when its
// header cannot be made or it cannot be moved (the slot is then free again).
bool store(gco_block* block, int32_t jent, int32_t layer, int type, void* object, const GridPlace& place) {
    // The reference stays valid throughout because nothing here reallocates the block. store()
    // takes over `object` in either case: it ends up in the slot or is released.
    gco_data& slot = block->gco_data[block->num_ents];
    slot.he_id = jent;
    slot.tg_id = 0;
    slot.header = create_entity_header(600, type, layer, place.in_drawing ? 'd' : 'v', 'y', 'y', 'n');
    slot.entity = object;
    // A null object is caught here, so the callers can pass the result of create_string or
    // create_point straight in.
    bool ok = slot.header != nullptr && object != nullptr;
    if (ok) {
        slot.header->realm_id = place.plane;
        if (!place.in_drawing) {
            // The copy holds the same header and entity pointers as the slot, so changes made
            // through them show in the slot too.
            gco_data record = slot;
            const int r = transform_entity(&record, &place.transform);
            if (level() == 4) {
                log_debug("Debug: after transform_entity\n");
                log_debug("Debug: transform_entity ier %d \n", r);
            }
            ok = r == 0;
        }
    }
    if (!ok) {
        // With a header, the slot can be released as a whole. Without one, the object is freed
        // directly according to its type, which is a point or else a string.
        if (slot.header) {
            free_gco_entity_slot(block->gco_data, block->num_ents);
        } else if (type == GCO_POINT) {
            auto* p = static_cast<gco_point*>(object);
            free_point(&p);
        } else {
            auto* s = static_cast<gco_string*>(object);
            free_string(&s);
        }
        set_unused_slot(slot);
        return false;
    }
    // Only a stored entity raises the count, so a failed one leaves no gap and the next takes its
    // slot.
    block->num_ents += 1;
    return true;
}

}  // namespace

// Splits the bytes into whole 8-byte words and drops a remainder: 61 bytes give 7 words. The copy
// needs XmatCell to be a plain 8-byte cell. Short data still returns 0, so the length is checked
// by dr_cat_dlg and dr_cat_dpg.
int read_grid_data(int32_t jent, std::vector<XmatCell>& data) {
    data.clear();
    std::vector<unsigned char> bytes;
    int32_t status = 0;
    const int32_t d = entity_data_offset(jent);
    if (d < 0 || !get_entity_dra(d, 2, 1, bytes, &status)) return -1;
    data.resize(bytes.size() / 8);
    if (!data.empty()) std::memcpy(data.data(), bytes.data(), data.size() * 8);
    return 0;
}

int dr_cat_dlg(int32_t model, int32_t jent, int32_t lmat, const XmatCell* data, int32_t layer, gco_block* block,
               const DrawingList& drawings) {
    // Words 0 to 6 are read below, hence at least 7.
    if (lmat < 7 || !data || !block) return -1;
    const double x = xmat_double(data, 0), y = xmat_double(data, 1);
    const double a1 = xmat_double(data, 2), a2 = xmat_double(data, 3);
    const double d1 = xmat_double(data, 4), d2 = xmat_double(data, 5);
    // xmat_short counts in 16-bit units, four to a word, so word 6 starts at index 24.
    const int c1 = xmat_short(data, 24), c2 = xmat_short(data, 25), c3 = xmat_short(data, 26), c4 = xmat_short(data, 27);
    // Adding the values tests them all at once, as one NaN or infinity makes the sum non-finite.
    if (c1 < 0 || c2 < 0 || c3 < 0 || c4 < 0 || !std::isfinite(x + y + a1 + a2 + d1 + d2)) {
        log_error("Error: line grid catia id %d has counts %d %d %d %d or values that are not finite\n", jent, c1, c2,
                  c3, c4);
        return -1;
    }
    // E and F are the total steps along the two directions. Each direction has one more line than
    // steps, hence E + F + 2: counts 1,1,2,3 give E = 3, F = 4 and 4 + 5 = 9 lines.
    const int64_t E = c1 + c3, F = c2 + c4;
    GridPlace place;
    const int r = place_grid(model, jent, 92, E + F + 2, block, drawings, "linegrid", "dr_cat_dlg", &place);
    if (r != 0) return r;
    if (level() == 25) {
        log_debug("Debug: in dr_cat_dlg orig %f,%f , step %f,%f\n", x, y, d1, d2);
        log_debug("      angles %f,%f\n", a1, a2);
        log_debug("      n %d,%d,%d,%d\n", c1, c2, c3, c4);
    }
    const double u[2] = {d1 * std::cos(a1), d1 * std::sin(a1)}, v[2] = {d2 * std::cos(a2), d2 * std::sin(a2)};
    // The corner lies c1 and c2 steps back from the origin. With origin (0, 0), steps of 10 along
    // x and y, c1 = 1 and c2 = 2, it is (-10, -20).
    const double p1[2] = {x - c1 * u[0] - c2 * v[0], y - c1 * u[1] - c2 * v[1]};
    if (level() == 4) {
        log_debug("Debug: xvect %f,%f\n", u[0], u[1]);
        log_debug("Debug: yvect %f,%f\n", v[0], v[1]);
        log_debug("Debug: grid min point p1 %f,%f\n", p1[0], p1[1]);
    }
    int result = 0;
    // A line that fails sets the result to -1, but the remaining lines are still made and those
    // already stored stay.
    auto line = [&](double sx, double sy, double ex, double ey) {
        if (level() == 4) log_debug("Debug: lstart %f,%f\n", sx, sy);
        const double ends[6] = {sx, sy, 0.0, ex, ey, 0.0};
        if (!store(block, jent, layer, GCO_STRING, create_string(303, ends, 304), place)) {
            log_error("Error: processing draw line in grid\n");
            result = -1;
        }
    };
    // E + 1 lines run along the second direction for its full length F. Each start is computed
    // from the corner, so rounding does not build up from line to line.
    for (int64_t i = 0; i <= E; ++i) {
        const double sx = p1[0] + i * u[0], sy = p1[1] + i * u[1];
        line(sx, sy, sx + F * v[0], sy + F * v[1]);
    }
    // The other family: F + 1 lines along the first direction, each E steps long.
    for (int64_t j = 0; j <= F; ++j) {
        const double sx = p1[0] + j * v[0], sy = p1[1] + j * v[1];
        line(sx, sy, sx + E * u[0], sy + E * u[1]);
    }
    return result;
}

int dr_cat_dpg(int32_t model, int32_t jent, int32_t lmat, const XmatCell* data, int32_t layer, gco_block* block,
               const DrawingList& drawings) {
    // One word more than a line grid needs, because word 7 holds the subdivision counts at indices
    // 28 and 29.
    if (lmat < 8 || !data || !block) return -1;
    const double x = xmat_double(data, 0), y = xmat_double(data, 1);
    const double a1 = xmat_double(data, 2), a2 = xmat_double(data, 3);
    const double d1 = xmat_double(data, 4), d2 = xmat_double(data, 5);
    const int c1 = xmat_short(data, 24), c2 = xmat_short(data, 25), c3 = xmat_short(data, 26), c4 = xmat_short(data, 27);
    const int s1 = xmat_short(data, 28), s2 = xmat_short(data, 29);
    if (c1 < 0 || c2 < 0 || c3 < 0 || c4 < 0 || s1 < 0 || s2 < 0 || !std::isfinite(x + y + a1 + a2 + d1 + d2)) {
        log_error("Error: point grid catia id %d has counts %d %d %d %d %d %d or values that are not finite\n", jent,
                  c1, c2, c3, c4, s1, s2);
        return -1;
    }
    // s1 extra nodes split a step into s1 + 1 parts. With s1 = 1, c1 = 1 and c3 = 2, N1 is 2 * 3 =
    // 6, giving 7 nodes in that direction. Counts are at most 32767, so even (N1 + 1) * (N2 + 1)
    // fits in 64 bits before place_grid tests it.
    const int64_t N1 = static_cast<int64_t>(s1 + 1) * (c1 + c3), N2 = static_cast<int64_t>(s2 + 1) * (c2 + c4);
    GridPlace place;
    const int r = place_grid(model, jent, 85, (N1 + 1) * (N2 + 1), block, drawings, "pointgrid", "dr_cat_dpg", &place);
    if (r != 0) return r;
    if (level() == 25) {
        log_debug("Debug: in dr_cat_dpg orig %f,%f , step %f,%f\n", x, y, d1, d2);
        log_debug("      angles %f,%f\n", a1, a2);
        log_debug("      n %d,%d,%d,%d\n", c1, c2, c3, c4);
        log_debug("      s %d,%d\n", s1, s2);
    }
    // Here u and v are the steps between neighbouring nodes, not the full grid steps. The counts
    // were checked as not negative, so the divisor is at least 1.
    const double u[2] = {d1 * std::cos(a1) / (s1 + 1), d1 * std::sin(a1) / (s1 + 1)};
    const double v[2] = {d2 * std::cos(a2) / (s2 + 1), d2 * std::sin(a2) / (s2 + 1)};
    // The way back to the corner must be counted in the small steps too: with d1 = 10, s1 = 1 and
    // c1 = 1, u is 5 long and k1 is 2, which is the full 10.
    const double k1 = static_cast<double>(s1 + 1) * c1, k2 = static_cast<double>(s2 + 1) * c2;
    const double p1[2] = {x - k1 * u[0] - k2 * v[0], y - k1 * u[1] - k2 * v[1]};
    int result = 0;
    // Nodes are stored with the second direction running fastest. One that fails is reported and
    // the loop goes on, but the result stays -1.
    for (int64_t i = 0; i <= N1; ++i) {
        for (int64_t j = 0; j <= N2; ++j) {
            const double p[3] = {p1[0] + i * u[0] + j * v[0], p1[1] + i * u[1] + j * v[1], 0.0};
            if (level() == 4) log_debug("Debug: ploc %f,%f\n", p[0], p[1]);
            if (!store(block, jent, layer, GCO_POINT, create_point(101, p), place)) {
                log_error("Error: processing draw point in grid\n");
                result = -1;
            }
        }
    }
    return result;
}
