// Facetted solids (see facetted_solids.h).
#include "catia4/elements/facetted_solids.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/elements/colours.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/model/codecs.h"
#include "catia4/model/repacked_data.h"
#include "gco/objects/facetted_solids.h"

namespace {

// The array's 16-bit values, bounded by its cell count.
struct HalfWords {
    XmatCell* xmat;
    int64_t count;   // 4 per cell

    bool inside(int64_t h) const { return h >= 0 && h < count; }
    int32_t get(int64_t h) const { return xmat_short(xmat, h); }
    void set(int64_t h, int32_t v) { store_be16(xmat[h / 4].bytes + 2 * (h % 4), static_cast<uint16_t>(v)); }
};

// The colour of facet j from the facet colour buffer; FSOL_NO_COLOUR when none.
int32_t facet_colour(int32_t j) {
    const std::vector<unsigned char>* bytes = get_facet_colour_buffer();
    if (!run_options.facet_colour || !bytes || j < 0 || static_cast<size_t>(j) >= bytes->size()) return FSOL_NO_COLOUR;
    const int b = (*bytes)[static_cast<size_t>(j)];
    int32_t colour = b < 128 ? b : 256 - b;
    // A face without a colour is collected as colour 128 (bytes 129 and
    // 127): like any index outside 1 to 125 it gives the facet none.
    if (b == 128 || colour < 1 || colour > 125) return FSOL_NO_COLOUR;
    map_colour_index(0, &colour);
    return b < 128 ? colour : colour + 0x2000000;
}

void free_fsol_object(fsol* solid) { free_fsol(&solid); }

// Work arrays kept from one solid to the next: a facet's polygon list and the
// facet starts of an edge-form solid. Among the many blocks a model read
// keeps, allocating them afresh for each solid was a clear share of its time.
std::vector<int32_t>& polygon_list() {
    static std::vector<int32_t> list;
    return list;
}

std::vector<int64_t>& facet_starts() {
    static std::vector<int64_t> starts;
    return starts;
}

// Reads facet j from cell `at` into the facet, its polygon list gathered in
// `list` (the caller's, emptied here, so that its room serves every facet);
// the cell after it, or -1 when the data ends inside it or names a point
// outside 1 to np.
int64_t read_facet(const HalfWords& w, int64_t at, int32_t np, std::vector<int32_t>& list, fsol_facet* facet) {
    const int64_t cells = w.count / 4;
    if (at + 4 > cells) return -1;
    const int32_t loops = std::abs(w.get(4 * at));
    double normal[3];
    for (int k = 0; k < 3; ++k) normal[k] = xmat_double(w.xmat, at + 1 + k);
    if (!all_finite(normal, 3)) return -1;
    list.clear();
    int64_t h = 4 * (at + 4);
    for (int32_t l = 0; l < loops; ++l) {
        if (!w.inside(h)) return -1;
        const int32_t c = std::abs(w.get(h++));
        if (!w.inside(h + c - 1) && c > 0) return -1;
        list.push_back(c);
        for (int32_t k = 0; k < c; ++k) {
            const int32_t p = w.get(h++);
            if (p < 1 || p > np) {
                log_error("Error: facet point %d outside the %d points of the solid\n", p, np);
                return -1;
            }
            list.push_back(p - 1);
        }
    }
    for (int k = 0; k < 3; ++k) facet->normal[k] = normal[k];
    facet->npoly = loops;
    if (!list.empty()) {
        facet->polys = static_cast<int32_t*>(std::malloc(list.size() * sizeof(int32_t)));
        if (!facet->polys) return -1;
        std::copy(list.begin(), list.end(), facet->polys);
    }
    return (h + 3) / 4;
}

}  // namespace

int dr_cat_fsol(int32_t, XmatCell* xmat, int32_t cells, void** object) {
    if (cells < 1) return -1;
    HalfWords w{xmat, 4 * static_cast<int64_t>(cells)};
    const int32_t np = w.get(0);
    const int32_t nf = w.get(1);
    if (np < 0 || nf < 0 || 1 + 3 * static_cast<int64_t>(np) > cells) return -1;
    fsol* solid = create_fsol(2851, np, nf);
    if (!solid) return -1;
    for (int32_t i = 0; i < np; ++i) {
        for (int k = 0; k < 3; ++k) solid->points[i][k] = xmat_double(xmat, 1 + 3 * static_cast<int64_t>(i) + k);
        if (!all_finite(solid->points[i], 3)) {
            free_fsol_object(solid);
            return -1;
        }
    }
    int64_t at = 1 + 3 * static_cast<int64_t>(np);
    int32_t j = 0;
    std::vector<int32_t>& list = polygon_list();
    for (; j < nf && at < cells; ++j) {
        solid->facets[j].colour = facet_colour(j);
        at = read_facet(w, at, np, list, &solid->facets[j]);
        if (at < 0) break;
    }
    if (j < nf || at < 0) {
        screen_print("Fsolid xmat expired before all facets defined \n");
        free_fsol_object(solid);
        return -1;
    }
    *object = solid;
    if (run_options.facet_colour) free_facet_colour_buffer();
    return 0;
}

