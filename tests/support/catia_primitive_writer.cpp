// Test-only writer of CATIA V4 CSG primitives (see catia_primitive_writer.h).
#include "support/catia_primitive_writer.h"

#include <cstdint>
#include <cstring>

namespace {

// Starts an empty sub-record of type 14. The builders below append fields to it strictly in byte
// order, so each zero run is what puts the next value at its offset, and inserting or dropping a
// field shifts everything after it.
CatiaWriterSubRecord parameter_block() {
    CatiaWriterSubRecord s;
    s.type = 14;
    return s;
}

// Adds 24 bytes, the three coordinates as doubles in the model's form, and returns the same
// sub-record so that calls can be chained.
CatiaWriterSubRecord& add_point(CatiaWriterSubRecord& s, const CatiaPoint3& p) {
    return s.add_doubles({p[0], p[1], p[2]});
}

// The plane as origin, first and second vector interleaved by coordinate.
CatiaWriterSubRecord& add_plane_axes(CatiaWriterSubRecord& s, const CatiaPoint3& o, const CatiaPoint3& u,
                                     const CatiaPoint3& v) {
    // Origin (1, 2, 3) with vectors (1, 0, 0) and (0, 1, 0) comes out as 1, 1, 0, 2, 0, 1, 3, 0,
    // 0: all x values first, then y, then z. The nine doubles fill 72 bytes.
    return s.add_doubles({o[0], u[0], v[0], o[1], u[1], v[1], o[2], u[2], v[2]});
}

// The four coefficients of a plane equation.
CatiaWriterSubRecord& add_equation(CatiaWriterSubRecord& s, const CatiaPlaneEquation& e) {
    return s.add_doubles({e[0], e[1], e[2], e[3]});
}

// A 4-byte IEEE float, big-endian.
std::vector<unsigned char> float_bytes(float f) {
    // The bits are copied into an integer so that the shifts give the high byte first whatever the
    // host's byte order; 1.0f is 0x3F800000 and gives 3F 80 00 00. The bytes go in through
    // add_raw, apart from the doubles, which add_doubles writes in the model's own form.
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    return {static_cast<unsigned char>(bits >> 24), static_cast<unsigned char>(bits >> 16),
            static_cast<unsigned char>(bits >> 8), static_cast<unsigned char>(bits)};
}

// Writes the 12 values in array order without transposing, so the matrix must already have its
// columns one after another and the translation last. catia_add_primitive uses it for both
// sub-record 2 and sub-record 34.
CatiaWriterSubRecord matrix_record(int type, const CatiaMatrix3x4& m) {
    CatiaWriterSubRecord s;
    s.type = type;
    s.add_doubles(std::vector<double>(m.begin(), m.end()));
    return s;
}

// Common last step of the builders. Everything but subtype and block keeps its default: identity
// transform, no positioning matrix, block in the primitive's own record, no base and no elements.
// Builders that need links must therefore set base or elements on the result.
CatiaPrimitive primitive_with(int subtype, const CatiaWriterSubRecord& block) {
    CatiaPrimitive p;
    p.subtype = subtype;
    p.block = block;
    // Set after the copy, so a block passed in by a caller of catia_primitive_of_subtype is
    // written as type 14 whatever type it carried.
    p.block.type = 14;
    return p;
}

}  // namespace

// The ones stand at 0, 4 and 8, the diagonal of the three columns, and the translation at 9 to 11
// is zero.
CatiaMatrix3x4 catia_identity_matrix() { return {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}; }

CatiaMatrix3x4 catia_matrix(const CatiaPoint3& x, const CatiaPoint3& y, const CatiaPoint3& z, const CatiaPoint3& t) {
    return {x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2], t[0], t[1], t[2]};
}

// The three vectors are stored as given, with no check that they are perpendicular or non-zero, so
// skewed and degenerate boxes can be written too. The block is 128 bytes long.
CatiaPrimitive catia_cuboid_primitive(const CatiaPoint3& centre, const CatiaPoint3& a, const CatiaPoint3& b,
                                      const CatiaPoint3& c, double extra) {
    CatiaWriterSubRecord s = parameter_block();
    s.add_zeros(24);
    add_point(s, centre);
    add_point(s, a);
    add_point(s, b);
    add_point(s, c);
    s.add_double(extra);
    return primitive_with(CATIA_PRIM_CUBOID, s);
}

