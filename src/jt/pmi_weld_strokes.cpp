// Weld symbol and process-text strokes (see pmi_weld_strokes.h).
//
// Sections: the symbol table; the circle; the strokes of a weld.
#include "jt/pmi_weld_strokes.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "base/message_log.h"
#include "jt/stroke_font_table.h"
#include "platform/jtk/jtk_pmi.h"

// ------------------------------------------------------------- the symbol table ---

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kD = 0.3535;  // the cross's ends lie on the circle of diameter 1

// One symbol as strokes, each a list of x, y pairs (within about +-0.5).
using Stroke = std::initializer_list<double>;
using Symbol = std::initializer_list<Stroke>;

// Shapes the symbols are made of.
#define CROSS {-kD, -kD, kD, kD}, {-kD, kD, kD, -kD}
#define VBAR {0, 0.5, 0, -0.5}
#define HBAR {-0.5, 0, 0.5, 0}
#define SQUARE {-0.5, -0.5, 0.5, -0.5, 0.5, 0.5, -0.5, 0.5, -0.5, -0.5}
#define OCTAGON {0.2, -0.5, 0.5, -0.2, 0.5, 0.2, 0.2, 0.5, -0.2, 0.5, -0.5, 0.2, -0.5, -0.2, -0.2, -0.5, 0.2, -0.5}
#define SMALL_OCTAGON {0.1, -0.25, 0.25, -0.1, 0.25, 0.1, 0.1, 0.25, -0.1, 0.25, -0.25, 0.1, -0.25, -0.1, -0.1, -0.25, 0.1, -0.25}

// Symbol k of the table, in the order of the symbol numbers.
const Symbol kSymbols[WELD_SYMBOL_COUNT] = {
    /* 0  code 100 */ {CROSS},
    /* 1  code 101 */ {},
    /* 2  code 110 */ {CROSS, VBAR},
    /* 3  code 111 */ {CROSS, HBAR},
    /* 4  code 112 */ {CROSS, VBAR, HBAR},
    /* 5  code 113 */ {CROSS, {-0.5, 0.5, 0.5, 0.5}},
    /* 6  code 114 */ {CROSS, {-0.5, -0.5, 0.5, -0.5}},
    /* 7  code 121 */ {{-kD, -kD, kD, kD}},
    /* 8  code 122 */ {{-kD, kD, kD, -kD}},
    /* 9  code 123 */ {VBAR},
    /* 10 code 124 */ {HBAR},
    /* 11 code 125 */ {{-0.1, -0.1, 0.1, -0.1, 0.1, 0.1, -0.1, 0.1, -0.1, -0.1}},
    /* 12 code 131 */ {{-0.5, -0.4, 0.5, -0.4, 0, 0.45, -0.5, -0.4}},
    /* 13 code 132 */ {{0, -0.4, 0.5, -0.4, 0, 0.45, 0, -0.4}},
    /* 14 code 133 */ {{0, -0.4, -0.5, -0.4, 0, 0.45, 0, -0.4}},
    /* 15 code 134 */ {{-0.5, 0.4, 0.5, 0.4, 0, -0.45, -0.5, 0.4}},
    /* 16 code 135 */ {{-0.5, 0.5, 0, -0.5, 0.5, 0.5}},
    /* 17 code 136 */ {{-0.5, -0.5, 0, 0.5, 0.5, -0.5}},
    /* 18 code 137 */ {{-0.5, 0.5, 0, 0, 0.5, 0.5}, {0, 0, 0, -0.5}},
    /* 19 code 138 */ {{-0.5, -0.5, 0, 0, 0.5, -0.5}, {0, 0, 0, 0.5}},
    /* 20 code 139 */ {{-0.4, 0.5, -0.4, -0.3, -0.2, -0.5, 0.2, -0.5, 0.4, -0.3, 0.4, 0.5}},
    /* 21 code 140 */ {{0, 0.5, 0, -0.5, 0.2, -0.5, 0.4, -0.3, 0.4, 0.5}},
    /* 22 code 141 */ {{-0.5, 0.15, 0.5, 0.15}, {-0.5, -0.15, 0.5, -0.15}},
    /* 23 code 142 */ {{-0.15, 0.5, -0.15, -0.5}, {0.15, 0.5, 0.15, -0.5}},
    /* 24 code 151 */ {{-0.25, -0.25, 0.25, -0.25, 0.25, 0.25, -0.25, 0.25, -0.25, -0.25}},
    /* 25 code 152 */ {{0, -0.5, 0.5, 0, 0, 0.5, -0.5, 0, 0, -0.5}},
    /* 26 code 153 */ {SMALL_OCTAGON},
    /* 27 code 154 */ {{-0.4, 0.5, 0.4, 0.5, -0.4, -0.5, 0.4, -0.5, -0.4, 0.5}},
    /* 28 code 155 */ {{-0.5, -0.4, -0.5, 0.4, 0.5, -0.4, 0.5, 0.4, -0.5, -0.4}},
    /* 29 code 161 */ {HBAR, {0.25, 0.2, 0.5, 0, 0.25, -0.2}},
    /* 30 code 162 */ {HBAR, {-0.25, 0.2, -0.5, 0, -0.25, -0.2}},
    /* 31 code 171 */ {{0, 0.3, 0, -0.3}, {-0.3, 0, 0.3, 0}},
    /* 32 code 172 */ {{-0.25, -0.25, 0.25, -0.25, 0.25, 0.25, -0.25, 0.25, -0.25, -0.25},
                       {-0.25, -0.25, 0.25, 0.25},
                       {-0.25, 0.25, 0.25, -0.25}},
    /* 33 code 173 */ {VBAR, {-0.433, 0.25, 0.433, -0.25}, {-0.433, -0.25, 0.433, 0.25}},
    /* 34 code 200 */ {SQUARE, {-0.5, -0.5, 0.5, 0.5}, {-0.5, 0.5, 0.5, -0.5}},
    /* 35 code 201 */ {{-0.5, 0, -0.5, 0.5, 0.5, 0.5, 0.5, 0}, {-0.5, 0, 0.5, 0.5}},
    /* 36 code 211 */ {SQUARE},
    /* 37 code 221 */ {SQUARE, VBAR},
    /* 38 code 231 */ {SQUARE, HBAR},
    /* 39 code 241 */ {{-0.5, 0.5, -0.5, -0.5, 0.5, -0.5}},
    /* 40 code 251 */ {{-0.5, -0.5, 0.5, -0.5, -0.5, 0.5, -0.5, -0.5}},
    /* 41 code 252 */ {{-0.5, 0, 0, 0.5, 0.5, 0, 0, -0.5, -0.5, 0}, HBAR},
    /* 42 code 301 */ {OCTAGON},
    /* 43 code 311 */ {OCTAGON, CROSS},
    /* 44 code 321 */ {OCTAGON, VBAR},
    /* 45 code 331 */ {OCTAGON, HBAR},
    /* 46 code 341 */ {OCTAGON, SMALL_OCTAGON},
};

