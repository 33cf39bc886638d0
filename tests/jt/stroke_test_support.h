// Helpers of the stroking tests: the contents of the stroke buffers and a
// frame whose glyph operations the tests can call.
#ifndef KW_TESTS_JT_STROKE_TEST_SUPPORT_H
#define KW_TESTS_JT_STROKE_TEST_SUPPORT_H

#include <cstdint>
#include <vector>

#include "base/containers/float_buffer.h"
#include "base/containers/string_list.h"
#include "jt/stroke_fonts.h"

// The boundaries of a short buffer, in order.
inline std::vector<int32_t> stroke_boundaries(const Generic_Short_Buffer& sbuf) {
    std::vector<int32_t> values;
    for (const ShortBufferNode* n = sbuf.head; n; n = n->next) values.push_back(n->value);
    return values;
}

// The floats of a float buffer, in order.
inline std::vector<float> stroke_floats(const Generic_Float_Buffer& fbuf) {
    std::vector<float> values;
    for (uint32_t i = 0; i < fbuf.count; ++i) values.push_back(fbuf.get(i));
    return values;
}

// A frame that only draws single characters.
class GlyphFrame : public PMITessFrame_GCO {
public:
    GlyphFrame() = default;
    explicit GlyphFrame(const PMIAttrGeneric* g) : PMITessFrame_GCO(g) {}
    int createPolylines(Generic_Short_Buffer&, Generic_Float_Buffer&) override { return 1; }
    using PMITessFrame_GCO::_getPolylineForGcoChar;
    using PMITessFrame_GCO::_getPolylineForSymbol2;
    using PMITessFrame_GCO::_getPolylineForUTF8;
    using PMITessFrame_GCO::font_id;
    using PMITessFrame_GCO::generic;
};

// The strokes of one character drawn alone (buffers holding the leading 0).
struct GlyphStrokes {
    std::vector<int32_t> boundaries;   // the boundaries, the leading 0 first
    std::vector<float> floats;         // x, y pairs
    double cursor_after;               // the cursor after the character
};

inline GlyphStrokes stroke_symbol(int32_t code, int32_t font, double cursor, double height, double width,
                                  double y_offset, double scale) {
    GlyphFrame frame;
    Generic_Short_Buffer sbuf;
    Generic_Float_Buffer fbuf;
    sbuf.append(0);
    frame._getPolylineForSymbol2(code, font, &cursor, height, width, sbuf, fbuf, y_offset, scale);
    return {stroke_boundaries(sbuf), stroke_floats(fbuf), cursor};
}

#endif
