// JT materials and the material table (see materials.h).
#include "jt/materials.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/materials.h"
#include "gco/well_known_attributes.h"
#include "jt/material_mapping.h"
#include "jt/texture_images.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// Turns the colours, render values and textures of a GCO entity into a row of a process-wide
// table, and each row into a JT material shared by the entities whose rows compare equal.
// get_jt_material chooses the entity whose appearance counts, get_material_row_index fills a row
// from a linked material entity or from attributes, and add_unique_material finds or appends it.
// make_material then builds the JT object if the row has none from the current toolkit generation.
// Rows are added but not removed here, so an index stays valid, and a colour whose first component
// is -1 counts as unset.
constexpr int KEY_MATERIAL_NAME_TEXT = 60000;  // material name (text)
constexpr int KEY_MATERIAL_ENTITY = 60010;     // GCO id of a material entity
constexpr int TABLE_STEP = 100;                // rows added whenever the table is full

// Texture channel of each material-entity texture key, in the row's order.
constexpr int kTextureKeys[JT_TEXTURE_CHANNELS] = {99991016, 99991017, 99991018, 99991019, 99991020, 99991011};
// Index c must mean the same channel here, in kTextureKeys and in the row's has_texture and
// texture_files, so a change of order has to be made in all of them.
const char* const kChannelNames[JT_TEXTURE_CHANNELS] = {"ambient", "diffuse", "specular",
                                                        "emissive", "transparency", "normal"};

// The process-wide table, its capacity, and the JT material of each row with
// the toolkit generation it was made in.
struct MaterialTable {
    std::vector<JtMaterialRow> rows;
    // Counted apart from the vector's own capacity, so that the reported size grows in steps of
    // TABLE_STEP.
    size_t capacity = 0;
    // Indexed like rows, but grown only in get_jt_material, so it can be shorter than rows after a
    // direct add_unique_material.
    std::vector<JtkMaterial*> materials;
    std::vector<unsigned long> made_in;
    // While set, the search for an equal row is skipped and each added row gets an index of its
    // own.
    bool forced_new_rows = false;
};

MaterialTable& table() {
    // Built on first use and shared by all callers in the process.
    static MaterialTable t;
    return t;
}

bool valid_entity(const gco_block* block, int id) {
    // The other helpers rely on this range check before they index gco_data. Id 0, the design, is
    // valid.
    return block && block->gco_data && id >= 0 && id < block->num_ents;
}

const gco_attribute_list* attribute_list(const gco_block* block, int id) {
    return valid_entity(block, id) ? block->gco_data[id].attributes : nullptr;
}

// First row with the key, or null.
const gco_attribute* find_row(const gco_block* block, int id, int key) {
    const gco_attribute_list* list = attribute_list(block, id);
    if (!list || !list->attributes) return nullptr;
    for (int i = 0; i < list->num_attributes; ++i) {
        const gco_attribute& a = list->attributes[i];
        if (a.key != key) continue;
        return &a;
    }
    return nullptr;
}

// A render-material value of the entity (the last row of the code counts);
// false when there is none or it is not a finite number.
bool material_value(gco_block* block, int id, int code, double* value) {
    // When the stored number is not finite, the result is false but *value has already been
    // overwritten, so a caller that wants a default must set it again.
    return get_attribute_value(block->gco_data, id, value, code) == 0 && std::isfinite(*value);
}

// A packed colour 0xRRGGBB as three values in 0..1; false for a negative one.
bool packed_to_rgb(double packed, double rgb[3]) {
    // Written as a negated comparison so that NaN is refused too. 0xFF8000 gives 1.0, 0.502 and 0;
    // on failure rgb is left untouched.
    if (!(packed > -1) || packed > 0xFFFFFF) return false;
    int p = static_cast<int>(packed);
    rgb[0] = ((p >> 16) & 0xFF) / 255.0;
    rgb[1] = ((p >> 8) & 0xFF) / 255.0;
    rgb[2] = (p & 0xFF) / 255.0;
    return true;
}

// Only the first component carries the mark; the other two mean nothing while it is -1.
bool is_set(const double* colour) { return colour[0] > -1; }

std::string first_text(const gco_attribute* row) {
    if (!row || row->value_type != 't' || row->num_values < 1 || !row->values || !row->values[0].t) return "";
    return row->values[0].t;
}

