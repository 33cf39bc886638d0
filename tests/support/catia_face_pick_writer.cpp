// Test-only writer of relimited edges in the walked form, shell pick lists
// and draft records (see catia_face_pick_writer.h).
#include "support/catia_face_pick_writer.h"

// Builds a relimited edge whose sub-record 190 varies in length, and the shell, draft and other
// primitives that pick faces or edges. The edge's data is laid out in a byte buffer and handed
// over whole, while the primitives use the sub-record's own add calls. Only
// catia_add_picking_primitive changes a model; the other functions return a value for the caller
// to add.
CatiaWriterEntity catia_trimmed_edge(const CatiaTrimmedEdge& edge) {
    CatiaWriterEntity e;
    e.type_byte = 36;
    e.subtype = 0;
    e.ring = -1;
    // The extra 1 counts pointer 1, which gets no link: two primitives give 3, at words 11 and 12.
    e.pointer_count = 1 + static_cast<int>(edge.primitives.size());
    for (size_t k = 0; k < edge.primitives.size(); ++k)
        e.links.push_back({11 + static_cast<int>(k), edge.primitives[k]});
    std::vector<unsigned char> bytes(8, 0);
    // Stored as given, not worked out from the entries and blocks that follow.
    writer_store_be16(&bytes[2], edge.units);
    bytes[7] = static_cast<unsigned char>(edge.kind);
    for (int i = 0; i < edge.one_entries; ++i) {
        // Kept as an offset because resize can move the buffer; addresses into it are taken only
        // afterwards.
        const size_t at = bytes.size();
        bytes.resize(at + 8, 0);
        writer_store_be16(&bytes[at], 1);
        writer_store_be16(&bytes[at + 2], 100 + i);
    }
    bytes.resize(bytes.size() + 16, 0);
    for (const CatiaFaceRefBlock& r : edge.references) {
        const size_t at = bytes.size();
        bytes.resize(at + 16, 0);
        writer_store_be32(&bytes[at + 4], r.type);
        writer_store_be32(&bytes[at + 12], r.pos);
    }
    // One 8-byte entry and two references make 8 + 8 + 16 + 32 = 64 bytes; dropping 8 leaves 56
    // and cuts off the last block's position. A negative value drops nothing, and one beyond the
    // size leaves no data.
    const size_t drop = edge.drop_bytes > 0 ? static_cast<size_t>(edge.drop_bytes) : 0;
    bytes.resize(drop < bytes.size() ? bytes.size() - drop : 0);
    CatiaWriterSubRecord s;
    s.type = 190;
    s.add_raw(bytes);
    e.subrecords.push_back(s);
    return e;
}

CatiaPrimitive catia_shell_pick_primitive(double offset1, double offset2, const std::vector<int>& pointer_numbers,
                                          const std::vector<int>& pointers, int count_override) {
    CatiaWriterSubRecord s;
    s.type = 14;
    // 24 zeros, two doubles and 2 more zeros put the count at byte 42; the 4 zeros after it bring
    // the pointer numbers to 48.
    s.add_zeros(24).add_double(offset1).add_double(offset2).add_zeros(2);
    s.add_int16(count_override >= 0 ? count_override : static_cast<int>(pointer_numbers.size()));
    s.add_zeros(4);
    for (int v : pointer_numbers) s.add_int32(v);
    CatiaPrimitive p = catia_primitive_of_subtype(CATIA_PRIM_SHELL, s);
    p.elements = pointers;
    return p;
}

CatiaPrimitive catia_draft_primitive(const std::array<double, 3>& direction, double taper,
                                     const std::vector<int>& pointers) {
    CatiaWriterSubRecord s;
    s.type = 14;
    s.add_zeros(40).add_double(direction[0]).add_double(direction[1]).add_double(direction[2]);
    // The direction ends at byte 64, so 16 zeros bring the taper to 80.
    s.add_zeros(16).add_double(taper);
    CatiaPrimitive p = catia_primitive_of_subtype(CATIA_PRIM_DRAFT, s);
    p.elements = pointers;
    return p;
}

int catia_add_picking_primitive(CatiaWriterModel& model, int subtype, const std::vector<int>& pointers,
                                const std::vector<CatiaWriterSubRecord>& subrecords) {
    CatiaPrimitive p = catia_primitive_of_subtype(subtype);
    p.elements = pointers;
    const int index = catia_add_primitive(model, p);
    // Appended after the primitive is in the model, so these follow the sub-records it already has
    // there, in the order given.
    for (const CatiaWriterSubRecord& s : subrecords) model.entities[static_cast<size_t>(index)].subrecords.push_back(s);
    return index;
}
