// Test-only writer of face boxes and of the pick box (see catia_pick_writer.h).
#include "support/catia_pick_writer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "support/catia_csg_writer.h"

namespace {

// Builds an axis-aligned box as CATIA entities and stores single-precision bounding boxes in face
// and surface records. Both kinds of record take the same 24-byte block, six floats packed by
// box_bytes through catia_encode_float. catia_add_pick_box first appends the planes and faces,
// collecting the face edges by their end points, then appends one line for each collected pair of
// points and links it to its edges, and ends with the face group. The indexes it passes on are
// positions in model.entities, so entities already there must keep their places.
std::vector<unsigned char> box_bytes(const std::array<double, 6>& box, CatiaForm form) {
    std::vector<unsigned char> bytes(24);
    for (size_t k = 0; k < 6; ++k) catia_encode_float(box[k], form, &bytes[4 * k]);
    return bytes;
}

// Appends an entity off every ring; its index.
int pick_box_add_off_ring(CatiaWriterModel& model, CatiaWriterEntity e) {
    e.ring = -1;
    model.entities.push_back(e);
    return static_cast<int>(model.entities.size()) - 1;
}

}  // namespace

// The MVS form keeps the first four bytes of the IBM double, which drops the low fraction bits
// without rounding; the other form rounds in the cast to float. 1.0 gives 41 10 00 00 in the first
// and 3F 80 00 00 in the second.
void catia_encode_float(double value, CatiaForm form, unsigned char out[4]) {
    if (form == CatiaForm::mvs) {
        unsigned char ibm[8];
        writer_encode_ibm(value, ibm);
        std::memcpy(out, ibm, 4);
        return;
    }
    const float f = static_cast<float>(value);
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    writer_store_be32(out, bits);
}

CatiaWriterSubRecord catia_face_box_record(const std::array<double, 6>& box, CatiaForm form) {
    CatiaWriterSubRecord s;
    s.type = 180;
    s.add_zeros(8).add_raw(box_bytes(box, form));
    return s;
}

void catia_add_face_box(CatiaWriterEntity& face, const std::array<double, 6>& box, CatiaForm form) {
    face.subrecords.push_back(catia_face_box_record(box, form));
}

bool catia_set_surface_box(CatiaWriterEntity& surface, const std::array<double, 6>& box, CatiaForm form) {
    for (CatiaWriterSubRecord& s : surface.subrecords) {
        if (s.type != 2) continue;
        // catia_surface: 16-bit Pu and Pv, 4 zero bytes, 24 zero bytes.
        if (s.items.size() < 4 || s.items[3].kind != CatiaWriterItem::zeros || s.items[3].integer != 24) return false;
        CatiaWriterItem raw;
        raw.kind = CatiaWriterItem::raw;
        raw.bytes = box_bytes(box, form);
        // The box takes exactly the 24 bytes the zeros held, so the data after it keeps its
        // offset. A second call on the same surface finds raw bytes here instead of zeros and
        // returns false.
        s.items[3] = raw;
        return true;
    }
    return false;
}