// The texture files of the entity's texture attributes, channel by channel,
// each resolved against the file system (a file that is not found leaves its
// channel without one).
bool read_texture_files(const gco_block* block, int id, JtMaterialRow& r) {
    // Asked in a different order from the row's, so each file is placed by its name: "normal" is
    // asked second but lands at index 5.
    static const char* const kAsked[JT_TEXTURE_CHANNELS] = {"diffuse", "normal", "specular",
                                                            "emissive", "ambient", "transparency"};
    bool any = false;
    for (const char* name : kAsked) {
        char* file = get_texture_file_for_channel(block, id, name);
        if (!file) continue;
        for (int c = 0; c < JT_TEXTURE_CHANNELS; ++c) {
            if (std::strcmp(kChannelNames[c], name) != 0) continue;
            r.has_texture[c] = true;
            r.texture_files[c] = file;
            any = true;
        }
        std::free(file);
    }
    return any;
}

// The row from entity e's attributes; true when e has an appearance.
bool row_from_attributes(gco_block* block, int e, const JtkFace* face, JtMaterialRow& r) {
    log_info("GET COLOUR for GCO_ID %d\n", e);
    bool appearance = false;
    const gco_attribute_list* list = attribute_list(block, e);
    for (int i = 0; list && list->attributes && i < list->num_attributes; ++i) {
        // The first attribute of this name wins. It is read from e itself, even when a ditto later
        // takes its colours from its detail, and a name alone does not make an appearance.
        if (std::string(list->attributes[i].name) == "MATERIAL_NAME") {
            r.name = first_text(&list->attributes[i]);
            break;
        }
    }
    int source = e;
    int32_t system = 0, packed = -1;
    bool colour = get_material_colour_attribute(block, e, &system, &packed, 0) == 0 &&
                  packed_to_rgb(packed, r.base_colour);
    // A ditto without a usable colour turns to its detail. From then on source is the detail for
    // the render values and textures as well, even if the detail has no colour either.
    if (!colour && slot_entity_type(block->gco_data, e) == GCO_DITTO) {
        const ditto* d = static_cast<const ditto*>(block->gco_data[e].entity);
        if (d && valid_entity(block, d->detail_id)) {
            source = d->detail_id;
            colour = get_material_colour_attribute(block, source, &system, &packed, 0) == 0 &&
                     packed_to_rgb(packed, r.base_colour);
        }
    }
    // packed_to_rgb writes nothing when it fails, so the unset mark has to be made here.
    if (!colour) r.base_colour[0] = -1;
    appearance |= colour;
    // The order must follow the render codes, because entry k is filled from code 1 + k.
    double* colours[4] = {r.ambient, r.diffuse, r.specular, r.emission};
    for (int k = 0; k < 4; ++k) {
        double v = -1;
        if (material_value(block, source, 1 + k, &v) && packed_to_rgb(v, colours[k]))
            appearance = true;
        else
            colours[k][0] = -1;
    }
    double shine = -1;
    if (material_value(block, source, MATERIAL_SHININESS, &shine)) {
        // A value above 0 and up to 1 is taken as a fraction of 128: 0.25 becomes 32 and 1 becomes
        // 128, while 20 stays 20.
        if (shine > 0 && shine <= 1) {
            log_info("Shininess Attr Value %f\n", shine);
            shine *= 128;
            log_info("Shininess Attr Value (x128) %f\n", shine);
        }
        r.shininess = shine;
        appearance = true;
    } else if (face && run_options.enhance_colour) {
        // A shine setting outside 1 to 128 is replaced by 30. This counts as an appearance, so
        // under enhance_colour a face without any attributes still gets a row.
        r.shininess = (run_options.shine_setting >= 1 && run_options.shine_setting <= 128) ? run_options.shine_setting : 30;
        appearance = true;
    } else {
        // The plain default does not count as an appearance; otherwise every entity would get a
        // row.
        r.shininess = 1;
    }
    double opacity = 1;
    bool has_opacity = material_value(block, source, MATERIAL_OPACITY, &opacity);
    // Needed because a value that was refused as not finite would still be in opacity.
    if (!has_opacity) opacity = 1;
    // An opacity of 0 or 0.02 is raised to 0.05, so nothing becomes fully invisible.
    if (opacity < 0.05) {
        opacity = 0.05;
        log_info("Some data is transparent - adjusted to aid viewing !\n");
    }
    r.opacity = opacity;
    double alpha = -1;
    const int alpha_codes[3] = {MATERIAL_AMBIENT_COEFF, MATERIAL_SPECULAR_COEFF, MATERIAL_EMISSIVE_COEFF};
    double* alphas[3] = {&r.ambient_alpha, &r.specular_alpha, &r.emission_alpha};
    // Each colour's alpha is its own coefficient if there is one, else the opacity after the lower
    // limit was applied.
    for (int k = 0; k < 3; ++k) {
        if (material_value(block, source, alpha_codes[k], &alpha)) {
            *alphas[k] = alpha;
            appearance = true;
        } else {
            *alphas[k] = opacity;
        }
    }
    r.base_alpha = opacity;
    if (material_value(block, source, MATERIAL_DIFFUSE_COEFF, &alpha)) {
        appearance = true;
        // The opacity takes precedence: with opacity 0.4 and a diffuse coefficient of 0.9 the base
        // alpha is 0.4, and without an opacity it is 0.9.
        if (!has_opacity) r.base_alpha = alpha;
    }
    // The call has to run even when appearance is already true, because it also fills the row's
    // texture fields. A short-circuit "or" would skip it.
    appearance |= read_texture_files(block, source, r);
    return appearance;
}

