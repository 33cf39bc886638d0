// Mass properties on JT nodes (see the header).
#include "jt/mass_properties.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "transform/assembly_transforms.h"
#include "jt/cad_property_map.h"
#include "jt/translator_properties.h"
#include "platform/jtk/jtk_entity.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_hierarchy.h"
#include "platform/jtk/jtk_string.h"
#include "platform/pk/pk.h"

namespace {

// Puts volume, area, centre of gravity, mass, density and inertia on a JT node.
// put_mass_properties gathers them into one mass_values from the stored node values, then from the
// detail's single solid or the design, then from the detail's own named attributes, which override
// the earlier ones. A Parasolid evaluation of the node's bodies fills what is still missing.
// Values found go into the node's own fields and, where the property map asks for it, onto the
// node as properties. Since each step tests or replaces what the former left, their order decides
// which source wins.
constexpr int kMpropsKey = 80001;
constexpr int kDensityKey = 80002;
constexpr int kNamedValueKey = 44444;
constexpr int kNamedArrayKey = 444448;

// A scalar of -1.0 means not found, so zero counts as a real value. Centre and inertia components
// may be negative themselves and therefore have flags. inertia_from_attributes tells attribute
// values from kernel ones, because only the former are written without being asked for.
struct mass_values {
    double volume = -1.0, area = -1.0, mass = -1.0, density = -1.0;
    double cog[3] = {0.0, 0.0, 0.0};
    bool cog_known = false;
    double inertia[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    bool inertia_known = false;
    bool inertia_from_attributes = false;
};

struct request {
    bool on = false;
    std::string target;
    bool hidden = false;
};

// A name that is not mapped and one mapped to "do not convert" both come back switched off with an
// empty target, so callers need only test on.
request look_up(const char* name) {
    request r;
    CadPropertyMapping found;
    if (map_property_name(name, &found) == 1 && found.code != CAD_PROP_DO_NOT_CONVERT) {
        r.on = true;
        r.target = found.target;
        r.hidden = found.code == CAD_PROP_AS_GIVEN_HIDDEN;
    }
    return r;
}

bool live(const gco_block* block, int32_t id) {
    return block != nullptr && block->gco_data != nullptr && id >= 0 && id < block->num_ents &&
           block->gco_data[id].header != nullptr && block->gco_data[id].he_id >= 0;
}

// Gives 0 for an id that is out of range or not live, so member ids can be passed in unchecked.
int32_t type_of(const gco_block* block, int32_t id) {
    return live(block, id) ? block->gco_data[id].header->entity_type : 0;
}

// Calls f(name, values, count) for every 'd' row of the key on entity id, in
// order; at most 16 values of a row are read.
template <class F>
void for_rows(gco_block* block, int32_t id, int key, F f) {
    if (!live(block, id)) return;
    const gco_attribute_list* list = block->gco_data[id].attributes;
    if (list == nullptr || list->attributes == nullptr) return;
    for (int k = 0; k < list->num_attributes; ++k) {
        const gco_attribute& row = list->attributes[k];
        if (row.key != key || row.value_type != 'd' || row.values == nullptr) continue;
        double values[16];
        // Only the copy is cut to 16 values; the callback gets the row's full count. A row of 20
        // arrives as n = 20 with 16 readable values, and an empty row arrives with none set, so a
        // callback must test n before it reads.
        const int count = row.num_values < 16 ? row.num_values : 16;
        for (int j = 0; j < count; ++j) values[j] = row.values[j].d;
        f(row.name, values, static_cast<int>(row.num_values));
    }
}

// The first value of the entity's first 'd' row of the key.
bool first_double(gco_block* block, int32_t id, int key, double* value) {
    // for_rows cannot be stopped early, so the flag keeps later rows from replacing the first
    // value. Rows without values are passed over, and *value is left untouched when nothing is
    // found.
    bool found = false;
    for_rows(block, id, key, [&](const char*, const double* v, int n) {
        if (!found && n >= 1) {
            *value = v[0];
            found = true;
        }
    });
    return found;
}

bool is_inertia_name(const char* name) {
    return std::strcmp(name, "INERTIA MATRIX KgM2") == 0 || std::strcmp(name, "INERTIA MATRIX Kg/M^2") == 0;
}

// The value is narrowed to float. A hidden property gets its state code before it is attached, and
// one that cannot be created is dropped silently.
void float_property(JtkHierarchy* node, const std::string& key, double value, bool hidden) {
    JtkProperty* p = JtkEntityFactory::createProperty(JtkString(key.c_str()), static_cast<float>(value), 1, 1);
    if (p == nullptr) return;
    if (hidden) p->setStateCode(2);
    node->attachProperty(p);
}

void text_property(JtkHierarchy* node, const std::string& key, const std::string& value, bool hidden) {
    JtkProperty* p = JtkEntityFactory::createProperty(JtkString(key.c_str()), JtkString(value.c_str()), 1, 1);
    if (p == nullptr) return;
    if (hidden) p->setStateCode(2);
    node->attachProperty(p);
}

std::string with_suffix(const std::string& target, const char* suffix) { return target + suffix; }

std::string inertia_text(const double* m) {
    char text[256];
    // The matrix is stored row by row; the diagonal is written first, then the upper off-diagonal
    // terms. {1,2,3, 2,5,6, 3,6,9} gives "1 5 9 2 3 6". The lower terms are left out, which loses
    // nothing only for a symmetric matrix.
    std::snprintf(text, sizeof text, "%g %g %g %g %g %g", m[0], m[4], m[8], m[1], m[2], m[5]);
    return text;
}

// The kernel values of the node's bodies, in output units.
struct kernel_values {
    // Stays false when the node is not a part, has no Parasolid bodies or the kernel call fails;
    // the zeros beside it are then not results.
    bool ok = false;
    double volume = 0, area = 0, cog[3] = {0, 0, 0}, mass = 0, inertia[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// u is the output unit in millimetres and f the mass factor. Besides returning its results it may
// set the density in *values.
kernel_values evaluate_bodies(JtkHierarchy* node, double u, double f, mass_values* values) {
    kernel_values k;
    auto* part = dynamic_cast<JtkPart*>(node);
    if (part == nullptr || part->numXTBodies() <= 0) return k;
    const int n = part->numXTBodies();
    log_info("Number of Parasolid Bodies found: %d\n", n);
    std::vector<PK_TOPOL_t> tags;
    for (int i = 0; i < n; ++i) tags.push_back(part->getXTBody(i));
    PK_TOPOL_eval_mass_props_o_t options{};
    options.o_t_version = 5;
    options.mass = KI_mass_inertia;
    options.periphery = KI_periphery_yes;
    double amount = 0, mass = 0, centre[3] = {0, 0, 0}, moments[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0}, periphery = 0;
    if (PK_TOPOL_eval_mass_props(n, tags.data(), 0.999, &options, &amount, &mass, centre, moments, &periphery) != 0) {
        return k;
    }
    k.ok = true;
    // Parasolid works in metres, so results go through millimetres to the output unit. With u =
    // 10, a volume of 0.002 becomes 0.002 * 1e9 / 1000 = 2000; areas use the square and lengths
    // the first power in the same way.
    k.volume = amount * 1e9 / (u * u * u);
    k.area = periphery * 1e6 / (u * u);
    for (int c = 0; c < 3; ++c) k.cog[c] = centre[c] * 1000.0 / u;
    // An unknown density becomes 1000 kg per cubic metre. It is stored in the caller's values, so
    // the density later set on the node matches the mass computed here.
    if (values->density < 0.0) values->density = 1000.0;
    k.mass = mass * values->density * f;
    // Inertia is mass times length squared, so it takes the density, the mass factor and the
    // square of the length conversion: with u = 10 and f = 1 the last two give 10000.
    for (int c = 0; c < 9; ++c) k.inertia[c] = moments[c] * values->density * f * 1000.0 * 1000.0 / (u * u);
    return k;
}

}  // namespace

// Inch, foot and yard output (25.4, 304.8 and 914.4 mm, within 0.1) selects pounds, with
// 2.204622622 of them to the kilogram and code 6. Other units, such as 1 or 1000 mm, keep factor 1
// and code 4.
void mass_unit_for(double unit_mm, double* factor, int* code) {
    *factor = 1.0;
    *code = 4;
    for (double pounds : {25.4, 304.8, 914.4}) {
        if (std::fabs(unit_mm - pounds) <= 0.1) {
            *factor = 2.204622622;
            *code = 6;
        }
    }
}

// Gives the member id only when exactly one live member is a B-rep or an open solid. With none or
// several, or when index is not a detail, the result is -1, since attributes of one solid could
// not speak for the whole part.
int32_t find_single_solid(gco_block* block, int index) {
    int32_t result = -1;
    if (type_of(block, index) == GCO_DETAIL) {
        const auto* group = static_cast<const detail*>(block->gco_data[index].entity);
        int found = 0;
        for (int k = 0; group != nullptr && group->members != nullptr && k < group->num_ents; ++k) {
            const int32_t t = type_of(block, group->members[k]);
            if (t == GCO_BREP || t == GCO_OPEN_SOLID) {
                ++found;
                result = group->members[k];
            }
        }
        if (found != 1) result = -1;
    }
    log_debug("Part Mass Props detail %d has single solid %d\n", index, result);
    return result;
}

int put_mass_properties(JtkHierarchy* node, gco_block* block, int index) {
    if (node == nullptr || block == nullptr || block->gco_data == nullptr || index < 0 || index >= block->num_ents)
        return 0;
    // Null when the node is not a unit hierarchy; the node's own fields are then skipped and only
    // properties are attached.
    auto* unit_node = dynamic_cast<JtkUnitHierarchy*>(node);

    bool set_units = true;
    {
        CadPropertyMapping found;
        // Only an explicit "do not convert" mapping keeps the mass units off the node; a name
        // without a mapping leaves them on.
        if (map_property_name("CAD_MASS_UNITS", &found) == 1 && found.code == CAD_PROP_DO_NOT_CONVERT) {
            log_info("Attribute Filter - disables 'CAD_MASS_UNITS'\n");
            set_units = false;
        }
    }
    const int32_t solid = find_single_solid(block, index);
    const double u = output_unit_scale() > 0.0 ? output_unit_scale() : 1.0;
    const double s = run_unit_scale();
    // C is the length of an output unit in run units: with a run scale of 1 and an output scale of
    // 25.4, a stored coordinate of 254 becomes 10. Areas are divided by its square and volumes by
    // its cube.
    const double C = u / s;
    double f = 1.0;
    int code = 4;
    mass_unit_for(u, &f, &code);
    if (set_units && unit_node != nullptr) unit_node->setMassUnits(code);

    mass_values v;
    double mprops[5];
    // Zero means the values were found, in the order volume, area and the three centre
    // coordinates.
    if (get_node_mass_properties(block->gco_data, index, mprops) == 0) {
        v.volume = mprops[0] / (C * C * C);
        v.area = mprops[1] / (C * C);
        for (int c = 0; c < 3; ++c) v.cog[c] = mprops[2 + c] / C;
        v.cog_known = true;
    }

    double density = 0.0;
    if (first_double(block, index, kDensityKey, &density)) {
        // A density row on the detail itself settles the matter: the solid and the design are then
        // not consulted, for mass and inertia either.
        v.density = density;
    } else if (solid >= 0) {
        if (first_double(block, solid, kDensityKey, &density)) {
            log_debug("mass props - density from solid %d\n", solid);
            v.density = density;
        }
        for_rows(block, solid, kNamedArrayKey, [&](const char*, const double* values, int n) {
            // Any row of nine numbers on the solid is taken as the inertia whatever its name, and
            // a later one replaces an earlier one.
            if (n != 9) return;
            for (int c = 0; c < 9; ++c) {
                v.inertia[c] = values[c];
                log_debug("INERTIA MATRIX from solid\n");
            }
            v.inertia_known = true;
            v.inertia_from_attributes = true;
        });
        for_rows(block, solid, kNamedValueKey, [&](const char* name, const double* values, int n) {
            if (n < 1) return;
            // The named density is only a fallback to the keyed one read above, and the first such
            // row wins; for the mass the last row wins.
            if (std::strcmp(name, "DENSITY Kg/M^3") == 0 && v.density < 0.0) v.density = values[0];
            if (std::strcmp(name, "MASS Kg") == 0) {
                log_debug("MASS from solid %d\n", solid);
                v.mass = values[0];
            }
        });
        // Slot 0 is used only if it is the design and the solid gave no inertia. Here the row's
        // name must match as well as its length.
        if (!v.inertia_known && type_of(block, 0) == GCO_DESIGN) {
            for_rows(block, 0, kNamedArrayKey, [&](const char* name, const double* values, int n) {
                if (n != 9 || !is_inertia_name(name)) return;
                for (int c = 0; c < 9; ++c) {
                    v.inertia[c] = values[c];
                    log_debug("INERTIA MATRIX from design\n");
                }
                v.inertia_known = true;
                v.inertia_from_attributes = true;
            });
        }
    }

    // The detail's own named rows come last and replace whatever was gathered so far. Volume and
    // area are given in metres and converted to the output unit: with u = 10, a wet area of 0.5
    // becomes 0.5 * 1e6 / 100 = 5000.
    for_rows(block, index, kNamedValueKey, [&](const char* name, const double* values, int n) {
        if (n < 1) return;
        if (std::strcmp(name, "DENSITY Kg/M^3") == 0) v.density = values[0];
        if (std::strcmp(name, "MASS Kg") == 0) v.mass = values[0];
        if (std::strcmp(name, "INERTIA VOLUME M^3") == 0) v.volume = values[0] * 1e9 / (u * u * u);
        if (std::strcmp(name, "INERTIA WET AREA M^2") == 0) v.area = values[0] * 1e6 / (u * u);
    });
    for_rows(block, index, kNamedArrayKey, [&](const char* name, const double* values, int n) {
        if (n == 9 && is_inertia_name(name)) {
            for (int c = 0; c < 9; ++c) v.inertia[c] = values[c] * f * 1000.0 * 1000.0 / (u * u);
            v.inertia_known = true;
            v.inertia_from_attributes = true;
        }
        if (n == 3 && std::strcmp(name, "COG M") == 0) {
            // Metres to output units: 0.05 with u = 10 becomes 5.
            for (int c = 0; c < 3; ++c) v.cog[c] = values[c] * 1000.0 / u;
            v.cog_known = true;
        }
    });

    const request want_volume = look_up("INERTIA VOLUME M^3");
    const request want_area = look_up("INERTIA WET AREA M^2");
    const request want_cog = look_up("COG M");
    const request want_mass = look_up("MASS Kg");
    look_up("INERTIA MATRIX KgM2");
    const request want_inertia = look_up("INERTIA MATRIX KgM^2");
    look_up("DENSITY Kg/M^3");

    // The kernel answers for what the attributes left missing: for the
    // node's own mass values always, for the mapped properties as asked.
    kernel_values k;
    // The evaluation is skipped when nothing is missing. Missing inertia alone calls for it only
    // if the property map wants inertia.
    if (v.volume < 0.0 || v.area < 0.0 || !v.cog_known || v.mass < 0.0 ||
        (want_inertia.on && !v.inertia_known)) {
        k = evaluate_bodies(node, u, f, &v);
    }
    // The kernel fills gaps only; a value found in the attributes is kept even when the kernel has
    // one too.
    if (v.volume <= -1.0 && k.ok) v.volume = k.volume;
    if (v.area <= -1.0 && k.ok) v.area = k.area;
    if (!v.cog_known && k.ok) {
        for (int c = 0; c < 3; ++c) v.cog[c] = k.cog[c];
        v.cog_known = true;
    }
    if (v.mass <= -1.0 && k.ok) v.mass = k.mass;

    // The test lets zero through, so a volume of 0 is written while one that was not found leaves
    // the node untouched.
    if (v.volume > -1.0) {
        if (unit_node != nullptr) unit_node->setVolume(v.volume, 0);
        if (want_volume.on) float_property(node, want_volume.target, v.volume, want_volume.hidden);
    }
    if (v.area > -1.0) {
        if (unit_node != nullptr) unit_node->setArea(v.area, 0);
        if (want_area.on) float_property(node, want_area.target, v.area, want_area.hidden);
    }
    if (v.cog_known) {
        if (unit_node != nullptr) unit_node->setCenterOfGravity(v.cog[0], v.cog[1], v.cog[2], 0);
        // The three names are made from the target, as "COG" gives "COG_X", "COG_Y" and "COG_Z";
        // an empty target would leave bare suffixes.
        if (want_cog.on && !want_cog.target.empty()) {
            const char letters[3] = {'X', 'Y', 'Z'};
            for (int c = 0; c < 3; ++c) {
                float_property(node, with_suffix(want_cog.target, "_") + letters[c], v.cog[c], want_cog.hidden);
            }
        }
    }
    if (v.mass > -1.0) {
        if (unit_node != nullptr) unit_node->setMass(v.mass, 0);
        if (want_mass.on) float_property(node, want_mass.target, v.mass, want_mass.hidden);
    }
    // Converts from kilograms per cubic metre to the output mass per cubic output unit: 1000 with
    // u = 10 and f = 1 becomes 0.001.
    if (v.density > -1.0 && unit_node != nullptr) unit_node->setDensity(v.density * f / 1e9 * u * u * u, 0);

    // Inertia from attributes is written under this name whether or not the property map asks for
    // it.
    if (v.inertia_from_attributes) text_property(node, "CAD_MOMENT_OF_INERTIA", inertia_text(v.inertia), false);
    // Kernel inertia is taken over only on request and only if no attribute supplied one.
    if (!v.inertia_known && k.ok && want_inertia.on) {
        for (int c = 0; c < 9; ++c) v.inertia[c] = k.inertia[c];
        v.inertia_known = true;
    }
    if (want_inertia.on && v.inertia_known) {
        // This target name gets all six terms as one text; any other target gets six float
        // properties.
        if (want_inertia.target == "CAD_MOMENT_OF_INERTIA") {
            text_property(node, want_inertia.target, inertia_text(v.inertia), want_inertia.hidden);
        } else {
            const char* suffixes[6] = {"_XX", "_XY", "_XZ", "_YY", "_YZ", "_ZZ"};
            // Places of the upper triangle in the row-by-row matrix, in step with the suffixes:
            // the fourth pair is "_YY" and element 4. The two arrays must be changed together.
            const int positions[6] = {0, 1, 2, 4, 5, 8};
            for (int c = 0; c < 6; ++c) {
                float_property(node, with_suffix(want_inertia.target, suffixes[c]), v.inertia[positions[c]],
                               want_inertia.hidden);
            }
        }
    }
    return 0;
}
