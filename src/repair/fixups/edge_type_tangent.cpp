// Edge fixes for tangent edges.
#include "repair/fixups/edge_type_tangent.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "conditioning/surface_to_psurface.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "geometry/pcurve_edit.h"
#include "geometry/psurface_knots.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/surface_trimming.h"
#include "geometry/surface_uv_range.h"
#include "repair/constraints/plane_psurface_classifiers.h"
#include "repair/fixups/edge_pass.h"
#include "repair/fixups/edge_refit_helpers.h"
#include "repair/fixups/plane_boundary_refits.h"
#include "repair/fixups/psurface_edge_onto_neighbour.h"

namespace {

bool side_form(int32_t form) { return form >= 1 && form <= 4; }
bool inside_form(int32_t form) { return form == 5 || form == 6; }
bool swept(int32_t type) { return type == GCO_TCYLINDER || type == GCO_SREVOLUTION; }

// Formats with a single %d may be used too: the surplus argument is ignored. Text beyond 95
// characters is cut off, not written past the buffer.
std::string format_words(const char* format, int32_t a, int32_t b) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Frees every (u, v) curve of the face's loops.
void free_face_edge_curves(gco_face* face) {
    // The curve list has one entry per edge use, loop after loop, so its length is the sum of the
    // loops' edge counts: loops of 4 and 2 edges give 6 entries. Negative counts add nothing.
    if (!face->curvelist || !face->nedges) return;
    int32_t uses = 0;
    for (int32_t d = 0; d < face->ndom; ++d) uses += face->nedges[d] > 0 ? face->nedges[d] : 0;
    for (int32_t i = 0; i < uses; ++i)
        if (face->curvelist[i]) free_pcurve(&face->curvelist[i]);
}

// Converts a swept surface to a psurface; the tcylinder's linear direction
// raised to degree 3 when elevate is set. Null when it cannot be converted.
gco_psurface* converted(gco_data* slots, int32_t surface, bool elevate) {
    gco_psurface* result = nullptr;
    if (const auto* tc = slot_object<gco_tcylinder>(slots, surface, GCO_TCYLINDER)) {
        if (tcylinder_to_psurface(tc, &result) != 0) return nullptr;
        gco_psurface* raised = nullptr;
        // When the elevation fails, the linear psurface is kept and returned; it is freed only
        // once the raised one exists.
        if (elevate && result && elevate_linear_psurface(result, 3, &raised) == 0 && raised) {
            free_psurface(&result);
            result = raised;
        }
    } else if (const auto* sr = slot_object<gco_srevolution>(slots, surface, GCO_SREVOLUTION)) {
        if (srevolution_to_psurface(sr, &result) != 0) return nullptr;
    }
    return result;
}

// The first face of the edge whose surface is `surface`, with its id.
gco_face* edge_face_on(gco_data* slots, int32_t edge_id, int32_t surface, int32_t* face_id) {
    const gco_edge* edge = slot_object<gco_edge>(slots, edge_id, GCO_EDGE);
    if (!edge) return nullptr;
    // At most two faces are looked at, even if the edge counts more. The id is written only on a
    // match, so callers preset it.
    for (int32_t i = 0; i < edge->nface && i < 2; ++i) {
        gco_face* face = slot_object<gco_face>(slots, edge->faceid[i], GCO_FACE);
        if (face && face->surfid == surface) {
            *face_id = edge->faceid[i];
            return face;
        }
    }
    return nullptr;
}

// Trims surface at its interior iso line h when that lies within 1 % of the
// face's box from one end; *form then becomes the side form. False when
// nothing changed.
bool trim_at_iso_line(gco_data* slots, int32_t edge_id, int32_t surface, double h, int32_t* form) {
    // Only forms 5 and 6 can turn into a side; a side form or any other is left alone, which lets
    // the caller offer both surfaces in turn.
    if (!inside_form(*form)) return false;
    int32_t face_id = -1;
    const gco_face* face = edge_face_on(slots, edge_id, surface, &face_id);
    double box[4], range[4] = {0, 0, 1, 1};
    if (!face || face_uv_bounds(face, box) != 0) return false;
    get_surface_uv_range(slots, surface, range);
    const bool u = *form == 5;
    // Box and range are ordered low u, low v, high u, high v. Closeness is judged by the face's
    // box, but the part kept reaches to the far end of the surface's own range, so the opposite
    // side is not cut back to the face.
    const double lo = u ? box[0] : box[1], hi = u ? box[2] : box[3];
    const double slo = u ? range[0] : range[1], shi = u ? range[2] : range[3];
    const int32_t direction = u ? 1 : 2;
    // For a face box of 0 to 2 in u the width is 0.02. An iso line at u = 0.015 with form 5 then
    // trims the surface to start at 0.015, and the form becomes 1; a line at 1.99 cuts the high
    // end and gives form 2.
    const double width = 0.01 * (hi - lo);
    if (std::fabs(h - lo) < width) {
        trim_surface_to_iso_value(slots, surface, direction, 1, h, shi);
        *form = u ? 1 : 3;
        return true;
    }
    // The low end was tested first.
    if (std::fabs(h - hi) < width) {
        trim_surface_to_iso_value(slots, surface, direction, 2, slo, h);
        *form = u ? 2 : 4;
        return true;
    }
    return false;
}

void trace_not_fixed(double tol, const edge_gap_row& row) {
    // One gap above the tolerance is enough for the trace; an edge already within tol on both
    // surfaces passes silently.
    if (fix_solid_debug > 0 && (row.gap_a > tol || row.gap_b > tol)) log_debug("psurface type0 edge not fixed\n");
}

}  // namespace

