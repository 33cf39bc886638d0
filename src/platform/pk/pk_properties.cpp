// Mass properties and boxes: MASSPR, PK_TOPOL_eval_mass_props and
// PK_TOPOL_find_box. Meanings and codes are in pk_classic.h and pk.h.
//
// Everything is measured on the bodies' completed shapes in millimetres
// (BRepGProp integrates the faces exactly to its Gauss points; BRepBndLib's
// optimal box bounds the geometry itself) and handed back in metres.
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Mat.hxx>

#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_internal.h"
#include "platform/pk/pk_topology.h"

namespace pk_layer {

namespace {

// Amounts at or below this (cubic or square millimetres) have no centre.
constexpr double kLeastAmount = 1e-18;

// The mass properties of bodies, in metres.
struct MassProperties {
    bool solids = true;       // solids (amount a volume) or sheets (an area)
    double area = 0.0;        // m^2
    double volume = 0.0;      // m^3, signed; 0 for sheets
    double amount = 0.0;      // the volume (solids) or the area (sheets)
    double periphery = 0.0;   // the area (solids) or the boundary length (sheets)
    double centre[3] = {0.0, 0.0, 0.0};
    // Row by row, about the centre of mass with axes parallel to the model's: m^5 for solids, m^4
    // for sheets.
    double inertia[9] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
};

// The length (millimetres) of a sheet's boundary: its edges that lie in one
// face only, seams and degenerate edges aside.
double boundary_length(const TopoDS_Shape& shape) {
    TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
    // The unique form lists a face once per edge even where the edge occurs twice in its loops, so
    // a seam also shows one face and has to be told apart below.
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edge_faces);
    double length = 0.0;
    for (int i = 1; i <= edge_faces.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edge_faces.FindKey(i));
        const TopTools_ListOfShape& faces = edge_faces(i);
        // Two or more faces make an inner edge; a degenerate edge is a point in space and has no
        // length to add.
        if (faces.Extent() != 1 || BRep_Tool::Degenerated(edge)) continue;
        // An edge closed on its only face is a seam, such as the line where a cylinder's side
        // meets itself: the sheet does not end there.
        if (BRep_Tool::IsClosed(edge, TopoDS::Face(faces.First()))) continue;
        GProp_GProps props;
        BRepGProp::LinearProperties(edge, props);
        length += props.Mass();
    }
    // A sheet of one flat 100 by 50 face gives 300 here, which measure turns into a periphery of
    // 0.3 m.
    return length;
}

