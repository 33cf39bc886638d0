// NURBS curves and surfaces (see nurbs_elements.h).
#include "catia4/elements/nurbs_elements.h"

#include <cmath>
#include <new>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/elements/colours.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/model_damage.h"
#include "catia4/elements/polynomial_curves.h"
#include "catia4/model/read_id_map.h"
#include "catia4/read/entity_loop.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/well_known_attributes.h"

namespace {

// Status for a record whose counts, length or values do not fit together. read_sub gives the same
// number when the data access fails without a status of its own.
constexpr int32_t kCountMismatch = 1992;

// Bytes taken by r 16-bit multiplicities, rounded up to whole 8-byte cells: 4 of them take 8
// bytes, 5 take 16.
int64_t padded_multiplicities(int64_t r) { return 8 * ((r + 3) / 4); }

// Reads sub-record t of the entity; false with the status.
bool read_sub(int32_t jent, int t, std::vector<unsigned char>* data, int32_t* status) {
    *status = 0;
    if (!get_entity_dra(entity_data_offset(jent), t, 1, *data, status)) {
        // The public readers return nothing but the status, so a failure that left it at 0 would
        // look like success to their callers.
        if (*status == 0) *status = 1992;
        return false;
    }
    return true;
}

// The multiplicities at `at` (r of them) and the expanded vector of the r
// distinct knots after the padding; `at` moves past both. False when the
// multiplicities do not add up to `total` or a value lies outside the data.
bool read_knots(const std::vector<unsigned char>& d, int64_t* at, int32_t r, int32_t total,
                std::vector<int32_t>* mults, std::vector<double>* knots) {
    const int64_t size = static_cast<int64_t>(d.size());
    // Checks both blocks before anything is read. With r = 3 the multiplicities take 8 bytes and
    // the knots 24, so 32 bytes must remain.
    if (*at + padded_multiplicities(r) + 8 * static_cast<int64_t>(r) > size) return false;
    mults->clear();
    int64_t sum = 0;
    for (int32_t j = 0; j < r; ++j) {
        const int32_t m = static_cast<int16_t>(load_be16(d.data() + *at + 2 * j));
        // The value is read as signed, so 0x8000 and above come out negative and are refused
        // together with 0.
        if (m < 1) return false;
        mults->push_back(m);
        sum += m;
    }
    // The callers pass points + degree + 1 as total. A cubic with 4 points needs 8, for example
    // multiplicities 4 and 4.
    if (sum != total) return false;
    *at += padded_multiplicities(r);
    knots->clear();
    for (int32_t j = 0; j < r; ++j) {
        const double v = read_buffer_double(d.data() + *at + 8 * j);
        // Repeats each distinct knot by its multiplicity: multiplicities 4, 4 with knots 0, 1 give
        // 0 0 0 0 1 1 1 1.
        for (int32_t k = 0; k < (*mults)[static_cast<size_t>(j)]; ++k) knots->push_back(v);
    }
    *at += 8 * static_cast<int64_t>(r);
    return true;
}

// Does no bounds check of its own; parse_header first makes sure of 16 bytes for a curve or 24 for
// a surface, which covers every offset it reads.
int16_t be16(const std::vector<unsigned char>& d, size_t at) { return static_cast<int16_t>(load_be16(d.data() + at)); }

// Header fields of sub-record 2: counts checked against the record length.
void parse_header(const std::vector<unsigned char>& d, bool surface, NurbsData* n, int32_t* status) {
    *status = 0;
    const int64_t size = static_cast<int64_t>(d.size());
    if (size < (surface ? 24 : 16)) {
        *status = kCountMismatch;
        return;
    }
    if (surface) {
        n->degree_u = be16(d, 4);
        n->degree_v = be16(d, 6);
        n->distinct_u = be16(d, 8);
        n->distinct_v = be16(d, 10);
        n->count_u = be16(d, 12);
        n->count_v = be16(d, 14);
        n->rational = be16(d, 20);
        // Only both degrees being 0 gives this status, for which dr_cat_nurbs_surface has its own
        // message. A single zero degree ends as a count mismatch below.
        if (n->degree_u == 0 && n->degree_v == 0) {
            *status = KW_NURBS_INVALID;
            return;
        }
    } else {
        n->degree_u = be16(d, 4);
        n->distinct_u = be16(d, 6);
        n->count_u = be16(d, 8);
        n->rational = be16(d, 14);
        // A curve is held as a net one point wide in v, so that the products count_u * count_v
        // below serve both kinds.
        n->degree_v = 0;
        n->distinct_v = 0;
        n->count_v = 1;
    }
    // Every count positive, the knots able to hold the points, and the
    // record long enough for points, knots and weights.
    const bool ok_u = n->degree_u >= 1 && n->count_u > n->degree_u && n->distinct_u >= 2;
    const bool ok_v = !surface || (n->degree_v >= 1 && n->count_v > n->degree_v && n->distinct_v >= 2);
    if (!ok_u || !ok_v) {
        *status = kCountMismatch;
        return;
    }
    // Taken in 64 bits: two 16-bit counts can reach about 1.07e9 points, and 24 bytes for each
    // would overflow 32 bits.
    const int64_t points = static_cast<int64_t>(n->count_u) * n->count_v;
    // A curve with 4 points and 2 distinct knots needs 16 + 96 + 8 + 16 + 32 = 168 bytes. A longer
    // record is accepted.
    int64_t need = (surface ? 24 : 16) + 24 * points + padded_multiplicities(n->distinct_u) + 8 * n->distinct_u +
                   8 * points;
    if (surface) need += padded_multiplicities(n->distinct_v) + 8 * n->distinct_v;
    if (need > size) *status = kCountMismatch;
}

// Walks the record in its stored order: header, points, u knots, v knots for a surface, weights.
// The offset `at` carries the position from one block to the next, so the order of the reads
// cannot be changed.
void parse_data(const std::vector<unsigned char>& d, bool surface, NurbsData* n, int32_t* status) {
    parse_header(d, surface, n, status);
    if (*status != 0) return;
    const int64_t points = static_cast<int64_t>(n->count_u) * n->count_v;
    int64_t at = surface ? 24 : 16;
    // The sizes come from the file, but parse_header has already compared them with the record
    // length, so a damaged count cannot ask for more room than the record justifies.
    n->points.resize(static_cast<size_t>(points) * 3);
    for (int64_t i = 0; i < points * 3; ++i) n->points[static_cast<size_t>(i)] = read_buffer_double(d.data() + at + 8 * i);
    at += 24 * points;
    // The u knots must be read first even for a surface, because read_knots leaves `at` where the
    // v knots begin. The last test makes sure that the weights still fit behind them.
    if (!read_knots(d, &at, n->distinct_u, n->count_u + n->degree_u + 1, &n->mults_u, &n->knots_u) ||
        (surface && !read_knots(d, &at, n->distinct_v, n->count_v + n->degree_v + 1, &n->mults_v, &n->knots_v)) ||
        at + 8 * points > static_cast<int64_t>(d.size())) {
        *status = kCountMismatch;
        return;
    }
    n->weights.resize(static_cast<size_t>(points));
    for (int64_t i = 0; i < points; ++i) n->weights[static_cast<size_t>(i)] = read_buffer_double(d.data() + at + 8 * i);
}

// Points, weights, knots and range must be finite numbers.
bool finite_description(const NurbsData& n) {
    return all_finite(n.points.data(), n.points.size()) && all_finite(n.weights.data(), n.weights.size()) &&
           all_finite(n.knots_u.data(), n.knots_u.size()) && all_finite(n.knots_v.data(), n.knots_v.size()) &&
           all_finite(n.range, 4);
}

// Sub-record 3 holds the parameter range behind 8 leading bytes: start and end for a curve (24
// bytes at least), u start, u end, v start and v end for a surface (40 bytes at least).
void parse_range(int32_t jent, int values, NurbsData* n, int32_t* status) {
    std::vector<unsigned char> d;
    if (!read_sub(jent, 3, &d, status)) return;
    if (static_cast<int64_t>(d.size()) < 8 + 8 * values) {
        *status = kCountMismatch;
        return;
    }
    for (int i = 0; i < values; ++i) n->range[i] = read_buffer_double(d.data() + 8 + 8 * i);
}

// Ends the line after every eighth value and after the last one; 16 values give two line ends, not
// three, and no values print nothing.
void debug_row(const char* format, const double* values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        log_debug(format, values[i]);
        if (i % 8 == 7 || i + 1 == count) log_debug("\n");
    }
}

