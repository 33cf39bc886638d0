// Test-only writer of CATIA V4 CSG solids (see catia_csg_writer.h).
#include "support/catia_csg_writer.h"

// Builds the entities and sub-records of CATIA V4 CSG solids in memory. Token helpers yield word
// lists, which catia_csg_history_record flattens behind a count, and the solid builders wrap that
// record in an entity. The two functions that take a model append to it and return the index of
// the first entity they appended; the others return a value that the caller places. In a link, the
// first number is a word of the Index record, pointer n being word n + 9, and the second is the
// index of an entity in the model.
CatiaCsgToken csg_op(int code) { return {{0x8000 + code}}; }
CatiaCsgToken csg_operand(int t) { return {{t}}; }
CatiaCsgToken csg_escape(int word) { return {{0x8007, word}}; }
CatiaCsgToken csg_word(int word) { return {{word}}; }

CatiaWriterSubRecord catia_csg_history_record(const std::vector<CatiaCsgToken>& tokens, int word0) {
    std::vector<int> words;
    for (const CatiaCsgToken& t : tokens) words.insert(words.end(), t.words.begin(), t.words.end());
    CatiaWriterSubRecord s;
    s.type = 11;
    // The count is of words, not tokens, and includes itself: the five one-word tokens of
    // (Subtract, (Union 1 2), 3) store 6, and an escape adds 2. Since -1 selects the true count,
    // it cannot itself be stored as an override.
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
    // Taken before the push, so it is the solid's own index. The links below to index + 1 onwards
    // point at records not yet appended, so nothing may be pushed between the solid and its ring
    // records.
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
    // A list of any other length is ignored without an error, and the solid then gets no mass
    // properties.
    if (solid.mass_props.size() == 11) {
        std::array<double, 11> values{};
        for (size_t i = 0; i < values.size(); ++i) values[i] = solid.mass_props[i];
        catia_add_mass_props(e, values);
    }
    if (!solid.identifier.empty()) catia_set_identifier(e, solid.identifier);
    for (size_t k = 0; k < solid.operands.size(); ++k) {
        // A negative operand is skipped but keeps its word, so later tokens do not shift: operands
        // {4, -1, 6} fill words 12 and 14 for tokens 1 and 3.
        if (solid.operands[k] >= 0) e.links.push_back({static_cast<int>(k) + 12, solid.operands[k]});
    }
    const bool smart = solid.smart || !solid.local_solids.empty();
    const int records = static_cast<int>(solid.local_solids.empty() ? 1 : solid.local_solids.size());
    // With index 5 and three local solids, pointer 1 gets 8 and pointer 2 gets 6; with a single
    // ring record both name 6.
    if (smart) {
        // Pointer 1: the last ring record; pointer 2: the first.
        e.links.push_back({10, index + records});
        e.links.push_back({11, index + 1});
    }
    // The model receives a copy, so every sub-record and link of the solid has to be in place by
    // now.
    model.entities.push_back(e);
    if (!smart) return index;
    // With index 5 and three records, the entities 6, 7 and 8 link to 7, 8 and back to 6.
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
        // The list is empty here when smart was set by itself; the one ring record then carries no
        // link 5, and the guard keeps the lookup off an empty vector.
        if (!solid.local_solids.empty())
            ring.links.push_back({5, solid.local_solids[static_cast<size_t>(r)], 0, CatiaLinkTarget::data_record});
        model.entities.push_back(ring);
    }
    return index;
}

int catia_add_local_solid_face(CatiaWriterModel& model, int element) {
    const int index = static_cast<int>(model.entities.size());
    CatiaWriterEntity face;
    face.type_byte = 6;
    face.ring = -1;
    // Names the connector before it exists, which holds because the two pushes at the end follow
    // each other directly.
    face.links.push_back({10, index + 1});
    face.subrecords.push_back(CatiaWriterSubRecord().add_int16(1).add_int16(0));
    CatiaWriterEntity connector;
    connector.type_byte = 250;
    connector.ring = -1;
    connector.has_data = false;
    // Stays 0 although word 12 is linked below, so that link is not counted as a pointer.
    connector.pointer_count = 0;
    connector.links.push_back({12, element});
    model.entities.push_back(face);
    model.entities.push_back(connector);
    return index;
}

CatiaWriterSubRecord catia_face_number_record(const std::vector<CatiaFaceNumberEntry>& entries, int count_override) {
    CatiaWriterSubRecord s;
    s.type = 2;
    s.add_int32(count_override >= 0 ? count_override : static_cast<int32_t>(entries.size()));
    s.add_zeros(36);
    for (const CatiaFaceNumberEntry& e : entries) {
        // The fixed part is 2 + 2 + 6 + 2 + 4 = 16 bytes, which puts the face number at +10 and
        // the first position at +16.
        s.add_int16(0).add_int16(static_cast<int>(e.positions.size())).add_zeros(6).add_int16(e.number).add_zeros(4);
        for (int p : e.positions) s.add_int32(p);
        // An odd number of 4-byte positions leaves the entry 4 bytes short of a multiple of 8:
        // three positions end at 28 and are padded to 32.
        if (e.positions.size() % 2 != 0) s.add_zeros(4);
    }
    return s;
}

