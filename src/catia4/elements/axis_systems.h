// Axis systems: a CATIA 3D axis system (type 8) becomes a GCO espace, a
// named frame with an origin and three unit axes. The name is the axis
// system's first attached text (run option use_axs_txt_name, the default)
// or its identifier; the model's default axis system "*AXS1" is not
// translated.
//
// xmat cells of an axis system (at least 12): 0-2 the X axis, 3-5 the Y
// axis, 6-8 the Z axis, 9-11 the origin. The espace's rows are unit X, unit Y
// and the unit normal X x Y, turned round when the stored Z points the other
// way (a left-handed frame keeps its handedness).
#ifndef KW_CATIA4_ELEMENTS_AXIS_SYSTEMS_H
#define KW_CATIA4_ELEMENTS_AXIS_SYSTEMS_H

#include <cstdint>

#include "catia4/model/xmat.h"
#include "gco/gco_block.h"

constexpr int KW_AXIS_DEFAULT_SYSTEM = 1000;   // dr_cat_axis: "*AXS1", nothing made

// Fills the slot's object and header (code 600, type 16, the layer, realm
// 'm', status and visible 'y', the usage) on success only. 0 done; -1 no
// name, too few cells, degenerate axes or values that are not numbers;
// KW_AXIS_DEFAULT_SYSTEM for the default axis system.
int dr_cat_axis(int32_t model, int32_t jent, const XmatCell* xmat, int32_t cells, int32_t layer, int usage,
                gco_data* slot);

// The entity's first text (terminated, ASCII; room for 81 characters) and
// its position: 0, or -1 when the entity has none.
int get_axis_text(int32_t model, int32_t jent, char* text, double position[3]);

// The first text record of the first sub-record 4 along the entity's Data
// records and their continuations: length the character count, text the
// characters as stored (terminated; room for 81), position. Status 0, or
// the chain search's status (1992 none or damaged, 1999, 1991).
void find_first_text_record(int32_t model, int32_t jent, int32_t* length, char* text, double position[3],
                            int32_t* status);

#endif