// The 8 zeros after the two words fill 24 to 31 and bring the radius to 32. Radii are not checked,
// which lets tests write solids that cannot be built, such as radius 0 or an inner radius above
// the outer one.
CatiaPrimitive catia_sphere_primitive(const CatiaPoint3& centre, double radius, double inner_radius) {
    CatiaWriterSubRecord s = parameter_block();
    s.add_zeros(16).add_int32(1).add_int32(2).add_zeros(8);
    s.add_double(radius).add_double(inner_radius);
    add_point(s, centre);
    return primitive_with(CATIA_PRIM_SPHERE, s);
}

// Has the sphere's layout up to 48, then two axis ends in place of the centre. Coinciding ends are
// written as they are.
CatiaPrimitive catia_cylinder_primitive(const CatiaPoint3& p1, const CatiaPoint3& p2, double radius,
                                        double inner_radius) {
    CatiaWriterSubRecord s = parameter_block();
    s.add_zeros(16).add_int32(1).add_int32(2).add_zeros(8);
    s.add_double(radius).add_double(inner_radius);
    add_point(s, p1);
    add_point(s, p2);
    return primitive_with(CATIA_PRIM_CYLINDER, s);
}

// The arguments come A first but the file holds B first, for the radii and the end points alike,
// and both pairs must stay swapped together. With radius 2 at A = (20, 0, 0) and 0 at B = (20, 0,
// 3), the block has 0 at 24, 2 at 32, then B at 40 and A at 64.
CatiaPrimitive catia_cone_primitive(const CatiaPoint3& a, const CatiaPoint3& b, double ra, double rb) {
    CatiaWriterSubRecord s = parameter_block();
    s.add_zeros(16).add_int32(1).add_zeros(4);
    s.add_double(rb).add_double(ra);
    add_point(s, b);
    add_point(s, a);
    return primitive_with(CATIA_PRIM_CONE, s);
}

// Unlike the sphere and cylinder there is no 8-byte gap after the two words, so the major radius
// already sits at 24.
CatiaPrimitive catia_torus_primitive(const CatiaPoint3& centre, const CatiaPoint3& axis, double major, double minor) {
    CatiaWriterSubRecord s = parameter_block();
    s.add_zeros(16).add_int32(1).add_int32(2);
    s.add_double(major).add_double(minor);
    add_point(s, centre);
    add_point(s, axis);
    return primitive_with(CATIA_PRIM_TORUS, s);
}

// The side word takes 4 and 5, and two zero bytes bring the plane to 8. Its 72 bytes end at 80,
// where the 24 closing zeros begin.
CatiaPrimitive catia_split_plane_primitive(const CatiaPoint3& origin, const CatiaPoint3& u, const CatiaPoint3& v,
                                           int side) {
    CatiaWriterSubRecord s = parameter_block();
    s.add_zeros(4).add_int16(side).add_zeros(2);
    add_plane_axes(s, origin, u, v);
    s.add_zeros(24);
    return primitive_with(CATIA_PRIM_SPLIT_PLANE, s);
}

CatiaPrimitive catia_isolate_primitive(int solid) {
    CatiaWriterSubRecord s = parameter_block();
    s.add_zeros(8);
    CatiaPrimitive p = primitive_with(CATIA_PRIM_ISOLATE, s);
    // Set on the finished primitive because primitive_with leaves base at -1. Index 0 is a valid
    // entity: only negative values mean that no link is written.
    p.base = solid;
    return p;
}

CatiaPrimitive catia_close_primitive(int base, int u_count, int v_count) {
    CatiaWriterSubRecord s = parameter_block();
    s.add_zeros(16).add_int16(u_count).add_int16(v_count).add_zeros(4);
    CatiaPrimitive p = primitive_with(CATIA_PRIM_CLOSE, s);
    p.base = base;
    return p;
}

CatiaPrimitive catia_offset_primitive(int base, double first, double second, int u_count, int v_count) {
    CatiaWriterSubRecord s = parameter_block();
    s.add_zeros(16).add_int16(u_count).add_int16(v_count).add_zeros(4);
    s.add_double(first).add_double(second);
    CatiaPrimitive p = primitive_with(CATIA_PRIM_OFFSET, s);
    p.base = base;
    return p;
}

