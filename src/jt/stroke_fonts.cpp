// Stroking of annotation characters into 2D polylines (see stroke_fonts.h).
//
// Sections: generic attributes, loaded fonts and Unicode values, glyph
// drawing, the three glyph operations.
#include "jt/stroke_fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/containers/float_buffer.h"
#include "base/containers/string_list.h"
#include "base/message_log.h"
#include "jt/stroke_font_table.h"
#include "jt/utf8_code_points.h"

// Turns one character at a time into polylines: the code is mapped to a Unicode value where
// needed, a font and glyph are looked up, and draw_glyph scales, places and optionally rotates the
// points. Output goes to two buffers that must stay in step: sbuf takes the running point total at
// the end of each polyline, fbuf the x, y pairs. The caller's cursor carries the position from one
// glyph to the next, so the characters of a text must be drawn in order with the same cursor and
// buffers. Loaded fonts are shared by the whole process and must be filled before the operations
// that have no built-in fallback.
std::vector<stroke_font> stroke_fonts;
std::vector<stroke_font_alias> stroke_font_aliases;

namespace {

constexpr int32_t kUnfilledSquare = 9633;   // U+25A1, stands for a character without a glyph
// Boundaries are appended as int16_t, so a larger total would wrap to a negative number.
constexpr int32_t kBoundaryLimit = 32767;   // largest 16-bit boundary
constexpr int32_t kShortBufferLimit = 65535;   // values a short buffer holds

}  // namespace

// ---------------------------------------------------------------------------
// Generic attributes

