// The (u, v) box of one domain of a face (see face_domain_box.h).
#include "geometry/face_domain_box.h"

#include <algorithm>
#include <cmath>

#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/pcurve_eval.h"

// Sums the loop sizes before domain d to find its first entry in the flat curve list, then grows
// one box over the points of its curves. The box is copied out only at the end, so a failure
// leaves the caller's array as it was.
int face_domain_uv_box(const gco_face* face, int32_t d, double box[4]) {
    if (face == nullptr || box == nullptr || face->nedges == nullptr || face->curvelist == nullptr || d < 0 ||
        d >= face->ndom)
        return -1;
    int32_t first = 0;
    for (int32_t k = 0; k < d; ++k) first += std::max(face->nedges[k], 0);
    double b[4] = {0, 0, 0, 0};
    bool any = false;
    auto add = [&](double u, double v) {
        if (!std::isfinite(u) || !std::isfinite(v)) return;
        // The first point sets both corners; growing from the zeros would pull (0, 0) into the
        // box.
        if (!any) {
            b[0] = b[2] = u;
            b[1] = b[3] = v;
            any = true;
        }
        b[0] = std::min(b[0], u);
        b[2] = std::max(b[2], u);
        b[1] = std::min(b[1], v);
        b[3] = std::max(b[3], v);
    };
    for (int32_t i = first; i < first + std::max(face->nedges[d], 0); ++i) {
        const gco_pcurve* c = face->curvelist[i];
        if (c == nullptr || c->points == nullptr) continue;
        if (c->rational > 0) {
            for (int k = 0; k <= 10; ++k) {
                const double t = k / 10.0;
                double p[3];
                if (eval_pcurve(c, 1, &t, 1, p) != 0) return -1;
                add(p[0], p[1]);
            }
        } else {
            // A curve without weights stays within the hull of its control points, so this box
            // encloses it but may be larger.
            for (int32_t j = 0; j < c->npoints; ++j) add(c->points[4 * j] + c->origin[0], c->points[4 * j + 1] + c->origin[1]);
        }
    }
    if (!any) return -1;
    std::copy(b, b + 4, box);
    return 0;
}