// The mass properties of bodies (each a live solid or sheet, once).
int measure(const int* bodies, int count, MassProperties* out) {
    // The count is judged before the pointer, so a null array with count 0 gives KI_bad_count, not
    // KI_null_argument.
    if (count < 1) return KI_bad_count;
    if (!bodies) return KI_null_argument;
    std::unordered_set<int> seen;
    std::vector<std::shared_ptr<const CompletedBody>> shapes;
    // 0 until the first body has set the kind that the others must match.
    int kind = 0;
    for (int i = 0; i < count; ++i) {
        const TopologyData* body = nullptr;
        if (int code = find_topology(bodies[i], &body)) return code;
        if (body->cls != KI_class_body) return KI_wrong_class;
        const int type = body->extras ? body->extras->body_type : 0;
        if (type != KI_body_solid && type != KI_body_sheet) return KI_wrong_class;
        // The amounts are summed into one figure, and cubic and square millimetres cannot be
        // added.
        if (kind != 0 && type != kind) return KI_mixed_body_types;
        kind = type;
        // A body given twice would be counted twice in every sum.
        if (!seen.insert(bodies[i]).second) return KI_duplicate_item;
        std::shared_ptr<const CompletedBody> completed;
        if (int code = complete_body(bodies[i], &completed)) return code;
        // Holding the completed shapes lets the whole list be checked before anything is
        // integrated, so a bad last body fails the call early.
        shapes.push_back(std::move(completed));
    }
    const bool solids = kind == KI_body_solid;
    // Add weighs each body's centre by its amount and carries the moments over to the common
    // centre, so several bodies come out as one.
    GProp_GProps amount_props, area_props;
    double boundary = 0.0;
    for (const auto& completed : shapes) {
        GProp_GProps area;
        BRepGProp::SurfaceProperties(completed->shape, area);
        area_props.Add(area);
        if (solids) {
            GProp_GProps volume;
            BRepGProp::VolumeProperties(completed->shape, volume);
            amount_props.Add(volume);
        } else {
            boundary += boundary_length(completed->shape);
        }
    }
    // Centre and inertia follow the amount: by volume for solids, by area for sheets, although the
    // area is summed for both.
    const GProp_GProps& props = solids ? amount_props : area_props;
    const double amount = props.Mass();
    // Without an amount a centre means nothing. The size is tested and not the sign, so a negative
    // volume passes and stays negative in the results.
    if (!std::isfinite(amount) || std::fabs(amount) <= kLeastAmount) return KI_zero_amount;

    // Metres: lengths / 1000, areas / 1e6, volumes / 1e9; the moments of
    // inertia hold a square length times the amount.
    const double m = kMillimetresPerMetre;
    // A solid cube of side 100 has 1e6 mm^3, giving 0.001 m^3, and an area of 60000 mm^2, giving
    // 0.06 m^2.
    const double amount_scale = solids ? m * m * m : m * m;
    out->solids = solids;
    out->area = area_props.Mass() / (m * m);
    out->volume = solids ? amount / amount_scale : 0.0;
    out->amount = amount / amount_scale;
    // For solids this reads out->area, which must already have been converted above.
    out->periphery = solids ? out->area : boundary / m;
    const gp_Pnt centre = props.CentreOfMass();
    out->centre[0] = centre.X() / m;
    out->centre[1] = centre.Y() / m;
    out->centre[2] = centre.Z() / m;
    const gp_Mat inertia = props.MatrixOfInertia();
    // gp_Mat counts from 1, the array from 0. For the same cube a diagonal term is 1e6 * 100^2 /
    // 6, about 1.67e9 mm^5, which divided by 1e15 gives about 1.67e-6 m^5.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out->inertia[row * 3 + column] = inertia.Value(row + 1, column + 1) / (amount_scale * m * m);
    // By now *out is already filled, so it may be used only when measure returns KI_no_errors;
    // both callers return its code at once otherwise.
    for (double value : out->inertia)
        if (!std::isfinite(value)) return KI_invalid_geometry;
    for (double value : out->centre)
        if (!std::isfinite(value)) return KI_invalid_geometry;
    return KI_no_errors;
}

// A NaN fails both comparisons and is refused along with zero, negative values and values above 1.
bool accuracy_taken(double accuracy) { return accuracy > 0.0 && accuracy <= 1.0; }

}  // namespace

}  // namespace pk_layer

using namespace pk_layer;

void MASSPR(const int* entities, const int* count, const int* token, const double* accuracy, int* area, int* volume,
            int* centre, int* mass, int* inertia, int* ifail) {
    classic_call("MASSPR", ifail, [&]() -> int {
        // entities is not tested here: measure does so, after it has judged the count.
        if (!count || !token || !accuracy || !area || !volume || !centre || !mass || !inertia)
            return KI_null_argument;
        if (*token != KI_mass_amount && *token != KI_mass_centre && *token != KI_mass_inertia) return KI_bad_token;
        if (!accuracy_taken(*accuracy)) return KI_bad_value;
        MassProperties props;
        if (int code = measure(entities, *count, &props)) return code;
        // The tags are gathered here first and handed over only once all five lists exist, so a
        // failure leaves the caller's arguments unwritten.
        int lists[5] = {0, 0, 0, 0, 0};
        if (int code = make_real_list(&props.area, 1, &lists[0])) return code;
        // Sheets get a list as well, holding 0, so a successful call always sets all five tags.
        if (int code = make_real_list(&props.volume, 1, &lists[1])) return code;
        if (int code = make_real_list(props.centre, 3, &lists[2])) return code;
        // Mass is the amount itself, as if the density were one: the volume again for solids, the
        // area for sheets.
        if (int code = make_real_list(&props.amount, 1, &lists[3])) return code;
        if (int code = make_real_list(props.inertia, 9, &lists[4])) return code;
        *area = lists[0];
        *volume = lists[1];
        *centre = lists[2];
        *mass = lists[3];
        *inertia = lists[4];
        return KI_no_errors;
    });
}

