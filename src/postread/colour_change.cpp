// Colour change (see the header).
#include "postread/colour_change.h"

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/facetted_solids.h"
#include "gco/well_known_attributes.h"
#include "gco/live_entities.h"

namespace {

constexpr int kVisibilityKey = 2;      // "ENT VIS ATTR": eight values, the eighth the colour
constexpr int kVisibilityValues = 8;
constexpr int32_t kRgbColourSystem = 100;

// Set once the first valid change of the process has been announced.
bool colour_change_announced = false;

}  // namespace

int32_t pack_entity_colour(int32_t red, int32_t green, int32_t blue) {
    return static_cast<int32_t>(static_cast<uint32_t>(red) * 65536u + static_cast<uint32_t>(green) * 256u +
                                static_cast<uint32_t>(blue));
}

int apply_colour_change(gco_data* slots, int32_t num_ents, int32_t id) {
    int32_t* rgb = run_options.entity_colour;
    if (rgb[0] < 0) return 0;
    // Checked in every run, so that a batch cannot carry a bad colour into a
    // later run; the run reports it once because the option is then off.
    if (rgb[1] < 0 || rgb[2] < 0) {
        log_info("INFO : NO colour change applied to entities\n");
        log_info("     :    Invalid RGB values supplied [%d %d %d]\n", rgb[0], rgb[1], rgb[2]);
        rgb[0] = -1;
        return 0;
    }
    if (!colour_change_announced) {
        log_info("INFO : colour change [%d %d %d] applied to entities\n", rgb[0], rgb[1], rgb[2]);
        colour_change_announced = true;
    }
    const gco_data* slot = live_slot(slots, num_ents, id);
    if (!slot) return 0;
    const int32_t colour = pack_entity_colour(rgb[0], rgb[1], rgb[2]);
    int result = 0;
    if (slot->entity) {
        switch (slot->header->entity_type) {
            case GCO_DIMENSION2: result = set_dimension2_colour(static_cast<dimension2*>(slot->entity), colour); break;
            case GCO_FSOL: result = set_fsol_colour(static_cast<fsol*>(slot->entity), colour); break;
            case GCO_FSOL2: result = set_fsol2_colour(static_cast<fsol2*>(slot->entity), colour); break;
            case GCO_VIEW: result = set_view_colour(static_cast<gco_view*>(slot->entity), colour); break;
            default: break;
        }
    }
    gco_attribute_list* list = slot->attributes;
    if (!list) return result;
    int row = 0;
    if (find_attribute_by_key(slots, id, ATTR_KEY_COLOUR, &row) == 0)
        result = update_colour_attribute(slots, id, kRgbColourSystem, colour);
    for (int r = 0; list->attributes && r < list->num_attributes; ++r) {
        gco_attribute& attribute = list->attributes[r];
        if (attribute.key != kVisibilityKey || attribute.value_type != 'i' ||
            attribute.num_values != kVisibilityValues || !attribute.values)
            continue;
        attribute.values[kVisibilityValues - 1].i = colour;
        result = 0;
    }
    return result;
}
