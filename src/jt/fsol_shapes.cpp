// Facetted solids as JT shapes (see fsol_shapes.h).
#include "jt/fsol_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "facet/trace_polygon_triangulation.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/well_known_attributes.h"
#include "jt/brep_polygon_set.h"
#include "jt/colour_helpers.h"
#include "jt/materials.h"
#include "jt/texture_images.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// One loop of a facet: where its point indices start in the loop list, and
// how many there are.
struct Loop {
    const int32_t* index;  // first point index
    int count;             // point count
};

// The loops of facet f, checked against the nverts vertices of the fsol:
// every count at least 0 (the outer loop at least 3), every index inside,
// every point a number. False, with why set, for broken loops.
bool facet_loops(const fsol* object, const fsol_facet& f, int nverts, std::vector<Loop>& loops, const char** why) {
    loops.clear();
    if (f.npoly < 1 || !f.polys) {
        *why = "has no loop";
        return false;
    }
    const int32_t* p = f.polys;
    for (int l = 0; l < f.npoly; ++l) {
        int count = *p++;
        if (count < (l == 0 ? 3 : 0)) {
            *why = l == 0 ? "has fewer than 3 points" : "has a loop with a negative point count";
            return false;
        }
        for (int k = 0; k < count; ++k) {
            int32_t i = p[k];
            if (i < 0 || i >= nverts) {
                *why = "names a point that is not in the solid";
                return false;
            }
            const double* q = object->points[i];
            if (!std::isfinite(q[0]) || !std::isfinite(q[1]) || !std::isfinite(q[2])) {
                *why = "has a point that is not a number";
                return false;
            }
        }
        loops.push_back(Loop{p, count});
        p += count;
    }
    return true;
}

double signed_area(const double* xy, int n) {
    double a = 0;
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        a += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
    }
    return a / 2;
}

// Reverses points [first, first + n) of xy and their indices.
void reverse_loop(std::vector<double>& xy, std::vector<int32_t>& idx, int first, int n) {
    for (int a = first, b = first + n - 1; a < b; ++a, --b) {
        std::swap(xy[2 * a], xy[2 * b]);
        std::swap(xy[2 * a + 1], xy[2 * b + 1]);
        std::swap(idx[a], idx[b]);
    }
}

