// Test-only writer of CATIA V4 CSG solids (see catia_csg_writer.h).
#include "support/catia_csg_writer.h"

CatiaCsgToken csg_op(int code) { return {{0x8000 + code}}; }
CatiaCsgToken csg_operand(int t) { return {{t}}; }
CatiaCsgToken csg_escape(int word) { return {{0x8007, word}}; }
CatiaCsgToken csg_word(int word) { return {{word}}; }

CatiaWriterSubRecord catia_csg_history_record(const std::vector<CatiaCsgToken>& tokens, int word0) {
    std::vector<int> words;
    for (const CatiaCsgToken& t : tokens) words.insert(words.end(), t.words.begin(), t.words.end());
    CatiaWriterSubRecord s;
    s.type = 11;
    s.add_int16(word0 != -1 ? word0 : static_cast<int>(words.size()) + 1);
    for (int w : words) s.add_int16(w);
    return s;
}

CatiaWriterEntity catia_csg_local_solid(const std::vector<CatiaCsgToken>& tokens) {
    CatiaWriterEntity e;
    e.type_byte = 17;
    e.ring = -1;
    e.pointer_count = 0;
    e.subrecords.push_back(catia_csg_history_record(tokens));
    return e;
}

int catia_add_csg_solid(CatiaWriterModel& model, const CatiaCsgSolid& solid) {
    const int index = static_cast<int>(model.entities.size());
    CatiaWriterEntity e;
    e.type_byte = 17;
    e.subtype = solid.subtype;
    e.ring = solid.ring;
    e.layer = solid.layer;
    e.colour = solid.colour;
    if (solid.has_history) e.subrecords.push_back(catia_csg_history_record(solid.tokens, solid.word0));
    if (solid.history_not_updated) {
        CatiaWriterSubRecord s;
        s.type = 202;
        s.add_zeros(8);
        e.subrecords.push_back(s);
    }
    if (solid.mass_props.size() == 11) {
        std::array<double, 11> values{};
        for (size_t i = 0; i < values.size(); ++i) values[i] = solid.mass_props[i];
        catia_add_mass_props(e, values);
    }
    if (!solid.identifier.empty()) catia_set_identifier(e, solid.identifier);
    for (size_t k = 0; k < solid.operands.size(); ++k) {
        if (solid.operands[k] >= 0) e.links.push_back({static_cast<int>(k) + 12, solid.operands[k]});
    }
    const bool smart = solid.smart || !solid.local_solids.empty();
    const int records = static_cast<int>(solid.local_solids.empty() ? 1 : solid.local_solids.size());
    if (smart) {
        // Pointer 1: the last ring record; pointer 2: the first.
        e.links.push_back({10, index + records});
        e.links.push_back({11, index + 1});
    }
    model.entities.push_back(e);
    if (!smart) return index;
    for (int r = 0; r < records; ++r) {
        CatiaWriterEntity ring;
        ring.type_byte = 254;
        ring.subtype = 2;
        ring.ring = -1;
        ring.has_data = false;
        ring.pointer_count = 2;
        // Pointer 2: the next record, the last one back to the first (the
        // walk ends at the pointer-1 record before following it).
        ring.links.push_back({11, r + 1 < records ? index + 2 + r : index + 1});
        if (!solid.local_solids.empty())
            ring.links.push_back({5, solid.local_solids[static_cast<size_t>(r)], 0, CatiaLinkTarget::data_record});
        model.entities.push_back(ring);
    }
    return index;
}
