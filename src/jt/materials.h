// JT materials from the appearance of GCO entities, and the process-wide
// material table behind them.
//
// An entity's appearance (its COLOUR attribute, its render-material
// attributes 99991001 to 99991015, a referenced material entity (type 48),
// its texture files and its material name) becomes one JtMaterialRow. Equal
// rows (every number within 1e-4, the same material entity, the same texture
// files) share one table row, and each table row has exactly one JT material,
// made when the row is appended. The table and the material list live for
// the whole process and are never emptied; a material whose toolkit objects
// were released (JtkEntityFactory::fini) is made again for its row.
#ifndef KW_JT_MATERIALS_H
#define KW_JT_MATERIALS_H

#include <cstdint>
#include <string>

class JtkFace;
class JtkMaterial;
class JtkUnitHierarchy;
struct gco_block;

constexpr int JT_TEXTURE_CHANNELS = 6;  // ambient, diffuse, specular, emissive, transparency, normal

// One row of the material table. A colour is set when its first component
// is greater than -1; a scalar when it is greater than -1.
struct JtMaterialRow {
    std::string name;                   // row name (material entity, "MATERIAL_NAME", or "mat%d")
    double base_colour[3] = {-1, -1, -1};   // plain colour of the entity, 0 to 1
    double ambient[3] = {-1, -1, -1};       // ambient colour
    double diffuse[3] = {-1, -1, -1};       // diffuse colour
    double emission[3] = {-1, -1, -1};      // emission colour
    double specular[3] = {-1, -1, -1};      // specular colour
    double opacity = -1;                // alpha of the diffuse colour (1 opaque)
    double shininess = -1;              // JT shininess, 0 to 128
    double ambient_alpha = -1;          // fourth component of the ambient colour
    double base_alpha = -1;             // fourth component of the base colour
    double emission_alpha = -1;         // fourth component of the emission colour
    double specular_alpha = -1;         // fourth component of the specular colour
    int32_t material_id = -1;           // GCO id of the material entity, -1 from attributes
    bool has_texture[JT_TEXTURE_CHANNELS] = {false, false, false, false, false, false};  // channel has a file
    std::string texture_files[JT_TEXTURE_CHANNELS];  // texture file of each channel
};

// The JT material of entity id. *material is the row's JT material, or null
// when the entity has no appearance; *row (may be null) the row index or -1.
// face is non-null only for a B-rep face: it switches on the face defaults
// (shininess 30 or shine_setting, and with enhance_colour the base colour as
// ambient and specular colour). Returns 1 when the row is a plain colour
// (base colour set; ambient, diffuse and emission unset; specular unset or
// not starting with 0), else 0 (also without a row).
int get_jt_material(gco_block* block, int id, const JtkFace* face, JtkMaterial** material, int* row);

// Index of the table row that describes entity id's appearance, appending
// one when no equal row exists; -1 when the entity has no appearance.
int get_material_row_index(gco_block* block, int id, const JtkFace* face);

// Index of the first row equal to row, or of row appended (named "mat%d"
// with its index when it has no name). An equal row named "mat%d" with its
// own index takes row's name when row has one.
int add_unique_material(const JtMaterialRow& row);

// The system and packed colour of entity id's colour attribute of kind 1 to
// 4 (keys 99991001 to 99991004) or any other kind (COLOUR, key 1002): 0 from
// the first such integer row, -1 when there is none.
int get_material_colour_attribute(gco_block* block, int id, int32_t* system, int32_t* colour, int kind);

// The table as it stands: rows, allocated rows (grows by 100), row k.
int material_table_size();
int material_table_capacity();
const JtMaterialRow* material_table_row(int index);

// While on, every request appends a new row instead of looking for an
// equal one (the colour-override pass).
void set_material_table_forced_new_rows(bool on);

#endif