CatiaPrimitive catia_project_primitive(int base, const CatiaPoint3& direction, const CatiaPoint3& origin,
                                       const CatiaPoint3& u, const CatiaPoint3& v, int u_count, int v_count) {
    CatiaWriterSubRecord s = parameter_block();
    // The v count comes before the u count here, the reverse of the close and offset blocks.
    s.add_zeros(16).add_int16(v_count).add_int16(u_count).add_zeros(4);
    add_point(s, direction);
    add_plane_axes(s, origin, u, v);
    CatiaPrimitive p = primitive_with(CATIA_PRIM_PROJECT, s);
    p.base = base;
    return p;
}

// Flattens the contours into one element list and keeps only their sizes in the block, so the
// counts are what separates them again. Contours {4, 5} and {6} give the contour count 2, the
// element counts 2 and 1, and elements 4, 5, 6 on links 10, 11 and 12.
CatiaPrimitive catia_prism_primitive(const std::vector<std::vector<int>>& contours, const CatiaPoint3& sweep,
                                     const CatiaPlaneEquation& first_limit, const CatiaPlaneEquation& second_limit,
                                     const CatiaPlaneEquation& contour_plane) {
    CatiaWriterSubRecord s = parameter_block();
    s.add_zeros(16).add_raw(float_bytes(1.0f)).add_zeros(4);
    add_point(s, sweep);
    add_equation(s, first_limit);
    add_equation(s, second_limit);
    add_equation(s, contour_plane);
    s.add_int16(static_cast<int>(contours.size()));
    std::vector<int> elements;
    for (const std::vector<int>& c : contours) {
        s.add_int16(static_cast<int>(c.size()));
        elements.insert(elements.end(), c.begin(), c.end());
    }
    // The counts make the length vary, ending at byte 148 for one contour and 150 for two, so the
    // block is filled up to a whole cell.
    s.pad_to_cell();
    CatiaPrimitive p = primitive_with(CATIA_PRIM_PRISM, s);
    p.elements = elements;
    return p;
}

CatiaPrimitive catia_pyramid_primitive(const std::vector<int>& elements, const CatiaPoint3& apex,
                                       const CatiaPlaneEquation& contour_plane) {
    CatiaWriterSubRecord s = parameter_block();
    s.add_zeros(16).add_raw(float_bytes(1.0f)).add_zeros(4);
    add_point(s, apex);
    add_equation(s, contour_plane);
    // Two zero bytes at 80 come first, which puts the count at 82, and four more after it end the
    // block at 88.
    s.add_zeros(2).add_int16(static_cast<int>(elements.size())).add_zeros(4);
    CatiaPrimitive p = primitive_with(CATIA_PRIM_PYRAMID, s);
    p.elements = elements;
    return p;
}

CatiaPrimitive catia_pipe_primitive(const std::vector<int>& elements, double radius, int arc_divisions, int closed) {
    CatiaWriterSubRecord s = parameter_block();
    // The arc division count shares the 4 bytes after the float: zeros at 20, the count at 22, so
    // the radius starts at 24.
    s.add_zeros(16).add_raw(float_bytes(1.0f)).add_zeros(2).add_int16(arc_divisions);
    s.add_double(radius);
    s.add_int16(closed).add_int16(static_cast<int>(elements.size())).add_zeros(4);
    CatiaPrimitive p = primitive_with(CATIA_PRIM_PIPE, s);
    p.elements = elements;
    return p;
}

CatiaPrimitive catia_vase_primitive(const std::vector<int>& elements, const CatiaPoint3& axis_direction,
                                    const CatiaPoint3& axis_point, double start_angle, double end_angle,
                                    const CatiaPlaneEquation& contour_plane, int closed) {
    CatiaWriterSubRecord s = parameter_block();
    s.add_zeros(16).add_raw(float_bytes(1.0f)).add_int32(3);
    add_point(s, axis_direction);
    add_point(s, axis_point);
    s.add_double(start_angle).add_double(end_angle);
    add_equation(s, contour_plane);
    s.add_int16(closed).add_int16(static_cast<int>(elements.size())).add_zeros(4);
    CatiaPrimitive p = primitive_with(CATIA_PRIM_VASE, s);
    p.elements = elements;
    return p;
}

