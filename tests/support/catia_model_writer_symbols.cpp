// Test-only writer of draw symbols and draw dittos (catia_model_writer_symbols.h).
#include "support/catia_model_writer_symbols.h"

// Builds symbol definitions, their occurrences and dittos as writer entities. A definition is
// appended to the model here, while an occurrence or ditto is only returned, for the caller to
// append. Both refer to their target by its index in model.entities through a single link, so
// entities must not be inserted or removed ahead of the target afterwards.
int catia_add_symbol_definition(CatiaWriterModel& model, const std::string& identifier,
                                const std::vector<CatiaSymbolElement>& elements) {
    CatiaWriterEntity d;
    d.type_byte = 94;
    d.ring = -1;
    if (!identifier.empty()) catia_set_identifier(d, identifier);
    CatiaWriterSubRecord s;
    s.type = 49;
    for (const CatiaSymbolElement& e : elements) {
        // Counts the header as one word: three doubles give 1 + 3 = 4. Raw bytes are divided by 8
        // rounding down, so the count is true only for multiples of 8.
        const int words = 1 + static_cast<int>(e.raw.empty() ? e.values.size() : e.raw.size() / 8);
        // An override changes the stored length alone; the data below is still written in full.
        const int length = e.length_override >= 0 ? e.length_override : words;
        s.add_raw({static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length & 0xFF),
                   static_cast<unsigned char>(e.type), static_cast<unsigned char>(e.subtype), 0,
                   static_cast<unsigned char>(e.colour_byte), 0, 0});
        if (e.raw.empty()) {
            s.add_doubles(e.values);
        } else {
            s.add_raw(e.raw);
        }
    }
    d.subrecords.push_back(s);
    model.entities.push_back(d);
    return static_cast<int>(model.entities.size()) - 1;
}

CatiaWriterEntity catia_draw_symbol(int definition, double x, double y, double angle, double scale,
                                    const std::vector<int>& erase, int view) {
    CatiaWriterEntity e;
    e.type_byte = 95;
    e.view = view;
    CatiaWriterSubRecord s;
    s.type = 2;
    s.add_doubles({x, y, angle, scale});
    e.subrecords.push_back(s);
    // An empty list writes no sub-record 42 at all, rather than one with count 0.
    if (!erase.empty()) {
        CatiaWriterSubRecord list;
        list.type = 42;
        list.add_int32(static_cast<int32_t>(erase.size()));
        list.add_zeros(4);
        for (int k : erase) list.add_int16(k);
        list.pad_to_cell();
        e.subrecords.push_back(list);
    }
    e.links = {{10, definition, 0}};
    return e;
}

CatiaWriterEntity catia_draw_ditto(int workspace, double x, double y, double angle, double scale, int view) {
    CatiaWriterEntity e;
    e.type_byte = 90;
    e.view = view;
    CatiaWriterSubRecord s;
    s.type = 2;
    s.add_doubles({x, y, angle, scale});
    e.subrecords.push_back(s);
    e.links = {{10, workspace, 0}};
    return e;
}
