// Test-only writer of draw symbols with their definitions and of draw
// dittos, laid out from the records on their own, independent of the
// reader's code.
//
// Draw symbol occurrence (type 95): sub-record 2 holds origin x, y, angle
// (radians) and scale (doubles); pointer 1 (word 10) names the definition's
// Index record; an optional sub-record 42 holds the erase list (32-bit count
// at byte 0, then 16-bit ordinals from byte 8).
// Symbol definition (type 94, on no ring): sub-record 1 the identifier,
// sub-record 49 the elements, each an 8-byte header (16-bit length in
// 8-byte words with the header, type byte, subtype, a byte not used, the
// colour byte, two bytes not used) followed by its data words.
// Draw ditto (type 90): sub-record 2 holds x, y, angle (radians) and scale;
// its first pointer (word 10, key 0) names the detail workspace's record.
#ifndef KW_TESTS_SUPPORT_CATIA_MODEL_WRITER_SYMBOLS_H
#define KW_TESTS_SUPPORT_CATIA_MODEL_WRITER_SYMBOLS_H

#include <string>
#include <vector>

#include "support/catia_model_writer.h"

struct CatiaSymbolElement {
    int type = 81;                // type byte
    int subtype = 0;              // subtype byte
    int colour_byte = 128;        // colour byte (colour index + 127)
    std::vector<double> values;   // its data words as doubles
    std::vector<unsigned char> raw;   // non-empty: its data words as these bytes instead
    int length_override = -1;     // >= 0: the stored length word instead of the true one
};

// Appends a definition (type 94, on no ring); returns its index in model.entities.
int catia_add_symbol_definition(CatiaWriterModel& model, const std::string& identifier,
                                const std::vector<CatiaSymbolElement>& elements);
// An occurrence of the definition at index `definition`.
CatiaWriterEntity catia_draw_symbol(int definition, double x, double y, double angle, double scale,
                                    const std::vector<int>& erase = {}, int view = 0);
// A draw ditto of the workspace record at index `workspace` (catia_add_workspace).
CatiaWriterEntity catia_draw_ditto(int workspace, double x, double y, double angle, double scale, int view = 0);

#endif
