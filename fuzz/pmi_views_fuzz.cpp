// libFuzzer target over the association texts and the view attributes: the
// input's first chunk becomes the association text of an annotation written
// as a note with leaders (its faces and edges found in a split table with
// copies), the others become attribute rows of view_3d entities (named
// points, shown annotations, camera type and zoom, view angle, view kind,
// design group switch and visibility masks of any bit count) beside a top
// level face, an edge and a ditto of a detail. The views are captured, made
// into model views with their design groups, sections and membership, and
// the part's PMI is written as a JT PMI element and read back by the strict
// test decoder: no crash, overrun or hang, and the element must read back.
//
// Input: byte 0 options (bits 0-1 leaders, bit 2 pmi_assoc_inst, bit 3
// occur_tree, bit 4 forced view recalculation, bit 5 camera zoom, bit 6 axis
// snapping, bit 7 view names fixed); then chunks separated by 0xFF bytes.
// A view chunk is a list of rows: byte key selector, byte value type, byte
// count, then the values (8 bytes each as a double or 4 as an integer;
// texts as the rest of the row up to a 0 byte; a mask as an nbits word and
// its bytes).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/topology.h"
#include "jt/output_preparation.h"
#include "jt/pmi_associations.h"
#include "jt/pmi_entities.h"
#include "jt/pmi_views.h"
#include "jt/pmi_writers.h"
#include "platform/jtk/jt_pmi_segment.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_pmi.h"
#include "pmi_element_readback.h"
#include "support/jt_pmi_reader.h"