PK_ERROR_code_t PK_TOPOL_eval_mass_props(int n_topols, const PK_TOPOL_t* topols, double accuracy,
                                         const PK_TOPOL_eval_mass_props_o_t* options, double* amount, double* mass,
                                         double c_of_g[3], double m_of_i[9], double* periphery) {
    return pk_call("PK_TOPOL_eval_mass_props", [&]() -> int {
        if (!amount || !mass || !c_of_g || !m_of_i || !periphery) return KI_null_argument;
        // Options may be null; their tokens are checked only when they are given.
        if (options) {
            if (options->mass != KI_mass_amount && options->mass != KI_mass_centre && options->mass != KI_mass_inertia)
                return KI_bad_token;
            if (options->periphery != KI_periphery_no && options->periphery != KI_periphery_yes) return KI_bad_token;
        }
        if (!accuracy_taken(accuracy)) return KI_bad_value;
        MassProperties props;
        // The outputs are written only after this succeeds, so a refused body leaves them as they
        // were.
        if (int code = measure(topols, n_topols, &props)) return code;
        *amount = props.amount;
        *mass = props.amount;
        for (int i = 0; i < 3; ++i) c_of_g[i] = props.centre[i];
        for (int i = 0; i < 9; ++i) m_of_i[i] = props.inertia[i];
        *periphery = props.periphery;
        return KI_no_errors;
    });
}

PK_ERROR_code_t PK_TOPOL_find_box(PK_TOPOL_t topol, PK_BOX_t* box) {
    return pk_call("PK_TOPOL_find_box", [&]() -> int {
        if (!box) return KI_null_argument;
        const TopologyData* data = nullptr;
        if (int code = find_topology(topol, &data)) return code;
        if (data->cls != KI_class_body && data->cls != KI_class_face && data->cls != KI_class_edge &&
            data->cls != KI_class_vertex)
            return KI_wrong_class;
        const TopologyData* body = nullptr;
        // The box is taken from the owning body's shape, so an entity that belongs to no body is
        // refused.
        if (data->body == 0 || find_body(data->body, &body) != KI_no_errors) return KI_wrong_class;
        std::shared_ptr<const CompletedBody> completed;
        // The whole body is completed even for a single vertex, since the entity's shape is looked
        // up in it by tag. completed must stay alive as long as shape is used.
        if (int code = complete_body(data->body, &completed)) return code;
        const TopoDS_Shape* shape = data->cls == KI_class_body ? &completed->shape : completed->find(topol);
        if (!shape || shape->IsNull()) return KI_empty_box;
        Bnd_Box bounds;
        // With both flags off, neither a stored mesh nor the tolerances of edges and vertices
        // widen the box.
        BRepBndLib::AddOptimal(*shape, bounds, /*useTriangulation=*/Standard_False, /*useShapeTolerance=*/Standard_False);
        // This has to come before Get, which throws on a void box.
        if (bounds.IsVoid()) return KI_empty_box;
        double low[3], high[3];
        bounds.Get(low[0], low[1], low[2], high[0], high[1], high[2]);
        // The low corner fills coord[0..2] and the high corner coord[3..5]: a cube of side 100
        // with a corner at the origin gives about 0, 0, 0, 0.1, 0.1, 0.1.
        for (int i = 0; i < 3; ++i) {
            box->coord[i] = low[i] / kMillimetresPerMetre;
            box->coord[3 + i] = high[i] / kMillimetresPerMetre;
        }
        return KI_no_errors;
    });
}