#undef CROSS
#undef VBAR
#undef HBAR
#undef SQUARE
#undef OCTAGON
#undef SMALL_OCTAGON

// The table in its run form: start tables indexed by symbol number (the end
// of a symbol's run is the next symbol's start), one run of boundary entries
// (each symbol's starting with 0) and one of coordinates.
struct SymbolRuns {
    std::vector<int> boundary_start, coord_start;
    std::vector<int> boundaries;
    std::vector<double> coords;
    SymbolRuns() {
        for (const Symbol& symbol : kSymbols) {
            boundary_start.push_back(static_cast<int>(boundaries.size()));
            coord_start.push_back(static_cast<int>(coords.size()));
            boundaries.push_back(0);
            int points = 0;
            for (const Stroke& stroke : symbol) {
                coords.insert(coords.end(), stroke.begin(), stroke.end());
                points += static_cast<int>(stroke.size() / 2);
                boundaries.push_back(points);
            }
        }
        boundary_start.push_back(static_cast<int>(boundaries.size()));
        coord_start.push_back(static_cast<int>(coords.size()));
    }
};

const SymbolRuns& symbol_runs() {
    static const SymbolRuns runs;
    return runs;
}

}  // namespace

int weld_symbol_number(int code) {
    struct Range {
        int first, last, symbol;
    };
    static const Range kRanges[] = {{100, 101, 0},  {110, 114, 2},  {121, 125, 7},  {131, 142, 12}, {151, 155, 24},
                                    {161, 162, 29}, {171, 173, 31}, {200, 201, 34}, {211, 211, 36}, {221, 221, 37},
                                    {231, 231, 38}, {241, 241, 39}, {251, 252, 40}, {301, 301, 42}, {311, 311, 43},
                                    {321, 321, 44}, {331, 331, 45}, {341, 341, 46}};
    for (const Range& r : kRanges)
        if (code >= r.first && code <= r.last) return r.symbol + code - r.first;
    return -1;
}