CatiaPrimitive catia_primitive_of_subtype(int subtype, const CatiaWriterSubRecord& block) {
    return primitive_with(subtype, block);
}

CatiaPrimitive catia_primitive_of_subtype(int subtype) {
    CatiaWriterSubRecord s = parameter_block();
    // The block is not of zero length: it carries 8 zero bytes, as the isolate block does.
    s.add_zeros(8);
    return primitive_with(subtype, s);
}

// Builds the primitive's entity and a possible continuation side by side, spreads sub-records and
// links over them, and appends them only at the end. The given primitive is not changed, so it can
// be added several times.
int catia_add_primitive(CatiaWriterModel& model, const CatiaPrimitive& primitive) {
    // Taken before anything is appended: it is the place the primitive will get, and index + 1 is
    // that of its continuation.
    const int index = static_cast<int>(model.entities.size());
    CatiaWriterEntity e;
    e.type_byte = 232;
    e.subtype = primitive.subtype;
    e.ring = -1;
    e.layer = primitive.layer;
    e.colour = primitive.colour;
    CatiaWriterEntity continuation;
    continuation.type_byte = 254;
    continuation.subtype = 0;
    continuation.ring = -1;
    bool continued = false;
    // Routes one sub-record by its place. A place of none matches neither test and drops it, and
    // the first sub-record sent to the continuation is what makes that record exist at all.
    auto place = [&](CatiaRecordPlace where, const CatiaWriterSubRecord& s) {
        if (where == CatiaRecordPlace::own) e.subrecords.push_back(s);
        if (where == CatiaRecordPlace::continuation) {
            continuation.subrecords.push_back(s);
            continued = true;
        }
    };
    // The order of these three calls is the order of the sub-records 2, 34, 14 within whichever
    // record they land in.
    place(primitive.transform_place, matrix_record(2, primitive.transform));
    place(primitive.positioning_place, matrix_record(34, primitive.positioning));
    place(primitive.block_place, primitive.block);
    if (!primitive.identifier.empty()) catia_set_identifier(e, primitive.identifier);
    // The base link follows the block into its record; with a block that is not written, it stays
    // on the primitive. Base and first element would both take link 10, so a primitive should set
    // one or the other, as the builders do.
    if (primitive.base >= 0) {
        CatiaWriterLink base{10, primitive.base, 0, CatiaLinkTarget::index_record};
        if (primitive.block_place == CatiaRecordPlace::continuation)
            continuation.links.push_back(base);
        else
            e.links.push_back(base);
    }
    for (size_t i = 0; i < primitive.elements.size(); ++i) {
        CatiaWriterLink element{10 + static_cast<int>(i), primitive.elements[i], 0, CatiaLinkTarget::index_record};
        if (primitive.block_place == CatiaRecordPlace::continuation)
            continuation.links.push_back(element);
        else
            e.links.push_back(element);
    }
    // The primitive's own link 10 is free here, since base and elements went to the continuation
    // with the block. With the block elsewhere, primitive_link10 is ignored.
    if (primitive.block_place == CatiaRecordPlace::continuation && primitive.primitive_link10 >= 0)
        e.links.push_back(CatiaWriterLink{10, primitive.primitive_link10, 0, CatiaLinkTarget::index_record});
    if (continued) {
        e.links.push_back(CatiaWriterLink{11, index + 1, 0, CatiaLinkTarget::index_record});
    }
    // The continuation must follow directly, because link 11 has already been written as index +
    // 1.
    model.entities.push_back(e);
    if (continued) model.entities.push_back(continuation);
    return index;
}

CatiaPrimitive catia_sweep_primitive(int jref, int jaxis, const std::vector<int>& skipped,
                                     const std::vector<int>& spine, const std::vector<int>& profile, int nbct,
                                     int iplan, int iclos, int word28) {
    CatiaWriterSubRecord s = parameter_block();
    // These four 16-bit words fill 24 to 31, the spine count being the last; 8 zeros then lead to
    // iclos at 40 and nbct at 42.
    s.add_zeros(24).add_int16(iplan).add_int16(static_cast<int>(skipped.size())).add_int16(word28);
    s.add_int16(static_cast<int>(spine.size())).add_zeros(8).add_int16(iclos);
    // A stated nbct changes this count alone: all profile curves are still linked.
    s.add_int16(nbct < 0 ? static_cast<int>(profile.size()) : nbct).add_zeros(4);
    CatiaPrimitive p = primitive_with(CATIA_PRIM_SWEEP, s);
    // jref and jaxis take links 10 and 11, and the lists follow without gaps. One skipped entity,
    // two spine and three profile curves get links 12, 13 to 14 and 15 to 17, so a reader needs
    // the counts in the block to tell them apart.
    p.elements = {jref, jaxis};
    for (const std::vector<int>* list : {&skipped, &spine, &profile})
        p.elements.insert(p.elements.end(), list->begin(), list->end());
    return p;
}