void debug_direction(const NurbsData& n, bool u, const char* suffix) {
    const std::vector<int32_t>& mults = u ? n.mults_u : n.mults_v;
    const std::vector<double>& knots = u ? n.knots_u : n.knots_v;
    log_debug(" Polynomial degree%s %d\n", suffix, u ? n.degree_u : n.degree_v);
    log_debug(" Number of separate knots%s %d\n", suffix, u ? n.distinct_u : n.distinct_v);
    log_debug(" Multiple knots%s ", suffix);
    for (size_t i = 0; i < mults.size(); ++i) {
        log_debug(" %d", mults[i]);
        if (i % 8 == 7 || i + 1 == mults.size()) log_debug("\n");
    }
    // This counts the expanded vector, repeats included, and not the distinct knots printed above.
    log_debug(" Single knot vector%s %d\n", suffix, static_cast<int>(knots.size()));
    debug_row("%10f", knots.data(), knots.size());
}

// Slot bookkeeping shared by both readers once the object is made.
void record_entity(int32_t model, int32_t jent, int32_t layer, int32_t colour, ReadIdMap gco_ids, int32_t* count,
                   gco_data* slots, const char* name) {
    // The current count is both the slot index and the entity's id. Callers fill that slot's
    // header and object before they call, and the count moves on only at the end, when the slot is
    // complete.
    const int32_t id = *count;
    gco_ids[jent] = id;
    slots[id].he_id = jent;
    slots[id].tg_id = 0;
    if (run_options.cnode != 0) {
        char ident[KW_IDENT_TEXT_SIZE];
        int32_t length = 0, status = 0;
        int32_t entity = jent;
        get_entity_ident(0, &entity, &length, ident, &status);
        if (length > 0) set_tag_attribute(slots, id, ident);
    }
    // map_colour_index changes its argument in place, so a copy is mapped.
    int32_t rgb = colour;
    map_colour_index(0, &rgb);
    set_colour_attribute(slots, id, 100, rgb);
    print_entity_processed(model, jent, layer, name, id);
    *count += 1;
}

}  // namespace