std::string edge_surface_words(const gco_data* slots, int32_t surface, int32_t form, const char* tail) {
    std::string words;
    switch (slot_entity_type(slots, surface)) {
        case GCO_PSURFACE: words = format_words("psurf %d form %d", surface, form); break;
        case GCO_TCYLINDER: words = format_words("tcyl %d form %d", surface, form); break;
        case GCO_SREVOLUTION: words = format_words("srev %d form %d", surface, form); break;
        case GCO_PLANE: words = format_words("plane %d", surface, 0); break;
        default:
            // For an unknown type the tail " " is replaced by a line break, so the words that
            // follow start on a new line; other tails are appended unchanged.
            return format_words("unknown %d", surface, 0) + (std::string(tail) == " " ? "\n" : tail);
    }
    return words + tail;
}

// This is the hub of the tangent fixes. fix_edge_type0_sur and fix_edge_type0_tsur change a
// surface and then call back here with the same edge. The recursion ends because each return has
// made progress: an interior form has become a side form, or a swept surface with a side form has
// become a psurface, which the next call hands to fix_edge_type0_psurf.
int fix_edge_type0(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                   int32_t vertex_count) {
    if (!slots) return -1;
    if (fix_solid_debug > 0)
        log_debug("fix_edge_type0 edge gco_id %d surfs %d %d forms %d, %d\n", row.edge, row.surface_a,
                  row.surface_b, row.form_a, row.form_b);
    const int32_t t1 = slot_entity_type(slots, row.surface_a), t2 = slot_entity_type(slots, row.surface_b);
    const int32_t f1 = row.form_a, f2 = row.form_b;
    if (t1 == GCO_PSURFACE) {
        if (side_form(f1))
            return fix_edge_type0_psurf(slots, tol, row.surface_a, f1, row.surface_b, f2, row, vertex_rows,
                                        vertex_count);
        // Surface and form are swapped together, so that the callee sees the psurface with the
        // side as its own and A as the neighbour.
        if (side_form(f2) && t2 == GCO_PSURFACE)
            return fix_edge_type0_psurf(slots, tol, row.surface_b, f2, row.surface_a, f1, row, vertex_rows,
                                        vertex_count);
        // The side belongs to B, which is no psurface here; it has to be converted before its
        // boundary can be moved.
        if (side_form(f2)) return fix_edge_type0_sur(slots, tol, row, vertex_rows, vertex_count);
        if (inside_form(f1) || inside_form(f2)) return fix_edge_type0_tsur(slots, tol, row, vertex_rows, vertex_count);
        trace_not_fixed(tol, row);
        // The result is 0 although nothing was changed: an edge on no side or iso line counts as
        // having nothing to do, and the trace alone reports a remaining gap.
        return 0;
    }
    if (t2 == GCO_PSURFACE) {
        if (side_form(f2))
            return fix_edge_type0_psurf(slots, tol, row.surface_b, f2, row.surface_a, f1, row, vertex_rows,
                                        vertex_count);
        if (side_form(f1)) return fix_edge_type0_sur(slots, tol, row, vertex_rows, vertex_count);
        if (inside_form(f1) || inside_form(f2)) return fix_edge_type0_tsur(slots, tol, row, vertex_rows, vertex_count);
        trace_not_fixed(tol, row);
        return 0;
    }
    // Form and type are tested on the same surface, as a side form on a surface that is not swept
    // offers nothing to convert.
    if ((side_form(f1) && swept(t1)) || (side_form(f2) && swept(t2)))
        return fix_edge_type0_sur(slots, tol, row, vertex_rows, vertex_count);
    if ((inside_form(f1) && swept(t1)) || (inside_form(f2) && swept(t2)))
        return fix_edge_type0_tsur(slots, tol, row, vertex_rows, vertex_count);
    if (fix_solid_debug > 0) {
        const gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
        const std::string text = format_words("type 0 required for curve %d on ", edge ? edge->curvid : 0, 0) +
                                 edge_surface_words(slots, row.surface_a, f1, " ") + "with " +
                                 edge_surface_words(slots, row.surface_b, f2, "\n");
        log_debug("%s", text.c_str());
    }
    // Pairs with no suitable form are reported in the trace and return 0, like the psurface cases
    // above.
    return 0;
}

