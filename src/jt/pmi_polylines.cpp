// Stroked PMI polylines, polygons and glyph sets (see pmi_polylines.h).
//
// Sections: limits and sampling; the buffers of one entity; the graphic
// writers; the pass order and the output.
#include "jt/pmi_polylines.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/pcurve.h"
#include "parasolid/ps_attributes.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_pmi.h"

int32_t stroked_pmi_jt_version_code = 0;

// --------------------------------------------------- limits and sampling ---

long pmi_float_limit() {
    // The limit counts floats, three to a vertex: 98301 leaves room for 32767 vertices and 21000
    // for 7000. The large value still lies below the int maximum of 2147483647, which matters
    // because starts and counts are kept as int.
    if (stroked_pmi_jt_version_code >= 19) return 2100000000L;
    return run_options.pmi_polygons ? 21000L : 98301L;
}

// Turns an arc into angles from start to end and, if asked, into points in the arc's own plane,
// two doubles each. Either output may be null; write_arc asks for points only. The result is the
// number of samples, 0 for an arc that cannot be drawn.
int sample_graphic_arc(const dim2_arc& arc, std::vector<double>* angles, std::vector<double>* points) {
    if (angles) angles->clear();
    if (points) points->clear();
    const double two_pi = 2.0 * M_PI;
    double a0 = arc.start_angle, a1 = arc.end_angle;
    const double r = arc.radius;
    if (!std::isfinite(a0) || !std::isfinite(a1) || !std::isfinite(r) || !(r > 0.0)) return 0;
    // The angles are shifted by full turns until the end does not lie before the start. From -90
    // to 90 degrees becomes 270 to 450, still a half turn.
    if (a0 < 0.0) {
        a0 += two_pi;
        if (a1 < a0) a1 += two_pi;
    }
    // An end at or below zero moves up one turn: 270 to 0 degrees becomes 270 to 360.
    if (a1 <= 0.0) {
        a1 += two_pi;
        if (a1 > a0 + two_pi) a0 += two_pi;
    }
    // An arc runs in the direction of growing angle, so an end before the start means passing
    // zero: 3 to 1 radians is drawn from 3 to about 7.28.
    if (a1 < a0) a1 += two_pi;
    // The step shrinks as the scaled radius grows. At a scaled radius of 10 it is atan(0.1), about
    // 0.0997; a quarter turn of 1.5708 then has 15 full steps, giving 16 samples plus the end, 17
    // in all.
    double step = std::atan(1.0 / (run_unit_scale() * r));
    const double span = std::fabs(a1 - a0);
    // A step of zero or NaN would make the count infinite or NaN, and converting that to int is
    // undefined.
    if (!(step > 0.0) || !std::isfinite(span)) return 0;
    double count = std::floor(span / step);
    // The step is widened along with the cut, so the samples still cover the whole arc, only more
    // coarsely.
    if (count > PMI_ARC_MAX_SAMPLES - 1) {
        count = PMI_ARC_MAX_SAMPLES - 1;
        step = span / count;
    }
    std::vector<double> local;
    // The points are computed from the angles, so a local list stands in when the caller does not
    // want them.
    std::vector<double>& a = angles ? *angles : local;
    const int n = static_cast<int>(count);
    if (n <= 0) {
        // Shorter than one step: the chord from end to end.
        if (!(a1 > a0)) return 0;
        a.push_back(a0);
        a.push_back(a1);
    } else {
        for (int k = 0; k <= n; ++k) {
            const double t = a0 + k * step;
            // Rounding in a0 + k * step can put the last sample just past the end; it is dropped,
            // and the line after the loop adds the exact end.
            if (t > a1) break;
            a.push_back(t);
        }
        if (a.back() < a1) a.push_back(a1);
    }
    if (points) {
        points->reserve(2 * a.size());
        for (double t : a) {
            points->push_back(arc.origin.x + r * std::cos(t));
            points->push_back(arc.origin.y + r * std::sin(t));
        }
    }
    return static_cast<int>(a.size());
}

