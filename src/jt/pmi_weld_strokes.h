// The weld symbol and the process text of a weld PMI as stroked 2D
// polylines in the weld's own plane, in units of the process text height.
//
// Polylines are kept as an index list of boundaries (vertex numbers):
// polyline i runs from boundary i to boundary i + 1, so a new polyline only
// appends its end boundary. The vertices are the weld's 3D points (its side
// lines, arrowheads and nuggets) followed by the 2D points added here; the
// weld writer maps the 2D points into its plane.
//
// Symbols come from a built-in table of 47 symbols by symbol code (codes 100
// to 173 also get a circle of the text height's diameter); the text is drawn
// with the built-in stroke font 1 (codes 32 to 127; other bytes are skipped).
#ifndef KW_JT_PMI_WELD_STROKES_H
#define KW_JT_PMI_WELD_STROKES_H

#include <cstdint>
#include <vector>

class JtkPMIWeld;

// Vertices of a weld's polylines: 3D points (3 doubles each) first, then the
// 2D points of the symbol and text (2 doubles each).
struct weld_vertex_buffer {
    std::vector<double> xyz;  // 3D points
    std::vector<double> uv;   // 2D points in the weld plane, in model units
    int count() const { return static_cast<int>(xyz.size() / 3 + uv.size() / 2); }
};

// Number of table symbols.
constexpr int WELD_SYMBOL_COUNT = 47;

// The table symbol number of a symbol code, or -1 when the code has none.
int weld_symbol_number(int code);

// The run of a table symbol: its boundary entries (a leading 0, then the
// end of each stroke, counted from its first point) and its points (x, y
// pairs). False for a number outside the table.
bool weld_symbol_run(int number, std::vector<int>& boundaries, std::vector<double>& points);

// Segments of a circle of radius r stroked with about unit chords: the
// integer part of 2 pi / atan(1 / r), at least minimum and at most
// WELD_MAX_CIRCLE_SEGMENTS (minimum for a radius that is not a positive
// number).
constexpr int WELD_MAX_CIRCLE_SEGMENTS = 4096;
int weld_circle_segments(double r, int minimum);

// Appends the symbol of code and the process text of weld to index and
// vertices. *text_start receives the vertex number where the text begins
// (not set when the weld has no process text, which then draws nothing).
// Returns 1.
int put_weld_symbol_strokes(JtkPMIWeld* weld, int code, std::vector<int>& index, weld_vertex_buffer& vertices,
                            int* text_start);

#endif