// The row from a material entity; the entity always counts as an appearance.
void row_from_material_entity(const material* m, JtMaterialRow& r) {
    r.name = m->name ? m->name : "";
    for (int i = 0; m->render && i < m->num_render_parameters; ++i) {
        const material_parameter* p = m->render[i];
        if (!p || p->numitems < 1 || !p->item) continue;
        // Text parameters are used only for textures. A file that cannot be resolved leaves the
        // channel as it was, and a later parameter of the same type replaces an earlier one.
        if (p->format == 't') {
            for (int c = 0; c < JT_TEXTURE_CHANNELS; ++c) {
                if (p->type != kTextureKeys[c] || !p->item[0].text_value) continue;
                char* file = resolve_texture_file(p->item[0].text_value);
                if (!file) continue;
                r.has_texture[c] = true;
                r.texture_files[c] = file;
                std::free(file);
            }
            continue;
        }
        if (p->format != 'd') continue;
        // With fewer than three items the missing components become 0, so a scalar passes the test
        // for finite numbers below.
        double v[3] = {p->item[0].double_value, p->numitems >= 3 ? p->item[1].double_value : 0,
                       p->numitems >= 3 ? p->item[2].double_value : 0};
        if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) continue;
        // A colour parameter with fewer than three items is ignored, and the target keeps the
        // value it had.
        auto colour = [&](double* target) {
            if (p->numitems >= 3)
                for (int k = 0; k < 3; ++k) target[k] = v[k];
        };
        switch (p->type - ATTR_KEY_MATERIAL_BASE) {
            case MATERIAL_AMBIENT_COLOUR: colour(r.ambient); break;
            // Fills both colours, so make_material takes its diffuse branch and get_jt_material
            // does not report the row as a plain base colour.
            case MATERIAL_DIFFUSE_COLOUR: colour(r.diffuse); colour(r.base_colour); break;
            case MATERIAL_SPECULAR_COLOUR: colour(r.specular); break;
            case MATERIAL_EMISSIVE_COLOUR: colour(r.emission); break;
            // Scaled whatever its size, whereas row_from_attributes scales only values above 0 and
            // up to 1.
            case MATERIAL_SHININESS: r.shininess = 128 * v[0]; break;
            case MATERIAL_OPACITY: r.opacity = v[0]; break;
            case MATERIAL_AMBIENT_COEFF: r.ambient_alpha = v[0]; break;
            case MATERIAL_DIFFUSE_COEFF: r.base_alpha = v[0]; break;
            case MATERIAL_SPECULAR_COEFF: r.specular_alpha = v[0]; break;
            case MATERIAL_EMISSIVE_COEFF: r.emission_alpha = v[0]; break;
            default: break;
        }
    }
}

// The tolerance is well below one step of a packed colour (1/255, about 0.0039), so neighbouring
// colours stay different while rounding differences vanish.
bool near(double a, double b) { return std::fabs(a - b) < 1e-4; }