namespace {

int32_t add_slot(gco_block& block, int type, void* object, char usage = 'n') {
    if (block.num_ents >= block.max_ents && grow_gco_block(&block, 1) != 0) return -1;
    const int32_t id = block.num_ents++;
    gco_data& slot = block.gco_data[id];
    slot.he_id = id;
    slot.tg_id = 0;
    slot.header = create_entity_header(600, type, 1, 'm', 'y', 'y', usage);
    slot.entity = object;
    return id;
}

const int kKeys[] = {444445, 30301, 30305, 30306, 30307, 30308, 30312, 1, 30304};
const char* const kPointNames[] = {"CAMERA_TARGET", "CLIP_PLANE_ORG", "CLIP_PLANE_NORM", "OTHER"};

// Rows of one view chunk onto entity id.
void add_rows(gco_block& block, int32_t id, const uint8_t* p, size_t n) {
    size_t at = 0;
    int rows = 0;
    while (at + 3 <= n && rows++ < 32) {
        const int key = kKeys[p[at] % (sizeof kKeys / sizeof kKeys[0])];
        const char* name = kPointNames[(p[at] >> 4) % 4];
        const int type = p[at + 1] % 4;
        const int count = p[at + 2] % 5;
        at += 3;
        if (key == 1) {
            // A mask: nbits from the input (kept small), bytes as given.
            if (at + 2 > n) break;
            const int bits = (p[at] | (p[at + 1] << 8)) % 4096;
            at += 2;
            gco_attribute_list* list = create_attributes(1900, 1, 1, static_cast<int>(ATTR_KNOWN),
                                                         "VIEW ENT VIS BITMASK", static_cast<int>('i'), 2, bits, 0);
            if (!list) continue;
            const size_t bytes = static_cast<size_t>(bits / 8 + 1);
            auto* mask = static_cast<unsigned char*>(std::calloc(bytes, 1));
            for (size_t k = 0; k < bytes && at < n; ++k) mask[k] = p[at++];
            list->attributes[0].values[1].mask = mask;
            add_entity_attributes(block.gco_data, id, list);
            free_attributes(&list);
            continue;
        }
        if (type == 0) {   // doubles
            std::vector<double> values;
            for (int k = 0; k < count && at + 8 <= n; ++k, at += 8) {
                double v;
                std::memcpy(&v, p + at, 8);
                values.push_back(v);
            }
            if (values.empty()) {
                // A 'd' row that holds no value.
                const double one = 0;
                if (add_double_arr_attribute_k_u(block.gco_data, id, key, name, 1, &one, ATTR_KNOWN) == 0) {
                    gco_attribute_list* l = block.gco_data[id].attributes;
                    l->attributes[l->num_attributes - 1].num_values = 0;
                }
            } else {
                add_double_arr_attribute_k_u(block.gco_data, id, key, name, static_cast<int>(values.size()),
                                             values.data(), ATTR_KNOWN);
            }
        } else if (type == 1) {   // integers
            std::vector<int32_t> values;
            for (int k = 0; k < count && at + 4 <= n; ++k, at += 4) {
                int32_t v;
                std::memcpy(&v, p + at, 4);
                values.push_back(v % 64);   // mostly ids of the block
            }
            if (!values.empty())
                add_int_arr_attribute_k_u(block.gco_data, id, key, name, static_cast<int>(values.size()),
                                          values.data(), ATTR_KNOWN);
        } else {   // a text
            std::string text;
            while (at < n && p[at] != 0) text.push_back(static_cast<char>(p[at++]));
            ++at;
            add_text_attribute_k_u(block.gco_data, id, key, name, text.c_str(), ATTR_KNOWN);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    reset_run_options(run_options);
    const uint8_t options = data[0];
    run_options.pmi_assoc_inst = (options >> 2) & 1;
    run_options.occur_tree = (options >> 3) & 1;
    run_options.view_calc = (options & 0x10) ? 2 : 1;
    run_options.disable_capture_zoom = (options & 0x20) ? 0 : 1;
    run_options.view_axis_tol = (options & 0x40) ? 0.01 : -1;
    run_options.view_name_fix = (options >> 7) & 1;
    std::vector<std::pair<const uint8_t*, size_t>> chunks;
    size_t start = 1;
    for (size_t k = 1; k <= size; ++k)
        if (k == size || data[k] == 0xFF) {
            chunks.emplace_back(data + start, k - start);
            start = k + 1;
        }

    JtkEntityFactory::init(1, 0, nullptr);
    pmi_id_counter = 0;
    clear_pmi_split_table();
    clear_capture_list();
    model_extents_box = extents_box{{0, 0, 0}, {10, 20, 30}};
    view_extents_box = model_extents_box;
    {
        gco_block block{nullptr, 0, 0, 1};
        // Geometry: a top-level face and edge, a detail of a face placed by a ditto.
        const int32_t face = add_slot(block, GCO_FACE, create_face(0));
        add_slot(block, GCO_EDGE, create_edge(0));
        const int32_t item = add_slot(block, GCO_FACE, create_face(0), 'g');
        const int32_t items[1] = {item};
        const int32_t detail_id = add_slot(block, GCO_DETAIL, create_detail(2700, 1, items), 'g');
        const int32_t ditto_id = add_slot(block, GCO_DITTO, create_ditto(0));
        if (ditto_id >= 0) static_cast<ditto*>(block.gco_data[ditto_id].entity)->detail_id = detail_id;
        solid_split_table = new std::vector<solid_split_entry>();
        solid_split_table->push_back(solid_split_entry{1, {{face, {30, 31}}, {item, {}}}, {{1, {}}}});

        JtkPart* part = JtkEntityFactory::createPart(JtkString("fuzz"));
        part->setId(7);
        // The annotation with the first chunk as its association text.
        dimension2* d = create_dimension2(-1);
        d->dim_type = 9;
        const int32_t note = add_slot(block, GCO_DIMENSION2, d);
        std::string text(chunks.empty() ? "" : reinterpret_cast<const char*>(chunks[0].first),
                         chunks.empty() ? 0 : chunks[0].second);
        text = text.c_str();   // up to the first zero byte
        add_text_attribute_k_u(block.gco_data, note, 8884, "AT_TYPE", text.c_str(), ATTR_KNOWN);
        auto* annotation = static_cast<JtkPMIAnnotation*>(JtkEntityFactory::createPMI(JtkPMI_NOTE, part));
        annotation->setId(++pmi_id_counter);
        for (int l = 0; l < (options & 3); ++l) annotation->addLeader();
        block.gco_data[note].he_id = 7;
        block.gco_data[note].tg_id = pmi_id_counter;
        put_pmi_associations(part, &block, note);
        int pairs = 0;
        parse_pmi_association_text(text.c_str(), &pairs);

        // Views.
        for (size_t c = 1; c < chunks.size() && c < 8; ++c) {
            const double origin[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
            gco_view_3d* v = create_view_3d(3401, "V", origin, x, y);
            const int32_t view = add_slot(block, GCO_VIEW_3D, v);
            if (view < 0) break;
            add_rows(block, view, chunks[c].first, chunks[c].second);
            add_view_capture(part, &block, view);
        }
        put_model_views(part, &block);

        JtPmiCounts counts;
        const jtread::PmiManager m = write_and_read_pmi_element(*part, &counts, "pmi_views_fuzz");
        if (m.modelViews.size() != static_cast<size_t>(counts.modelViews) ||
            m.associations.size() != static_cast<size_t>(counts.associations)) {
            std::fprintf(stderr, "pmi_views_fuzz: counts differ from what was written\n");
            std::abort();
        }
        free_gco_block(&block);
        clear_solid_split_table();
        clear_capture_list();
    }
    JtkEntityFactory::fini();
    return 0;
}