int fix_edge_type0_psurf(gco_data* slots, double tol, int32_t psurface, int32_t form, int32_t other,
                         int32_t other_form, edge_gap_row row, const vertex_gap_row* vertex_rows,
                         int32_t vertex_count) {
    const int32_t type = slot_entity_type(slots, other);
    // Fetched once before any fix, for the traces alone; 0 when the edge slot holds no edge.
    const int32_t curve = [&] {
        const gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
        return edge ? edge->curvid : 0;
    }();
    // The fallback shared by several branches below: refit the psurface's side onto the neighbour.
    auto pspr = [&] {
        return fix_edge_pspr(slots, tol, psurface, form, other, row, vertex_rows, vertex_count, 0);
    };
    if (type == GCO_PLANE) return move_psurf_boundary_to_plane(slots, psurface, form, other, row);
    if (swept(type)) {
        const int status = pspr();
        if (fix_solid_debug > 0) {
            const char* name = type == GCO_TCYLINDER ? "tcyl" : "srev";
            if (status == 0)
                log_debug("psurf %d -> %s %d successful\n", psurface, name, other);
            else
                log_debug("psurf %d -> %s %d not successful curve %d\n", psurface, name, other, curve);
        }
        return status;
    }
    if (type != GCO_PSURFACE) {
        if (fix_solid_debug > 0) log_debug("unknown %d curve %d\n", other, curve);
        // A neighbour of a type not handled here leaves the edge as it is and reports no failure.
        return 0;
    }
    // The surfaces already meet within tol, so first only the edge curve is replaced by the
    // psurface's side curve. Whether that is enough is decided by the vertex distances, not by the
    // status of the replacement; if a vertex is too far off, the side itself is refitted.
    if (tol > row.surface_gap) {
        const int replaced = set_edge_curve_from_psurf_boundary(slots, psurface, form, row);
        if (fix_solid_debug > 0) {
            if (replaced == 0)
                log_debug("psurf edge curve %d fixed\n", curve);
            else
                log_debug("Failure to fix the psurf edge\n");
        }
        if (check_edge_vertex_distances(slots, row, vertex_rows, vertex_count, tol) == 0) return 0;
        return pspr();
    }
    const gco_psurface* p = slot_object<gco_psurface>(slots, psurface, GCO_PSURFACE);
    const gco_psurface* q = slot_object<gco_psurface>(slots, other, GCO_PSURFACE);
    // The distance 0.01 is divided by the unit scale, which converts it to the block's units: at a
    // scale of 10 it becomes 0.001. Only the answer 1 counts as a match.
    if (p && q && match_psurf_psurf(p, q, form, other_form, 0.01 / run_unit_scale()) == 1) {
        // The order of the arguments decides which surface gives way: psurface keeps its boundary
        // and other takes it over. The edge curve is set afterwards, from the boundary both then
        // share.
        int status = unify_psurf_boundaries(slots, psurface, form, other, other_form);
        if (status == 0) status = set_edge_curve_from_psurf_boundary(slots, psurface, form, row);
        if (fix_solid_debug > 0) {
            if (status == 0)
                log_debug("edge matched psurfs %d, %d fixed, curve %d\n", psurface, other, curve);
            else
                log_debug("edge matched psurfs %d, %d not fixed, curve %d\n", psurface, other, curve);
        }
        // With the vertices in place the status of the unification is the result, so a failure
        // there is still reported; otherwise the refit has the last word.
        if (check_edge_vertex_distances(slots, row, vertex_rows, vertex_count, tol) == 0) return status;
        return pspr();
    }
    return pspr();
}