// Returns the number of points; with points null it only counts.
int get_graphic_pcurve_points(const gco_pcurve* curve, std::vector<double>* points) {
    if (points) points->clear();
    if (!curve || !curve->points || curve->npoints <= 0) return 0;
    if (points) {
        points->reserve(3 * static_cast<size_t>(curve->npoints));
        // The curve stores four numbers to a point. The first three are read and shifted by the
        // curve's origin, the fourth is left out.
        for (int i = 0; i < curve->npoints; ++i)
            for (int k = 0; k < 3; ++k) points->push_back(curve->points[4 * i + k] + curve->origin[k]);
    }
    return curve->npoints;
}

// ------------------------------------------------ the buffers of one entity ---

namespace {

// The pass order of graphic types.
constexpr int kPassTypes[15] = {2, 1, 0, 10, 9, 11, 13, -1, 3, 12, 7, 8, 6, 5, 4};
constexpr int kRenderTextType = 12;
// Most points one fsol loop may claim; a larger count is taken as damage.
constexpr int kMostLoopPoints = 1000000;

// Everything for one entity is collected here first, because the toolkit calls at the end take
// whole arrays. The two start lists lack their closing entry until write_polylines and
// write_polygons add it.
struct StrokeBuffers {
    std::vector<float> vertices;        // polyline vertices, 3 floats each
    std::vector<int> starts;            // first vertex of each polyline
    // A position in starts, not a vertex number; -1 while no render text has been begun.
    int render_start = -1;              // position in starts of the first render-text polyline
    std::vector<float> polygon_points;  // polygon vertices, 3 floats each
    std::vector<int> polygon_indices;   // vertex indices of the facets
    std::vector<int> polygon_starts;    // first index of each facet
    std::vector<JtkPMIPolygonGlyph*> glyphs;  // glyphs made, in order
    // Joining of touching lines.
    double last_end[3] = {0, 0, 0};     // end of the last line written
    // write_arc and write_pcurve clear this. write_fsol leaves it alone, since facets go to other
    // buffers and do not interrupt the polyline.
    bool line_open = false;             // the last thing written was a line
};

// Lives for one call of put_stroked_pmi_geometry, so the buffers start empty for each entity.
// block and frame are borrowed from the caller.
struct StrokeContext {
    gco_block* block;
    int gco_id;
    const PmiStrokeFrame* frame;
    StrokeBuffers buffers;
    long limit;
    int pass_type;                      // type of the pass being written
};

// Takes plane coordinates into model space: origin (10,0,0) with x and y along the axes turns
// (2,3) into (12,3,0). The axes are used as given, without normalising them.
void map_planar(const PmiStrokeFrame& f, double u, double v, double* out) {
    for (int k = 0; k < 3; ++k) out[k] = f.origin[k] + u * f.x[k] + v * f.y[k];
}

// The same with the third axis, for the points of facetted solids, which have a height.
void map_space(const PmiStrokeFrame& f, const double* p, double* out) {
    for (int k = 0; k < 3; ++k) out[k] = f.origin[k] + p[0] * f.x[k] + p[1] * f.y[k] + p[2] * f.z[k];
}

void push_vertex(StrokeBuffers& b, const double* p) {
    for (int k = 0; k < 3; ++k) b.vertices.push_back(static_cast<float>(p[k]));
}

// Must be called before the polyline's first vertex is pushed, because the start is the number of
// vertices so far: 12 floats in the buffer make it 4.
void start_polyline(StrokeContext& c) {
    StrokeBuffers& b = c.buffers;
    if (c.pass_type == kRenderTextType && b.render_start < 0) b.render_start = static_cast<int>(b.starts.size());
    b.starts.push_back(static_cast<int>(b.vertices.size() / 3));
}

const gco_data* slot_of_type(gco_block* block, int id, int type) {
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents) return nullptr;
    const gco_data* slot = &block->gco_data[id];
    // The type check is what makes the callers' casts of the untyped entity pointer valid.
    if (!slot->header || slot->header->entity_type != type || !slot->entity) return nullptr;
    return slot;
}

// ----------------------------------------------------------- graphic writers ---

// Each writer returns true when the graphic was written (or skipped as bad),
// false when it does not fit below the limit.

