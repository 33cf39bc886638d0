// Surface facet check (see surface_facet_check.h).
#include "catia4/brep/surface_facet_check.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/brep_readers.h"
#include "facet/face_facetting.h"
#include "geometry/face_topology.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "geometry/surface_inversion.h"

namespace {

constexpr double kSmallest = 1e-5;        // facet tolerances below are not used
constexpr double kMoveToFoot = 1e-6;      // a sample farther from the surface takes its foot
// Handed to the surface projection as its tolerance.
constexpr double kProjectionTol = 1e-4;

bool tol_read = false;                    // the option's value taken
double facet_tol = -1.0;
std::FILE* check_file = nullptr;

bool debug_on() { return std::getenv("KWL_DEBUG") != nullptr; }

// A decimal number of the text, 0 when it is none (as atof).
double env_number(const char* text) {
    // Text after the number is ignored: "0.02mm" gives 0.02, while "abc" gives 0 and is then
    // refused as too small.
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    return end == text ? 0.0 : v;
}

// Runs at the start of each face check, but a tolerance that has reached 1e-5 or more returns
// early, so the option and the environment are not consulted again. A usable option wins over
// KWL_SURF_FACET_TOL.
void settle_facet_tol() {
    if (!tol_read) {
        // An option of 0 or less becomes -1, which lies below the smallest value and so leads on
        // to the environment variable or the default.
        facet_tol = run_options.soltol > 0.0 ? run_options.soltol : -1.0;
        tol_read = true;
    }
    if (facet_tol >= kSmallest) return;
    if (facet_tol - kSmallest < 0.0) {
        log_info("<INFO> - facet tol %f too small, using default '0.01/units'\n", facet_tol);
        facet_tol = -1.0;
    }
    // The default is divided by the unit scale to express it in model units: a scale of 10 gives
    // 0.001.
    const double fallback = 0.01 / brep_unit_scale();
    if (const char* env = std::getenv("KWL_SURF_FACET_TOL")) {
        const double supplied = env_number(env);
        facet_tol = supplied;
        // Written as a negated comparison so that a NaN, which strtod accepts as text, is refused
        // too.
        if (!(supplied >= kSmallest)) {
            facet_tol = fallback;
            log_info("<INFO> - Error - facet tol supplied %f too small, using default '0.01/units' = %f\n", supplied,
                     facet_tol);
        }
    } else {
        facet_tol = fallback;
    }
    log_info("<SURF_CHCK> - Facetting tol set to '%f'\n", facet_tol);
    log_info("<SURF_CHCK>      - can be set with command-line arg 'facet_tol'\n");
    log_info("<SURF_CHCK>      -   or, env variable 'KWL_SURF_FACET_TOL'\n");
}

void open_check_file() {
    // An open file is kept, so the faces checked in turn write one after another into it. After a
    // close the next check opens the name again, and "wb" starts it empty.
    if (check_file != nullptr) return;
    const char* name = run_options.surf_check_file;
    if (name == nullptr || name[0] == '\0') return;
    check_file = std::fopen(name, "wb");   // not reported when it cannot be opened
}

// The type test guards the cast; a slot that holds no face gives null, which both check routines
// handle.
const gco_face* face_object(gco_data* slots, int32_t id) {
    return slot_entity_type(slots, id) == GCO_FACE ? static_cast<const gco_face*>(slots[id].entity) : nullptr;
}

}  // namespace

double surface_check_facet_tol() { return facet_tol; }

void close_surface_check_file() {
    if (check_file != nullptr) std::fclose(check_file);
    check_file = nullptr;
}

int surf_check_face(int32_t model, gco_data* slots, int32_t face) {
    // Settled before the facetting, because facet_face is given no tolerance as an argument.
    settle_facet_tol();
    const gco_face* f = face_object(slots, face);
    const int32_t solid = f != nullptr ? f->solid : 0;
    // Zeroed so that the tests and the release below see an empty set when the slot is not a face
    // and facet_face is never called.
    facet_set facets{};
    if (debug_on())
        log_info("<SURF_CHCK> - solid %d face gco_id %d miptr %d\n", solid, face, f != nullptr ? slots[face].he_id : 0);
    // A failure is only logged. Unless facets were still delivered, the function then returns 0.
    if (f == nullptr || facet_face(slots, face, &facets) != 0)
        log_info("<SURF_CHCK> - Error in processing face %d of solid %d\n", face, solid);
    open_check_file();
    int result = 0;
    if (facets.num_facets > 0 && facets.facets != nullptr) {
        // The face's tag, or a fixed line when it has none, heads its samples in the file. It is
        // written before sampling, so it appears even if no projection succeeds.
        if (check_file != nullptr) {
            char tag[256];
            if (get_tag_attribute(slots, face, tag, sizeof tag) == 0) std::fprintf(check_file, "%s\n", tag);
            else std::fprintf(check_file, "No *FACE ident\n");
        }
        if (debug_on())
            log_info("<SURF_CHCK> - face %d fsol points total %d   facets total %d\n", 0, facets.num_points,
                     facets.num_facets);
        result = surf_check_points(model, slots, face, &facets);
    }
    free_face_facets(&facets);
    return result;
}