int fix_edge_type0_sur(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                       int32_t vertex_count) {
    if (!slots) return -1;
    if (fix_solid_debug > 0)
        log_debug("fix_edge_type0_sur edge gco_id %d forms %d, %d\n", row.edge, row.form_a, row.form_b);
    int32_t target = -1;
    gco_psurface* psurface = nullptr;
    if (side_form(row.form_a)) {
        // Form A is tried first. A null from the conversion, for instance because a side form sits
        // on a plane, leaves target unset and gives B its turn.
        psurface = converted(slots, row.surface_a, true);
        if (psurface) target = row.surface_a;
    }
    if (!psurface && side_form(row.form_b)) {
        psurface = converted(slots, row.surface_b, false);
        if (psurface) target = row.surface_b;
    }
    if (!psurface) return -1;
    // On success the slot takes over the psurface; on failure it is still owned here and must be
    // freed. The slot number does not change, so the surface numbers in the row stay usable.
    if (replace_gco_entity(slots, target, GCO_PSURFACE, psurface) != 0) {
        free_psurface(&psurface);
        return -1;
    }
    int32_t face_id = -1;
    gco_face* face = edge_face_on(slots, row.edge, target, &face_id);
    // The face's (u, v) curves were made in the parameters of the replaced surface and would not
    // fit the new one, so they are freed first and then generated again. A face whose list is
    // missing or has no first curve is left without them.
    if (face && face->curvelist && face->curvelist[0]) {
        free_face_edge_curves(face);
        if (generate_face_edge_data(slots, face_id) != 0) return -1;
    }
    // The row goes back with its forms unchanged, which requires that a side form names the same
    // side of the surface after the conversion.
    return fix_edge_type0(slots, tol, row, vertex_rows, vertex_count);
}

int fix_edge_type0_tsur(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                        int32_t vertex_count) {
    if (!slots) return -1;
    if (fix_solid_debug > 0)
        log_debug("fix_edge_type0_tsur edge gco_id %d forms %d, %d\n", row.edge, row.form_a, row.form_b);
    // A successful trim rewrites the form in this function's own copy of the row, so the next call
    // sees a side form while the caller's row stays as it was.
    if (trim_at_iso_line(slots, row.edge, row.surface_a, row.iso_a, &row.form_a))
        return fix_edge_type0(slots, tol, row, vertex_rows, vertex_count);
    if (trim_at_iso_line(slots, row.edge, row.surface_b, row.iso_b, &row.form_b))
        return fix_edge_type0(slots, tol, row, vertex_rows, vertex_count);
    // Neither iso line lies close enough to an end of its face's box, so no surface has been
    // trimmed.
    return -1;
}