bool write_line(StrokeContext& c, const dim2_graphic& g, int index) {
    StrokeBuffers& b = c.buffers;
    // A line adds 6 floats at most, but 30 are kept free. With a limit of 98301 a line is refused
    // once the buffer holds 98271 floats.
    if (static_cast<long>(b.vertices.size()) + 30 >= c.limit) return false;
    const dim2_line& l = g.dim_graphics.dim_line;
    if (!std::isfinite(l.start.x) || !std::isfinite(l.start.y) || !std::isfinite(l.end.x) ||
        !std::isfinite(l.end.y)) {
        log_error("DIMENSION2 - graphics[%d] dim line start/end points (infinite values)\n", index);
        // A bad graphic counts as done. Returning false would make the caller split the entity,
        // and the graphic would come round again.
        return true;
    }
    double p0[3], p1[3];
    map_planar(*c.frame, l.start.x, l.start.y, p0);
    map_planar(*c.frame, l.end.x, l.end.y, p1);
    // Only the start of this line is compared with the end of the last. (0,0)-(1,0) followed by
    // (1,0)-(1,1) gives one polyline of three vertices, while a second line drawn the other way
    // round begins a new one.
    const bool joins = b.line_open && std::fabs(p0[0] - b.last_end[0]) < 1e-4 &&
                       std::fabs(p0[1] - b.last_end[1]) < 1e-4 && std::fabs(p0[2] - b.last_end[2]) < 1e-4;
    if (!joins) {
        start_polyline(c);
        push_vertex(b, p0);
    }
    push_vertex(b, p1);
    for (int k = 0; k < 3; ++k) b.last_end[k] = p1[k];
    b.line_open = true;
    return true;
}

bool write_arc(StrokeContext& c, const dim2_graphic& g, int index) {
    StrokeBuffers& b = c.buffers;
    std::vector<double> points;
    const int n = sample_graphic_arc(g.dim_graphics.dim_arc, nullptr, &points);
    // Each sample is counted as 10 floats although 3 are stored, so 100 samples need room for
    // 1000. The test comes before anything is written, so a refused arc leaves the buffers
    // untouched.
    if (static_cast<long>(n) * 10 + static_cast<long>(b.vertices.size()) >= c.limit) return false;
    if (n == 0) {
        log_error("DIMENSION2 - graphics[%d] dim arc has no drawable samples\n", index);
        return true;
    }
    start_polyline(c);
    for (int i = 0; i < n; ++i) {
        double p[3];
        map_planar(*c.frame, points[2 * i], points[2 * i + 1], p);
        push_vertex(b, p);
    }
    // last_end still belongs to an earlier line. If the flag stayed set, a new line starting at
    // that point would be appended to the arc's vertices and draw a stray segment from the arc's
    // end.
    b.line_open = false;
    return true;
}

bool write_pcurve(StrokeContext& c, const dim2_graphic& g) {
    StrokeBuffers& b = c.buffers;
    const int id = g.dim_graphics.dim_pcurve;
    const gco_data* slot = slot_of_type(c.block, id, GCO_PCURVE);
    if (!slot) {
        log_error("DIMENSION2 - graphic pcurve %d of dimension %d is not a curve of the model\n", id, c.gco_id);
        return true;
    }
    const auto* curve = static_cast<const gco_pcurve*>(slot->entity);
    // The points joined by straight segments are the curve itself only up to degree 1. A higher
    // degree is skipped and also sets write_status, unlike the other skipped graphics.
    if (curve->degree > 1) {
        log_error("Error - Graphics pcurve deg > 1 not supported, dimension %d\n", c.gco_id);
        write_status = 1;
        return true;
    }
    std::vector<double> points;
    const int n = get_graphic_pcurve_points(curve, &points);
    if (static_cast<long>(n) * 10 + static_cast<long>(b.vertices.size()) >= c.limit) return false;
    // Checked before start_polyline, so a rejected curve leaves no start without vertices behind.
    for (double v : points)
        if (!std::isfinite(v)) {
            log_error("DIMENSION2 - graphic pcurve %d of dimension %d has points that are not numbers\n", id,
                      c.gco_id);
            return true;
        }
    start_polyline(c);
    // The points go in as they are, shifted by the curve's own origin but not mapped through the
    // frame as lines and arcs are.
    for (int i = 0; i < n; ++i) push_vertex(b, &points[3 * static_cast<size_t>(i)]);
    b.line_open = false;
    return true;
}