// The name is left out of the comparison, so entities that look alike share a row under different
// names. The material id is compared, so two material entities with the same look keep separate
// rows.
bool rows_equal(const JtMaterialRow& a, const JtMaterialRow& b) {
    const double* ca[5] = {a.base_colour, a.ambient, a.diffuse, a.specular, a.emission};
    const double* cb[5] = {b.base_colour, b.ambient, b.diffuse, b.specular, b.emission};
    for (int c = 0; c < 5; ++c)
        for (int k = 0; k < 3; ++k)
            if (!near(ca[c][k], cb[c][k])) return false;
    if (!near(a.shininess, b.shininess) || !near(a.opacity, b.opacity) || !near(a.ambient_alpha, b.ambient_alpha) ||
        !near(a.base_alpha, b.base_alpha) || !near(a.specular_alpha, b.specular_alpha) ||
        !near(a.emission_alpha, b.emission_alpha) || a.material_id != b.material_id)
        return false;
    for (int c = 0; c < JT_TEXTURE_CHANNELS; ++c) {
        if (a.has_texture[c] != b.has_texture[c]) return false;
        // File names are compared only for channels that have a texture.
        if (a.has_texture[c] && a.texture_files[c] != b.texture_files[c]) return false;
    }
    return true;
}

// Also used to recognise a row that still has its placeholder name, so both uses must build the
// same text.
std::string default_name(int index) { return "mat" + std::to_string(index); }

void rgba(const double* c, double alpha, float out[4]) {
    for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(c[k]);
    out[3] = static_cast<float>(alpha);
}

// The JT material of a row, made from its fields.
JtkMaterial* make_material(gco_block* block, int id, const JtkFace* face, const JtMaterialRow& r, int index,
                           const std::string& gumid) {
    log_debug("Material Index %d Entity GCO id %d he_id %d\n", index, id,
              valid_entity(block, id) ? block->gco_data[id].he_id : -1);
    JtkMaterial* m = JtkEntityFactory::createMaterial(1);
    if (!m) return nullptr;
    std::string name;
    // The JT name comes from the entity's text attribute and not from r.name. Entity 12 without
    // such a text becomes "Material-ID-12".
    if (valid_entity(block, id)) {
        char* text = copy_text_attribute_by_key(block->gco_data, id, KEY_MATERIAL_NAME_TEXT);
        if (text) name = text;
        std::free(text);
    }
    if (name.empty()) name = "Material-ID-" + std::to_string(id);
    m->setName(JtkString(name));
    float base[4];
    // An alpha that is still unset is written as fully opaque.
    rgba(r.base_colour, r.base_alpha > -1 ? r.base_alpha : 1.0, base);
    // The base colour stands in for the diffuse colour only when the row has none, so at most one
    // of the two branches sets it.
    if (is_set(r.base_colour) && !is_set(r.diffuse)) {
        log_debug("Colour is R %f G %f B %f Alpha %f\n", base[0], base[1], base[2], base[3]);
        m->setDiffuseColor(base, 0, 0);
    }
    float c[4];
    if (is_set(r.diffuse)) {
        // The diffuse colour takes the row's opacity as alpha, not base_alpha, which goes with the
        // base colour.
        rgba(r.diffuse, r.opacity, c);
        log_debug("Diffuse Colour is R %f G %f B %f Alpha %f\n", c[0], c[1], c[2], c[3]);
        m->setDiffuseColor(c, 3, 3);
    }
    if (is_set(r.ambient)) {
        rgba(r.ambient, r.ambient_alpha, c);
        log_debug("Ambient Colour is R %f G %f B %f Alpha %f\n", c[0], c[1], c[2], c[3]);
        m->setAmbientColor(c, 0);
    } else if (face && is_set(r.base_colour) && run_options.enhance_colour) {
        // Under enhance_colour a face without an ambient colour of its own borrows the base colour
        // together with its alpha.
        m->setAmbientColor(base, 0);
    }
    if (is_set(r.specular)) {
        rgba(r.specular, r.specular_alpha, c);
        log_debug("Specular Colour is R %f G %f B %f Alpha %f\n", c[0], c[1], c[2], c[3]);
        m->setSpecularColor(c);
    } else if (face && is_set(r.base_colour) && r.base_colour[0] != 0 && run_options.enhance_colour) {
        m->setSpecularColor(base);
    }
    if (is_set(r.emission)) {
        rgba(r.emission, r.emission_alpha, c);
        log_debug("Emission Colour is R %f G %f B %f Alpha %f\n", c[0], c[1], c[2], c[3]);
        m->setEmissionColor(c);
    }
    log_debug("Setting JT Material Shine Value %f\n", r.shininess);
    m->setShininess(static_cast<float>(r.shininess));
    // An empty string means that no GUMID was found, and the material then gets no such property.
    if (!gumid.empty()) {
        JtkProperty* property = JtkEntityFactory::createProperty(JtkString("GUMID"), JtkString(gumid), 1, 1);
        if (property) m->attachProperty(property);
    }
    return m;
}

}  // namespace

