// The face structure report (see the header). The report's own lines go
// through log_info; the plane and sphere details go straight into the
// progress file. Ids read from the face are checked against the block before
// a slot is touched, and every per-use array is read only within the sum of
// the face's domain counts.
#include "conditioning/face_report.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "conditioning/face_edge_checks.h"
#include "conditioning/psurface_reports.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "geometry/face_topology.h"
#include "geometry/pcurve_edit.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_param_range.h"
#include "geometry/surface_ranges.h"
#include "math/vector_math.h"

namespace {

constexpr int kPdegenKey = 200108;            // "PDEGEN": partial-degeneracy code of a surface
constexpr int kPartiallyDegenerate = 6;       // its code for a partially collapsed corner
constexpr double kTwoPi = 6.283185307179586;
constexpr double kLoopZero = 1e-8;            // loop sums below this enclose nothing
constexpr double kLoopSmall = 0.001;          // and below this very little
constexpr double kReversedGap = 0.75;         // gap / length of an edge that runs the wrong way
constexpr double kSeamGap = 1e-5;             // a gap this close to 2 pi runs round a cylinder's seam

const char* const kTitle = "----------- GCO FACE OBJECT STRUCTURE -----------\n";
const char* const kEnd = "---------------------- END ---------------------------\n";


// A null block or one without slot data counts as empty, so in_block then refuses every id and no
// slot is read.
int32_t entity_count(const gco_block* block) { return block && block->gco_data ? block->num_ents : 0; }

bool in_block(const gco_block* block, int32_t id) { return id >= 0 && id < entity_count(block); }

// An id outside the block gives 0 without touching a slot. check_gco_face takes a nonzero type as
// the sign of a usable surface.
int type_at(const gco_block* block, int32_t id) {
    return in_block(block, id) ? slot_entity_type(block->gco_data, id) : 0;
}

// The result is empty for an id outside the block. A failed lookup also resets the buffer, so
// nothing half written reaches the report.
std::string tag_of(gco_block* block, int32_t id) {
    char text[256] = "";
    if (in_block(block, id) && get_tag_attribute(block->gco_data, id, text, sizeof text) != 0) text[0] = '\0';
    return text;
}

// The margin is absolute, so a scale of 25.4005 still counts as inch while 25.402 is reported as
// unknown.
bool near_value(double a, double b) { return std::fabs(a - b) < 0.001; }

void print_context(gco_block* block, int32_t face_id, const gco_face* face, double tol) {
    log_info("%s", kTitle);
    log_info("3D tolerance being used = %f\n", tol);
    const double units = run_unit_scale();
    // The scale is read as millimetres per model unit: 1 for mm, 25.4 for inch, 1000 for metres.
    if (near_value(units, 1.0))
        log_info("Model units are mm\n");
    else if (near_value(units, 25.4))
        log_info("Model units are inch\n");
    else if (near_value(units, 1000.0))
        log_info("Model units are metres\n");
    else
        log_info("Model units are UNKNOWN (units = %f)\n", units);
    // The temporary string from tag_of lives until the log_info call is over, so its c_str() can
    // be passed directly. The same holds for the name lines below.
    log_info("Gco id of Face   = %d,   Name : %s\n", face_id, face_id >= 0 ? tag_of(block, face_id).c_str() : "");
    if (face->solid >= 0) {
        // The range test must come first, because it guards the slot access that follows it. A
        // slot without a header is reported as undefined, and a defined one of any type but
        // GCO_BREP is listed as an OPENSOL.
        if (!in_block(block, face->solid) || !block->gco_data[face->solid].header)
            log_info("Belongs to BREPSOL = %d, but its not currently defined\n", face->solid);
        else if (block->gco_data[face->solid].header->entity_type == GCO_BREP)
            log_info("Belongs to BREPSOL = %d,   Name : %s\n", face->solid, tag_of(block, face->solid).c_str());
        else
            log_info("Belongs to OPENSOL = %d,   Name : %s\n", face->solid, tag_of(block, face->solid).c_str());
    } else {
        log_info("Does not belong to a solid\n");
    }
    log_info("Has base Surface = %d,   Name : %s\n", face->surfid, tag_of(block, face->surfid).c_str());
}

// True when the surface carries a PDEGEN row whose single value is the code
// of a partially collapsed corner.
bool partially_degenerate(gco_block* block, int32_t surf) {
    // Row 0 is a match too, hence the test against 0 and not for a nonzero result.
    return find_int_attribute_row(block->gco_data, surf, kPdegenKey, kPartiallyDegenerate) >= 0;
}

// The degenerate sides of a psurface base surface and their points.
void report_psurface(face_edge_report* r, gco_psurface* ps) {
    // This range is only a receiver for the call. The surface range of the report comes later,
    // from check_surface_closed in report_extents.
    double range[4] = {0, 0, 0, 0};
    get_surface_degenerate_sides(r->block->gco_data, r->surf, r->tol, &r->u_code, &r->v_code, range);
    // Each row is its own array with four doubles per point, so with 5 columns the last point
    // starts at offset 16. The first corner of the net lies on both minimum sides and the last
    // corner on both maximum sides, so these two points serve u and v alike. Without a usable net
    // both keep their zeros.
    if (ps->rows && ps->nrows > 0 && ps->ncols > 0 && ps->rows[0] && ps->rows[ps->nrows - 1]) {
        const double* first = ps->rows[0];
        const double* last = ps->rows[ps->nrows - 1] + 4 * (ps->ncols - 1);
        for (int k = 0; k < 3; ++k) {
            r->degen_min[k] = first[k] + ps->origin[k];
            r->degen_max[k] = last[k] + ps->origin[k];
        }
    }
    const double* lo = r->degen_min;
    const double* hi = r->degen_max;
    // Prints one parameter direction from its code. The default branch takes 3, both sides, and
    // would also take a code outside 0 to 3.
    auto sides = [&](int32_t code, const char* none, const char* at_min, const char* at_max, const char* both) {
        switch (code) {
            case 0: log_info("%s", none); break;
            case 1:
                log_info("%s", at_min);
                log_info("    Degenerate point is      %f %f %f\n", lo[0], lo[1], lo[2]);
                break;
            case 2:
                log_info("%s", at_max);
                log_info("    Degenerate point is      %f %f %f\n", hi[0], hi[1], hi[2]);
                break;
            default:
                log_info("%s", both);
                log_info("    Degenerate points are    %f %f %f\n", lo[0], lo[1], lo[2]);
                log_info("                             %f %f %f\n", hi[0], hi[1], hi[2]);
                break;
        }
    };
    sides(r->u_code, "   Not degenerate at umin or umax\n", "*  DEGENERATE at umin\n", "*  DEGENERATE at umax\n",
          "*  DEGENERATE at umin & umax\n");
    sides(r->v_code, "   Not degenerate at vmin or vmax\n", "*  DEGENERATE at vmin\n", "*  DEGENERATE at vmax\n",
          "*  DEGENERATE at vmin & vmax\n");
    if (partially_degenerate(r->block, r->surf)) log_info("*  Surface is PARTIALLY DEGENERATE\n");
    // Starts at 1 so that the warning appears only when the check itself sets 0.
    int continuous = 1;
    check_psurface_knot_continuity(ps, &continuous);
    if (continuous == 0) log_info("*  Surface may be C1 DISCONTINUOUS\n");
    if (r->mode == 1 || r->mode == 3) print_psurface_derivatives(ps, r->tol);
}

// The type was read from the same slot as the object, which is what makes the casts in the cases
// valid. For an unusable surface the type is 0 and the object null, and the default branch prints
// the type without using the object.
void report_base_surface(face_edge_report* r) {
    void* object = r->surface_usable ? r->block->gco_data[r->surf].entity : nullptr;
    const bool nested = r->mode == 1 || r->mode == 3;
    switch (r->surface_type) {
        case GCO_PSURFACE:
            log_info("  Surface type PSURFACE\n");
            report_psurface(r, static_cast<gco_psurface*>(object));
            break;
        case GCO_TCYLINDER: log_info("  Surface type TCYLINDER\n"); break;
        case GCO_SREVOLUTION: log_info("  Surface type SREVOLUTION\n"); break;
        case GCO_RSURFACE: log_info("  Surface type RSURFACE\n"); break;
        case GCO_PLANE:
            log_info("  Surface type PLANE\n");
            if (nested) print_plane_details(static_cast<const gco_plane*>(object));
            break;
        case GCO_CYLINDER: log_info("  Surface type CYLINDER\n"); break;
        case GCO_CONE: log_info("  Surface type CONE\n"); break;
        case GCO_SPHERE:
            log_info("  Surface type SPHERE\n");
            if (nested) print_sphere_details(static_cast<const gco_sphere*>(object));
            break;
        case GCO_TORUS: log_info("  Surface type TORUS\n"); break;
        default: log_info("* UNRECOGNISED surface type %d\n", r->surface_type); break;
    }
}

// Closure and the (u, v) extents of surface and face; true with box when the
// face's extents were found.
bool report_extents(face_edge_report* r, double box[4]) {
    // For an unusable surface the query is skipped: both closure flags stay 0 and the range
    // printed below is the zeros it started with.
    int32_t uclosed = 0, vclosed = 0;
    if (r->surface_usable)
        check_surface_closed(r->block->gco_data, r->surf, &uclosed, &vclosed, r->surf_range);
    if (uclosed == 1) log_info("Surface is CLOSED in u direction\n");
    if (vclosed == 1) log_info("Surface is CLOSED in v direction\n");
    const double* s = r->surf_range;
    log_info("UV extents of Surface & Face\n");
    log_info("  Surf min u,v  = (%f,%f)\n", s[0], s[1]);
    log_info("  Surf max u,v  = (%f,%f)\n", s[2], s[3]);
    // The bounds are asked for only when the face has uses to read. The caller must go by the
    // returned flag before it relies on box.
    const bool found = r->total_uses > 0 && face_uv_bounds(r->face, box) == 0;
    if (found) {
        log_info("  Face min u,v  = (%f,%f)\n", box[0], box[1]);
        log_info("  Face max u,v  = (%f,%f)\n", box[2], box[3]);
    } else if (r->face->ndom == 0) {
        log_info("* Face has NO domains\n");
    } else {
        log_info("* Unable to calculate Face extents\n");
    }
    log_info("face->dirn   %d\n", r->face->dirn);
    log_info("face->ndom   %d\n", r->face->ndom);
    return found;
}

// One surface check point: x, y, z and the stored u, v.
struct check_point {
    double p[5];
};

// The face's FACET_POINT rows of five doubles.
std::vector<check_point> surface_check_points(gco_block* block, int32_t face_id) {
    // Needs face_id to be a slot of the block; check_gco_face calls this only after it has found a
    // face there.
    std::vector<check_point> points;
    // The search goes on from index, which each hit moves to the row found, so -1 starts ahead of
    // row 0 and a skipped row is not met again.
    int index = -1;
    while (find_next_attribute_by_key(block->gco_data, face_id, ATTR_KEY_FACET_POINT, &index) == 0) {
        const gco_attribute& row = block->gco_data[face_id].attributes->attributes[index];
        // Rows of another value type or with fewer than five values are passed over; values after
        // the fifth are ignored.
        if (row.value_type != 'd' || row.num_values < 5 || !row.values) continue;
        check_point c;
        for (int k = 0; k < 5; ++k) c.p[k] = row.values[k].d;
        points.push_back(c);
    }
    return points;
}

void report_check_data(const face_edge_report* r, const std::vector<check_point>& points, bool face_box_found,
                       const double box[4]) {
    log_info("Face has Surface Check data\n");
    // A start below any distance lets the first projected point become the worst even when it lies
    // exactly on the surface.
    double worst = -1.0, worst_point[3] = {0, 0, 0};
    double lo[2] = {999999.9, 999999.9}, hi[2] = {-999999.9, -999999.9};
    int32_t failed = 0;
    for (const check_point& c : points) {
        double record[9], uv[2] = {0, 0};
        // The projection gets a tenth of the report tolerance, 0.00025 for 0.0025, to keep its own
        // error small beside the limit that the distance is held to below. With an unusable
        // surface no projection is tried and each point counts as failed.
        if (r->surface_usable &&
            project_point_to_gco_surface(c.p, r->block->gco_data, r->surf, r->tol / 10.0, 0, 1, record, uv) == 0) {
            double d = 0.0;
            point_distance(c.p, record, &d);
            if (d > worst) {
                worst = d;
                for (int k = 0; k < 3; ++k) worst_point[k] = c.p[k];
            }
        } else {
            ++failed;
        }
        // The extents come from the stored u and v, not from the projection, so points that failed
        // to project count here as well.
        lo[0] = std::min(lo[0], c.p[3]);
        lo[1] = std::min(lo[1], c.p[4]);
        hi[0] = std::max(hi[0], c.p[3]);
        hi[1] = std::max(hi[1], c.p[4]);
    }
    log_info("  Number of points = %d\n", static_cast<int>(points.size()));
    if (failed > 0) log_info("*   UNABLE to project %d Check Points onto surface\n", failed);
    log_info("  Check Point at max dist  %f %f %f\n", worst_point[0], worst_point[1], worst_point[2]);
    log_info(worst > r->tol ? "*   Distance from Face = %f\n" : "    Distance from Face = %f\n", worst);
    log_info("  UV extents of Surface Check Data\n");
    log_info("    Min u,v  = (%f,%f)\n", lo[0], lo[1]);
    log_info("    Max u,v  = (%f,%f)\n", hi[0], hi[1]);
    // A face without domains has no loops to bound it, so there is no box to compare with and the
    // data counts as within.
    if (r->face->ndom == 0) {
        log_info("    Check Data UV extents are within Face UV extents\n");
    } else if (!face_box_found) {
        log_info("*   UNABLE to compare Check Data UV extents with Face UV extents\n");
    } else {
        // The comparison has no tolerance, but data may touch the box: for a face with u from 0 to
        // 1, data from 0 to 1 passes in u, while data reaching 1.0001 is BEYOND.
        const bool within = lo[0] >= box[0] && lo[0] < box[2] && lo[1] >= box[1] && lo[1] < box[3] &&
                            hi[0] > box[0] && hi[0] <= box[2] && hi[1] > box[1] && hi[1] <= box[3];
        log_info(within ? "    Check Data UV extents are within Face UV extents\n"
                        : "*   Check Data UV extents are BEYOND Face UV extents\n");
    }
}

// Start and end (u, v) of a (u, v) curve; false when they cannot be had.
bool uv_ends(const gco_pcurve* c, double start[2], double end[2]) {
    // The six values are two points of three coordinates, so the end's u and v sit at 3 and 4; the
    // third coordinate of each is not used. On failure start and end are left as they were.
    double ends[6];
    if (!c || pcurve_end_points(c, ends) != 0) return false;
    start[0] = ends[0];
    start[1] = ends[1];
    end[0] = ends[3];
    end[1] = ends[4];
    return true;
}

double uv_distance(const double a[2], const double b[2]) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

// Domain d's first use and use count within the face's per-use arrays.
struct domain_span {
    int32_t first;
    int32_t count;
};

// Looks for (u, v) curves that run against their loop: a curve whose start
// lies farther from the end of the one before than three quarters of its own
// length.
void scan_reversed_edges(const face_edge_report* r, const std::vector<domain_span>& domains, bool cylinder) {
    // The (u, v) curves are optional: a face can have uses and domains without this array, and
    // then there is nothing to scan.
    gco_pcurve* const* curves = r->face->curvelist;
    if (!curves) return;
    double chain[2] = {0, 0};
    for (size_t d = 0; d < domains.size(); ++d) {
        const domain_span& span = domains[d];
        if (span.count == 0) continue;
        double start[2], end[2];
        // A loop is closed, so its first curve should start where its last one ends; the chain
        // therefore begins at the end of the last curve.
        if (uv_ends(curves[span.first + span.count - 1], start, end)) {
            chain[0] = end[0];
            chain[1] = end[1];
        }
        for (int32_t k = 0; k < span.count; ++k) {
            const int32_t i = span.first + k;
            // A curve that cannot be read leaves the chain where it is, and the next gap is
            // measured from the last curve that could be read.
            if (!uv_ends(curves[i], start, end)) continue;
            const double gap = uv_distance(chain, start);
            const double length = uv_distance(start, end);
            // A curve that follows its neighbour has a gap near 0. If the chain is at (1,0) and
            // the next side of a unit square is stored from (1,1) to (1,0), the gap is 1 against a
            // limit of 0.75, and it is reported. A curve of zero length has a limit of 0, so any
            // gap counts.
            if (gap > kReversedGap * length) {
                // A ring round a cylinder is its own predecessor: from its end at u = 2 pi back to
                // its start at u = 0 the gap equals its full length, well over the limit of about
                // 4.71. Without this exception such a correct loop would be reported. It covers
                // only single-edge loops in the first two domains.
                const bool seam = cylinder && span.count == 1 && d <= 1 && std::fabs(gap - kTwoPi) < kSeamGap;
                if (seam) continue;
                const int32_t before = k == 0 ? span.first + span.count - 1 : i - 1;
                log_info("* Domain [%d] may have reversed 2D edges\n", static_cast<int>(d));
                log_info("    Gap of %f between edges [%d] and [%d]\n", gap, i, before);
                // One report per domain is enough: the end of a reversed curve is the wrong point
                // to measure from, so the curve after it would usually show a gap too.
                break;
            }
            chain[0] = end[0];
            chain[1] = end[1];
        }
    }
}

// Adds the signed areas of a domain's curves and judges sign and size. A positive sum is read as
// clockwise and a negative one as anti-clockwise; the outer loop is expected anti-clockwise and
// inner loops clockwise. Domain 0 must come first, as it stores the size that the later ones are
// compared with.
void report_loop_area(const face_edge_report* r, const domain_span& span, size_t d, bool cylinder,
                      double* outer_size) {
    double sum = 0.0;
    bool contributed = false;
    for (int32_t k = 0; r->face->curvelist && k < span.count; ++k) {
        gco_pcurve* c = r->face->curvelist[span.first + k];
        double value = 0.0;
        // One value that is not finite would spoil the whole sum and make the comparisons below
        // meaningless, so such a curve is left out.
        if (c && pcurve_signed_area_u(c, &value) == 0 && std::isfinite(value)) {
            sum += value;
            contributed = true;
        }
    }
    const double size = std::fabs(sum);
    const bool one_edge = span.count == 1;
    if (d == 0) {
        *outer_size = size;
        if (sum > 0.0) log_info("*  Outer loop is CLOCKWISE\n");
        if (size < kLoopZero) {
            // Tells a loop with no curve that could be measured from one whose areas cancel. On a
            // cylinder a single edge may run round the seam and enclose nothing in (u, v), so a
            // zero sum is not reported there.
            if (!contributed)
                log_info("*  NO outer 2D loop\n");
            else if (!(cylinder && one_edge))
                log_info("*  Outer 2D loop has ZERO area\n");
        } else if (size < kLoopSmall) {
            log_info("*  Outer 2D loop has VERY small area\n");
        }
        return;
    }
    if (sum < 0.0) log_info("*  Inner loop is ANTI-CLOCKWISE\n");
    if (size < kLoopZero) {
        if (!(cylinder && d == 1 && one_edge)) log_info("*  Inner 2D loop has ZERO area\n");
    } else if (size < kLoopSmall) {
        log_info("*  Inner 2D loop has VERY small area\n");
    }
    if (size > *outer_size) log_info("*  Inner 2D loop has GREATER area than outer loop\n");
}

}  // namespace