int elevate_linear_psurface(const gco_psurface* surface, int32_t m, gco_psurface** result) {
    if (!result) return -1;
    *result = nullptr;
    if (!surface || m < 1 || !psurface_net_ok(surface)) return -1;
    // One linear direction is enough. A direction of higher degree is copied as it is, and when
    // both are linear both are raised to m.
    if (surface->udegree != 1 && surface->vdegree != 1) return -1;
    psurface_knot_view view;
    if (psurface_knot_view_init(surface, false, &view) != 0) return -1;
    const bool raise_u = surface->udegree == 1, raise_v = surface->vdegree == 1;
    const int32_t nu = surface->ncols, nv = surface->nrows;
    // Each span of a raised direction gets m steps and neighbouring spans share a point: with m =
    // 3, 2 points become 4 and 3 points become 7. The product is formed in 64 bits so that it
    // cannot wrap before it is compared with the limit.
    const int64_t mu = raise_u ? int64_t{m} * (nu - 1) + 1 : nu;
    const int64_t mv = raise_v ? int64_t{m} * (nv - 1) + 1 : nv;
    if (mu > 32767 || mv > 32767 || int64_t{m} > 32767) return -1;
    // Along a raised direction old point i lands on m i, with the m - 1
    // points between it and the next on the straight span.
    auto blend = [m](const double* P, const double* Q, int32_t k, double* out) {
        // k counts the steps from P towards Q, and k = 0 gives P itself. With m = 3 and
        // coordinates 0 and 6, the steps 0, 1, 2 give 0, 2, 4; the 6 comes from the next span or
        // the closing point.
        for (int c = 0; c < 4; ++c) out[c] = ((m - k) * P[c] + k * Q[c]) / m;
    };
    // Raise u in every old row first, then v between the new rows.
    std::vector<double> rows_u(static_cast<size_t>(mu * nv * 4));
    for (int32_t r = 0; r < nv; ++r) {
        const double* row = surface->rows[r];
        double* out = &rows_u[static_cast<size_t>(r * mu * 4)];
        // Without raising, mu equals nu, so the old row fills the new one exactly.
        if (!raise_u) {
            for (int32_t i = 0; i < 4 * nu; ++i) out[i] = row[i];
            continue;
        }
        for (int32_t i = 0; i + 1 < nu; ++i)
            for (int32_t k = 0; k < m; ++k) blend(row + 4 * i, row + 4 * (i + 1), k, out + 4 * (i * m + k));
        // The spans write only their start and inner points, so the last point of the row has to
        // be added here.
        for (int c = 0; c < 4; ++c) out[4 * (mu - 1) + c] = row[4 * (nu - 1) + c];
    }
    std::vector<double> net(static_cast<size_t>(mu * mv * 4));
    for (int32_t r = 0; r < nv; ++r) {
        const double* P = &rows_u[static_cast<size_t>(r * mu * 4)];
        // Old row r lands on new row m r: with m = 3, rows 0 and 1 go to 0 and 3, and the loop
        // below fills rows 1 and 2 between them.
        const int64_t at = raise_v ? int64_t{r} * m : r;
        for (int64_t i = 0; i < 4 * mu; ++i) net[static_cast<size_t>(at * mu * 4 + i)] = P[i];
        // The last old row has no successor to blend with; leaving here keeps Q from reading past
        // the end of rows_u.
        if (!raise_v || r + 1 == nv) continue;
        const double* Q = &rows_u[static_cast<size_t>((r + 1) * mu * 4)];
        for (int32_t k = 1; k < m; ++k)
            for (int64_t i = 0; i < mu; ++i)
                blend(P + 4 * i, Q + 4 * i, k, &net[static_cast<size_t>(((at + k) * mu + i) * 4)]);
    }
    // Repeating each knot m times gives the count the new degree needs. A linear direction with n
    // points has n knots; the raised one has m(n - 1) + 1 points and so m n knots. For m = 3 the
    // knots 0, 1 become 0, 0, 0, 1, 1, 1. Inner knots keep multiplicity m, which preserves the
    // corners of the old polygon.
    auto knots_of = [m](const double* k, int32_t n, bool raise) {
        std::vector<double> out;
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < (raise ? m : 1); ++j) out.push_back(k[i]);
        return out;
    };
    const std::vector<double> uk = knots_of(view.u, view.nu, raise_u), vk = knots_of(view.v, view.nv, raise_v);
    // The net was built from points relative to this origin, so it is passed on unchanged. A
    // raised direction loses its uniform flag, because its knots now repeat.
    const double* origin = surface->origin;
    *result = create_psurface(802, raise_u ? m : surface->udegree, raise_v ? m : surface->vdegree,
                              static_cast<int>(mu), static_cast<int>(mv), net.data(), surface->spare, uk.data(),
                              vk.data(), origin, raise_u ? 0 : surface->uniform_u, raise_v ? 0 : surface->uniform_v,
                              surface->rational, surface->uclosed, surface->vclosed, surface->iges_type,
                              surface->planar);
    return *result ? 0 : -1;
}

