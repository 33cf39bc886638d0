// Model views, view sets and sections (see pmi_views.h).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "jt/pmi_counts.h"
#include "jt/pmi_entities.h"
#include "jt/pmi_views.h"
#include "jt/pmi_writers.h"
#include "jt/reference_paths.h"
#include "math/single_precision.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_pmi.h"

namespace {

constexpr int kAssociatedPmiKey = 30301;
constexpr int kCameraTypeKey = 30305;
constexpr int kCameraZoomKey = 30306;
constexpr int kDesignGroupKey = 30308;
constexpr int kRefNode = 55;
constexpr int kRefModelView = 98;
constexpr int kRelationPartToView = 100;
// Last argument of addMember for a section; the other members added in this code get -1 there.
constexpr int kSectionMemberFlag = 10;

// Names of the current call's records, made unique on the first request.
std::vector<std::string> unique_names;
// put_model_views clears this at its start and at its end, so that names built from one capture
// list are not handed out for another.
bool unique_names_made = false;

// The check to make before using an id read from the data: null for a negative id, one past the
// block or a slot without a header. The result points into the block's own array.
const gco_data* live(const gco_block* block, int id) {
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents) return nullptr;
    return block->gco_data[id].header ? &block->gco_data[id] : nullptr;
}

const gco_attribute_list* attributes_of(const gco_block* block, int id) {
    const gco_data* slot = live(block, id);
    return slot ? slot->attributes : nullptr;
}

// Gives 0 both for a null node and for a node without an id, so 0 cannot be told from a real id 0.
int node_id(const JtkHierarchy* node) {
    int id = 0;
    return node && node->getId(id) ? id : 0;
}

// The toolkit hands out entities by index, while the views and slots keep ids; this goes from one
// to the other and gives null when the node does not hold the id.
JtkPMIEntity* pmi_by_id(JtkUnitHierarchy* node, int id) {
    const int index = find_pmi_entity_index(node, id);
    return index < 0 ? nullptr : static_cast<JtkPMIEntity*>(node->getEntity(JtkPMI_ENTITY, index));
}

// Design group wanted (30308): 1 when absent or the list is null.
int design_group_wanted(const gco_attribute_list* list) {
    if (!list || !list->attributes) return 1;
    for (int r = 0; r < list->num_attributes; ++r) {
        const gco_attribute& a = list->attributes[r];
        // The first well-formed row decides. A row with the right key but another value type or no
        // values is passed over, and the search goes on.
        if (a.key == kDesignGroupKey && a.value_type == 'i' && a.num_values >= 1 && a.values) return a.values[0].i;
    }
    return 1;
}

}  // namespace