int get_material_colour_attribute(gco_block* block, int id, int32_t* system, int32_t* colour, int kind) {
    // Kinds 1 to 4 select a render-material colour; any other kind, such as the 0 passed in this
    // file, selects the entity's plain colour.
    int key = (kind >= 1 && kind <= 4) ? ATTR_KEY_MATERIAL_BASE + kind : ATTR_KEY_COLOUR;
    const gco_attribute* row = find_row(block, id, key);
    // The row must hold two integers, the colour system and then the colour. On failure neither
    // output is written, so callers keep their initial values.
    if (!row || row->value_type != 'i' || row->num_values < 2 || !row->values) return -1;
    if (system) *system = row->values[0].i;
    if (colour) *colour = row->values[1].i;
    return 0;
}

int add_unique_material(const JtMaterialRow& row) {
    MaterialTable& t = table();
    if (!t.forced_new_rows) {
        for (size_t i = 0; i < t.rows.size(); ++i) {
            if (!rows_equal(t.rows[i], row)) continue;
            // A placeholder gives way to the first real name: row 3, called "mat3", becomes
            // "Steel" when an equal row of that name arrives. A real name is not replaced.
            if (t.rows[i].name == default_name(static_cast<int>(i)) && !row.name.empty()) t.rows[i].name = row.name;
            return static_cast<int>(i);
        }
    }
    if (t.rows.size() == t.capacity) {
        t.capacity += TABLE_STEP;
        // Growing can move the rows, so a pointer from material_table_row must not be kept across
        // a later add. The 101st row raises the capacity from 100 to 200.
        t.rows.reserve(t.capacity);
    }
    t.rows.push_back(row);
    int index = static_cast<int>(t.rows.size()) - 1;
    // The default name needs the index, so it can be given only after the row is in the table.
    if (row.name.empty()) t.rows.back().name = default_name(index);
    return index;
}

int get_material_row_index(gco_block* block, int id, const JtkFace* face) {
    if (!valid_entity(block, id)) return -1;
    int type = slot_entity_type(block->gco_data, id);
    // With inst_colour_off at 0, details and dittos give no row, whatever colours they have.
    if (run_options.inst_colour_off == 0 && (type == GCO_DETAIL || type == GCO_DITTO)) {
        log_info("Ignore Any Colours/Materials On GCO_IF %d\n", id);
        return -1;
    }
    // The design's appearance overrides the entity's own if it has one; otherwise the entity is
    // treated as usual. The call for entity 0 cannot recurse again because of the id test.
    if (run_options.flush_colours && id != 0 && slot_entity_type(block->gco_data, 0) == GCO_DESIGN) {
        int root = get_material_row_index(block, 0, face);
        if (root != -1) return root;
    }
    JtMaterialRow r;
    bool appearance = false;
    // A link to a material entity takes precedence over the entity's own attributes. A link row
    // that holds no integer, or a negative one, counts as no link.
    const gco_attribute* link = find_row(block, id, KEY_MATERIAL_ENTITY);
    double material_id = -1;
    if (link && link->num_values >= 1 && link->values && link->value_type == 'i') material_id = link->values[0].i;
    if (link && material_id >= 0) {
        r.material_id = static_cast<int32_t>(material_id);
        int m = r.material_id;
        if (valid_entity(block, m) && slot_entity_type(block->gco_data, m) == GCO_MATERIAL) {
            row_from_material_entity(static_cast<const material*>(block->gco_data[m].entity), r);
            appearance = true;
        } else {
            // The attributes are not tried in this case: appearance stays false and the result is
            // -1.
            log_info("GCO_ID %d names material entity %d, which is not a material; its appearance is ignored\n", id, m);
        }
    } else {
        appearance = row_from_attributes(block, id, face, r);
    }
    if (!appearance) return -1;
    log_debug("Stored Material Shininess Attr Value %f\n", r.shininess);
    return add_unique_material(r);
}