PickBox catia_add_pick_box(CatiaWriterModel& model, const std::array<double, 3>& lo, const std::array<double, 3>& hi,
                           const std::vector<std::array<double, 3>>& splits) {
    PickBox box;
    box.lo = lo;
    box.hi = hi;
    const double lx = hi[0] - lo[0], ly = hi[1] - lo[1], lz = hi[2] - lo[2];
    struct Side {
        std::array<double, 3> origin, u, v;
        double lu, lv;
    };
    // On each side u x v points out of the box: for the bottom, y x x = -z. The order must stay
    // that of PickBoxSide, since faces, planes and group numbers go by k.
    const Side sides[6] = {
        {{lo[0], lo[1], lo[2]}, {0, 1, 0}, {1, 0, 0}, ly, lx}, {{lo[0], lo[1], hi[2]}, {1, 0, 0}, {0, 1, 0}, lx, ly},
        {{lo[0], lo[1], lo[2]}, {1, 0, 0}, {0, 0, 1}, lx, lz}, {{lo[0], hi[1], lo[2]}, {0, 0, 1}, {1, 0, 0}, lz, lx},
        {{lo[0], lo[1], lo[2]}, {0, 0, 1}, {0, 1, 0}, lz, ly}, {{hi[0], lo[1], lo[2]}, {0, 1, 0}, {0, 0, 1}, ly, lz},
    };
    using Corner = std::array<double, 3>;
    // Face edges by their two end points, smaller corner first. Keys compare exactly, so two edges
    // share an entry only when their end points are identical doubles.
    std::map<std::pair<Corner, Corner>, std::vector<int>> rings;
    for (int k = 0; k < 6; ++k) {
        const Side& s = sides[k];
        auto at = [&s](double a, double b) {
            return Corner{s.origin[0] + s.u[0] * a + s.v[0] * b, s.origin[1] + s.u[1] * a + s.v[1] * b,
                          s.origin[2] + s.u[2] * a + s.v[2] * b};
        };
        const std::array<std::array<double, 2>, 4> square = {{{0, 0}, {s.lu, 0}, {s.lu, s.lv}, {0, s.lv}}};
        // The loop's corners with the split points that lie inside its sides.
        std::vector<std::array<double, 2>> uv;
        for (size_t q = 0; q < 4; ++q) {
            const auto& a = square[q];
            const auto& b = square[(q + 1) % 4];
            uv.push_back(a);
            for (const Corner& p : splits) {
                double pu = 0, pv = 0, off = 0;
                for (int c = 0; c < 3; ++c) {
                    pu += (p[c] - s.origin[c]) * s.u[c];
                    pv += (p[c] - s.origin[c]) * s.v[c];
                }
                const Corner back = at(pu, pv);
                for (int c = 0; c < 3; ++c) off += std::fabs(back[c] - p[c]);
                const double cross = (b[0] - a[0]) * (pv - a[1]) - (b[1] - a[1]) * (pu - a[0]);
                const double along = (pu - a[0]) * (b[0] - a[0]) + (pv - a[1]) * (b[1] - a[1]);
                const double length2 = (b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]);
                // The point must lie in the face's plane (off), on the line of this side (cross)
                // and strictly between its ends (along). On a side from (0, 0) to (4, 0) a point
                // at (1, 0) has cross 0 and along 4 of length2 16, so it cuts the side; a corner
                // has along 0 or 16 and is skipped, which avoids an edge of zero length.
                if (off < 1e-9 && std::fabs(cross) < 1e-9 && along > 1e-9 && along < length2 - 1e-9)
                    uv.push_back({pu, pv});
            }
        }
        box.planes[static_cast<size_t>(k)] = static_cast<int>(model.entities.size());
        model.entities.push_back(catia_plane(s.origin, s.u, s.v));
        CatiaWriterBrepFace f;
        f.surface = box.planes[static_cast<size_t>(k)];
        std::vector<CatiaWriterEntity> edges;
        for (size_t q = 0; q < uv.size(); ++q) {
            const auto& a = uv[q];
            const auto& b = uv[(q + 1) % uv.size()];
            edges.push_back(catia_edge({CatiaWriterEdgeSegment{{a[0], b[0] - a[0]}, {a[1], b[1] - a[1]}, 1, 1}}));
        }
        f.loops.push_back(edges);
        const int face = catia_add_face(model, f);
        box.faces[static_cast<size_t>(k)] = face;
        // Opposite corners of the rectangle bound the whole face; along its normal both have the
        // same value, so the top stores hi[2] as both z minimum and z maximum.
        Corner bmin = at(0, 0), bmax = at(s.lu, s.lv);
        for (int c = 0; c < 3; ++c)
            if (bmin[c] > bmax[c]) std::swap(bmin[c], bmax[c]);
        catia_add_face_box(model.entities[static_cast<size_t>(face)],
                           {bmin[0], bmax[0], bmin[1], bmax[1], bmin[2], bmax[2]}, model.form);
        for (size_t q = 0; q < uv.size(); ++q) {
            Corner a = at(uv[q][0], uv[q][1]), b = at(uv[(q + 1) % uv.size()][0], uv[(q + 1) % uv.size()][1]);
            // The two faces along a box edge run it in opposite directions; ordering the ends
            // gives both the same key. The index below relies on the edge from uv[q] standing at
            // face + 2 + q.
            if (b < a) std::swap(a, b);
            rings[{a, b}].push_back(face + 2 + static_cast<int>(q));
        }
    }
    // Without splits this makes twelve lines, each ringed with two face edges; one split inside a
    // box edge makes it thirteen.
    for (auto& r : rings) {
        const int line = pick_box_add_off_ring(model, catia_line(r.first.first, r.first.second));
        box.lines[r.first] = line;
        std::vector<int> members = r.second;
        members.push_back(line);
        catia_link_support_ring(model, members);
    }
    std::vector<CatiaFaceNumberEntry> entries;
    // Face numbers count from 0, positions in the group's face list from 1.
    for (int k = 0; k < 6; ++k) entries.push_back({k, {k + 1}});
    box.group = pick_box_add_off_ring(model, catia_face_group({box.faces.begin(), box.faces.end()}, entries));
    return box;
}
