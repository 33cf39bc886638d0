// Element dispatcher, points, lines and planes (see element_dispatch.h).
#include "catia4/elements/element_dispatch.h"

#include <cmath>

#include "base/message_log.h"
#include "catia4/elements/conics.h"
#include "catia4/elements/drawing_elements.h"
#include "catia4/elements/edges_constraints.h"
#include "catia4/elements/facetted_solids.h"
#include "catia4/elements/polynomial_curves.h"
#include "catia4/elements/polynomial_surfaces.h"
#include "catia4/model/entity_sets.h"
#include "catia4/read/project_attributes.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"

namespace {

constexpr int kPdegenKey = 200108;   // "PDEGEN" attribute of a partially degenerate surface

// The converter of a type, its GCO header type and its failure message.
struct ElementKind {
    int gco_type;            // header type; 0 for a type that cannot be read here
    const char* message;     // printed when the converter fails; null for none
};

// Must list the same types as convert. A type missing here is turned away by dr_cat_ent before
// conversion; one missing only in convert would fail there and print this message.
ElementKind element_kind(int32_t type) {
    switch (type) {
        case 1: return {GCO_POINT, "Error: in reading point data\n"};
        case 2:
        case 202:
        case -24: return {GCO_STRING, "Error: in reading line data\n"};
        case 3:
        case 203: return {GCO_PCURVE, "Error: in reading curve data\n"};
        case 4: return {GCO_PLANE, "Error: in reading plane data\n"};
        case 5: return {GCO_PSURFACE, "Error: in reading surface data\n"};
        // dr_cat_edge builds its object with create_pcurve; the header type is what marks it as an
        // edge here.
        case 12: return {GCO_EDGE, "Error: in reading edge data\n"};
        case 14: return {GCO_CST, "Error: in reading constraint data\n"};
        case 17:
        case 117:
        case 217: return {GCO_FSOL, "Error: in reading fsol data\n"};
        case 20: return {GCO_CONIC, "Error: in reading circle data\n"};
        case 21: return {GCO_CONIC, "Error: in reading ellipse data\n"};
        case 22: return {GCO_CONIC, "Error: in reading parabola data\n"};
        case 23: return {GCO_CONIC, "Error: in reading hyperbola data\n"};
        case 103:
        case 204: return {GCO_CONIC, "Error: in reading conic data\n"};
        case 80: return {GCO_POINT, "Error: in reading draw point data\n"};
        case 81: return {GCO_STRING, "Error: in reading draw line data\n"};
        case 82:
        case 182: return {GCO_CONIC, "Error: in reading draw circle data\n"};
        case 86:
        case 186: return {GCO_CONIC, "Error: in reading draw ellipse data\n"};
        case 87:
        case 187: return {GCO_CONIC, "Error: in reading parabola data\n"};
        case 88:
        case 188: return {GCO_CONIC, "Error: in reading hyperbola data\n"};
        case 89: return {GCO_PCURVE, "Error: in reading draw curve data\n"};
        default: return {0, nullptr};
    }
}

// Only the curve, surface and fsol converters receive the model; the others work from the cells
// alone.
int convert(int32_t model, int32_t jent, XmatCell* xmat, int32_t cells, int32_t type, void** object) {
    switch (type) {
        case 1: return dr_cat_point(xmat, cells, object);
        case 2:
        case 202:
        case -24: return dr_cat_line(xmat, cells, object);
        case 3:
        case 203: return dr_cat_curve(model, jent, xmat, cells, object);
        case 4: return dr_cat_plane(xmat, cells, object);
        case 5: return dr_cat_surface(model, jent, xmat, cells, object);
        case 12: return dr_cat_edge(xmat, cells, object);
        case 14: return dr_cat_cst(xmat, cells, object);
        // Type 17 and types 117 and 217 share one header type but go through different converters.
        case 17: return dr_cat_fsol(model, xmat, cells, object);
        case 117:
        case 217: return dr_cat_fsol_edges(model, xmat, cells, object);
        case 20: return dr_cat_arc(xmat, cells, object);
        case 21: return dr_cat_ellipse(xmat, cells, object);
        case 22: return dr_cat_parabola(xmat, cells, object);
        case 23: return dr_cat_hyperbola(xmat, cells, object);
        case 103:
        case 204: return dr_cat_conic(xmat, cells, object);
        case 80: return dr_cat_dpoint(xmat, cells, object);
        case 81: return dr_cat_dline(xmat, cells, object);
        case 82:
        case 182: return dr_cat_dcircle(xmat, cells, object);
        case 86:
        case 186: return dr_cat_dellipse(xmat, cells, object);
        case 87:
        case 187: return dr_cat_dparabola(xmat, cells, object);
        case 88:
        case 188: return dr_cat_dhyperbola(xmat, cells, object);
        case 89: return dr_cat_dcrv(xmat, cells, object);
        default: return -1;
    }
}

}  // namespace

