// PMI counts, PMI and model-view properties (see pmi_counts.h).
#include "jt/pmi_counts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/run_options.h"
#include "geometry/curve_entity_length.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "jt/node_properties.h"
#include "jt/pmi_writers.h"
#include "platform/jtk/jtk_pmi.h"
#include "repair/face_boundary_measure.h"

namespace {

// Tallies dimension2 and view_3d slots by PMI kind and turns the totals, measures of associated
// geometry and short summary texts into JT properties. The three writers at the end each check
// run_options.pmi_if_level before doing anything; the node and view writers share the tally struct
// and the kind table. Node counts go out through add_node_property, while PMI and view properties
// go straight to addAttrProperty. Associated areas and lengths come from parsing AT-TYPE texts,
// finding the slot with each he_id and measuring the face or curve there. No state is kept between
// calls, so the writers impose no order on one another.
constexpr int kKeyStoredFaceArea = 30333;
constexpr double kPi = 3.14159265358979323846;

struct PmiKind {
    const char* node_key;   // key of the node count
    const char* view_key;   // key of the model-view count
};

// The row number is the kind index, so rows cannot move without changing the index constants
// below: COORDINATENOTE is row 7 because kCoordinateNote is 7. Only row 0 has two different keys;
// elsewhere the node and view keys are equal. With fewer rows than PMI_KIND_COUNT the remaining
// keys would be null.
const PmiKind kKinds[PMI_KIND_COUNT] = {
    {"CAD_PMI_COUNT_ATTRIBUTENOTE", "CAD_PMI_COUNT_ATTRIBUTE_NOTE"},
    {"CAD_PMI_COUNT_BALLOON", "CAD_PMI_COUNT_BALLOON"},
    {"CAD_PMI_COUNT_BUNDLEDRESSINGNOTE", "CAD_PMI_COUNT_BUNDLEDRESSINGNOTE"},
    {"CAD_PMI_COUNT_CALLOUTDIMENSION", "CAD_PMI_COUNT_CALLOUTDIMENSION"},
    {"CAD_PMI_COUNT_CENTERLINE", "CAD_PMI_COUNT_CENTERLINE"},
    {"CAD_PMI_COUNT_CHAMFER", "CAD_PMI_COUNT_CHAMFER"},
    {"CAD_PMI_COUNT_CIRCLECENTRE", "CAD_PMI_COUNT_CIRCLECENTRE"},
    {"CAD_PMI_COUNT_COORDINATENOTE", "CAD_PMI_COUNT_COORDINATENOTE"},
    {"CAD_PMI_COUNT_CROSSHATCH", "CAD_PMI_COUNT_CROSSHATCH"},
    {"CAD_PMI_COUNT_CUTTINGPLANESYMBOL", "CAD_PMI_COUNT_CUTTINGPLANESYMBOL"},
    {"CAD_PMI_COUNT_DATUMFEATURESYMBOL", "CAD_PMI_COUNT_DATUMFEATURESYMBOL"},
    {"CAD_PMI_COUNT_DATUMTARGET", "CAD_PMI_COUNT_DATUMTARGET"},
    {"CAD_PMI_COUNT_DIMENSION", "CAD_PMI_COUNT_DIMENSION"},
    {"CAD_PMI_COUNT_EMARKING", "CAD_PMI_COUNT_EMARKING"},
    {"CAD_PMI_COUNT_FASTENER", "CAD_PMI_COUNT_FASTENER"},
    {"CAD_PMI_COUNT_FEATURECONTROLFRAME", "CAD_PMI_COUNT_FEATURECONTROLFRAME"},
    {"CAD_PMI_COUNT_FITDESIGNATION", "CAD_PMI_COUNT_FITDESIGNATION"},
    {"CAD_PMI_COUNT_LINEWELD", "CAD_PMI_COUNT_LINEWELD"},
    {"CAD_PMI_COUNT_LOCATOR", "CAD_PMI_COUNT_LOCATOR"},
    {"CAD_PMI_COUNT_MATERIALSPECIFICATION", "CAD_PMI_COUNT_MATERIALSPECIFICATION"},
    {"CAD_PMI_COUNT_MEASUREMENTPOINT", "CAD_PMI_COUNT_MEASUREMENTPOINT"},
    {"CAD_PMI_COUNT_NOTE", "CAD_PMI_COUNT_NOTE"},
    {"CAD_PMI_COUNT_ORGANISATION", "CAD_PMI_COUNT_ORGANISATION"},
    {"CAD_PMI_COUNT_PARTSPECIFICATION", "CAD_PMI_COUNT_PARTSPECIFICATION"},
    {"CAD_PMI_COUNT_PROCESSSPECIFICATION", "CAD_PMI_COUNT_PROCESSSPECIFICATION"},
    {"CAD_PMI_COUNT_REGION", "CAD_PMI_COUNT_REGION"},
    {"CAD_PMI_COUNT_SPOTWELD", "CAD_PMI_COUNT_SPOTWELD"},
    {"CAD_PMI_COUNT_SURFACEFINISH", "CAD_PMI_COUNT_SURFACEFINISH"},
    {"CAD_PMI_COUNT_USERDEFINEDSYMBOL", "CAD_PMI_COUNT_USERDEFINEDSYMBOL"},
    {"CAD_PMI_COUNT_TABLE", "CAD_PMI_COUNT_TABLE"},
};

// Kind indexes that dimension types count for.
constexpr int kCoordinateNote = 7, kDatumFeatureSymbol = 10, kDatumTarget = 11, kDimension = 12,
              kFeatureControlFrame = 15, kLineWeld = 17, kNote = 21, kSpotWeld = 26, kSurfaceFinish = 27;

// The counts gathered for one node or view.
struct PmiTally {
    int pmi = 0;                          // dimension2 entities
    int views = 0;                        // view_3d entities
    int kinds[PMI_KIND_COUNT] = {};       // per kind
    // The cast is unchecked, so callers must have tested that the slot holds a dimension2. The
    // kind index needs no range check because count_pmi_kind returns a valid row for every
    // dimension type, known or not.
    void add_dimension(const gco_data& slot) {
        ++pmi;
        ++kinds[count_pmi_kind(static_cast<const dimension2*>(slot.entity)->dim_type)];
    }
};

std::string decimal(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

void add_count(JtkHierarchy* node, const char* name, const char* default_key, int value) {
    add_node_property(node, name, default_key, decimal(value).c_str(), nullptr, ATTR_UNKNOWN);
}

// Tallies one slot when it holds a dimension2 or (for nodes) a view_3d.
void tally(gco_data* entities, int32_t count, int32_t id, PmiTally& t) {
    // An id outside the slots becomes type 0 instead of being used as an index, so the member list
    // of a detail may be passed in unfiltered.
    const int type = (id >= 0 && id < count) ? slot_entity_type(entities, id) : 0;
    if (type == GCO_DIMENSION2) t.add_dimension(entities[id]);
    else if (type == GCO_VIEW_3D) ++t.views;
}

// Area of face id from its stored area or its boundary measure, in model
// units squared (0 when neither is there).
double face_area(gco_data* entities, int32_t count, int32_t id) {
    int row = -1;
    if (find_attribute_by_key(entities, id, kKeyStoredFaceArea, &row) == 0) {
        const gco_attribute& a = entities[id].attributes->attributes[row];
        // A stored area is used only when it is a positive double. Zero, a negative number or NaN
        // fails the test and falls through to the boundary measure.
        if (a.value_type == 'd' && a.num_values > 0 && a.values && a.values[0].d > 0) return a.values[0].d;
    }
    double measure = 0.0;
    if (face_boundary_measure(entities, count, id, &measure) != 0) return 0.0;
    const gco_face* face = static_cast<const gco_face*>(entities[id].entity);
    const int32_t surface = face->surfid;
    const int surface_type = (surface >= 0 && surface < count) ? slot_entity_type(entities, surface) : 0;
    // The boundary measure needs a factor that depends on the surface: a measure of 12 gives 6 on
    // a plane and 12 * 0.5 * 4 = 24 on a cylinder of radius 4. Surface types not listed here keep
    // the measure unchanged.
    if (surface_type == GCO_PLANE || surface_type == GCO_PSURFACE) {
        measure *= 0.5;
    } else if (surface_type == GCO_CYLINDER) {
        measure *= 0.5 * static_cast<const gco_cylinder*>(entities[surface].entity)->radius;
    } else if (surface_type == GCO_SPHERE) {
        const double r = static_cast<const gco_sphere*>(entities[surface].entity)->radius;
        measure *= r * r / kPi;
    }
    // The measure may come out negative; dropping the sign keeps the faces of one annotation from
    // cancelling each other in the sum.
    return std::fabs(measure);
}

// The first entity other than slot 0 whose he_id is he_id; -1 when none.
int32_t entity_by_he_id(gco_data* entities, int32_t count, long he_id) {
    // A linear scan for every lookup. When several slots carry the same he_id the lowest one wins.
    for (int32_t i = 1; i < count; ++i)
        if (entities[i].header && entities[i].entity && entities[i].he_id == he_id) return i;
    return -1;
}

// Adds the area and length of the geometry named by one AT-TYPE text.
void add_associations(gco_data* entities, int32_t count, const char* text, double& area, double& length) {
    // Converts model units to the mm named in the property texts. An area takes the factor twice:
    // with units 25.4, a face of area 2 adds 2 * 25.4 * 25.4 = 1290.32.
    const double scale = run_options.units;
    std::string kind;
    const char* p = text;
    // Walks a text such as "FACE, 12, EDGE, 7": the first pass takes the kind FACE and id 12 and
    // steps over the following comma, the second takes EDGE and 7. A geometry named twice is added
    // twice.
    while (*p) {
        // One pair: kind, id.
        const char* comma = std::strchr(p, ',');
        if (!comma) break;
        kind.assign(p, static_cast<size_t>(comma - p));
        while (!kind.empty() && kind.front() == ' ') kind.erase(kind.begin());
        while (!kind.empty() && kind.back() == ' ') kind.pop_back();
        char* end = nullptr;
        const long he_id = std::strtol(comma + 1, &end, 10);
        // strtol leaves end at its start when it finds no digits. The parse stops there, and what
        // earlier pairs added is kept.
        if (end == comma + 1) break;
        p = end;
        while (*p == ' ') ++p;
        if (*p == ',') ++p;
        const int32_t id = entity_by_he_id(entities, count, he_id);
        // p already stands behind this pair, so skipping an unknown id still moves the loop
        // forward.
        if (id < 0) continue;
        // The word in the text and the type of the slot found must agree; a FACE whose id leads to
        // an edge adds nothing.
        if (kind == "FACE" && slot_entity_type(entities, id) == GCO_FACE) {
            area += face_area(entities, count, id) * scale * scale;
        } else if (kind == "EDGE" && slot_entity_type(entities, id) == GCO_EDGE) {
            const int32_t curve = static_cast<const gco_edge*>(entities[id].entity)->curvid;
            double l = 0.0;
            // Curve index 0 counts as no curve, and a curve whose length cannot be computed is
            // left out without stopping the rest.
            if (curve > 0 && curve < count && gco_curve_length(entities, curve, &l) == 0) length += std::fabs(l) * scale;
        }
    }
}

std::string formatted_double(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// Only nine of the thirty kinds can be returned, so the other counts are written as 0. The
// grouping is independent of stroked_pmi_kind in pmi_entities.cpp: type 25 is a note here and a
// line weld there.
int count_pmi_kind(int32_t dim_type) {
    switch (dim_type) {
        case 8: return kCoordinateNote;
        case 11: return kDatumFeatureSymbol;
        case 12: return kDatumTarget;
        case 0: case 1: case 2: case 24: return kDimension;
        case 10: return kFeatureControlFrame;
        case 26: return kLineWeld;
        case 15: return kSpotWeld;
        case 14: return kSurfaceFinish;
        default: return kNote;
    }
}

const char* pmi_kind_node_key(int kind) { return kind >= 0 && kind < PMI_KIND_COUNT ? kKinds[kind].node_key : nullptr; }
const char* pmi_kind_view_key(int kind) { return kind >= 0 && kind < PMI_KIND_COUNT ? kKinds[kind].view_key : nullptr; }

void put_pmi_counts(gco_data* entities, int32_t count, int32_t index, JtkHierarchy* node) {
    const int level = run_options.pmi_if_level;
    // At level 0 or below the node is left untouched, without even zero counts.
    if (!entities || !node || index < 0 || index >= count || level <= 0) return;
    PmiTally t;
    const int type = slot_entity_type(entities, index);
    if (type == GCO_DESIGN) {
        // A design counts only slots whose header usage is 'n'.
        for (int32_t id = 0; id < count; ++id)
            if (entities[id].header && entities[id].header->usage == 'n') tally(entities, count, id, t);
    } else if (type == GCO_DETAIL) {
        const detail* d = static_cast<const detail*>(entities[index].entity);
        // A detail counts what its member list names, whatever the usage of those slots. A null
        // list gives zero counts, which are still written.
        for (int32_t m = 0; d->members && m < d->num_ents; ++m) tally(entities, count, d->members[m], t);
    } else {
        return;
    }
    add_count(node, "CAD_MV_COUNT", "CAD_MV_COUNT", t.views);
    add_count(node, "CAD_PMI_COUNT", "CAD_PMI_COUNT", t.pmi);
    // All kinds are written, including zeros, so a reader finds the same set of keys on every
    // counted node.
    for (int k = 0; k < PMI_KIND_COUNT; ++k) {
        // The attribute-note count may be mapped under either of its two names.
        const char* name = k == 0 ? kKinds[0].view_key : kKinds[k].node_key;
        add_count(node, name, kKinds[k].node_key, t.kinds[k]);
    }
    add_count(node, "PMI_FIDELITY_VERSION", "PMI_FIDELITY_VERSION", level);
}

void put_pmi_properties(gco_data* entities, int32_t index, JtkPMIGenericEntity* pmi, int32_t count) {
    // The level must be exactly 2; a higher value still gives node and view counts but none of
    // these properties.
    if (run_options.pmi_if_level != 2 || !entities || !pmi || index < 0 || index >= count ||
        slot_entity_type(entities, index) != GCO_DIMENSION2)
        return;
    // The totals run over all AT-TYPE rows and all their values. They stay 0 when there is no
    // association, and the two properties are then written with 0.
    double area = 0.0, length = 0.0;
    const gco_attribute_list* list = entities[index].attributes;
    for (int r = 0; list && list->attributes && r < list->num_attributes; ++r) {
        const gco_attribute& a = list->attributes[r];
        if (std::strcmp(a.name, "AT-TYPE") != 0 || a.value_type != 't') continue;
        for (int v = 0; a.values && v < a.num_values; ++v)
            if (a.values[v].t) add_associations(entities, count, a.values[v].t, area, length);
    }
    pmi->addAttrProperty(JtkString("CAD_PMI_ASSOCIATED_GEOM_AREA"), JtkString(formatted_double("%.16g mm2", area)), 0);
    pmi->addAttrProperty(JtkString("CAD_PMI_ASSOCIATED_GEOM_LENGTH"), JtkString(formatted_double("%.16g mm", length)),
                         0);
    std::string semantic;
    build_semantic_pmi_text(entities, count, index, semantic);
    pmi->addAttrProperty(JtkString("CAD_PMI_STRING"), JtkString(semantic), 0);
}

void put_model_view_properties(gco_data* entities, int32_t count, int32_t index, JtkPMIModelView* view) {
    const int level = run_options.pmi_if_level;
    if (level <= 0 || !entities || !view || index < 0 || index >= count || slot_entity_type(entities, index) != GCO_VIEW_3D)
        return;
    PmiTally t;
    std::string origins;
    const gco_attribute_list* list = entities[index].attributes;
    for (int r = 0; list && list->attributes && r < list->num_attributes; ++r) {
        const gco_attribute& a = list->attributes[r];
        if (std::strcmp(a.name, "view_visible_pmi") != 0 || a.value_type != 'i' || a.num_values < 1 || !a.values)
            continue;
        // Each matching row names one visible annotation through its first value; further values
        // in the row are not read. An id that is out of range or not a dimension2 is neither
        // counted nor given an origin.
        const int32_t id = a.values[0].i;
        if (id < 0 || id >= count || slot_entity_type(entities, id) != GCO_DIMENSION2) continue;
        t.add_dimension(entities[id]);
        const dimension2* dim = static_cast<const dimension2*>(entities[id].entity);
        // An annotation without a text block is counted but adds no origin, so the origin list can
        // be shorter than CAD_PMI_COUNT.
        if (level == 2 && dim->ntext > 0 && dim->text && dim->text[0]) {
            const dim2_point3& o = dim->text[0]->origin;
            if (!origins.empty()) origins += ' ';
            // Coordinates are written as stored in the first text block, with no unit factor. Two
            // annotations give for example "(1, 2, 0) (5, 2.5, 0)".
            origins += "(" + formatted_double("%.16g", o.x) + ", " + formatted_double("%.16g", o.y) + ", " +
                       formatted_double("%.16g", o.z) + ")";
        }
    }
    view->addAttrProperty(JtkString("CAD_PMI_COUNT"), JtkString(decimal(t.pmi)), 0);
    for (int k = 0; k < PMI_KIND_COUNT; ++k)
        view->addAttrProperty(JtkString(kKinds[k].view_key), JtkString(decimal(t.kinds[k])), 0);
    if (level != 2) return;
    const gco_view_3d* v = static_cast<const gco_view_3d*>(entities[index].entity);
    // The doubled backslashes yield a single one in the text: a perspective view named Front
    // becomes VIEW\wPER\w"Front", and a nameless view of another sort just VIEW\wNA.
    std::string text = v->perspective == 1 ? "VIEW\\wPER" : "VIEW\\wNA";
    if (v->name && v->name[0]) text += std::string("\\w\"") + v->name + "\"";
    view->addAttrProperty(JtkString("CAD_MV_STRING"), JtkString(text), 0);
    view->addAttrProperty(JtkString("CAD_MV_ASSOCIATED_PMI_ORIGINS"), JtkString(origins), 0);
}
