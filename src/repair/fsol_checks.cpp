// Checks of a facetted solid before it is read as a mesh (see fsol_checks.h).
#include "repair/fsol_checks.h"

#include <cmath>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/facetted_solids.h"

int32_t fsol_position_count(const gco_data& slot) {
    if (!slot.header || slot.header->entity_type != GCO_FSOL || !slot.entity) return -1;
    const fsol* solid = static_cast<const fsol*>(slot.entity);
    if (solid->npts < 0) return -1;
    // A slot of 36 stored points thus gives 36, 18 or 12 positions for kinds 0, 1 and 2. The
    // division rounds down, so an odd remainder is left out of the position range.
    const int kind = check_cgr_texture_attributes(slot);
    if (kind == 1) return solid->npts / 2;
    if (kind == 2) return solid->npts / 3;
    return solid->npts;
}

// Tests run from the outside in: counts, arrays, positions, then each facet's normal and loops.
// Each stage relies on the earlier ones, since the counts bound the indexing that follows. The
// first fault ends the check.
int check_fsol_mesh(const fsol* solid, int32_t npositions) {
    if (!solid) {
        log_error("Error - no facetted solid\n");
        return -1;
    }
    if (solid->npts < 0 || solid->nfac < 0 || npositions < 0 || npositions > solid->npts) {
        log_error("Error - facetted solid counts %d points %d facets are not valid\n", solid->npts, solid->nfac);
        return -1;
    }
    if (solid->nfac == 0 || !solid->facets) {
        log_error("Error - facetted solid has no facets\n");
        return -1;
    }
    if (npositions > 0 && !solid->points) {
        log_error("Error - facetted solid of %d points has no point array\n", npositions);
        return -1;
    }
    for (int32_t p = 0; p < npositions; ++p) {
        const double* x = solid->points[p];
        if (!std::isfinite(x[0]) || !std::isfinite(x[1]) || !std::isfinite(x[2])) {
            log_error("Error - facetted solid point %d is not a finite position\n", p);
            return -1;
        }
    }
    int64_t total = 0;
    for (int32_t f = 0; f < solid->nfac; ++f) {
        const fsol_facet& facet = solid->facets[f];
        const double* n = facet.normal;
        const double n2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        // The comparison is negated so that a NaN also fails. The isfinite test catches an
        // infinite length. The limit on the square corresponds to a length of about 0.00316.
        if (!(n2 >= 1e-5) || !std::isfinite(n2)) {
            log_error("Error - Facet normal too small: facet %d\n", f);
            return -1;
        }
        if (facet.npoly < 1 || !facet.polys) {
            log_error("Error - facet %d has %d loops, expected at least 1\n", f, facet.npoly);
            return -1;
        }
        const int32_t* loop = facet.polys;
        for (int32_t l = 0; l < facet.npoly; ++l) {
            const int32_t k = loop[0];
            if (k < 3) {
                log_error("Error - facet %d loop %d has %d points, expected at least 3\n", f, l, k);
                return -1;
            }
            for (int32_t j = 1; j <= k; ++j) {
                // With npositions 0 every index fails here, so a solid without points cannot pass.
                if (loop[j] < 0 || loop[j] >= npositions) {
                    log_error("Error - facet %d loop %d names point %d outside 0 to %d\n", f, l, loop[j],
                              npositions - 1);
                    return -1;
                }
            }
            total += k;
            // This test must stay ahead of the pointer step below: it stops a count of INT32_MAX
            // before k + 1 would overflow. The sum itself is 64-bit.
            if (total >= INT32_MAX) {
                log_error("Error - facetted solid has more than %d loop points\n", INT32_MAX - 1);
                return -1;
            }
            loop += k + 1;
        }
    }
    return 0;
}

int64_t fsol_closing_repeats(const fsol* solid) {
    int64_t n = 0;
    if (!solid || !solid->facets) return 0;
    for (int32_t f = 0; f < solid->nfac; ++f) {
        const fsol_facet& facet = solid->facets[f];
        const int32_t* loop = facet.polys;
        for (int32_t l = 0; loop && l < facet.npoly; ++l) {
            const int32_t k = loop[0];
            // massage_fsol drops repeats before check_fsol_mesh has run, so a negative count is
            // possible here and would move the pointer backwards.
            if (k < 0) break;
            if (k >= 2 && loop[k] == loop[1]) ++n;
            loop += k + 1;
        }
    }
    return n;
}

// Compacts each list in place, which works because the write position never passes the read
// position. The list 4,1,2,3,1,3,5,6,7 becomes 3,1,2,3,3,5,6,7: after the first loop from is 5 and
// to is 4. One repeat at most is dropped per loop, and npoly stays the same.
int64_t drop_fsol_closing_repeats(fsol* solid) {
    int64_t n = 0;
    if (!solid || !solid->facets) return 0;
    for (int32_t f = 0; f < solid->nfac; ++f) {
        fsol_facet& facet = solid->facets[f];
        if (!facet.polys) continue;
        // Read position and write position over the list.
        int32_t* list = facet.polys;
        int64_t from = 0, to = 0;
        for (int32_t l = 0; l < facet.npoly; ++l) {
            const int32_t k = list[from];
            if (k < 0) break;
            // At least two points are needed, otherwise a one-point loop would count as repeating
            // itself.
            const bool repeat = k >= 2 && list[from + k] == list[from + 1];
            const int32_t kept = repeat ? k - 1 : k;
            list[to] = kept;
            for (int32_t j = 1; j <= kept; ++j) list[to + j] = list[from + j];
            from += k + 1;
            to += kept + 1;
            n += repeat;
        }
    }
    return n;
}