int dr_cat_fsol_edges(int32_t model, XmatCell* xmat, int32_t cells, void** object) {
    if (cells < 1) return -1;
    HalfWords w{xmat, 4 * static_cast<int64_t>(cells)};
    const int32_t np = w.get(0);
    const int32_t nf = w.get(3);
    if (np < 0 || nf < 0) return -1;
    // The facets, found by their lengths; the edge table follows the last.
    std::vector<int64_t>& starts = facet_starts();
    starts.clear();
    int64_t at = 1 + 3 * static_cast<int64_t>(np);
    for (int32_t f = 0; f < nf; ++f) {
        const int32_t length = at < cells ? static_cast<int32_t>(load_be16(xmat[at].bytes)) : 0x8000;
        if ((length & 0x8000) != 0 || length < 4 || at + length > cells) {
            log_error("Error: Processing Solid - facets chain incorrect\n");
            return -1;
        }
        starts.push_back(at);
        at += length;
    }
    const int64_t table = 4 * at;   // 16-bit index of the edge table
    const int64_t edges = (w.count - table) / 3;
    w.set(0, np);
    w.set(1, nf);
    w.set(2, 0);
    w.set(3, 0);
    // End points (A, B) of edge e; false when e is not in the table.
    auto edge = [&](int32_t e, int32_t* a, int32_t* b) {
        if (e < 1 || e > edges) {
            log_error("Error: facet edge %d outside the edge table of %lld edges\n", e, static_cast<long long>(edges));
            return false;
        }
        *a = w.get(table + 3 * static_cast<int64_t>(e - 1));
        *b = w.get(table + 3 * static_cast<int64_t>(e - 1) + 1);
        return true;
    };
    for (size_t f = 0; f < starts.size(); ++f) {
        const int64_t s = starts[f];
        const int64_t end = 4 * (s + load_be16(xmat[s].bytes));   // 16-bit index after the facet
        const int32_t loops = w.get(4 * s + 1);
        w.set(4 * s, loops);
        w.set(4 * s + 1, 0);
        int64_t h = 4 * (s + 4);
        for (int32_t l = 0; l < std::abs(loops); ++l) {
            const int32_t c = h < end ? std::abs(w.get(h)) : 0;
            if (c < 3 || h + c >= end) {
                log_error("Error: Processing Solid - facets chain incorrect\n");
                return -1;
            }
            int32_t p, q, u, v;
            if (!edge(w.get(h + 1), &p, &q) || !edge(w.get(h + 2), &u, &v)) return -1;
            int32_t first, second, current;
            if (q == u || q == v) {
                first = p, second = q, current = q == u ? v : u;
            } else if (p == u || p == v) {
                first = q, second = p, current = p == u ? v : u;
            } else {
                log_error("Error: Facet edges do not match, pts %d %d %d %d\n", p, q, u, v);
                return -1;
            }
            w.set(h + 1, first);
            w.set(h + 2, second);
            for (int32_t k = 3; k < c; ++k) {
                int32_t d, e;
                if (!edge(w.get(h + k), &d, &e)) return -1;
                if (current == d) {
                    w.set(h + k, d);
                    current = e;
                } else if (current == e) {
                    w.set(h + k, e);
                    current = d;
                } else {
                    log_error("Error: Facet edges do not match, pts %d %d %d\n", current, d, e);
                    return -1;
                }
            }
            w.set(h + c, current);
            h += c + 1;
        }
        // The loops must fill the facet as its length says, so that the
        // point-number reading finds the next facet where the chain did.
        if ((h + 3) / 4 * 4 != end) {
            log_error("Error: Processing Solid - facets chain incorrect\n");
            return -1;
        }
    }
    return dr_cat_fsol(model, xmat, static_cast<int32_t>(at), object);
}