int get_jt_material(gco_block* block, int id, const JtkFace* face, JtkMaterial** material, int* row) {
    // The outputs are cleared before any early return, so a caller sees null and -1 when there is
    // no material.
    if (material) *material = nullptr;
    if (row) *row = -1;
    if (!valid_entity(block, id)) return 0;
    // With body_colour_off a detail or ditto that holds one coloured B-rep
    // solid and has no colour of its own takes the solid's appearance.
    int e = id;
    if (!run_options.body_colour && !find_row(block, id, ATTR_KEY_MATERIAL_BASE + 1)) {
        int type = slot_entity_type(block->gco_data, id);
        int candidate = -1;
        if (type == GCO_DETAIL) {
            candidate = id;
        } else if (type == GCO_DITTO) {
            const ditto* d = static_cast<const ditto*>(block->gco_data[id].entity);
            if (d && valid_entity(block, d->detail_id)) candidate = d->detail_id;
            // For a ditto the detail's own colour comes before that of its solid. With ditto 5 on
            // detail 2 holding only solid 3, e becomes 2 if the detail is coloured, else 3 if the
            // solid is, else it stays 5.
            if (candidate >= 0 && find_row(block, candidate, ATTR_KEY_MATERIAL_BASE + 1)) e = candidate;
        }
        // e still equals id only if the step above found nothing; for a detail, candidate is id
        // itself.
        if (e == id && candidate >= 0) {
            const detail* det = static_cast<const detail*>(block->gco_data[candidate].entity);
            if (det && det->num_ents == 1 && det->members) {
                int member = det->members[0];
                int mt = slot_entity_type(block->gco_data, member);
                if ((mt == GCO_BREP || mt == GCO_OPEN_SOLID) && find_row(block, member, ATTR_KEY_MATERIAL_BASE + 1))
                    e = member;
            }
        }
    }
    // The GUMID of the entity's material name, from the material mapping file.
    std::string gumid;
    // The name is looked up on e, the entity chosen above, so the GUMID belongs to the same source
    // as the colours.
    if (run_options.gumid_xml_file && block->gco_data[e].he_id > 0 && material_mapping_reader()) {
        char* name = copy_text_attribute_by_key(block->gco_data, e, KEY_MATERIAL_NAME_TEXT);
        if (name) {
            char* found = material_mapping_reader()->getGumidForMaterial(name);
            if (found) {
                log_debug("Found GUMID %s\n", found);
                gumid = found;
            }
            // getGumidForMaterial returns a copy that the caller owns; a null from a failed search
            // is harmless to free.
            std::free(found);
        }
        std::free(name);
    }
    int index = get_material_row_index(block, e, face);
    if (row) *row = index;
    if (index < 0) return 0;
    MaterialTable& t = table();
    // Both vectors grow together to the length of rows. New slots are null, which makes the test
    // below build their material.
    if (t.materials.size() < t.rows.size()) {
        t.materials.resize(t.rows.size(), nullptr);
        t.made_in.resize(t.rows.size(), 0);
    }
    size_t k = static_cast<size_t>(index);
    // A material from an earlier toolkit generation is not reused but built again from its row. A
    // null left by a failed creation is tried again on the next call.
    if (!t.materials[k] || t.made_in[k] != JtkEntityFactory::generation()) {
        // The JT name and the GUMID come from the entity that first needs the row in this
        // generation; later entities with an equal row get the same object unchanged.
        t.materials[k] = make_material(block, e, face, t.rows[k], index, gumid);
        t.made_in[k] = JtkEntityFactory::generation();
    }
    if (material) *material = t.materials[k];
    const JtMaterialRow& r = t.rows[k];
    // The result is 1 for a row that has a base colour but no ambient, diffuse or emission colour.
    // An unset specular colour, marked -1, passes the last test.
    return (is_set(r.base_colour) && !is_set(r.ambient) && !is_set(r.diffuse) && !is_set(r.emission) &&
            r.specular[0] != 0)
               ? 1
               : 0;
}

int material_table_size() { return static_cast<int>(table().rows.size()); }

int material_table_capacity() { return static_cast<int>(table().capacity); }

const JtMaterialRow* material_table_row(int index) {
    // An index outside the table, such as the -1 for an entity without appearance, gives null.
    if (index < 0 || index >= material_table_size()) return nullptr;
    return &table().rows[static_cast<size_t>(index)];
}

// Affects later additions only; rows already in the table stay as they are.
void set_material_table_forced_new_rows(bool on) { table().forced_new_rows = on; }