namespace {

// The record head of a fillet or chamfer: 20 bytes, then the group count.
CatiaWriterSubRecord feature_group_head(size_t groups, int stated_groups) {
    // A stated count of 0 is written as 0; only a negative one falls back to the true number. The
    // 4-byte count ends the head at 24, where the first group begins.
    CatiaWriterSubRecord s = parameter_block();
    s.add_zeros(20).add_int32(stated_groups >= 0 ? stated_groups : static_cast<int32_t>(groups));
    return s;
}

// A group header: four BE16, the second the item count.
void add_feature_group_header(CatiaWriterSubRecord& s, size_t group, size_t items, int stated_items,
                              int first_word = 0) {
    // Only group 0 can carry a false count; later groups state their true size. The items
    // themselves are written in full either way.
    const int count = group == 0 && stated_items >= 0 ? stated_items : static_cast<int>(items);
    s.add_int16(first_word).add_int16(count).add_int16(0).add_int16(0);
}

}  // namespace

CatiaPrimitive catia_fillet_primitive(const std::vector<std::vector<CatiaFilletItem>>& groups, int stated_groups,
                                      int stated_items) {
    // Items have no fixed stride: 32 bytes, 56 for edge value 9, or 4 for a skipped one, so each
    // position depends on all items before it.
    CatiaWriterSubRecord s = feature_group_head(groups.size(), stated_groups);
    // A skipped item is 4 bytes long: its flag word is the first word of
    // whatever follows it.
    int pending_flag = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        // A flag left over from a skipped item at the end of the previous group goes into this
        // header's first word, and is cleared once written.
        add_feature_group_header(s, g, groups[g].size(), stated_items, pending_flag);
        pending_flag = 0;
        for (const CatiaFilletItem& item : groups[g]) {
            s.add_int16(pending_flag).add_int16(item.edge_value);
            pending_flag = 0;
            // A skipped item {1, 2} followed by an item of edge value 5 and flag 0 gives the words
            // 0, 1, 2, 5, 0: the 2 is the flag of the first and the unused word of the second. The
            // group's item count still includes the skipped one.
            if (item.flag == 2 && item.edge_value == 1) {
                pending_flag = 2;
                continue;
            }
            // The three words and 18 zeros make 24 bytes, which puts the radius at +24 of the
            // item.
            s.add_int16(item.flag).add_zeros(18).add_double(item.radius);
            if (item.edge_value == 9) {
                s.add_double(item.first_variable).add_int32(item.variable_integer).add_zeros(4);
                s.add_double(item.second_variable);
            }
        }
    }
    // With nothing after the last skipped item to hold its flag, the word is added on its own.
    if (pending_flag != 0) s.add_int16(pending_flag);
    return primitive_with(CATIA_PRIM_FILLET, s);
}

CatiaPrimitive catia_chamfer_primitive(const std::vector<std::vector<CatiaChamferConstraint>>& groups,
                                       int stated_groups, int stated_items) {
    CatiaWriterSubRecord s = feature_group_head(groups.size(), stated_groups);
    for (size_t g = 0; g < groups.size(); ++g) {
        add_feature_group_header(s, g, groups[g].size(), stated_items);
        for (const CatiaChamferConstraint& c : groups[g]) {
            // Each item is 40 bytes: the 6 zeros after the type bring the first value to +24.
            // Chamfer items are never shortened, so no flag is carried between groups and the
            // header's first word stays 0.
            s.add_zeros(16).add_int16(c.type).add_zeros(6).add_double(c.first).add_double(c.second);
        }
    }
    return primitive_with(CATIA_PRIM_CHAMFER, s);
}