bool write_fsol(StrokeContext& c, const dim2_graphic& g) {
    StrokeBuffers& b = c.buffers;
    const int id = g.dim_graphics.dim_fsol;
    const gco_data* slot = slot_of_type(c.block, id, GCO_FSOL);
    if (!slot) {
        log_error("DIMENSION2 - graphic fsol %d of dimension %d is not a facetted solid of the model\n", id,
                  c.gco_id);
        return true;
    }
    const auto* solid = static_cast<const fsol*>(slot->entity);
    // Without a point array the count is taken as 0, and every loop then fails the index test
    // below.
    const int npts = solid->points ? solid->npts : 0;
    const int nfac = solid->facets ? solid->nfac : 0;
    log_debug("Fsol Graphics : GCO id %d : Number of Points %d : Number of facets %d\n", id, npts, nfac);
    log_debug("Processing Type 1 Fsol GCO Id %d as Triangles\n", id);
    if (static_cast<long>(npts) + static_cast<long>(b.polygon_points.size()) >= c.limit) return false;

    // The loops of every facet group (npoly loops, each its point count and
    // its point indices), each checked against the points.
    std::vector<std::vector<int>> polygons;
    for (int f = 0; f < nfac; ++f) {
        const fsol_facet& group = solid->facets[f];
        if (!group.polys || group.npoly <= 0) continue;
        // The array is one flat run of counts and indices: 3,0,1,2,4,0,2,3,5 is a triangle
        // followed by a quadrilateral.
        const int32_t* at = group.polys;
        for (int l = 0; l < group.npoly; ++l) {
            const int k = *at++;
            // With a damaged count the start of the next loop is unknown, so the rest of the group
            // is given up.
            if (k < 0 || k > kMostLoopPoints) {
                log_error("Fsol %d facet group %d has a loop of %d points - rest of the group skipped\n", id, f, k);
                break;
            }
            std::vector<int> polygon(at, at + k);
            // Moves on before the indices are judged, so that a skipped loop does not put the
            // following ones out of step.
            at += k;
            bool inside = k >= 3;
            for (int v : polygon) inside = inside && v >= 0 && v < npts;
            if (!inside) {
                log_error("Fsol %d facet group %d has a loop with a point outside its %d points - skipped\n", id,
                          f, npts);
                continue;
            }
            polygons.push_back(std::move(polygon));
        }
    }

    const int mode = run_options.pmi_glyphs;
    // The facets take one of two ways: into the polygon buffers, which become one polygon set of
    // the entity, or into a glyph of their own. Type 3 graphics use the polygon way whenever
    // glyphs are on.
    if (run_options.pmi_polygons || (mode != 0 && g.type == 3)) {
        // Indices count from the solid's first point, so they are shifted by the points already
        // present: after 8 points, index 2 becomes 10. All points are stored, also those no facet
        // uses, to keep this shift constant.
        const int base = static_cast<int>(b.polygon_points.size() / 3);
        for (int i = 0; i < npts; ++i) {
            double p[3];
            map_space(*c.frame, solid->points[i], p);
            for (int k = 0; k < 3; ++k) b.polygon_points.push_back(static_cast<float>(p[k]));
        }
        for (const std::vector<int>& polygon : polygons) {
            b.polygon_starts.push_back(static_cast<int>(b.polygon_indices.size()));
            for (int v : polygon) b.polygon_indices.push_back(v + base);
        }
        return true;
    }
    // Without polygons and with any other glyph mode the solid is not drawn; it still counts as
    // done.
    if (mode != 3 && mode != 2) return true;
    JtkPMIPolygonGlyph* glyph = JtkEntityFactory::createGlyph(JtkPMI_GLYPH, mode);
    if (!glyph) return true;
    std::vector<float> xyz;
    for (const std::vector<int>& polygon : polygons) {
        xyz.clear();
        for (int v : polygon) {
            // Mode 3 passes three model coordinates per vertex. Mode 2 passes two in the solid's
            // own plane, moved by glyph_offset and not mapped through the frame. The mode given to
            // createGlyph has to match this.
            if (mode == 3) {
                double p[3];
                map_space(*c.frame, solid->points[v], p);
                for (int k = 0; k < 3; ++k) xyz.push_back(static_cast<float>(p[k]));
            } else {
                xyz.push_back(static_cast<float>(solid->points[v][0] - c.frame->glyph_offset[0]));
                xyz.push_back(static_cast<float>(solid->points[v][1] - c.frame->glyph_offset[1]));
            }
        }
        glyph->addPrimitive(1, static_cast<int>(polygon.size()), xyz.data());
    }
    int dimension = 0, index_length = 0, types_length = 0, vertices = 0;
    if (glyph->getInternals(dimension, index_length, types_length, vertices))
        log_debug("Polygon Data : polyDim=%d, primIndexLength=%d, primTypesLength=%d, iNumVertices=%d\n",
                  dimension, index_length, types_length, vertices);
    else
        log_debug("ERROR : Getting polygon data for PMI \n");
    b.glyphs.push_back(glyph);
    return true;
}