double cross2(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Bridges one clockwise hole (hx, hidx) into the counter-clockwise polygon
// (xy, idx) from the hole's leftmost point to a point of the polygon that
// it sees on its left. False when there is none.
bool bridge_hole(std::vector<double>& xy, std::vector<int32_t>& idx, const std::vector<double>& hx,
                 const std::vector<int32_t>& hidx) {
    int hn = static_cast<int>(hidx.size());
    int mi = 0;
    for (int i = 1; i < hn; ++i)
        if (hx[2 * i] < hx[2 * mi]) mi = i;
    const double b = hx[2 * mi], h = hx[2 * mi + 1];
    int n = static_cast<int>(idx.size());
    // Nearest crossing of the polygon with the ray from M to the left.
    double best = -std::numeric_limits<double>::infinity();
    int edge = -1;
    for (int j = 0; j < n; ++j) {
        int k = (j + 1) % n;
        double ax = xy[2 * j], ay = xy[2 * j + 1], cx = xy[2 * k], cy = xy[2 * k + 1];
        if ((ay - h) * (cy - h) > 0) continue;
        double x;
        if (ay == cy) {
            if (ay != h) continue;
            x = std::max(ax <= b ? ax : -std::numeric_limits<double>::infinity(),
                         cx <= b ? cx : -std::numeric_limits<double>::infinity());
        } else {
            x = ax + (h - ay) * (cx - ax) / (cy - ay);
        }
        if (x <= b && x > best) {
            best = x;
            edge = j;
        }
    }
    if (edge < 0) return false;
    int j = edge, k = (edge + 1) % n;
    // The edge's end on the left is the first candidate; a point of the
    // polygon inside the triangle M, crossing, candidate that makes a
    // smaller angle with the ray replaces it.
    int cand = xy[2 * j] <= xy[2 * k] ? j : k;
    if (xy[2 * j] == best && xy[2 * j + 1] == h) cand = j;
    if (xy[2 * k] == best && xy[2 * k + 1] == h) cand = k;
    double px = xy[2 * cand], py = xy[2 * cand + 1];
    if (!(px == best && py == h)) {
        double bestCos = -2, bestDist = std::numeric_limits<double>::infinity();
        int chosen = cand;
        for (int r = 0; r < n; ++r) {
            double rx = xy[2 * r], ry = xy[2 * r + 1];
            if (rx > b) continue;
            double c1 = cross2(b, h, best, h, rx, ry), c2 = cross2(best, h, px, py, rx, ry),
                   c3 = cross2(px, py, b, h, rx, ry);
            bool inside = (c1 >= 0 && c2 >= 0 && c3 >= 0) || (c1 <= 0 && c2 <= 0 && c3 <= 0);
            if (!inside) continue;
            double dx = b - rx, dy = ry - h, dist = std::sqrt(dx * dx + dy * dy);
            if (dist == 0) continue;
            double cs = dx / dist;
            if (cs > bestCos + 1e-12 || (std::fabs(cs - bestCos) <= 1e-12 && dist < bestDist)) {
                bestCos = cs;
                bestDist = dist;
                chosen = r;
            }
        }
        cand = chosen;
        px = xy[2 * cand];
        py = xy[2 * cand + 1];
    }
    // A place the polygon passes twice (an earlier bridge): take the pass
    // whose corner opens towards M.
    for (int r = 0; r < n; ++r) {
        if (xy[2 * r] != px || xy[2 * r + 1] != py) continue;
        int a = (r + n - 1) % n, c = (r + 1) % n;
        double ax = xy[2 * a], ay = xy[2 * a + 1], cx = xy[2 * c], cy = xy[2 * c + 1];
        double s1 = cross2(ax, ay, px, py, b, h), s2 = cross2(px, py, cx, cy, b, h);
        bool convex = cross2(ax, ay, px, py, cx, cy) > 0;
        if (convex ? (s1 > 0 && s2 > 0) : (s1 > 0 || s2 > 0)) {
            cand = r;
            break;
        }
    }
    // Splice after the candidate: M, the hole round to M again, the candidate again.
    std::vector<double> nx;
    std::vector<int32_t> ni;
    nx.reserve(xy.size() + 2 * static_cast<size_t>(hn + 2));
    ni.reserve(idx.size() + static_cast<size_t>(hn + 2));
    for (int r = 0; r <= cand; ++r) {
        nx.insert(nx.end(), {xy[2 * r], xy[2 * r + 1]});
        ni.push_back(idx[r]);
    }
    for (int s = 0; s <= hn; ++s) {
        int q = (mi + s) % hn;
        nx.insert(nx.end(), {hx[2 * q], hx[2 * q + 1]});
        ni.push_back(hidx[q]);
    }
    nx.insert(nx.end(), {px, py});
    ni.push_back(idx[cand]);
    for (int r = cand + 1; r < n; ++r) {
        nx.insert(nx.end(), {xy[2 * r], xy[2 * r + 1]});
        ni.push_back(idx[r]);
    }
    xy.swap(nx);
    idx.swap(ni);
    return true;
}

int shape_limit() { return run_options.max_shape_size > 0 ? run_options.max_shape_size : FSOL_SHAPE_LIMIT; }

void free_records(fsol_facet* records, int count) {
    for (int i = 0; i < count; ++i) std::free(records[i].polys);
    std::free(records);
}

}  // namespace

bool facet_colour_in_range(int32_t colour) { return colour == FSOL_NO_COLOUR || (colour >= 0 && colour <= 0xFFFFFF); }

FacetColours::FacetColours(bool bound, int32_t solid)
    : bound_(bound), has_solid_(solid >= 0 && solid <= 0xFFFFFF), solid_(solid) {
    if (!has_solid_) return;
    double rgb[3];
    colour_to_rgb(COLOUR_SYSTEM_RGB, solid, rgb);
    for (int k = 0; k < 3; ++k) solid_rgb_[k] = static_cast<float>(rgb[k]);
}

