// Stroking of annotation characters into 2D polylines: the base class of the
// exported stroking classes and the stroke fonts it draws with.
//
// Output goes into two buffers of the caller: a Generic_Short_Buffer of
// polyline boundaries (a leading 0, then per polyline the running point index
// one past its last point) and a Generic_Float_Buffer of x, y pairs. Polyline
// k runs from point sbuf[k] to point sbuf[k + 1] - 1. The boundaries are
// 16-bit values: a glyph that would take them past 32767 is not drawn.
//
// Fonts: the built-in fonts 1 and 9 (jt/stroke_font_table.h; any font id but
// 9 draws with font 1) and the loaded stroke fonts, a table that nothing in
// this program fills (so every lookup of a loaded font fails), kept for
// callers that bring fonts of their own.
//
// A glyph point (px, py) of the glyph square is placed with the scale s and
// m = (1 - s) / 2 at x = (s px - m + cursor) W, y = (s py - m + y offset) H;
// the cursor runs in character widths W, the y offset in text heights H.
#ifndef KW_JT_STROKE_FONTS_H
#define KW_JT_STROKE_FONTS_H

#include <cstdint>
#include <string>
#include <vector>

struct Generic_Short_Buffer;
struct Generic_Float_Buffer;
struct stroke_glyph;

// One generic name/value attribute of an annotation.
struct PMIAttrGenericEntry {
    const char* name;    // attribute name; may be null
    const char* value;   // attribute value text; may be null
};

// The generic attributes of an annotation; owned by the caller.
struct PMIAttrGeneric {
    const PMIAttrGenericEntry* attributes;   // nattributes entries; null when none
    int32_t nattributes;                     // number of entries
};

// The value text of the first attribute named name, or null when there is
// none (or its value is null).
const char* pmi_generic_value(const PMIAttrGeneric* generic, const char* name);

// A loaded stroke font.
struct stroke_font {
    int32_t id;                            // font id
    int32_t first_code;                    // with no glyph list: glyph = code - first_code
    int32_t nglyphs;                       // number of glyphs
    std::vector<int32_t> unicodes;         // Unicode value of each glyph; empty: no glyph list
    std::vector<double> coords;            // x, y of every point in the glyph square
    std::vector<int32_t> polyline_ends;    // per glyph a leading 0 and its polyline ends
    std::vector<int32_t> glyph_polylines;  // per glyph its first entry in polyline_ends; nglyphs + 1
    std::vector<int32_t> glyph_coords;     // per glyph its first double in coords; nglyphs + 1
};

// One entry of the alias table: "DEFAULT" names the default font.
struct stroke_font_alias {
    std::string name;   // alias name
    int32_t font_id;    // font id; -1 none
};

// The loaded fonts and the alias table: empty at start, never filled by
// this program.
extern std::vector<stroke_font> stroke_fonts;
extern std::vector<stroke_font_alias> stroke_font_aliases;

// Index in stroke_fonts of the font with id, else of the font that the
// "DEFAULT" alias names, else -1.
int find_stroke_font(int32_t id);

// The Unicode value of a GCO code (9633, the unfilled square, when it has
// none). Always 0.
int gco_char_to_unicode(int32_t code, int32_t* unicode);

// Base class of the exported stroking classes.
class PMITessFrame_GCO {
public:
    PMITessFrame_GCO();
    explicit PMITessFrame_GCO(const PMIAttrGeneric* generic);
    PMITessFrame_GCO(const PMITessFrame_GCO& other);
    PMITessFrame_GCO& operator=(const PMITessFrame_GCO& other);
    virtual ~PMITessFrame_GCO();

    // Appends the polylines of the whole annotation; 1.
    virtual int createPolylines(Generic_Short_Buffer& sbuf, Generic_Float_Buffer& fbuf) = 0;

protected:
    // One character (a byte from 32 to 127) of a built-in font, or of the
    // loaded font found for font: 1 drawn, -1 not (logged).
    int _getPolylineForSymbol2(int32_t code, int32_t font, double* cursor, double height, double width,
                               Generic_Short_Buffer& sbuf, Generic_Float_Buffer& fbuf, double y_offset,
                               double scale);
    // One GCO character through its Unicode value from a loaded font: 1
    // drawn, 0 a space advanced without a glyph, -1 not drawn (logged).
    int _getPolylineForGcoChar(int32_t code, int32_t font, double* cursor, double height, double width,
                               Generic_Short_Buffer& sbuf, Generic_Float_Buffer& fbuf, double y_offset,
                               double scale);
    // The first UTF-8 character of text from a loaded font: 1, 0 or -1 as
    // above.
    int _getPolylineForUTF8(const char* text, int32_t font, double* cursor, double height, double width,
                            Generic_Short_Buffer& sbuf, Generic_Float_Buffer& fbuf, double y_offset,
                            double scale);

    const PMIAttrGeneric* generic;   // generic attributes of the annotation; null: none; not owned
    int32_t font_id;                 // stroke font of the characters; 1 by default; -2 or lower: UTF-8

    // While one lives, the glyph operations take the text's orientation
    // (the generic attributes ORIENTATION, ORIENTATION_REF and TEXT_ANGLE)
    // as it was looked up when it was made, instead of looking it up for
    // every glyph: made at the start of stroking a whole text, during which
    // generic and its attributes stay as they are.
    class orientation_scope {
    public:
        explicit orientation_scope(PMITessFrame_GCO& frame);
        ~orientation_scope();
        orientation_scope(const orientation_scope&) = delete;
        orientation_scope& operator=(const orientation_scope&) = delete;

    private:
        PMITessFrame_GCO& frame_;
    };

private:
    // The rotation of the glyphs: whether they turn, by the cosine c and
    // sine s of the text angle.
    struct text_orientation {
        bool known = false;   // looked up (inside an orientation_scope)
        bool rotate = false;
        double c = 1.0;
        double s = 0.0;
    };
    text_orientation look_up_orientation() const;
    text_orientation orientation_;   // the text's orientation while known

    int draw_glyph(const stroke_glyph& glyph, double* cursor, double height, double width, Generic_Short_Buffer& sbuf,
                   Generic_Float_Buffer& fbuf, double y_offset, double scale);
    int draw_loaded_unicode(const stroke_font& font, int32_t unicode, bool is_space, double* cursor, double height,
                            double width, Generic_Short_Buffer& sbuf, Generic_Float_Buffer& fbuf, double y_offset,
                            double scale);
};

// The last boundary of sbuf (0 when empty), and whether polylines more
// polylines of points more points in all still fit the buffers.
int32_t stroke_last_boundary(const Generic_Short_Buffer& sbuf);
bool stroke_buffers_have_room(const Generic_Short_Buffer& sbuf, int32_t polylines, int32_t points);

#endif