// A null plane prints nothing and still gives 0, so the result does not tell whether anything was
// written.
int print_plane_details(const gco_plane* plane) {
    if (!plane) return 0;
    progress_line("  Plane coeffs = (%f, %f, %f, %f)\n", plane->a, plane->b, plane->c, plane->d);
    progress_line("  org  = (%f, %f, %f)\n", plane->org[0], plane->org[1], plane->org[2]);
    progress_line("  uvec = (%f, %f, %f)\n", plane->uvec[0], plane->uvec[1], plane->uvec[2]);
    progress_line("  vvec = (%f, %f, %f)\n", plane->vvec[0], plane->vvec[1], plane->vvec[2]);
    progress_line("\n");
    return 0;
}

int print_sphere_details(const gco_sphere* sphere) {
    if (!sphere) return 0;
    double y[3];
    // The sphere stores only its z and x axes; y is z cross x, which completes a right-handed
    // frame. For z = (0,0,1) and x = (1,0,0) it is (0,1,0). Parallel axes give a zero vector here.
    cross_product(sphere->centre_vector, sphere->reference_axis, y);
    normalise_vector_or_zero(y);
    const double* c = sphere->centre_point;
    const double* x = sphere->reference_axis;
    const double* z = sphere->centre_vector;
    progress_line("  radius = %f\n", sphere->radius);
    progress_line("  org    = (%f, %f, %f)\n", c[0], c[1], c[2]);
    progress_line("  xvec   = (%f, %f, %f)\n", x[0], x[1], x[2]);
    progress_line("  yvec   = (%f, %f, %f)\n", y[0], y[1], y[2]);
    progress_line("  zvec   = (%f, %f, %f)\n", z[0], z[1], z[2]);
    progress_line("\n");
    return 0;
}