// Builds the names of the whole capture list on the first request and answers later ones from that
// table. The pointer goes into the table and ends with it, so it must not be kept beyond
// put_model_views, which empties the table. Null without a capture list or for an index outside
// it.
const char* get_unique_view_name(int index) {
    if (!capture_list) return nullptr;
    if (!unique_names_made) {
        unique_names.clear();
        for (int i = 0; i < capture_list->getCount(); ++i) unique_names.emplace_back(capture_list->getName(i));
        int k = 1;
        // The counter k is shared by all names: "A", "A", "B", "B" become "A", "A_1", "B", "B_2".
        // The first holder of a name keeps it unchanged, which is why i starts at 1.
        for (size_t i = 1; i < unique_names.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (unique_names[i] == unique_names[j]) unique_names[i] += "_" + std::to_string(k++);
        unique_names_made = true;
    }
    if (index < 0 || static_cast<size_t>(index) >= unique_names.size()) return nullptr;
    log_info("View Name Unique [%s]\n", unique_names[static_cast<size_t>(index)].c_str());
    return unique_names[static_cast<size_t>(index)].c_str();
}

int is_ascii_text(const char* text) {
    if (!text) return 1;
    // The bytes are read as unsigned: where char is signed, a byte above 127 would be negative and
    // would pass the test. A null text counts as ASCII.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p >= 128) return 0;
    return 1;
}

// Models a camera zoom by moving the eye along its line to the target. It reads both points back
// from the view, so they must be set before the call.
void apply_capture_zoom(JtkPMIModelView* mv, const gco_attribute_list* list) {
    if (run_options.disable_capture_zoom || !list || !list->attributes || !mv) return;
    double zoom = 1.0;
    for (int r = 0; r < list->num_attributes; ++r) {
        const gco_attribute& a = list->attributes[r];
        // There is no break, so the last zoom row wins unless a conic camera row ends the search
        // first.
        if (a.key == kCameraZoomKey && a.value_type == 'd' && a.num_values >= 1 && a.values) zoom = a.values[0].d;
        // A conic camera cancels the zoom wherever its row stands: a value read earlier is reset
        // and later rows are not read.
        if (a.key == kCameraTypeKey && a.value_type == 't' && a.num_values >= 1 && a.values && a.values[0].t &&
            std::strcmp(a.values[0].t, "3DConicCamera") == 0) {
            zoom = 1.0;
            break;
        }
    }
    // An exact comparison is enough, because 1.0 is the value assigned above when no zoom applies,
    // or one stored in the row itself.
    if (zoom == 1.0) return;
    log_info("capture : camera zoom [%g]\n", zoom);
    double t[3], e[3];
    mv->getTargetPoint(t);
    mv->getEyePosition(e);
    // Keeps the division below away from zero. Negative values and NaN fail this test too, and the
    // eye then stays where it was.
    if (zoom > 1e-6) {
        double z[3];
        // With the target at 0 and the eye at 10 on an axis, zoom 2 puts the eye at 5 and zoom 0.5
        // puts it at 20; the viewing line stays the same.
        for (int k = 0; k < 3; ++k) z[k] = t[k] + (e[k] - t[k]) / zoom;
        log_debug("Capture target point [%g %g %g]\n", t[0], t[1], t[2]);
        log_debug("Capture orig eye pnt [%g %g %g]\n", e[0], e[1], e[2]);
        mv->setEyePosition(z);
        log_debug("Capture zoom eye pnt [%g %g %g]\n", z[0], z[1], z[2]);
    } else {
        log_error("capture zoom factor too small - near infinity !\n");
    }
}

// Takes the next PMI id for the group and returns it; put_model_views passes it on to
// addViewMembers as the group's id. A null name becomes "NO_NAME".
int create_design_group(JtkUnitHierarchy* part, const char* name) {
    auto* group = static_cast<JtkPMIDesignGroup*>(JtkEntityFactory::createPMI(JtkPMI_DESIGN_GROUP, part));
    const char* n = name ? name : "NO_NAME";
    group->setName(JtkString(n));
    log_info("create design group [%s]\n", n);
    ++pmi_id_counter;
    group->setId(pmi_id_counter);
    return pmi_id_counter;
}

// Returns -1 when there is nothing to do (a null argument, or no usable row in the list) and 0
// otherwise, also when some of the listed entities could not be found.
int add_associated_pmi_members(JtkUnitHierarchy* part, JtkPMIModelView* mv, gco_block* block,
                               const gco_attribute_list* list) {
    if (!list || !list->attributes || !part || !mv) return -1;
    std::vector<int> shown;
    for (int r = 0; r < list->num_attributes; ++r) {
        const gco_attribute& a = list->attributes[r];
        if (a.key == kAssociatedPmiKey && a.value_type == 'i' && a.num_values >= 1 && a.values)
            shown.push_back(a.values[0].i);
    }
    if (shown.empty()) return -1;
    const int p = node_id(part);
    log_info("Found %d associated pmi for view\n", static_cast<int>(shown.size()));
    for (int a : shown) {
        const gco_data* slot = live(block, a);
        // tg_id must already hold the id of the PMI entity made from this slot, so the annotations
        // have to be written before the views that show them. A slot with a negative value is
        // passed over silently.
        if (!slot || slot->tg_id < 0) continue;
        const int owner = slot->he_id;
        JtkUnitHierarchy* holder = part;
        std::string path;
        // The annotation may belong to a node below this part. The entity is then looked up on
        // that node, and the path tells the view where its member sits; for the part's own PMI the
        // path stays empty.
        if (owner > 0 && owner != p) {
            JtkHierarchy* below = find_subassembly_node(part, owner);
            if (below && below != part) {
                get_node_path_text_between(p, owner, &path);
                JtkHierarchy* h = below;
                // For an instance the lookup goes to its original. If that is not a unit
                // hierarchy, holder remains the part.
                if (auto* in = dynamic_cast<JtkInstance*>(h)) h = in->getOriginal();
                if (auto* u = dynamic_cast<JtkUnitHierarchy*>(h)) holder = u;
            }
        }
        JtkPMIEntity* entity = pmi_by_id(holder, slot->tg_id);
        if (!entity) {
            log_error("Unable to locate PMI entity created from gco id %d entity id = %d\n", a, slot->tg_id);
            continue;
        }
        mv->addMember(slot->tg_id, entity->getCadType(), JtkString(path), -1);
        for (int k = 0; k < pmi_split_table_count(); ++k) {
            int gco = 0, pmi = 0;
            if (pmi_split_table_entry(k, &gco, &pmi) != 0 || gco != a) continue;
            if (JtkPMIEntity* further = pmi_by_id(holder, pmi))
                mv->addMember(pmi, further->getCadType(), JtkString(path), -1);
        }
    }
    return 0;
}

// Creates the section as an entity of its own under the next PMI id, then makes it a member of the
// view. The result is 0 in every case, so it tells the caller nothing about success.
int put_view_section(JtkUnitHierarchy* part, int view_id, const char* name, const double* origin,
                     const double* normal) {
    if (!part || !origin || !normal) return 0;
    const std::string text = std::string(name ? name : "") + "-Section";
    ++pmi_id_counter;
    const int sid = pmi_id_counter;
    auto* section = static_cast<JtkPMISection*>(JtkEntityFactory::createPMI(JtkPMI_SECTION, part));
    section->setId(sid);
    section->setName(JtkString(text));
    section->setPosition(origin, 1);
    section->setNormal(normal, 1);
    // Both entities are looked up by id after the section is made. If the view is not found, the
    // section stays on the part without being a member of a view.
    const int view_index = find_pmi_entity_index(part, view_id);
    const int section_index = find_pmi_entity_index(part, sid);
    if (view_index < 0 || section_index < 0) return 0;
    auto* mv = dynamic_cast<JtkPMIModelView*>(static_cast<JtkPMIEntity*>(part->getEntity(JtkPMI_ENTITY, view_index)));
    if (!mv) return 0;
    log_info("Adding SECTION id %d index %d to View id %d index %d\n", sid, section_index, view_id, view_index);
    mv->addMember(sid, section->getCadType(), JtkString(), kSectionMemberFlag);
    return 0;
}

int put_model_views(JtkUnitHierarchy* part, gco_block* block) {
    // The done mark lets a capture list be written once only; a second call returns -1 and changes
    // nothing.
    if (!capture_list || capture_list->done || !part) return -1;
    CaptureList& list = *capture_list;
    JtkPMIViewSet* sets[3];
    // The order matters: the index into sets is chosen further down, 0 for captures, 1 for views
    // and offset section views, 2 for the rest.
    const char* set_names[3] = {run_options.saved_views_name ? run_options.saved_views_name : "SavedViews",
                                run_options.annotation_planes_name ? run_options.annotation_planes_name
                                                                   : "AnnotationPlanes",
                                run_options.general_views_name ? run_options.general_views_name : "General"};
    for (int s = 0; s < 3; ++s) {
        sets[s] = static_cast<JtkPMIViewSet*>(JtkEntityFactory::createPMI(JtkPMI_VIEW_SET, part));
        sets[s]->setName(JtkString(set_names[s]));
        ++pmi_id_counter;
    }
    ModelViewAssoc assoc(part);
    unique_names_made = false;
    for (int i = 0; i < list.getCount(); ++i) {
        const ViewCapture* c = list.record(i);
        log_debug("Capture name [%s]\n", c->name.c_str());
        auto* mv = static_cast<JtkPMIModelView*>(JtkEntityFactory::createPMI(JtkPMI_MODEL_VIEW, part));
        double eye[4], position[3], target[3];
        // The values stay doubles but are rounded to single precision first; the eye direction has
        // four components, the two points three.
        for (int k = 0; k < 4; ++k) eye[k] = round_to_single(c->eye_direction[k]);
        for (int k = 0; k < 3; ++k) {
            position[k] = round_to_single(c->eye_position[k]);
            target[k] = round_to_single(c->target_point[k]);
        }
        mv->setEyeDirection(eye);
        mv->setEyePosition(position);
        mv->setTargetPoint(target);
        // Clipping is switched off on the view itself. A capture's clip plane is written as a
        // section in the second loop.
        mv->setBClip(0);
        mv->setClipThickness(0.0);
        mv->setBActive(0);
        const char* uname = get_unique_view_name(i);
        ++pmi_id_counter;
        const int id = pmi_id_counter;
        std::string name = uname ? uname : "";
        // A null name counts as ASCII and stays an empty name here.
        if (run_options.view_name_fix && !is_ascii_text(uname)) {
            const std::string part_name = part->name().isEmpty() ? "dummy" : part->name().str();
            // The view's id tells such names apart within the part: a part "BRACKET" and id 42
            // give "BRACKET-42".
            const std::string fixed = part_name + "-" + std::to_string(id);
            log_info("View name [%s] replaced By [%s]\n", name.c_str(), fixed.c_str());
            name = fixed;
        }
        mv->setName(JtkString(name));
        mv->setId(id);
        const int g = c->view_gco_id;
        const gco_attribute_list* attributes = g >= 0 ? attributes_of(block, g) : nullptr;
        // Has to come after setEyePosition and setTargetPoint, whose values it reads back and
        // changes.
        if (g > 0) apply_capture_zoom(mv, attributes);
        const char* kind = get_view_kind(attributes);
        // A view without a kind, or with one not named below, goes to the general set.
        int set = 2;
        if (kind && (std::strcmp(kind, "View") == 0 || std::strcmp(kind, "Offset Section View") == 0))
            set = 1;
        else if (kind && std::strcmp(kind, "Capture") == 0)
            set = 0;
        sets[set]->addModelView(id, kRefModelView, -1);
        if (run_options.modelviews && design_group_wanted(attributes) != 0) {
            // The group gets the view's name from the capture list, even when the view itself was
            // renamed above.
            const int gid = create_design_group(part, uname);
            int status = 1;
            assoc.addViewMembers(id, gid, g, mv, block, &status);
            // When addViewMembers reports -1, the view is tied directly to the part by a
            // relationship instead. A failure of that is logged and the export goes on.
            if (status == -1) {
                JtkPMIReference first, second;
                first.setEntityId(node_id(part));
                first.setEntityType(kRefNode);
                second.setEntityId(id);
                second.setEntityType(kRefModelView);
                if (part->addRelationship(kRelationPartToView, first, second) != 1)
                    log_error("Error associating Part Instance to Model View\n");
            }
        }
        log_info("Added model view %s id %d pmi index %d\n", uname ? uname : "", id, find_pmi_entity_index(part, id));
        // The second loop finds the view through this id, so it must be stored before that loop
        // runs.
        list.setModelViewId(i, id);
        if (g > 0 && live(block, g)) block->gco_data[g].tg_id = id;
        add_associated_pmi_members(part, mv, block, attributes);
        if (run_options.pmi_if_level > 0 && g >= 0 && block)
            put_model_view_properties(block->gco_data, block->num_ents, g, mv);
    }
    // A separate pass, so the sections get their ids after those of all the views and design
    // groups.
    for (int i = 0; i < list.getCount(); ++i) {
        const ViewCapture* c = list.record(i);
        log_debug("Capture name [%s]\n", c->name.c_str());
        if (!list.hasClipPlane(i)) continue;
        // The record's own model view: the view_3d slot names only the last
        // view made from it when one view_3d was captured twice.
        put_view_section(part, c->model_view_id, c->name.c_str(), c->clip_origin, c->clip_normal);
    }
    // Set only after both loops; from here on further calls for this list return -1.
    list.done = 1;
    unique_names.clear();
    unique_names_made = false;
    return pmi_id_counter;
}