CatiaWriterEntity catia_face_group(const std::vector<int>& faces, const std::vector<CatiaFaceNumberEntry>& entries,
                                   bool numbered, int type_byte) {
    CatiaWriterEntity g;
    g.type_byte = type_byte;
    g.subtype = 0;
    g.ring = -1;
    // Pointers 1 and 2 are counted though they get no link: three faces give 5, with links at
    // words 12 to 14.
    g.pointer_count = static_cast<int>(faces.size()) + 2;
    for (size_t k = 0; k < faces.size(); ++k) g.links.push_back({12 + static_cast<int>(k), faces[k]});
    if (numbered) {
        g.subrecords.push_back(catia_face_number_record(entries));
    } else {
        g.subrecords.push_back(CatiaWriterSubRecord().add_int32(0));
        // The type is set on the record already stored in the group. Type 3 in place of 2 means
        // the group has no face number record, and entries is ignored.
        g.subrecords.back().type = 3;
    }
    return g;
}

CatiaWriterEntity catia_grouped_local_solid(const std::vector<CatiaCsgToken>& tokens, const std::vector<int>& groups,
                                            int behind) {
    CatiaWriterEntity e = catia_csg_local_solid(tokens);
    // Replaces the 0 set by catia_csg_local_solid. The two leading pointers count even when behind
    // is negative and word 10 gets no link.
    e.pointer_count = static_cast<int>(groups.size()) + 2;
    if (behind >= 0) e.links.push_back({10, behind});
    for (size_t k = 0; k < groups.size(); ++k) e.links.push_back({12 + static_cast<int>(k), groups[k]});
    return e;
}

CatiaWriterEntity catia_face_list_solid(const std::vector<int>& faces) {
    CatiaWriterEntity e;
    e.type_byte = 13;
    e.ring = -1;
    // No pointers are reserved ahead of the faces here, unlike in a face group, so the links start
    // at word 10.
    e.pointer_count = static_cast<int>(faces.size());
    for (size_t k = 0; k < faces.size(); ++k) e.links.push_back({10 + static_cast<int>(k), faces[k]});
    e.subrecords.push_back(CatiaWriterSubRecord().add_int32(0));
    return e;
}

CatiaWriterSubRecord catia_renumbering_record(const std::vector<std::array<int, 3>>& entries) {
    CatiaWriterSubRecord s;
    s.type = 206;
    s.add_int16(0).add_int16(static_cast<int>(entries.size())).add_zeros(4);
    // Entries lie 6 bytes apart and nothing is added to fill up the last one: two entries end at
    // byte 20.
    for (const std::array<int, 3>& e : entries) s.add_int16(e[0]).add_int16(e[1]).add_int16(e[2]);
    return s;
}

CatiaWriterSubRecord catia_pick_list_record(int highest, const std::vector<std::array<int, 3>>& entries,
                                            int count_override) {
    CatiaWriterSubRecord s;
    s.type = 224;
    // The highest pick number is stored as given and is not compared with the entries.
    s.add_zeros(4).add_int16(highest);
    s.add_int16(count_override >= 0 ? count_override : static_cast<int>(entries.size()));
    s.add_zeros(16);
    for (const std::array<int, 3>& e : entries) s.add_int16(e[0]).add_int16(e[1]).add_int16(e[2]);
    return s;
}

CatiaWriterEntity catia_relimited_edge(int primitive, int type, int pos, bool long_form) {
    CatiaWriterEntity e;
    e.type_byte = 36;
    e.subtype = 0;
    e.ring = -1;
    e.pointer_count = 2;
    e.links.push_back({11, primitive});
    CatiaWriterSubRecord s;
    s.type = 190;
    const int at = long_form ? 44 : 28;
    // The 4 bytes written first are taken off the zeros, so the type lands exactly at byte 28 or
    // 44. The position follows 8 bytes later, and the data ends at 40 or 56.
    s.add_zeros(2).add_int16(long_form ? 6 : 4).add_zeros(at - 4);
    s.add_int32(type).add_zeros(4).add_int32(pos);
    e.subrecords.push_back(s);
    return e;
}

CatiaWriterEntity catia_pointing_primitive(const std::vector<CatiaWriterSubRecord>& subrecords,
                                           const std::vector<int>& pointers, int subtype) {
    CatiaWriterEntity p;
    p.type_byte = 255;
    p.subtype = subtype;
    p.subrecords = subrecords;
    // Added last in all cases, so the primitive has at least one sub-record even when the list
    // passed in is empty.
    p.subrecords.push_back(CatiaWriterSubRecord().add_int32(0));
    p.pointer_count = static_cast<int>(pointers.size());
    for (size_t k = 0; k < pointers.size(); ++k) p.links.push_back({10 + static_cast<int>(k), pointers[k]});
    return p;
}