// One graphic: true when written or skipped, false when it does not fit.
bool write_graphic(StrokeContext& c, const dim2_graphic& g, int index) {
    // Kinds that cannot be drawn are logged and return true, so that the caller moves on to the
    // next graphic.
    switch (g.sub_type) {
        case 0:
            return write_line(c, g, index);
        case 1:
            return write_arc(c, g, index);
        case 2:
            log_error("DIMENSION2 - graphic sub type - CONIC not supported\n");
            return true;
        case 3:
            return write_pcurve(c, g);
        case 4:
            return write_fsol(c, g);
        default:
            log_error("DIMENSION2 - graphic sub type - unexpected type %d\n", g.sub_type);
            return true;
    }
}

// ---------------------------------------------------- pass order and output ---

// The graphics in pass order: (pass type, graphic index) pairs.
std::vector<std::pair<int, int>> pass_order(const dimension2* d) {
    // Graphics keep their own order within a type: types 4, 2, 2 give (2,1), (2,2), (4,0). Null
    // graphics and types not in the table are left out. The list comes out the same on each call
    // for an unchanged dimension, which the resume position relies on.
    std::vector<std::pair<int, int>> order;
    if (!d->graphics || d->ngraphics <= 0) return order;
    for (int type : kPassTypes)
        for (int i = 0; i < d->ngraphics; ++i)
            if (d->graphics[i] && d->graphics[i]->type == type) order.emplace_back(type, i);
    return order;
}

void write_polylines(JtkPMIVisualEntity* pmi, StrokeBuffers& b) {
    // Closes the last polyline: each one runs from its start to the next entry. A line of 2
    // vertices and an arc of 3 give 0, 2, 5. The count passed to the toolkit includes this entry.
    if (b.vertices.size() >= 3) b.starts.push_back(static_cast<int>(b.vertices.size() / 3));
    if (b.vertices.empty()) return;
    const int count = static_cast<int>(b.starts.size());
    std::vector<int> styles;
    if (run_options.fts_off && b.render_start >= 0) {
        // The last start-list position holding the render-text start.
        int position = b.render_start;
        for (int p = b.render_start; p < count; ++p)
            if (b.starts[p] == b.starts[b.render_start]) position = p;
        // Two pairs split the start list into ordinary strokes and render text. For starts 0, 2,
        // 5, 9 with render text from position 2 this is 3, 0, 4, 8; without the split the list
        // would be 4, 0.
        styles = {position + 1, 0, count, 8};
    } else {
        styles = {count, 0};
    }
    // The toolkit takes doubles here; the values keep the single precision they were stored with.
    std::vector<double> vertices(b.vertices.begin(), b.vertices.end());
    pmi->setVisualPolylines(3, count, static_cast<int>(styles.size()), b.starts.data(), styles.data(),
                            vertices.data(), nullptr, nullptr, 3, nullptr, nullptr);
}