// Produces the n + p - 1 inner knots, which leave out the first and last of the usual n + p + 1.
// Given knots must be clamped at both ends; with null for knots an even vector from a to b is
// built instead. The output needs room for n + p - 1 values.
int check_clamped_knots(int32_t p, int32_t n, double a, double b, const double* knots, double* output) {
    if (p < 1 || n <= p) return -1;
    // Index of the last knot in the full vector of n + p + 1.
    const int32_t N = n + p;
    if (knots) {
        for (int32_t i = 1; i <= p; ++i) {
            // The first p + 1 knots must agree within 1e-5, and so must the last p + 1. Written as
            // a negated "less than", the test also refuses NaN, for which every comparison is
            // false.
            if (!(std::fabs(knots[0] - knots[i]) < 1e-5) || !(std::fabs(knots[N] - knots[N - i]) < 1e-5)) return -1;
        }
        // For p = 3, n = 4 the vector 0 0 0 0 1 1 1 1 becomes 0 0 0 1 1 1.
        for (int32_t i = 1; i < N; ++i) output[i - 1] = knots[i];
        return 0;
    }
    // With p = 3, n = 5, a = 0, b = 1 the step is 0.5 and the result is 0 0 0 0.5 1 1 1. The end
    // values are set to b directly, so summed rounding errors do not reach them.
    const double step = (b - a) / (n - p);
    for (int32_t i = 0; i < p; ++i) output[i] = a;
    for (int32_t i = p; i <= n - 2; ++i) output[i] = output[i - 1] + step;
    for (int32_t i = n - 1; i <= n + p - 2; ++i) output[i] = b;
    return 0;
}

void read_nurbs_curve_header(int32_t jent, NurbsData* data, int32_t* status) {
    std::vector<unsigned char> d;
    if (read_sub(jent, 2, &d, status)) parse_header(d, false, data, status);
}

void read_nurbs_curve_data(int32_t jent, NurbsData* data, int32_t* status) {
    std::vector<unsigned char> d;
    if (!read_sub(jent, 2, &d, status)) return;
    parse_data(d, false, data, status);
    if (*status == 0) parse_range(jent, 2, data, status);
    // Runs last, since it needs the range as well; values that are not finite are refused here
    // before a converter computes with them.
    if (*status == 0 && !finite_description(*data)) *status = kCountMismatch;
}

void read_nurbs_surface_header(int32_t jent, NurbsData* data, int32_t* status) {
    std::vector<unsigned char> d;
    if (read_sub(jent, 2, &d, status)) parse_header(d, true, data, status);
}

void read_nurbs_surface_data(int32_t jent, NurbsData* data, int32_t* status) {
    std::vector<unsigned char> d;
    if (!read_sub(jent, 2, &d, status)) return;
    parse_data(d, true, data, status);
    if (*status == 0) parse_range(jent, 4, data, status);
    if (*status == 0 && !finite_description(*data)) *status = kCountMismatch;
}