// Resolves the face, fills one face_edge_report and passes it through the sections in turn. The
// order matters: the base surface section sets the degenerate sides and the extents section the
// surface range, both before the edge section receives the report.
void check_gco_face(gco_block* block, int32_t face_id, gco_face* face_object, int mode, double tol) {
    const gco_face* face = face_object;
    // A non-negative id decides alone: if its slot does not hold a face, the report is NULL even
    // when a face object was passed as well.
    if (face_id >= 0)
        face = type_at(block, face_id) == GCO_FACE ? static_cast<const gco_face*>(block->gco_data[face_id].entity)
                                                   : nullptr;
    if (!face) {
        log_info("%s", kTitle);
        log_info(" NULL \n");
        log_info("%s", kEnd);
        return;
    }
    // Only an exact 0 asks for the default; any other value is used as given.
    if (tol == 0.0) tol = run_unit_scale() == 1.0 ? 0.0025 : 0.0001;

    face_edge_report r;
    r.block = block;
    r.face = face;
    r.face_id = face_id >= 0 ? face_id : -1;
    r.mode = mode;
    r.tol = tol;
    r.surf = face->surfid;
    r.surface_type = type_at(block, face->surfid);
    r.surface_usable = r.surface_type != 0;

    // The domains within the per-use arrays; without the arrays the face has
    // no uses to read.
    std::vector<domain_span> domains;
    // All three arrays are needed before any use is read. The (u, v) curve array is not among them
    // and is tested where it is used.
    if (face->nedges && face->edgeptr && face->direction) {
        // The running sum has 64 bits so that the test against INT32_MAX cannot itself overflow;
        // the domains that would pass it are dropped.
        int64_t first = 0;
        for (int32_t d = 0; d < face->ndom; ++d) {
            // A negative count becomes 0 but the domain keeps its place, so positions in domains
            // still match the face's numbering. Counts 4, 0, 3 give the spans (0,4), (4,0), (4,3)
            // and a total of 7.
            const int32_t count = std::max<int32_t>(face->nedges[d], 0);
            if (first + count > INT32_MAX) break;
            domains.push_back({static_cast<int32_t>(first), count});
            first += count;
        }
        r.total_uses = static_cast<int32_t>(first);
    }

    print_context(block, face_id, face, tol);
    report_base_surface(&r);
    double box[4] = {0, 0, 0, 0};
    const bool box_found = report_extents(&r, box);

    std::vector<check_point> check_points;
    // Check points are attributes of a slot, so a face object given without an id has none to look
    // up.
    if (face_id >= 0) check_points = surface_check_points(block, face_id);
    if (!check_points.empty()) report_check_data(&r, check_points, box_found, box);

    const bool cylinder = r.surface_type == GCO_CYLINDER;
    scan_reversed_edges(&r, domains, cylinder);

    // For every use, the nearest use at or before it that has 3D geometry, so
    // that each domain finds the start of its 3D chain without a search.
    std::vector<int32_t> last_3d(static_cast<size_t>(r.total_uses), -1);
    // Each entry builds on the one before it, so one pass is enough: edge ids 5, 0, 0, 7 give 0,
    // 0, 0, 3. The test is for nonzero, not positive, so negative ids count as 3D geometry too.
    for (int32_t i = 0; i < r.total_uses; ++i)
        last_3d[i] = face->edgeptr[i] != 0 ? i : (i > 0 ? last_3d[i - 1] : -1);

    // Lives outside the loop because domain 0 sets it and each inner domain reads it.
    double outer_size = 0.0;
    for (size_t d = 0; d < domains.size(); ++d) {
        const domain_span& span = domains[d];
        if (cylinder)
            log_info("* Domain %d of Face based on CYLINDER\n", static_cast<int>(d));
        else
            log_info("Domain %d\n", static_cast<int>(d));
        report_loop_area(&r, span, d, cylinder, &outer_size);
        log_info("   face->nedges[%d] = %d\n", static_cast<int>(d), face->nedges[d]);
        // For an empty domain the second number is one below the first, for example 4 to 3.
        log_info("   Index range of edges in this domain: %d to %d\n", span.first, span.first + span.count - 1);
        // Both chain points are set to the end of the domain's last edge before the walk, so the
        // first edge is measured against the one that closes the loop and not against the previous
        // domain.
        if (span.count > 0) {
            const int32_t last = span.first + span.count - 1;
            double start[2], end[2];
            gco_pcurve* last_curve = face->curvelist ? face->curvelist[last] : nullptr;
            if (!last_curve) {
                log_info("   but face->curvelist[%d] = NULL\n", last);
            } else if (uv_ends(last_curve, start, end)) {
                r.chain_2d[0] = end[0];
                r.chain_2d[1] = end[1];
            }
            // With no 3D geometry back to the face's first use the 3D chain
            // keeps the point the previous domain left (at first the origin).
            if (last_3d[last] >= 0) face_use_3d_end(&r, last_3d[last], r.chain_3d);
        }
        // The edges must be taken in order, since each call leaves the chain points at the ends of
        // its own curves for the next one.
        for (int32_t k = 0; k < span.count; ++k) report_face_edge(&r, span.first + k, k);
    }

    // The points are listed in space first and then again as (u, v) pairs laid in the plane Z0, in
    // the same order, so the two lists can be matched line by line.
    if (mode == 4 && !check_points.empty()) {
        log_info("     %d 3D Surface Check Points :-\n", static_cast<int>(check_points.size()));
        for (const check_point& c : check_points) log_info("INS POI: X%f Y%f Z%f\n", c.p[0], c.p[1], c.p[2]);
        log_info("     Corresponding uv data points :-\n");
        for (const check_point& c : check_points) log_info("INS POI: X%f Y%f Z0\n", c.p[3], c.p[4]);
    }
    log_info("%s", kEnd);
}