int surf_check_points(int32_t, gco_data* slots, int32_t face, const facet_set* facets) {
    const gco_face* f = face_object(slots, face);
    if (f == nullptr || facets == nullptr || facets->facets == nullptr || facets->points == nullptr) return 0;
    const bool debug = debug_on();
    if (debug) {
        double box[4] = {0, 0, 0, 0};
        face_uv_bounds(f, box);
        log_info("UV extents from gco = %f %f %f %f\n", box[0], box[2], box[1], box[3]);
    }
    const int32_t total = facets->num_facets;
    int32_t n = total;
    // Text without digits gives 0 and so samples nothing; a bound above the facet count leaves the
    // count as it is.
    if (const char* env = std::getenv("KWL_MAX_FACETS")) {
        const long cap = std::strtol(env, nullptr, 10);
        // A bound below 1 samples nothing.
        if (cap < n) n = cap < 0 ? 0 : static_cast<int32_t>(cap);
    }
    std::vector<int32_t> work;
    try {
        work.resize(static_cast<size_t>(n) * 4);
    } catch (const std::bad_alloc&) {
        log_error("<MALLOC ERR> - facet point processing failed\n");
        return -1;
    }
    if (debug) log_info("No. of facets = %d\n", n);
    int result = 0;
    for (int32_t j = 0; j < n; ++j) {
        // Spreads n samples evenly over the facets: 100 facets and n = 4 take 0, 25, 50 and 75.
        // The product is formed in 64 bits because j * total can exceed 32, and k stays below
        // total because j is below n.
        const int32_t k = static_cast<int32_t>(static_cast<int64_t>(j) * total / n);
        const facet_record& r = facets->facets[k];
        // The facet's list: its point count, then the indices of its points.
        if (r.vertices == nullptr || r.vertices[0] < 3) continue;
        double P[3] = {0, 0, 0};
        bool usable = true;
        // Only the first three points count, even for a facet with more. Points (0,0,0), (3,0,0)
        // and (0,3,0) give the centre (1,1,0).
        for (int i = 1; i <= 3; ++i) {
            const int32_t p = r.vertices[i];
            // An index outside the point array drops the whole facet, since a centre from fewer
            // points would be wrong.
            if (p < 0 || p >= facets->num_points) {
                usable = false;
                break;
            }
            for (int a = 0; a < 3; ++a) P[a] += facets->points[3 * p + a] / 3.0;
        }
        if (!usable) continue;
        if (debug) {
            log_info("Facet id '%d'\n", k);
            log_info("   Pt ids '%d %d %d'\n", r.vertices[1], r.vertices[2], r.vertices[3]);
            log_info("<SURF_CHCK> - Median Facet Pt = %f %f %f\n", P[0], P[1], P[2]);
        }
        double record[9] = {0}, uv[2] = {0, 0};
        // Overwritten by each facet that gets this far, so the function returns the last
        // projection's result, whatever the earlier ones gave.
        result = project_point_to_gco_surface(P, slots, f->surfid, kProjectionTol, 0, 0, record, uv);
        if (result != 0) continue;   // a failed projection stores no sample
        // The first three values of the record are the foot of P on the surface.
        const double* Q = record;
        const double d2 = (P[0] - Q[0]) * (P[0] - Q[0]) + (P[1] - Q[1]) * (P[1] - Q[1]) + (P[2] - Q[2]) * (P[2] - Q[2]);
        if (debug) {
            log_info("<SURF_CHCK> - Dist from gco = %f\n", std::sqrt(d2));
            log_info("<SURF_CHCK> - Pt on surf from gco = %f %f %f\n", Q[0], Q[1], Q[2]);
            log_info("<SURF_CHCK> - UV on surf from gco = %f %f\n", uv[0], uv[1]);
        }
        double sample[3] = {P[0], P[1], P[2]};
        // Compares squares, so the limit is squared as well. A centre 5e-7 from the surface is
        // stored as it is, one 1e-3 away is replaced by its foot; uv belongs to the foot in both
        // cases.
        if (d2 > kMoveToFoot * kMoveToFoot)
            for (int a = 0; a < 3; ++a) sample[a] = Q[a];
        set_facet_point_attribute(slots, face, sample, uv);
        if (check_file != nullptr) std::fprintf(check_file, "%g %g %g\n", sample[0], sample[1], sample[2]);
    }
    return result;
}