int trim_surface_to_iso_value(gco_data* slots, int32_t surface, int32_t direction, int32_t end, double low,
                              double high) {
    // Any other direction is accepted as nothing to trim.
    if (direction != 1 && direction != 2) return 0;
    auto trim = [&](double a, double b) {
        return direction == 1 ? trim_surface_u_by_type(slots, surface, a, b)
                              : trim_surface_v_by_type(slots, surface, a, b);
    };
    if (const auto* ps = slot_object<gco_psurface>(slots, surface, GCO_PSURFACE)) {
        // end tells which limit is the new cut: 1 for low, anything else for high. Only that one
        // is compared with the knots.
        double knot = end == 1 ? low : high;
        if (snap_to_psurface_knot(ps, &knot, direction, 0.001) == 1) {
            int status = 0;
            // A cut just short of a knot would leave a sliver of a span, so the surface is first
            // cut at the knot itself. With knots 0, 1, 2 and a low limit of 0.9995, it is trimmed
            // to 1 to 2 first. A knot outside the kept range leaves no sliver and needs no extra
            // cut.
            if (end == 1 && knot > low) status = trim(knot, high);
            if (end != 1 && knot < high) status = trim(low, knot);
            if (status != 0) return status;
        }
    }
    // The last trim asks for the caller's exact limits, whether or not a knot was cut at first, so
    // the boundary ends up at the iso value and not at the knot.
    return trim(low, high);
}

int snap_to_psurface_knot(const gco_psurface* surface, double* param, int32_t direction, double fraction) {
    if (!surface || !param) return 0;
    psurface_knot_view view;
    if (psurface_knot_view_init(surface, false, &view) != 0) return 0;
    const bool u = direction == 1;
    int32_t count = 0;
    double* k = nullptr;
    // Repeated knots are reduced to distinct values, so that the differences below are real span
    // lengths. The array is allocated by the call and freed at the end.
    compress_parameter_values(u ? view.u : view.v, u ? view.nu : view.nv, u ? surface->udegree : surface->vdegree,
                              &count, &k);
    int snapped = 0;
    const double p = *param;
    if (k && count >= 2) {
        // The first knot has no span before it, so the first span measures both sides, and a value
        // slightly below the range snaps too.
        if (std::fabs(p - k[0]) < fraction * (k[1] - k[0])) {
            *param = k[0];
            snapped = 1;
        }
        for (int32_t i = 1; !snapped && i < count; ++i) {
            // Nearness is relative to the span the value lies in: the one before the knot when
            // approaching from below, the one after it from above. With knots 0, 1, 3 and fraction
            // 0.001, 1.0015 snaps to 1 (0.0015 < 0.002), but 0.9985 does not (0.0015 > 0.001). A
            // value above the last knot has no span after it and is left alone.
            if ((k[i] >= p && k[i] - p < fraction * (k[i] - k[i - 1])) ||
                (i + 1 < count && k[i] < p && p - k[i] < fraction * (k[i + 1] - k[i]))) {
                *param = k[i];
                snapped = 1;
            }
        }
    }
    std::free(k);
    // On 0 the parameter still has the value the caller passed in.
    return snapped;
}