void write_glyph_sets(JtkPMIVisualEntity* pmi, StrokeBuffers& b) {
    // The glyphs belong to the toolkit (released at its end); the sets keep
    // copies of their data.
    if (run_options.pmi_glyphs == 0 || b.glyphs.empty()) {
        b.glyphs.clear();
        return;
    }
    // Each glyph of a set is addressed by one lower-case letter, so a set holds at most 26. Thirty
    // glyphs make one set of 26 and one of 4.
    for (size_t first = 0; first < b.glyphs.size(); first += 26) {
        const int count = static_cast<int>(std::min<size_t>(26, b.glyphs.size() - first));
        std::vector<int> codes(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) codes[static_cast<size_t>(k)] = 97 + k;
        const std::string name = create_moniker_uuid();
        int set_index = -1;
        // set_index is filled by this call and used for the texts below. If the set is refused,
        // its glyphs are left out and the next batch is tried.
        if (JtkPMIGlyphSetTable::addGlyphSet(JtkString(name.c_str()), count, codes.data(), b.glyphs.data() + first,
                                             set_index, 0) != 1)
            continue;
        const double box[6] = {0, 0, 0, 0, 0, 1};
        for (int k = 0; k < count; ++k) {
            // The letter must be the code given to the glyph above; this one-letter text is what
            // puts the glyph on the entity.
            const char text[2] = {static_cast<char>(97 + k), '\0'};
            pmi->addVisualTextData(JtkString(text), box, set_index, 0.0, 0);
        }
    }
    b.glyphs.clear();
}

void write_polygons(JtkPMIVisualEntity* pmi, StrokeBuffers& b) {
    if (b.polygon_points.empty()) return;
    // The closing entry, as for polylines: two triangles give 0, 3, 6 and a length of 3.
    b.polygon_starts.push_back(static_cast<int>(b.polygon_indices.size()));
    const int length = static_cast<int>(b.polygon_starts.size());
    const int types[2] = {length, 0};
    pmi->setVisualPolygonData(3, length, 2, static_cast<int>(b.polygon_points.size() / 3), types,
                              b.polygon_starts.data(), b.polygon_indices.data(), false, false, false,
                              b.polygon_points.data(), nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

// Fills one entity from position *resume of the pass order. The result, also left in *resume, is
// the position where the next entity has to continue, or 0 when all is done: with ten graphics and
// room for six it is 6. Zero can mean done because a split happens only after the starting
// position.
int put_stroked_pmi_geometry(JtkPMIVisualEntity* pmi, gco_block* block, int gco_id, const PmiStrokeFrame& frame,
                             int* resume) {
    const int start = resume && *resume > 0 ? *resume : 0;
    // Cleared before the checks, so an early return also reads as done and a caller looping on it
    // comes to an end.
    if (resume) *resume = 0;
    const gco_data* slot = slot_of_type(block, gco_id, GCO_DIMENSION2);
    if (!pmi || !slot) return 0;
    const auto* d = static_cast<const dimension2*>(slot->entity);
    if (d->ngraphics <= 0 || !d->graphics) {
        log_error("DIMENSION2 - zero graphic entity found\n");
        return 0;
    }
    const std::vector<std::pair<int, int>> order = pass_order(d);

    StrokeContext c{block, gco_id, &frame, StrokeBuffers(), pmi_float_limit(), 0};
    int next = 0;
    for (size_t p = static_cast<size_t>(start); p < order.size(); ++p) {
        c.pass_type = order[p].first;
        const int index = order[p].second;
        if (write_graphic(c, *d->graphics[index], index)) continue;
        log_warn("WARN: Stroked PMI was split into > 1 object ... JTOpen limitation\n\n");
        // A split makes sense only if this call has got past its first graphic. One refused at the
        // start would be refused by the next entity too, and splitting there would repeat forever.
        if (static_cast<int>(p) > start) {
            next = static_cast<int>(p);
            break;
        }
        // Not even an empty entity holds it: it is left out.
        log_error("DIMENSION2 %d - graphics[%d] is too large for one PMI entity - not written\n", gco_id, index);
    }

    // Also runs after a split, so this entity gets what was collected so far; the refused graphic
    // has added nothing to the buffers.
    write_polylines(pmi, c.buffers);
    write_glyph_sets(pmi, c.buffers);
    write_polygons(pmi, c.buffers);
    if (resume) *resume = next;
    return next;
}