// Null when the data cannot be read, the knots are not clamped or the object cannot be made.
// Otherwise the caller owns the curve and normally hands it on to put_nurbs_pcurve_in_slot.
gco_pcurve* make_nurbs_curve_pcurve(int32_t jent) {
    // The data read checks the header fields first (read_nurbs_curve_header).
    NurbsData n;
    int32_t status = 0;
    read_nurbs_curve_data(jent, &n, &status);
    if (status != 0) return nullptr;
    const bool debug = get_cat_debug_level() == 19;
    if (debug) {
        log_debug(" %s\n", "Improved IGES type knot data, extended knotes and cumulated multiple knots");
        log_debug(" Number of control points %d\n", n.count_u);
        for (int32_t i = 0; i < n.count_u; ++i) {
            log_debug("     pol %d %f %f %f\n", i, n.points[static_cast<size_t>(3 * i)],
                      n.points[static_cast<size_t>(3 * i + 1)], n.points[static_cast<size_t>(3 * i + 2)]);
        }
        log_debug(" Rational index %s\n", n.rational == 1 ? "Rational" : "Polynomial");
        log_debug(" Weights\n");
        debug_row("%10f", n.weights.data(), n.weights.size());
        debug_direction(n, true, "");
        log_debug(" Initial parameter %f\n", n.range[0]);
        log_debug(" Final parameter %f\n", n.range[1]);
    }
    std::vector<double> inner(static_cast<size_t>(n.count_u + n.degree_u - 1));
    // The two zeros are not used, because a knot vector is given.
    if (check_clamped_knots(n.degree_u, n.count_u, 0.0, 0.0, n.knots_u.data(), inner.data()) != 0) {
        log_error("Error: Non standard knot sequence found for NURBS curve\n");
        return nullptr;
    }
    // The first control point becomes the origin and all points are stored relative to it, so the
    // first row starts with 0 0 0. Origin and rows have to be passed together.
    const double origin[3] = {n.points[0], n.points[1], n.points[2]};
    std::vector<double> rows(static_cast<size_t>(n.count_u) * 4);
    for (int32_t i = 0; i < n.count_u; ++i) {
        for (int c = 0; c < 3; ++c) rows[static_cast<size_t>(4 * i + c)] = n.points[static_cast<size_t>(3 * i + c)] - origin[c];
        // The weight is the fourth value of a row; the coordinates beside it are not multiplied by
        // it.
        rows[static_cast<size_t>(4 * i + 3)] = n.weights[static_cast<size_t>(i)];
    }
    const double extents[2] = {n.range[0], n.range[1]};
    gco_pcurve* curve = create_pcurve(702, n.degree_u, n.count_u, rows.data(), inner.data(), origin, 1, extents, 0, 1,
                                      0, 0, 0);
    if (curve && debug) print_pcurve(curve);
    return curve;
}

// Takes over the curve in either case: on success the slot holds it, on failure it is freed here
// and the caller must not touch it again.
int put_nurbs_pcurve_in_slot(gco_data& slot, gco_pcurve* curve, int32_t layer, char shown, char usage) {
    slot.header = create_entity_header(600, GCO_PCURVE, layer, 'm', 'y', shown, usage);
    if (!slot.header) {
        free_pcurve(&curve);
        return -1;
    }
    slot.entity = curve;
    return 0;
}

int dr_cat_nurbs_curve(int32_t model, int32_t jent, int32_t, int32_t layer, int32_t colour, int32_t shown,
                       ReadIdMap gco_ids, int32_t* count, gco_data* slots) {
    // With both low mask bits clear curves are not selected. That is a success without a new
    // object: the count stays and the next entity gets the slot.
    if ((entmask[MASK_CURVE] & 3) == 0) return 0;
    gco_pcurve* curve = make_nurbs_curve_pcurve(jent);
    if (!curve) return -1;
    // A failure here leaves the count unchanged, so the slot is not counted as an object.
    if (put_nurbs_pcurve_in_slot(slots[*count], curve, layer, shown == 1 ? 'y' : 'n', 'n') != 0) return -1;
    record_entity(model, jent, layer, colour, gco_ids, count, slots, "nurbs curve");
    return 0;
}