const char* pmi_generic_value(const PMIAttrGeneric* generic, const char* name) {
    if (!generic || !generic->attributes || !name) return nullptr;
    // The first entry with the name wins, and entries without a name are skipped. The returned
    // pointer is the entry's own value, not a copy, so it is good only as long as the attributes
    // are.
    for (int32_t i = 0; i < generic->nattributes; ++i) {
        const PMIAttrGenericEntry& entry = generic->attributes[i];
        if (entry.name && std::strcmp(entry.name, name) == 0) return entry.value;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Loaded fonts and Unicode values

int find_stroke_font(int32_t id) {
    if (stroke_fonts.empty()) return -1;
    // A font loaded under the requested id takes precedence; the aliases are consulted only when
    // there is none.
    for (size_t i = 0; i < stroke_fonts.size(); ++i)
        if (stroke_fonts[i].id == id) return static_cast<int>(i);
    if (stroke_font_aliases.empty()) return -1;
    for (const stroke_font_alias& alias : stroke_font_aliases) {
        // Only the first alias called DEFAULT counts. When its font id is -1 or is not loaded the
        // search ends with -1 and later aliases are not tried. What -1 means depends on the
        // caller: _getPolylineForSymbol2 turns to a built-in font, the other two operations report
        // an error.
        if (alias.name != "DEFAULT") continue;
        if (alias.font_id == -1) return -1;
        for (size_t i = 0; i < stroke_fonts.size(); ++i)
            if (stroke_fonts[i].id == alias.font_id) return static_cast<int>(i);
        return -1;
    }
    return -1;
}

int gco_char_to_unicode(int32_t code, int32_t* unicode) {
    if (!unicode) return 0;
    // A byte read through a signed char arrives negative and is brought back to 128..255: -126
    // becomes 130, which the table maps to 176.
    if (code < 0) code += 256;
    if (code >= 32 && code <= 126) {
        *unicode = code;
        return 0;
    }
    static const int32_t table[][2] = {
        {130, 176},   {131, 8960},  {132, 177},   {133, 61634}, {135, 61601}, {136, 61621}, {137, 61633},
        {139, 61605}, {140, 61602}, {142, 126},   {143, 61636}, {144, 61635}, {145, 61526}, {147, 40},
        {148, 41},    {150, 61655}, {151, 9188},  {152, 9189},  {153, 9675},  {154, 9005},  {155, 8978},
        {156, 8979},  {157, 8736},  {158, 9162},  {159, 11005}, {160, 8982},  {161, 9678},  {162, 9007},
        {163, 8599},  {164, 9008},  {166, 88},    {167, 9410},  {168, 9416},  {169, 9409},  {170, 9413},
        {171, 8853},  {172, 8854},  {173, 61525}, {174, 9417},  {175, 9403},  {176, 9402},  {188, 9418},
        {189, 63401}, {191, 9400},  {192, 9404},  {193, 9411},  {194, 9421},  {195, 9398},  {196, 916},
    };
    // Printable ASCII has already returned, so the table needs only the special codes. A code in
    // neither, such as 127, becomes the unfilled square; the result is 0 either way, so a caller
    // cannot tell a substitution from the return value.
    for (const auto& row : table) {
        if (row[0] == code) {
            *unicode = row[1];
            return 0;
        }
    }
    *unicode = kUnfilledSquare;
    return 0;
}

namespace {

// The bodies of the two below, inlined into the glyph drawing (the
// exported functions are not, being open to interposition).
inline int32_t last_boundary(const Generic_Short_Buffer& sbuf) {
    // The tail node, not getAt: the buffer is a list that getAt walks.
    return sbuf.count == 0 || !sbuf.tail ? 0 : sbuf.tail->value;
}

// Checks both limits before anything is appended: the number of stored boundaries and the size of
// the last one. With a last boundary of 32760 a glyph of 7 points still fits (32767), one of 8
// does not. A negative last boundary is refused, since new ends are added on top of it.
inline bool buffers_have_room(const Generic_Short_Buffer& sbuf, int32_t polylines, int32_t points) {
    if (polylines < 0 || points < 0) return false;
    if (static_cast<int32_t>(sbuf.count) + polylines > kShortBufferLimit) return false;
    const int32_t last = last_boundary(sbuf);
    return last >= 0 && last + points <= kBoundaryLimit;
}

}  // namespace

// Total number of points described by sbuf so far, 0 for an empty buffer; the next glyph's ends
// are counted from here.
int32_t stroke_last_boundary(const Generic_Short_Buffer& sbuf) { return last_boundary(sbuf); }

bool stroke_buffers_have_room(const Generic_Short_Buffer& sbuf, int32_t polylines, int32_t points) {
    return buffers_have_room(sbuf, polylines, points);
}

// ---------------------------------------------------------------------------
// Glyph drawing

// One glyph's polyline ends (a leading 0 first) and points, from either kind
// of font.
struct stroke_glyph {
    const int16_t* ends16 = nullptr;   // ends of a built-in glyph, or null
    const int32_t* ends32 = nullptr;   // ends of a loaded glyph, or null
    int32_t nends = 0;                 // number of ends, the leading 0 included
    const double* coords = nullptr;    // x, y of the glyph's points
    int32_t npoints = 0;               // number of points
    bool first_glyph = false;          // the font's first glyph (the space)

    // Reads ends32 whenever ends16 is null, so one of the two must be set and i must be below
    // nends. A default-made glyph has neither, which is why draw_glyph tests nends before its
    // first call.
    int32_t end(int32_t i) const { return ends16 ? ends16[i] : ends32[i]; }
};

namespace {

// Glyph g of a built-in font (g from 0 to 95).
stroke_glyph builtin_glyph(const builtin_stroke_font& font, int32_t g) {
    // Glyph g runs from entry g of an offset table up to entry g + 1, so the tables need one entry
    // more than there are glyphs. There is no range check here; the caller has to limit g.
    stroke_glyph glyph;
    glyph.ends16 = font.polyline_ends + font.glyph_polylines[g];
    glyph.nends = font.glyph_polylines[g + 1] - font.glyph_polylines[g];
    // glyph_points counts points, hence the factor 2 to reach the doubles. The loaded fonts'
    // glyph_coords counts doubles instead, and loaded_glyph halves the difference.
    glyph.coords = font.coords + 2 * font.glyph_points[g];
    glyph.npoints = font.glyph_points[g + 1] - font.glyph_points[g];
    glyph.first_glyph = g == 0;
    return glyph;
}

// Glyph g of a loaded font, false when g or the font's tables do not hold
// a whole glyph there (the tables come from outside the program).
bool loaded_glyph(const stroke_font& font, int32_t g, stroke_glyph& glyph) {
    // Also takes the -1 that loaded_glyph_index returns for a missing character, so callers can
    // chain the two without a test in between.
    if (g < 0 || g >= font.nglyphs) return false;
    const size_t index = static_cast<size_t>(g);
    if (index + 1 >= font.glyph_polylines.size() || index + 1 >= font.glyph_coords.size()) return false;
    const int32_t first_end = font.glyph_polylines[index], last_end = font.glyph_polylines[index + 1];
    const int32_t first_coord = font.glyph_coords[index], last_coord = font.glyph_coords[index + 1];
    // An empty range of ends is refused because even a blank glyph has its leading 0. An empty
    // range of coordinates is allowed below: that is a glyph without points, such as a space.
    if (first_end < 0 || last_end <= first_end || static_cast<size_t>(last_end) > font.polyline_ends.size())
        return false;
    // Coordinates come in x, y pairs, so the range must be even: offsets 10 to 16 give 3 points,
    // 10 to 15 are refused.
    if (first_coord < 0 || last_coord < first_coord || static_cast<size_t>(last_coord) > font.coords.size() ||
        (last_coord - first_coord) % 2 != 0)
        return false;
    glyph.ends16 = nullptr;
    glyph.ends32 = font.polyline_ends.data() + first_end;
    glyph.nends = last_end - first_end;
    glyph.coords = font.coords.data() + first_coord;
    glyph.npoints = (last_coord - first_coord) / 2;
    glyph.first_glyph = g == 0;
    return true;
}

// The glyph of a loaded font for Unicode value u (u - first_code in a font
// without a glyph list), -1 when it has none.
int32_t loaded_glyph_index(const stroke_font& font, int32_t unicode) {
    if (font.unicodes.empty()) {
        // The subtraction is done in 64 bits so that extreme values of unicode and first_code
        // cannot overflow before the range test.
        const int64_t g = static_cast<int64_t>(unicode) - font.first_code;
        return g >= 0 && g < font.nglyphs ? static_cast<int32_t>(g) : -1;
    }
    // The search stops at the shorter of the list and nglyphs, with a negative nglyphs taken as 0.
    // When a value is listed twice, the first glyph is used.
    for (size_t g = 0; g < font.unicodes.size() && g < static_cast<size_t>(std::max(font.nglyphs, 0)); ++g)
        if (font.unicodes[g] == unicode) return static_cast<int32_t>(g);
    return -1;
}

}  // namespace

int PMITessFrame_GCO::draw_glyph(const stroke_glyph& glyph, double* cursor, double height, double width,
                                 Generic_Short_Buffer& sbuf, Generic_Float_Buffer& fbuf, double y_offset,
                                 double scale) {
    // All checks come before the first write, so a refused glyph leaves the cursor and both
    // buffers as they were. The height must be above 0 because the advance of a blank first glyph
    // divides by it.
    if (!cursor || !std::isfinite(*cursor) || !std::isfinite(height) || !(height > 0.0) || !std::isfinite(width) ||
        !std::isfinite(y_offset) || !std::isfinite(scale)) {
        log_error("Error - glyph not stroked: cursor, height %g, width %g, offset or scale unusable\n", height,
                  width);
        return -1;
    }
    // The ends must start at 0, never fall and stay within the points.
    if (glyph.nends < 1 || glyph.end(0) != 0) {
        log_error("Error - glyph with damaged polyline ends not stroked\n");
        return -1;
    }
    // Equal neighbouring ends pass and describe a polyline without points. The upper limit keeps
    // the drawing loops inside the glyph's coordinates.
    for (int32_t i = 1; i < glyph.nends; ++i) {
        if (glyph.end(i) < glyph.end(i - 1) || glyph.end(i) > glyph.npoints) {
            log_error("Error - glyph with damaged polyline ends not stroked\n");
            return -1;
        }
    }
    // The last end decides how many points are drawn; points of the glyph beyond it belong to no
    // polyline and are left out.
    const int32_t points = glyph.end(glyph.nends - 1);
    if (!buffers_have_room(sbuf, glyph.nends - 1, points)) {
        log_error("Error - no room for %d more stroke points, glyph not stroked\n", points);
        return -1;
    }

    // Rotation by the text angle: looked up once per text while a text is
    // being stroked, else here.
    const text_orientation orientation = orientation_.known ? orientation_ : look_up_orientation();
    const bool rotate = orientation.rotate;
    const double c = orientation.c, s = orientation.s;

    const int32_t base = last_boundary(sbuf);
    // The glyph's ends count from its own first point and are shifted by the total so far. For a
    // glyph with ends 0, 3, 5 after a boundary of 10, 13 and 15 are appended; the leading 0 is
    // skipped because the previous boundary already marks that start.
    for (int32_t i = 1; i < glyph.nends; ++i) sbuf.append(static_cast<int16_t>(base + glyph.end(i)));
    const double m = (1.0 - scale) / 2.0;
    const double x_cursor = *cursor;
    const double* xy = glyph.coords;
    // Starts from the first x rather than from 0, so a glyph lying wholly at negative x still gets
    // its true right edge.
    double largest = points > 0 ? xy[0] : 0.0;
    // The glyph's floats go straight into the last block when it holds them
    // all, else one by one.
    float* out = points > 0 ? fbuf.extend(2 * static_cast<uint32_t>(points)) : nullptr;
    // The plain case has its own loop to keep the rotation and buffer tests out of it. Its two
    // formulas must stay the same as those in the general loop below, or rotated and unrotated
    // text would differ in size or position.
    if (out && !rotate) {
        for (int32_t p = 0; p < points; ++p) {
            if (xy[2 * p] > largest) largest = xy[2 * p];
            out[2 * p] = static_cast<float>((scale * xy[2 * p] - m + x_cursor) * width);
            out[2 * p + 1] = static_cast<float>((scale * xy[2 * p + 1] - m + y_offset) * height);
        }
    } else {
        for (int32_t p = 0; p < points; ++p) {
            if (xy[2 * p] > largest) largest = xy[2 * p];
            double x = (scale * xy[2 * p] - m + x_cursor) * width;
            double y = (scale * xy[2 * p + 1] - m + y_offset) * height;
            if (rotate) {
                // Both results need the old x, hence the temporary. With c = 0 and s = 1 the point
                // (1, 0) becomes (0, -1). The turn is about the origin and comes after the cursor
                // and offset are added, so a whole line of text turns as one piece.
                const double xr = x * c + y * s;
                y = y * c - x * s;
                x = xr;
            }
            if (out) {
                out[2 * p] = static_cast<float>(x);
                out[2 * p + 1] = static_cast<float>(y);
            } else {
                fbuf.add(static_cast<float>(x));
                fbuf.add(static_cast<float>(y));
            }
        }
    }
    // The cursor is in glyph units, before width is applied, and moves along the unrotated line. A
    // glyph whose largest x is 0.8 moves it by 1.0, 0.2 being the gap. Without points there is no
    // right edge: the font's first glyph then moves it by width / height + 0.2, for example 0.7
    // for width 1 and height 2, and another blank glyph by the gap alone.
    if (points > 0)
        *cursor += largest + 0.2;
    else
        *cursor += glyph.first_glyph ? width / height + 0.2 : 0.2;
    return 1;
}

PMITessFrame_GCO::text_orientation PMITessFrame_GCO::look_up_orientation() const {
    // Rotation by the text angle, unless the text is oriented to the view.
    text_orientation o;
    // Set even when no attribute is found, so that "no rotation" is remembered as well and not
    // looked up again for each glyph.
    o.known = true;
    double angle = 0.0;
    const char* orientation = pmi_generic_value(generic, "ORIENTATION");
    // Any other orientation, or none, leaves the text unrotated whatever its TEXT_ANGLE says.
    if (orientation && (std::strcmp(orientation, "VERTICAL") == 0 || std::strcmp(orientation, "ANGLE") == 0)) {
        const char* reference = pmi_generic_value(generic, "ORIENTATION_REF");
        // A missing reference counts as a rotated text; only VIEW and SCREEN switch the rotation
        // off.
        o.rotate = !reference || (std::strcmp(reference, "VIEW") != 0 && std::strcmp(reference, "SCREEN") != 0);
        const char* text_angle = pmi_generic_value(generic, "TEXT_ANGLE");
        // The angle goes to cos and sin unconverted, so it is in radians. Text that does not begin
        // with a number gives 0.
        if (text_angle) angle = std::strtod(text_angle, nullptr);
        if (!std::isfinite(angle)) angle = 0.0;
    }
    // Only a rotated glyph needs the angle's cosine and sine.
    if (o.rotate) {
        o.c = std::cos(angle);
        o.s = std::sin(angle);
    }
    return o;
}

PMITessFrame_GCO::orientation_scope::orientation_scope(PMITessFrame_GCO& frame) : frame_(frame) {
    // While the scope lives every glyph uses this one result, so changes to the generic attributes
    // during that time have no effect on the drawing.
    frame_.orientation_ = frame_.look_up_orientation();
}

// Puts back a default-made value, not the one found at construction, so an inner scope on the same
// frame also ends the outer one's stored result.
PMITessFrame_GCO::orientation_scope::~orientation_scope() { frame_.orientation_ = text_orientation(); }

// ---------------------------------------------------------------------------
// The glyph operations

PMITessFrame_GCO::PMITessFrame_GCO() : generic(nullptr), font_id(1) {}

// Keeps the pointer only. The attributes are read whenever the orientation is looked up, so they
// must outlive the frame and its copies.
PMITessFrame_GCO::PMITessFrame_GCO(const PMIAttrGeneric* generic_attributes)
    : generic(generic_attributes), font_id(1) {}

PMITessFrame_GCO::PMITessFrame_GCO(const PMITessFrame_GCO& other) = default;

PMITessFrame_GCO& PMITessFrame_GCO::operator=(const PMITessFrame_GCO& other) = default;

// The generic attributes are not freed here; they stay with whoever supplied them.
PMITessFrame_GCO::~PMITessFrame_GCO() = default;

// Draws the symbol with the given code, taken as it is without mapping. Unlike the other two
// operations it works without a loaded font, and a missing glyph is an error with no square drawn
// in its place. Returns 1 when drawn, else -1.
int PMITessFrame_GCO::_getPolylineForSymbol2(int32_t code, int32_t font, double* cursor, double height,
                                             double width, Generic_Short_Buffer& sbuf, Generic_Float_Buffer& fbuf,
                                             double y_offset, double scale) {
    const int loaded = find_stroke_font(font);
    stroke_glyph glyph;
    if (loaded >= 0) {
        const stroke_font& f = stroke_fonts[static_cast<size_t>(loaded)];
        if (!loaded_glyph(f, loaded_glyph_index(f, code), glyph)) {
            log_error("Error - unable to find symbol '%d' in font file\n", code);
            return -1;
        }
    } else {
        // The built-in fonts hold the bytes 32 to 127 only.
        if (code < BUILTIN_STROKE_FONT_FIRST_CODE ||
            code >= BUILTIN_STROKE_FONT_FIRST_CODE + BUILTIN_STROKE_FONT_GLYPHS) {
            log_error("Error - unable to find symbol '%d' in font file\n", code);
            return -1;
        }
        // Every font id other than 9 that is not loaded falls back to font 1, so an unknown id is
        // not reported.
        const builtin_stroke_font& f = font == 9 ? builtin_stroke_font_9 : builtin_stroke_font_1;
        glyph = builtin_glyph(f, code - BUILTIN_STROKE_FONT_FIRST_CODE);
    }
    return draw_glyph(glyph, cursor, height, width, sbuf, fbuf, y_offset, scale) == 1 ? 1 : -1;
}

// Shared last step of the GCO and UTF-8 operations. Returns 1 for a drawn glyph, the substitute
// square included, 0 for a space the font lacks, and -1 when nothing could be drawn.
int PMITessFrame_GCO::draw_loaded_unicode(const stroke_font& font, int32_t unicode, bool is_space, double* cursor,
                                          double height, double width, Generic_Short_Buffer& sbuf,
                                          Generic_Float_Buffer& fbuf, double y_offset, double scale) {
    stroke_glyph glyph;
    if (!loaded_glyph(font, loaded_glyph_index(font, unicode), glyph)) {
        if (is_space) {
            // Moves on by the same amount as draw_glyph does for a blank first glyph, so spacing
            // does not depend on whether the font holds a space. Nothing goes into the buffers.
            if (cursor && height > 0.0) *cursor += width / height + 0.2;
            return 0;
        }
        log_error("Error - unable to find unicode '%d' in font file\n", unicode);
        // The square is looked up in the same font, and glyph is filled only on success, so after
        // this test it is complete.
        if (!loaded_glyph(font, loaded_glyph_index(font, kUnfilledSquare), glyph)) {
            log_error("Error - unable to find default 'unfilled square' symbol '%d' in font file\n",
                      kUnfilledSquare);
            return -1;
        }
        log_error("      - using default 'unfilled square' symbol '%d' instead\n", kUnfilledSquare);
    }
    return draw_glyph(glyph, cursor, height, width, sbuf, fbuf, y_offset, scale) == 1 ? 1 : -1;
}

int PMITessFrame_GCO::_getPolylineForGcoChar(int32_t code, int32_t font, double* cursor, double height,
                                             double width, Generic_Short_Buffer& sbuf, Generic_Float_Buffer& fbuf,
                                             double y_offset, double scale) {
    const int loaded = find_stroke_font(font);
    if (loaded < 0) {
        log_error("ERROR: Font id %d not found in stroking data files\n", font);
        return -1;
    }
    // Preset to the square, though gco_char_to_unicode sets it for every code.
    int32_t unicode = kUnfilledSquare;
    gco_char_to_unicode(code, &unicode);
    log_debug("INFO : unicode value for gcochar %d is %d (%x)\n", code, unicode, static_cast<unsigned>(unicode));
    // The space is recognised by the GCO code itself, before mapping.
    return draw_loaded_unicode(stroke_fonts[static_cast<size_t>(loaded)], unicode, code == 32, cursor, height, width,
                               sbuf, fbuf, y_offset, scale);
}

// Draws only the first character of text; the bytes after it are ignored, so the caller must step
// through a longer text itself.
int PMITessFrame_GCO::_getPolylineForUTF8(const char* text, int32_t font, double* cursor, double height,
                                          double width, Generic_Short_Buffer& sbuf, Generic_Float_Buffer& fbuf,
                                          double y_offset, double scale) {
    const int loaded = find_stroke_font(font);
    if (loaded < 0) {
        log_error("ERROR: Font id %d not found in stroking data files\n", font);
        return -1;
    }
    const size_t length = text ? std::strlen(text) : 0;
    if (length == 0) return -1;   // no character to draw
    const unsigned char first = static_cast<unsigned char>(text[0]);
    int32_t unicode = first;
    if (first > 127) {
        // The first byte gives the sequence length: E0 to EF three bytes, C0 to DF two, F0 to F7
        // four. The bytes E2 88 A0, for instance, are taken as three and decode to 8736. A byte
        // from 80 to BF cannot start a sequence and is passed on alone.
        size_t count = 3;
        if (!(first >= 0xE0 && first <= 0xEF)) {
            log_debug("INFO : First byte = %d %d (Outside 3-byte range)\n", static_cast<signed char>(first), first);
            if (first >= 0xC0 && first <= 0xDF) {
                count = 2;
            } else if (first >= 0xF0 && first <= 0xF7) {
                count = 4;
            } else if (first <= 0xBF) {
                log_debug("INFO : assuming ascii (1-byte) special char\n");
                count = 1;
            } else {
                log_error("Error - Invalid 1st byte in UTF8 sequence\n");
            }
        }
        if (count > length) count = length;   // a sequence cut by the end of the text
        // The copy ends after this character, so the debug message below prints it without the
        // rest of the text.
        const std::string character(text, count);
        unsigned short value = 0;
        // A sequence the decoder rejects is drawn as the unfilled square instead of ending the
        // text with an error.
        unicode = utf8_to_unicode(reinterpret_cast<const unsigned char*>(character.data()), static_cast<int>(count),
                                  &value) == 0
                      ? value
                      : kUnfilledSquare;
        log_debug("INFO : unicode value for utf8 %d-char (%s) is %d (%x)\n", static_cast<int>(count),
                  character.c_str(), unicode, static_cast<unsigned>(unicode));
    }
    return draw_loaded_unicode(stroke_fonts[static_cast<size_t>(loaded)], unicode, first == 32, cursor, height, width,
                               sbuf, fbuf, y_offset, scale);
}
