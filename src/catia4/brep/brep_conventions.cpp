// Conventions of the B-rep readers (see brep_conventions.h).
#include "catia4/brep/brep_conventions.h"

#include <vector>

#include "base/run_options.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "gco/attribute_list.h"

// Holds small steps shared by the B-rep readers: reading an entity's transparency word, adding
// material attributes to a slot, and averaging mass properties over faces. For the averages, one
// MassAccumulator takes each face through accumulate_mass_props and is closed once by
// finish_mass_props. The global item_start is defined here but not changed by these functions.
int32_t item_start = 0;

void get_entity_transparency(int32_t /*model*/, int32_t entity, int32_t* flag, int32_t* status) {
    *flag = 1;
    if (entity < 1) {
        *status = 1;
        return;
    }
    std::vector<unsigned char> data;
    int32_t st = 0;
    const int32_t d = entity_data_offset(entity);
    // The word lies at bytes 24-27: a shorter sub-record holds none.
    if (d < 0 || !get_entity_dra(d, 173, 1, data, &st) || data.size() < 28) {
        *status = 2;
        return;
    }
    *status = 0;
    *flag = static_cast<int32_t>(load_be32(data.data() + 24)) == 1 ? 0 : 1;
}

int add_material_attribute(gco_data* slots, int32_t id, int a, int b, int kind) {
    static const char* const names[] = {"AMBIENT_COLOUR", "DIFFUSE_COLOUR", "SPECULAR_COLOUR",
                                        "EMISSIVE_COLOUR", "SHININESS", "OPACITY"};
    if (!slots || id < 0 || kind < 1 || kind > 6) return -1;
    // The key carries the kind, so kind 6 gives 99991006, and a key already on the entity is
    // refused rather than doubled.
    const int key = 99991000 + kind;
    int index = 0;
    if (find_attribute_by_key(slots, id, key, &index) == 0) return -2;
    const char* name = names[kind - 1];
    if (kind <= 4) {
        const int32_t values[2] = {a, b};
        return attach_int_array_attribute(slots, id, key, name, 2, values);
    }
    // SHININESS keeps its second value as given; OPACITY scales it to 0..1.
    const double second = kind == 6 ? static_cast<double>(static_cast<unsigned>(b) & 0xFFFFFFFFu) / 255.0
                                    : static_cast<double>(b);
    const double values[2] = {static_cast<double>(a), second};
    return attach_double_attribute(slots, id, key, name, 2, values);
}

void accumulate_mass_props(MassAccumulator& acc, const double values[5]) {
    // The weight starts at -1 as the mark of no face, so it is set to 0 before the first addition.
    if (acc.v[1] < 0.0) acc.v[1] = 0.0;
    acc.v[0] += values[0];
    acc.v[1] += values[1];
    acc.v[2] += values[2] * values[1];
    acc.v[3] += values[3] * values[1];
    acc.v[4] += values[4] * values[1];
}

bool finish_mass_props(MassAccumulator& acc) {
    if (!(acc.v[1] > 0.0)) return false;
    // Divides in place, so a second call would spoil the centre. Weights 2 and 6 at x 0 and 4 sum
    // to 24, and 24 / 8 = 3.
    for (int k = 2; k < 5; ++k) acc.v[k] /= acc.v[1];
    return true;
}

double brep_unit_scale() { return run_options.units > 0.0 ? run_options.units : 1.0; }
