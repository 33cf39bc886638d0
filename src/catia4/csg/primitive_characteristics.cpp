// Type, colour and placement of the primitives of CATIA V4 CSG solids.
#include "catia4/csg/primitive_characteristics.h"

#include <cmath>
#include <cstring>

#include "catia4/model/codecs.h"
#include "catia4/model/data_chain.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_state.h"
#include "catia4/model/xmat.h"
#include "geometry/finite_values.h"

namespace {

struct SubtypeRow {
    int32_t subtype;
    int32_t type;
};

// First match wins; subtype 100 is an isolate only when polyhedral entities
// are allowed (handled by the caller of the table).
constexpr SubtypeRow kPrimitiveTypes[] = {
    {0, CSG_ISOLATE},      {100, CSG_ISOLATE},     {99, CSG_SPLIT_PLANE}, {3, CSG_CUBOID},
    {5, CSG_SPHERE},       {7, CSG_CYLINDER},      {9, CSG_CONE},         {11, CSG_TORUS},
    {24, CSG_SWEEP},       {4, CSG_PRISM},         {6, CSG_PYRAMID},      {8, CSG_PIPE},
    {10, CSG_VASE},        {16, CSG_VOLUME},       {102, CSG_POLYHEDRAL}, {104, CSG_PLANAR_FACE},
    {12, CSG_OFFSET},      {14, CSG_PROJECT},      {18, CSG_CLOSE},       {20, CSG_MACRO},
    {106, CSG_SKIN},       {26, CSG_FILLET},       {28, CSG_DRAFT},       {30, CSG_CHAMFER},
    {40, CSG_THICKNESS},   {32, CSG_SHELL},        {44, CSG_TRANSFORM},   {46, CSG_IMPORT},
    {36, CSG_UNTIL},       {48, CSG_LIMIT_TRIM},
};

constexpr int32_t kPolSubtype = 100;
constexpr int64_t kMatrixBytes = 96;

// Relative size of a determinant below which a positioning matrix counts as
// singular: against the product of its three column lengths (the largest
// determinant columns of those lengths can have).
constexpr double kSingularDeterminant = 1e-12;

// The inverse of the placement m (column order, translation last) by the
// cofactors of its 3x3 part a[i][k] = m[3k + i]; false when it is singular.
bool invert_placement(const double m[12], double out[12]) {
    auto a = [&](int i, int k) { return m[3 * k + i]; };
    const double det = a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
                       a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
                       a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
    double scale = 1.0;
    for (int k = 0; k < 3; ++k) scale *= std::sqrt(a(0, k) * a(0, k) + a(1, k) * a(1, k) + a(2, k) * a(2, k));
    if (!std::isfinite(det) || !(std::fabs(det) > kSingularDeterminant * scale)) return false;
    double b[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            // Cofactor of a[i][k] over det, stored transposed.
            const int r0 = (i + 1) % 3, r1 = (i + 2) % 3, c0 = (k + 1) % 3, c1 = (k + 2) % 3;
            b[k][i] = (a(r0, c0) * a(r1, c1) - a(r0, c1) * a(r1, c0)) / det;
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) out[3 * k + i] = b[i][k];
        out[9 + i] = -(b[i][0] * m[9] + b[i][1] * m[10] + b[i][2] * m[11]);
    }
    return all_finite(out, 12);
}

}  // namespace

int32_t csg_primitive_type_of_subtype(int32_t subtype, bool allow_pol) {
    if (subtype == kPolSubtype && !allow_pol) return -1;
    for (const SubtypeRow& row : kPrimitiveTypes) {
        if (row.subtype == subtype) return row.type;
    }
    return -1;
}

void decode_prim_transform(const unsigned char bytes[96], double values[12]) {
    for (int i = 0; i < 12; ++i) values[i] = read_buffer_double(bytes + 8 * i);
}

void read_prim_characteristics(const int32_t* model, const int32_t* /*solid*/, const int32_t* primitive, int32_t* type,
                               int32_t* colour, unsigned char primitive_transform[96],
                               unsigned char parent_transform[96], int32_t* status) {
    *status = 0;
    *type = -1;
    *colour = 0;
    const bool allow_pol = model_environment().allow_pol != 0;
    const int32_t d = entity_data_offset(*primitive);
    const int32_t a = d >= 0 ? data_pointer_at(d) : -2;
    if (a < 0 || !index_record_inside(a / 4)) {
        *status = KW_XMAT_NOT_FOUND;
        return;
    }
    const int32_t subtype = get_entity_subtype(a / 4);
    *type = csg_primitive_type_of_subtype(subtype, true);
    if (*type < 0 || (subtype == kPolSubtype && !allow_pol)) {
        *status = 3032;
        return;
    }
    int32_t shown = 0, pickable = 0, blanked = 0, thickness = 0, line_type = 0, vis = 0;
    cirvis(model, primitive, &shown, &pickable, colour, &blanked, &thickness, &line_type, &vis);
    if (vis != 0) {
        *status = vis;
        return;
    }

    bool have_transform = false, have_positioning = false, singular = false, short_positioning = false;
    double parent[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    DataChainRules rules;
    rules.continuation_below_minus_1 = true;
    rules.tell_chain_end = true;
    const int32_t r = search_data_chain(*primitive, rules, [&](const SubRecordView& s, bool& fail) {
        if (s.type != 2 && s.type != 34) return false;
        const unsigned char* bytes = block_bytes_at(KW_DATA_BLOCK, s.data, kMatrixBytes);
        if (s.short_bytes < kMatrixBytes || !bytes) {
            short_positioning = s.type == 34;
            fail = true;   // too short to hold a matrix: the primitive cannot be placed
            return false;
        }
        if (s.type == 2) {
            std::memcpy(primitive_transform, bytes, kMatrixBytes);
            have_transform = true;
        } else {
            double positioning[12];
            decode_prim_transform(bytes, positioning);
            singular = !invert_placement(positioning, parent);
            have_positioning = true;
        }
        return have_transform && have_positioning;
    });
    // Without a positioning matrix the parent transform is the identity, but
    // only when the chain really ends there: a damaged chain or matrix could
    // have held one, and placing the primitive without it would be wrong.
    if (short_positioning) {
        *status = KW_PRIM_CORRUPT_VALUES;
        return;
    }
    if (r == KW_DATA_CHAIN_END) {
        if (!have_transform) {
            *status = KW_XMAT_NOT_FOUND;
            return;
        }
    } else if (r != 0) {
        *status = r;
        return;
    }
    if (singular) {
        *status = KW_PRIM_SINGULAR_POSITIONING;
        return;
    }
    double placement[12];
    decode_prim_transform(primitive_transform, placement);
    if (!all_finite(placement, 12) || !all_finite(parent, 12)) {
        *status = KW_PRIM_CORRUPT_VALUES;
        return;
    }
    for (int i = 0; i < 12; ++i) encode_file_double(parent[i], parent_transform + 8 * i);
}

void get_csg_primitive_type(const int32_t* model, int32_t primitive, int32_t* type, int32_t* status) {
    int32_t solid = 0, colour = 0;
    unsigned char transform[96], parent[96];
    read_prim_characteristics(model, &solid, &primitive, type, &colour, transform, parent, status);
}