// Converts the cells, then adds the header, and last the attributes. slot->entity must be null on
// entry: a converter such as dr_cat_point can fail without touching it, and the cleanup below
// would then free whatever the caller had left there. Success does not guarantee an object, since
// a refused conic is stored as null with result 0.
int dr_cat_ent(int32_t model, int32_t jent, XmatCell* xmat, int32_t cells, int32_t type, int32_t subtype,
               int32_t layer, int usage, gco_data* slot) {
    // The zeroed model reaches both the converter and read_cat_attributes below.
    if ((type == 3 || type == 203 || type == 5) && subtype == 1) model = 0;
    if (type == 6) {
        log_error("Error: cannot read CATIA face via dr_cat_ent\n");
        return -1;
    }
    const ElementKind kind = element_kind(type);
    // Unknown types fail without a message; kind.message is null for them and must not reach
    // log_error.
    if (kind.gco_type == 0) return -1;
    const int r = convert(model, jent, xmat, cells, type, &slot->entity);
    if (r < 0) {
        log_error("%s", kind.message);
        // A converter may have stored an object before it failed: the slot
        // is left empty for the caller.
        if (slot->entity) {
            // free_gco_entity works on a gco_data, so the object is wrapped in a temporary one
            // whose header carries its type. The slot's own header is not created until conversion
            // has succeeded.
            gco_data made{0, 0, create_entity_header(601, kind.gco_type), nullptr, nullptr, slot->entity};
            if (made.header) {
                free_gco_entity(&made, 0);
                free_entity_header(&made.header);
            }
            // Clears the pointer so that the caller cannot use or free the object a second time.
            slot->entity = nullptr;
        }
        return -1;
    }
    slot->header = create_entity_header(600, kind.gco_type, layer, 'm', 'y', 'y', usage);
    if (!slot->header) return -1;
    // The null test matters because a converter's success alone does not prove that an object
    // exists.
    if (type == 5 && slot->entity) {
        auto* surface = static_cast<gco_psurface*>(slot->entity);
        int index = 0;
        // Codes 5 and 6 move from the surface to an attribute of the slot. A nonzero search result
        // leads to attaching, so an attribute already present is not doubled.
        if ((surface->pdegen_code == 5 || surface->pdegen_code == 6) &&
            find_attribute_by_key(slot, 0, kPdegenKey, &index) != 0) {
            attach_int_attribute(slot, 0, kPdegenKey, "PDEGEN", surface->pdegen_code);
        }
        // Cleared for every code, not just 5 and 6, and therefore only after the attribute has
        // taken its value.
        surface->pdegen_code = 0;
    }
    // Runs once header and entity are both in the slot; its outcome does not alter the result of
    // the conversion.
    read_cat_attributes(model, jent, kind.gco_type, slot);
    return 0;
}