bool weld_symbol_run(int number, std::vector<int>& boundaries, std::vector<double>& points) {
    boundaries.clear();
    points.clear();
    if (number < 0 || number >= WELD_SYMBOL_COUNT) return false;
    const SymbolRuns& runs = symbol_runs();
    const size_t n = static_cast<size_t>(number);
    boundaries.assign(runs.boundaries.begin() + runs.boundary_start[n],
                      runs.boundaries.begin() + runs.boundary_start[n + 1]);
    points.assign(runs.coords.begin() + runs.coord_start[n], runs.coords.begin() + runs.coord_start[n + 1]);
    return true;
}

// ------------------------------------------------------------------- the circle ---

int weld_circle_segments(double r, int minimum) {
    if (!(r > 0.0) || !std::isfinite(r)) return minimum;
    const double n = std::floor(2.0 * kPi / std::atan(1.0 / r));
    if (!(n < WELD_MAX_CIRCLE_SEGMENTS)) return WELD_MAX_CIRCLE_SEGMENTS;
    return n < minimum ? minimum : static_cast<int>(n);
}

// ------------------------------------------------------------- the strokes of a weld ---

namespace {

// 1 when the bytes are well-formed UTF-8.
bool is_utf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t more;
        if (c < 0x80) more = 0;
        else if (c >= 0xC2 && c <= 0xDF) more = 1;
        else if ((c & 0xF0) == 0xE0) more = 2;
        else if (c >= 0xF0 && c <= 0xF4) more = 3;
        else return false;
        if (more > s.size() - i - 1) return false;
        for (size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

// Appends one run of boundary entries (leading 0 skipped), each plus base.
void append_boundaries(std::vector<int>& index, int base, const int16_t* run, int count) {
    for (int k = 1; k < count; ++k) index.push_back(base + run[k]);
}

}  // namespace

int put_weld_symbol_strokes(JtkPMIWeld* weld, int code, std::vector<int>& index, weld_vertex_buffer& vertices,
                            int* text_start) {
    const JtkPMIText* text = weld ? weld->getProcessText() : nullptr;
    const std::string bytes = text && text->numItems() > 0 ? text->items()[0].str() : std::string();
    if (!text || bytes.empty()) return 1;
    if (!is_utf8(bytes)) log_info("acProcessText value is NOT UTF8 encoded \n");
    const double th = text->getTextHeight();

    if (index.empty()) index.push_back(0);

    // The symbol, pen at the origin: the circle of codes 100 to 173, then
    // the table symbol.
    if (code >= 100 && code <= 173) {
        const double r = th / 2.0;
        const int n = weld_circle_segments(r, 46);
        index.push_back(index.back() + n + 1);
        for (int k = 0; k <= n; ++k) {
            const double a = 2.0 * kPi * k / n;
            vertices.uv.push_back(r * std::cos(a));
            vertices.uv.push_back(r * std::sin(a));
        }
    }
    const int symbol = weld_symbol_number(code);
    if (symbol >= 0) {
        const SymbolRuns& runs = symbol_runs();
        const int base = index.back();
        const size_t s = static_cast<size_t>(symbol);
        for (int k = runs.boundary_start[s] + 1; k < runs.boundary_start[s + 1]; ++k)
            index.push_back(base + runs.boundaries[static_cast<size_t>(k)]);
        for (int k = runs.coord_start[s]; k < runs.coord_start[s + 1]; ++k)
            vertices.uv.push_back(runs.coords[static_cast<size_t>(k)] * th);
    }
    if (text_start) *text_start = vertices.count();

    // The text, pen at (1.2, 0.5) text heights; font 1 of the built-in
    // stroke fonts.
    const builtin_stroke_font& font = builtin_stroke_font_1;
    double x = 1.2, y = 0.5;
    for (const char ch : bytes) {
        const int c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            x = 0.2;
            y -= 1.5;
            continue;
        }
        if (c < BUILTIN_STROKE_FONT_FIRST_CODE || c >= BUILTIN_STROKE_FONT_FIRST_CODE + BUILTIN_STROKE_FONT_GLYPHS)
            continue;  // no glyph for this byte
        const int g = c - BUILTIN_STROKE_FONT_FIRST_CODE;
        const int base = index.back();
        append_boundaries(index, base, font.polyline_ends + font.glyph_polylines[g],
                          font.glyph_polylines[g + 1] - font.glyph_polylines[g]);
        double widest = 0.0;
        for (int p = font.glyph_points[g]; p < font.glyph_points[g + 1]; ++p) {
            const double gx = font.coords[2 * p], gy = font.coords[2 * p + 1];
            if (gx > widest) widest = gx;
            vertices.uv.push_back((gx + x) * th);
            vertices.uv.push_back((gy + y) * th);
        }
        if (c == ' ') widest = 1.0;
        x += widest + 0.2;
    }
    return 1;
}