int dr_cat_nurbs_surface(int32_t model, int32_t jent, int32_t, int32_t layer, int32_t colour, int32_t shown,
                         ReadIdMap gco_ids, int32_t* count, gco_data* slots) {
    if ((entmask[MASK_SURFACE] & 3) == 0) return 0;
    NurbsData n;
    int32_t status = 0;
    read_nurbs_surface_data(jent, &n, &status);
    if (status == KW_NURBS_INVALID) log_error("Error: Invalid mathematical description\n");
    if (status != 0) return -1;
    const bool debug = get_cat_debug_level() == 19;
    if (debug) {
        log_debug(" %s\n", "Improved IGES type knot data, extended knotes and cumulated multiple knots");
        log_debug(" %s\n", "Improved IGES type knot data, extended knotes and cumulated multiple knots");
        log_debug(" Rational index %s\n", n.rational == 1 ? "Rational" : "Polynomial");
        log_debug(" Number of control points U %d\n", n.count_u);
        log_debug(" Number of control points V %d\n", n.count_v);
        for (int32_t i = 0; i < n.count_u; ++i) {
            for (int32_t j = 0; j < n.count_v; ++j) {
                const size_t k = static_cast<size_t>(i * n.count_v + j) * 3;
                log_debug("     pol[%d,%d] %f %f %f\n", i, j, n.points[k], n.points[k + 1], n.points[k + 2]);
            }
        }
        log_debug(" Weights %d %d \n", n.count_u, n.count_v);
        for (int32_t i = 0; i < n.count_u; ++i) {
            for (int32_t j = 0; j < n.count_v; ++j) log_debug("%10f", n.weights[static_cast<size_t>(i * n.count_v + j)]);
            log_debug("\n");
        }
        debug_direction(n, true, " U");
        log_debug(" Initial parameter U %f\n", n.range[0]);
        log_debug(" Final parameter U %f\n", n.range[1]);
        debug_direction(n, false, " V");
        log_debug(" Initial parameter V %f\n", n.range[2]);
        log_debug(" Final parameter V %f\n", n.range[3]);
    }
    // As for a curve, each direction needs points + degree - 1 inner knots; 4 points of degree 3
    // give 6.
    std::vector<double> inner_u(static_cast<size_t>(n.count_u + n.degree_u - 1));
    std::vector<double> inner_v(static_cast<size_t>(n.count_v + n.degree_v - 1));
    if (check_clamped_knots(n.degree_u, n.count_u, 0.0, 0.0, n.knots_u.data(), inner_u.data()) != 0) {
        log_error("Error: Non standard knot sequence found for U NURB\n");
        return -1;
    }
    if (check_clamped_knots(n.degree_v, n.count_v, 0.0, 0.0, n.knots_v.data(), inner_v.data()) != 0) {
        log_error("Error: Non standard knot sequence found for V NURB\n");
        return -1;
    }
    // The GCO net runs row by row in v, u fastest: file point (i, j) is i nv + j.
    const double origin[3] = {n.points[0], n.points[1], n.points[2]};
    std::vector<double> net(static_cast<size_t>(n.count_u) * static_cast<size_t>(n.count_v) * 4);
    for (int32_t i = 0; i < n.count_u; ++i) {
        for (int32_t j = 0; j < n.count_v; ++j) {
            // Turns v-fastest into u-fastest order. In a net of 3 by 2 points, file point (2, 0)
            // has index 4 and goes to index 2, which is doubles 8 to 11 of the net.
            const size_t from = static_cast<size_t>(i * n.count_v + j);
            const size_t to = static_cast<size_t>(j * n.count_u + i) * 4;
            for (int c = 0; c < 3; ++c) net[to + c] = n.points[from * 3 + c] - origin[c];
            net[to + 3] = n.weights[from];
        }
    }
    gco_psurface* surface = create_psurface(802, n.degree_u, n.degree_v, n.count_u, n.count_v, net.data(), 0.0,
                                            inner_u.data(), inner_v.data(), origin, 0, 0, 1, 0, 0, 0, 0);
    if (!surface) return -1;
    gco_data& slot = slots[*count];
    slot.header = create_entity_header(600, GCO_PSURFACE, layer, 'm', 'y', shown == 1 ? 'y' : 'n', 'n');
    if (!slot.header) {
        // The surface is not yet in the slot at this point, so it has to be freed here or it would
        // be lost.
        free_psurface(&surface);
        return -1;
    }
    slot.entity = surface;
    if (debug) print_psurface(surface);
    // Comes after header and object are in the slot, because it adds the attributes to that slot
    // and then advances the count.
    record_entity(model, jent, layer, colour, gco_ids, count, slots, "nurbs surface");
    return 0;
}