int FacetColours::colour_of(int32_t c, float out[3], bool* own) const {
    if (own) *own = false;
    if (!bound_) return 0;
    if (!facet_colour_in_range(c)) c = FSOL_NO_COLOUR;
    if (c == FSOL_NO_COLOUR || (has_solid_ && c == solid_)) {
        if (!has_solid_) return 0;
        std::memcpy(out, solid_rgb_, sizeof solid_rgb_);
        return 1;
    }
    double rgb[3];
    colour_to_rgb(COLOUR_SYSTEM_RGB, c, rgb);
    for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(rgb[k]);
    if (own) *own = true;
    return 1;
}

int facet_polygon_to_2d(const fsol* object, int index, std::vector<double>& xy) {
    xy.clear();
    if (!object || !object->facets || !object->points || index < 0 || index >= object->nfac) return -1;
    const fsol_facet& f = object->facets[index];
    std::vector<Loop> loops;
    const char* why = nullptr;
    if (!facet_loops(object, f, object->npts, loops, &why)) return -1;
    const Loop& outer = loops[0];
    auto pt = [&](int32_t i) { return object->points[i]; };
    const double* P = pt(outer.index[0]);
    const double* Q;
    double m;
    auto sq = [&](const double* a, const double* c) {
        double d[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    };
    if (loops.size() <= 1 && outer.count <= 3) {
        Q = pt(outer.index[outer.index[0] == outer.index[1] ? 2 : 1]);
        m = sq(P, Q);
        if (!(m > 0) || !std::isfinite(m)) return -1;  // all three points at one place
    } else {
        int qpos = (outer.count + 2) / 2 - 1;
        if (outer.index[qpos] == outer.index[0]) {
            for (int k = 1; k < outer.count - 1; ++k)
                if (outer.index[k] != outer.index[0]) {
                    qpos = k;
                    break;
                }
        }
        Q = pt(outer.index[qpos]);
        m = sq(P, Q);
        if (std::fabs(m) < 1e-9) {
            int found = -1;
            for (int k = 1; k < outer.count - 1; ++k)
                if (outer.index[k] != outer.index[0] && outer.index[k] != outer.index[qpos]) {
                    found = k;
                    break;
                }
            if (found < 0) return -1;
            Q = pt(outer.index[found]);
            m = sq(P, Q);
            if (std::fabs(m) < 1e-9) return -1;
        }
    }
    double v[3] = {Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]};
    double n[3] = {f.normal[0], f.normal[1], f.normal[2]};
    double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len > 1e-12) || !std::isfinite(len)) {
        // No usable facet normal: the outer loop's own (Newell) normal.
        n[0] = n[1] = n[2] = 0;
        for (int k = 0; k < outer.count; ++k) {
            const double* a = pt(outer.index[k]);
            const double* c = pt(outer.index[(k + 1) % outer.count]);
            n[0] += (a[1] - c[1]) * (a[2] + c[2]);
            n[1] += (a[2] - c[2]) * (a[0] + c[0]);
            n[2] += (a[0] - c[0]) * (a[1] + c[1]);
        }
        len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(len > 0)) return -1;
    }
    for (double& c : n) c /= len;
    double w[3] = {n[1] * v[2] - n[2] * v[1], n[2] * v[0] - n[0] * v[2], n[0] * v[1] - n[1] * v[0]};
    for (const Loop& l : loops)
        for (int k = 0; k < l.count; ++k) {
            const double* X = pt(l.index[k]);
            double d[3] = {X[0] - P[0], X[1] - P[1], X[2] - P[2]};
            xy.push_back((v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / m);
            xy.push_back((w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / m);
        }
    return 0;
}

int merge_facet_polygon_loops(const fsol* object, int index, std::vector<double>& xy, std::vector<int32_t>& indices) {
    indices.clear();
    if (!object || index < 0 || index >= object->nfac) return -1;
    std::vector<Loop> loops;
    const char* why = nullptr;
    if (!facet_loops(object, object->facets[index], object->npts, loops, &why)) return -1;
    size_t total = 0;
    for (const Loop& l : loops) total += static_cast<size_t>(l.count);
    if (xy.size() != 2 * total) return -1;
    std::vector<double> all = xy;
    std::vector<int32_t> allIdx;
    for (const Loop& l : loops) allIdx.insert(allIdx.end(), l.index, l.index + l.count);
    // The outer loop counter-clockwise, the holes clockwise.
    int first = 0;
    for (size_t l = 0; l < loops.size(); ++l) {
        double a = signed_area(&all[2 * static_cast<size_t>(first)], loops[l].count);
        if ((l == 0) != (a > 0) && a != 0) reverse_loop(all, allIdx, first, loops[l].count);
        first += loops[l].count;
    }
    xy.assign(all.begin(), all.begin() + 2 * loops[0].count);
    indices.assign(allIdx.begin(), allIdx.begin() + loops[0].count);
    // Holes by their leftmost x, the smallest first: the ray to the left of
    // each then meets only the outer loop and the holes merged before.
    struct Hole {
        double minX;
        int first, count;
    };
    std::vector<Hole> holes;
    first = loops[0].count;
    for (size_t l = 1; l < loops.size(); ++l) {
        Hole h{std::numeric_limits<double>::infinity(), first, loops[l].count};
        for (int k = 0; k < h.count; ++k) h.minX = std::min(h.minX, all[2 * static_cast<size_t>(first + k)]);
        first += loops[l].count;
        if (h.count > 0) holes.push_back(h);
    }
    std::stable_sort(holes.begin(), holes.end(), [](const Hole& a, const Hole& b) { return a.minX < b.minX; });
    for (const Hole& h : holes) {
        std::vector<double> hx(all.begin() + 2 * h.first, all.begin() + 2 * (h.first + h.count));
        std::vector<int32_t> hi(allIdx.begin() + h.first, allIdx.begin() + h.first + h.count);
        if (!bridge_hole(xy, indices, hx, hi)) return -1;
    }
    return 0;
}

namespace {

// Whether every facet of object is a single loop of 3 points.
bool all_triangles(const fsol* object) {
    for (int i = 0; i < object->nfac; ++i) {
        const fsol_facet& f = object->facets[i];
        if (!(f.npoly <= 1 && f.polys && f.polys[0] == 3)) return false;
    }
    return true;
}

// The triangles a plain fsol is cut into, held flat: three point indices a
// triangle and the facet it comes from (for its normal and colour), so that
// a cut of millions of triangles costs 16 bytes a triangle and no heap
// object of its own. The triangles are kept in chunks of a fixed size, so
// that the chunks already written into shapes can be given back while the
// later shapes are filled.
struct FsolCut {
    static constexpr size_t kChunk = size_t{1} << 16;  // triangles per chunk
    struct Chunk {
        std::vector<int32_t> corners;  // i, j, k per triangle
        std::vector<int32_t> facet;    // source facet per triangle
    };
    std::vector<Chunk> chunks;
    size_t total = 0;                  // triangles held

    int count() const { return static_cast<int>(total); }
    const int32_t* corners(size_t i) const { return &chunks[i / kChunk].corners[3 * (i % kChunk)]; }
    int32_t facet(size_t i) const { return chunks[i / kChunk].facet[i % kChunk]; }
    // Appends n triangles (3n corners) cut from facet index.
    void add(const int32_t* triangles, size_t n, int32_t index) {
        for (size_t t = 0; t < n; ++t, ++total) {
            if (total % kChunk == 0) {
                chunks.emplace_back();
                chunks.back().corners.reserve(3 * kChunk);
                chunks.back().facet.reserve(kChunk);
            }
            Chunk& c = chunks.back();
            c.corners.insert(c.corners.end(), triangles + 3 * t, triangles + 3 * t + 3);
            c.facet.push_back(index);
        }
    }
    // Gives back the chunks that hold only triangles before triangle end.
    void release_before(size_t end) {
        for (size_t c = 0; c < chunks.size() && (c + 1) * kChunk <= end; ++c) {
            std::vector<int32_t>().swap(chunks[c].corners);
            std::vector<int32_t>().swap(chunks[c].facet);
        }
    }
    void clear() {
        std::vector<Chunk>().swap(chunks);
        total = 0;
    }
};

// Cuts every facet of object into triangles. A degenerate facet gives none;
// a facet with broken loops gives none, with a warning naming it. 0, or -1
// when memory runs out, the triangles are more than a count can hold or a
// polygon cannot be cut (cut then holds no triangles).
int cut_fsol_facets(const fsol* object, FsolCut& cut) {
    cut.clear();
    if (object->nfac > 0 && (!object->facets || !object->points)) return -1;
    // Triangles of a polygon of p points and l loops once bridged: p + 2l - 4.
    int64_t total = 0;
    std::vector<Loop> loops;
    const char* why = nullptr;
    for (int i = 0; i < object->nfac; ++i) {
        if (!facet_loops(object, object->facets[i], object->npts, loops, &why)) continue;
        int64_t p = 0;
        for (const Loop& l : loops) p += l.count;
        total += std::max<int64_t>(0, p + 2 * static_cast<int64_t>(loops.size()) - 4);
    }
    if (total > std::numeric_limits<int32_t>::max()) return -1;
    try {
        cut.chunks.reserve(static_cast<size_t>(total) / FsolCut::kChunk + 1);
        bool failed = false;
        std::vector<double> xy;
        std::vector<int32_t> idx, triangles;
        for (int i = 0; i < object->nfac; ++i) {
            const fsol_facet& f = object->facets[i];
            if (!facet_loops(object, f, object->npts, loops, &why)) {
                log_warn("Facet %d of a facetted solid %s; it is left out\n", i, why);
                continue;
            }
            if (facet_polygon_to_2d(object, i, xy) != 0) continue;  // degenerate: dropped
            if (merge_facet_polygon_loops(object, i, xy, idx) != 0) {
                log_error("Facet %d of a facetted solid has a hole outside its outer loop\n", i);
                error_counter = 1;
                failed = true;
                continue;
            }
            int n = static_cast<int>(idx.size());
            xy.insert(xy.end(), {xy[0], xy[1], xy[2], xy[3]});
            idx.insert(idx.end(), {idx[0], idx[1]});
            triangles.clear();
            if (triangulate_trace_polygon(triangles, n, xy.data(), idx.data()) != 0) {
                error_counter = 1;
                failed = true;
            }
            if (cut.total + triangles.size() / 3 > static_cast<size_t>(total)) {
                failed = true;
                break;
            }
            cut.add(triangles.data(), triangles.size() / 3, i);
        }
        if (failed) {
            cut.clear();
            return -1;
        }
    } catch (const std::bad_alloc&) {
        cut.clear();
        return -1;
    }
    return 0;
}

}  // namespace

int triangulate_fsol_faces(fsol* object) {
    if (!object || object->nfac < 0 || (object->nfac > 0 && (!object->facets || !object->points))) return -1;
    if (all_triangles(object)) return 0;
    FsolCut cut;
    if (cut_fsol_facets(object, cut) != 0) return -1;
    const int total = cut.count();
    fsol_facet* records = static_cast<fsol_facet*>(std::calloc(static_cast<size_t>(std::max(total, 1)), sizeof(fsol_facet)));
    if (!records) return -1;
    for (int r = 0; r < total; ++r) {
        records[r].polys = static_cast<int32_t*>(std::malloc(4 * sizeof(int32_t)));
        if (!records[r].polys) {
            free_records(records, r);
            return -1;
        }
        const fsol_facet& f = object->facets[cut.facet(static_cast<size_t>(r))];
        records[r].npoly = 1;
        records[r].polys[0] = 3;
        std::memcpy(records[r].polys + 1, cut.corners(static_cast<size_t>(r)), 3 * sizeof(int32_t));
        std::memcpy(records[r].normal, f.normal, sizeof f.normal);
        records[r].colour = f.colour;
    }
    for (int i = 0; i < object->nfac; ++i) std::free(object->facets[i].polys);
    std::free(object->facets);
    object->facets = records;
    object->nfac = total;
    return 0;
}

int put_fsol_shapes(gco_block* block, int id, int32_t solid_colour, JtkPart* part, JtkMaterial* material) {
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents || !part ||
        slot_entity_type(block->gco_data, id) != GCO_FSOL || !block->gco_data[id].entity) {
        log_error("Fsol GCO Id %d is not a facetted solid; nothing written\n", id);
        return -1;
    }
    fsol* object = static_cast<fsol*>(block->gco_data[id].entity);
    if (object->nfac < 0 || object->npts < 0 || (object->nfac > 0 && !object->facets) ||
        (object->npts > 0 && !object->points)) {
        log_error("Fsol GCO Id %d has counts that do not match its data; nothing written\n", id);
        return -1;
    }
    const int kind = check_cgr_texture_attributes(block->gco_data[id]);
    const int limit = shape_limit();
    // A plain fsol under the shape limit is written as the triangles it is
    // cut into; the solid itself keeps its facets. When the cut fails the
    // facets are written as they are.
    FsolCut cut;
    bool is_cut = false;
    if (kind == 0 && object->nfac < limit) {
        if (run_options.soltol == -1) run_options.soltol = 0.001;
        log_debug("Processing Type 0 Fsol GCO Id %d\n", id);
        if (!all_triangles(object)) {
            if (cut_fsol_facets(object, cut) != 0) {
                log_warn("triangulating FCETSOL GCO Id %d, face may be omitted\n", id);
                ++warning_counter;
            } else {
                is_cut = true;
            }
        }
    }
    // Item i written: triangle i of the cut, or else facet i.
    const int items = is_cut ? cut.count() : object->nfac;
    auto item_facet = [&](int i) -> const fsol_facet& {
        return object->facets[is_cut ? cut.facet(static_cast<size_t>(i)) : i];
    };
    // Colour runs: a facet colour other than none and black that differs
    // from the last counted one starts a run.
    const FacetColourRuns found =
        count_facet_colour_runs(items, [&](int i) { return item_facet(i).colour; });
    if (found.bad > 0)
        log_warn("Fsol GCO Id %d: %d facet colours are not colours; those facets are written without one\n", id,
                 found.bad);
    int runs = found.runs;
    log_debug("Fsol No. of Facet Colours %d Facet Colour %d Solid Colour %d\n", runs, found.last, solid_colour);
    if (runs == 1 && found.last >= 0 && !material) solid_colour = found.last;
    if (runs == 1 && material) runs = 0;
    const FacetColours facet_colours(runs != 0, solid_colour);
    const bool colours = facet_colours.bound();
    const int nverts = kind == 0 ? object->npts : object->npts / (kind == 1 ? 2 : 3);
    const bool textured = kind == 2 && [&] {
        int index = -1;
        return find_attribute_by_key(block->gco_data, id, 46240, &index) == 0;
    }();
    int written = 0, skipped = 0;
    std::vector<Loop> loops;
    std::vector<float> v, n, t;
    std::vector<int> flags;
    // Triangles share the solid's points: each shape of triangles holds the
    // points its triangles use once, in the order first used. slot maps a
    // point of the solid to its place in the shape being filled (-1: not in
    // it), used lists the points of that shape.
    std::vector<int32_t> slot, used;
    if (kind == 0 && items > 0) slot.assign(static_cast<size_t>(object->npts), -1);
    for (int k = 0; k <= items / limit; ++k) {
        const int first = k * limit;
        const int end = static_cast<int>(std::min<int64_t>(items, static_cast<int64_t>(k + 1) * limit));
        JtkShape* shape;
        if (kind == 0) {
            log_info("Processing Type 0 Fsol GCO Id %d Triangles %d to %d as PolygonSet Shape\n", id, first, end);
            shape = JtkEntityFactory::createPolygonSet(JtkPER_PRIMITIVE, colours ? JtkPER_PRIMITIVE : 0, 0);
            used.clear();
            for (int i = first; i < end; ++i) {
                const int32_t* corners = nullptr;
                const char* why = nullptr;
                if (is_cut) corners = cut.corners(static_cast<size_t>(i));
                else if (facet_loops(object, item_facet(i), nverts, loops, &why)) corners = loops[0].index;
                for (int c = 0; corners && c < 3; ++c) {
                    int32_t& place = slot[static_cast<size_t>(corners[c])];
                    if (place >= 0) continue;
                    place = static_cast<int32_t>(used.size());
                    used.push_back(corners[c]);
                }
            }
            shape->reserveShared(used.size());
            for (int32_t q : used) {
                const double* p = object->points[q];
                const float point[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
                shape->addSharedVertex(point);
            }
            shape->reserve(3 * static_cast<size_t>(end - first), static_cast<size_t>(end - first));
        } else {
            log_info("Processing Type %d Fsol GCO Id %d Triangles %d to %d as TriStripSet Shape\n", kind, id, first, end);
            int texture = kind == 2 ? JtkPER_VERTEX : 0;
            shape = colours && !textured
                        ? JtkEntityFactory::createTriStripSet(JtkPER_VERTEX, JtkPER_PRIMITIVE, texture, JtkPER_VERTEX)
                        : JtkEntityFactory::createTriStripSet(JtkPER_VERTEX, 0, texture);
        }
        for (int i = first; i < end; ++i) {
            const fsol_facet& f = item_facet(i);
            const int32_t* corners;
            if (is_cut) {
                corners = cut.corners(static_cast<size_t>(i));
            } else {
                const char* why = nullptr;
                if (!facet_loops(object, f, nverts, loops, &why)) {
                    if (skipped++ == 0) log_warn("Fsol GCO Id %d: facet %d %s; it is left out\n", id, i, why);
                    continue;
                }
                corners = loops[0].index;
            }
            float colour[3];
            int colourCount = facet_colours.colour_of(f.colour, colour);
            if (kind == 0) {
                int tri[3];
                float normal[3];
                for (int c = 0; c < 3; ++c) {
                    tri[c] = slot[static_cast<size_t>(corners[c])];
                    normal[c] = static_cast<float>(f.normal[c]);
                }
                if (shape->addIndexedPrimitive(tri, 3, normal, 1, colour, colourCount) == 1) ++written;
                else log_error("ERROR : Adding primitive for Fsol GCO Id %d\n", id);
                continue;
            }
            const Loop& outer = loops[0];
            v.clear();
            n.clear();
            t.clear();
            for (int c = 0; c < outer.count; ++c) {
                int32_t q = outer.index[c];
                const double* p = object->points[q];
                const double* pn = object->points[q + nverts];
                for (int a = 0; a < 3; ++a) {
                    v.push_back(static_cast<float>(p[a]));
                    n.push_back(static_cast<float>(pn[a]));
                }
                if (kind == 2) {
                    const double* pt = object->points[q + 2 * nverts];
                    t.push_back(static_cast<float>(pt[0]));
                    t.push_back(static_cast<float>(pt[1]));
                }
            }
            int count = outer.count;
            const float* tex = kind == 2 ? t.data() : nullptr;
            int texCount = kind == 2 ? count : 0;
            int result;
            if (colours && !textured) {
                flags.assign(static_cast<size_t>(count), 0);
                result = shape->addPrimitive(v.data(), count, flags.data(), count, n.data(), count, colour, colourCount,
                                             tex, texCount);
            } else {
                result = shape->addPrimitive(v.data(), count, n.data(), count, colour, colourCount, tex, texCount);
            }
            if (result == 1) ++written;
            else log_error("ERROR : Adding primitive for Fsol GCO Id %d\n", id);
        }
        // The triangles of this shape are written into it: their chunks go,
        // and its points leave the map.
        if (is_cut) cut.release_before(static_cast<size_t>(end));
        for (int32_t q : used) slot[static_cast<size_t>(q)] = -1;
        part->addShape(shape);
        if (material) shape->attachMaterial(material);
        if (kind == 2) add_fsol_texture_images(block, id, shape);
    }
    if (skipped > 1) log_warn("Fsol GCO Id %d: %d broken facets left out in all\n", id, skipped);
    log_info("Completed Fsol GCO Id %d Calls %d\n", id, written);
    return 0;
}

int put_fsol_jt(gco_block* block, int id, JtkPart* part) {
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents || !part) return -1;
    int32_t system = 0, colour = -1;
    if (get_colour_attribute(block->gco_data, id, &system, &colour) != 0) colour = -1;
    if (holds_brep_solid(block, id)) {
        // A B-rep solid retyped for the walk under tess_output: its faces are
        // facetted into one polygon set, without a material.
        JtkPolygonSet* shape = facet_brep_as_polygon_set(block, id, colour);
        if (!shape || shape->numPrimitives() == 0) {
            log_warn("Brep GCO Id %d: no facets made - not written\n", id);
            return -1;
        }
        part->addShape(shape);
        return 0;
    }
    JtkMaterial* material = nullptr;
    get_jt_material(block, id, nullptr, &material, nullptr);
    return put_fsol_shapes(block, id, colour, part, material);
}