// Names the entity by its ident when one is found, otherwise by its type. The first parameter is
// ignored and the lookup uses model 0.
void report_entity_error(int32_t, int32_t jent, int32_t type) {
    // Starting at zero makes a lookup that sets no length fall through to the type message.
    int32_t length = 0;
    int32_t status = 0;
    char ident[KW_IDENT_TEXT_SIZE];
    get_entity_ident(0, &jent, &length, ident, &status);
    if (length > 0) {
        log_error("Error: for catia id %d ident %s\n", jent, ident);
    } else {
        log_error("Error: for catia id %d type %d\n", jent, type);
    }
}


// Cells 0 to 2 hold x, y and z. *object is written only after the count and finiteness checks
// pass.
int dr_cat_point(const XmatCell* xmat, int32_t cells, void** object) {
    if (cells < 3) return -1;
    const double xyz[3] = {xmat_double(xmat, 0), xmat_double(xmat, 1), xmat_double(xmat, 2)};
    if (!all_finite(xyz, 3)) return -1;
    *object = create_point(101, xyz);
    return *object ? 0 : -1;
}

// Cells 0 and 1 hold the end parameters, 2 to 4 the direction and 5 to 7 the origin.
int dr_cat_line(const XmatCell* xmat, int32_t cells, void** object) {
    if (cells < 8) return -1;
    const double t0 = xmat_double(xmat, 0);
    const double t1 = xmat_double(xmat, 1);
    double ends[6];
    for (int i = 0; i < 3; ++i) {
        const double d = xmat_double(xmat, 2 + i);
        const double o = xmat_double(xmat, 5 + i);
        // The direction is used at its stored length, so parameters count in multiples of it.
        // Origin (1, 2, 3), direction (0, 0, 2) and parameters 0 and 5 give ends (1, 2, 3) and (1,
        // 2, 13).
        ends[i] = o + t0 * d;
        ends[3 + i] = o + t1 * d;
    }
    // Checking the results covers the inputs as well, because an infinity or NaN in any of them
    // survives the arithmetic; it also catches overflow.
    if (!all_finite(ends, 6)) return -1;
    *object = create_string(303, ends, 304);
    return *object ? 0 : -1;
}

// Reads the origin and two vectors interleaved by axis, brings the vectors to unit length, and
// derives the normal and the plane equation from them.
int dr_cat_plane(const XmatCell* xmat, int32_t cells, void** object) {
    if (cells < 9) {
        log_error("Error: Insufficient data for plane %d\n", cells * 8);
        return -1;
    }
    double o[3], u[3], v[3];
    for (int i = 0; i < 3; ++i) {
        o[i] = xmat_double(xmat, 3 * i);
        u[i] = xmat_double(xmat, 3 * i + 1);
        v[i] = xmat_double(xmat, 3 * i + 2);
    }
    const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    const double vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // A component that is not finite, or whose square overflows, shows up in the sum of squares,
    // so u and v need no separate test.
    if (!all_finite(o, 3) || !std::isfinite(uu) || !std::isfinite(vv)) return -1;
    // The limit applies to squared lengths: vectors shorter than 0.01 are refused, which also
    // keeps the divisions below away from zero.
    if (!(uu >= 1e-4) || !(vv >= 1e-4)) {
        log_info("Plane data invalid vector definition\n");
        log_info("Plane origin  %f %f %f\n", o[0], o[1], o[2]);
        log_info("Plane vectors %f %f %f\n", u[0], u[1], u[2]);
        log_info("              %f %f %f\n", v[0], v[1], v[2]);
        return -1;
    }
    const double lu = std::sqrt(uu);
    const double lv = std::sqrt(vv);
    for (int i = 0; i < 3; ++i) {
        u[i] /= lu;
        v[i] /= lv;
    }
    // Cross product U x V, so the order of the vectors sets the side the normal points to: U along
    // x and V along y give +z.
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    // Makes n . P + d = 0 hold at the origin point: normal (0, 0, 1) through (0, 0, 5) gives d =
    // -5.
    const double d = -(n[0] * o[0] + n[1] * o[1] + n[2] * o[2]);
    *object = create_plane(2500, n[0], n[1], n[2], d, o, u, v);
    return *object ? 0 : -1;
}
