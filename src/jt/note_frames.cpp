// Note-frame stroking (see note_frames.h).
#include "jt/note_frames.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/containers/float_buffer.h"
#include "base/containers/string_list.h"
#include "base/message_log.h"

namespace {

// The closed circle of "<c>", in character widths and text heights.
const double kCirclePoints[13][2] = {
    {0.568182, 0.977273},  {0.295454, 0.977273},  {0.022727, 0.840909}, {-0.113636, 0.568182},
    {-0.113636, 0.295454}, {0.022727, 0.022727},  {0.295454, -0.113636}, {0.568182, -0.113636},
    {0.840909, 0.022727},  {0.977273, 0.295454},  {0.977273, 0.568182}, {0.840909, 0.840909},
    {0.568182, 0.977273},
};

// The closed hexagon of "<s>S", in text heights.
const double kHexagonPoints[7][2] = {
    {0, 0.4}, {0.5, -0.2}, {1.8, -0.2}, {2.3, 0.4}, {1.8, 1.0}, {0.5, 1.0}, {0, 0.4},
};

// A frame attribute as a length: the number when it is there and positive,
// else fallback.
double frame_value(const PMIAttrGeneric* generic, const char* name, double fallback) {
    // Gives the fallback silently when the attribute is absent. Text that does not start with a
    // number reads as 0 and takes the fallback too, with a debug message; "12 mm" gives 12.
    const char* text = pmi_generic_value(generic, name);
    if (!text) return fallback;
    const double value = std::strtod(text, nullptr);
    if (!std::isfinite(value) || !(value > 0.0)) {
        log_debug("INFO : %s \"%s\" is no usable length, %g taken\n", name, text, fallback);
        return fallback;
    }
    return value;
}

// Appends one closed figure of count points as a polyline: x = (cursor +
// px) * x_unit, y = (line + py) * y_unit. False when it does not fit.
bool append_figure(const double (*points)[2], int32_t count, double cursor, double line, double x_unit,
                   double y_unit, Generic_Short_Buffer& sbuf, Generic_Float_Buffer& fbuf) {
    // Room is tested before either buffer is touched, so a refused figure leaves boundaries and
    // coordinates in step.
    if (!stroke_buffers_have_room(sbuf, 1, count)) {
        log_error("Error - no room for %d more stroke points, frame of a character not stroked\n", count);
        return false;
    }
    // A boundary is the running point total: with 20 as the last one, a 13-point circle appends 33
    // and owns points 20 to 32.
    sbuf.append(static_cast<int16_t>(stroke_last_boundary(sbuf) + count));
    for (int32_t i = 0; i < count; ++i) {
        fbuf.add(static_cast<float>((cursor + points[i][0]) * x_unit));
        fbuf.add(static_cast<float>((line + points[i][1]) * y_unit));
    }
    return true;
}

bool starts_with(const char* text, size_t at, size_t length, const char* token) {
    // The length test comes first and keeps memcmp inside the text when a token is cut off at its
    // end.
    const size_t n = std::strlen(token);
    return at + n <= length && std::memcmp(text + at, token, n) == 0;
}

}  // namespace

// Keeps the address of note_values, not a copy, so the note must outlive this frame and every copy
// of it.
PMITessNoteFrame_GCO::PMITessNoteFrame_GCO(const PMIAttrNote& note_values) : PMITessFrame_GCO(), note(&note_values) {}

PMITessNoteFrame_GCO::PMITessNoteFrame_GCO(const PMIAttrNote& note_values, const PMIAttrGeneric* generic_attributes)
    : PMITessFrame_GCO(generic_attributes), note(&note_values) {}

PMITessNoteFrame_GCO::PMITessNoteFrame_GCO(const PMITessNoteFrame_GCO& other) = default;

PMITessNoteFrame_GCO& PMITessNoteFrame_GCO::operator=(const PMITessNoteFrame_GCO& other) = default;

PMITessNoteFrame_GCO::~PMITessNoteFrame_GCO() = default;

// Returns 1 in every case, also for a missing text, unusable sizes or full buffers; strokes
// appended before a stop stay in the buffers. Cursor positions count character widths and line
// positions count text heights until a figure or glyph is stroked.
int PMITessNoteFrame_GCO::createPolylines(Generic_Short_Buffer& sbuf, Generic_Float_Buffer& fbuf) {
    if (!note || !note->text) return 1;
    // The orientation is the same for every glyph of the note.
    const orientation_scope orientation(*this);
    const double H = note->height;
    const double W = H * note->width_ratio;
    double S = note->line_spacing > 0.0f ? note->line_spacing : 0.5;
    // The leading 0 is the boundary from which the first polyline counts its points. It is added
    // before the sizes are checked, so a rejected note can still leave it behind.
    if (sbuf.getCount() == 0) sbuf.append(0);
    if (!std::isfinite(H) || !(H > 0.0) || !std::isfinite(W) || !std::isfinite(S)) {
        log_error("Error - note not stroked: text height %g, width ratio %g, line spacing %g\n", H,
                  static_cast<double>(note->width_ratio), static_cast<double>(note->line_spacing));
        return 1;
    }

    const double FR = frame_value(generic, "FRAME_RADIUS", H);
    double FH = frame_value(generic, "FRAME_HEIGHT", H);
    const double FW = frame_value(generic, "FRAME_WIDTH", W);

    // Lines and the longest line in bytes, markup counted.
    const char* text = note->text;
    // For "AB\nCDE" this gives 2 lines and a longest line of 3. A line feed at the very end counts
    // as starting one more, empty line.
    const size_t length = std::strlen(text);
    int64_t lines = 1, longest = 0, current = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') {
            ++lines;
            current = 0;
        } else if (++current > longest) {
            longest = current;
        }
    }
    const double L = static_cast<double>(lines);
    const double M = static_cast<double>(longest);
    double y0 = lines > 1 ? FH / H - 1.0 - S : 0.0;

    // First column and frame.
    const bool circular = note->frame_kind != 0;
    const int32_t J = note->justification;
    double x0;
    // A negative justification wins over the circular frame and also replaces FH, which the line
    // spreading below reads again.
    if (J < 0) {
        FH = S * H;
        y0 = -1.0 / S;
        x0 = 0.2;
    } else if (circular) {
        x0 = -static_cast<double>(longest / 2);
    } else if (J == 1) {
        x0 = FW / H - M;
    } else if (J == 3) {
        x0 = 0.2;
    } else {
        // The halving is an integer division: with FW 10, H 2 and a longest line of 5 bytes, x0 is
        // 2.5 - 2 = 0.5.
        x0 = 0.5 * FW / H - static_cast<double>(longest / 2);
    }

    // Several lines are spread over the frame.
    if (lines > 1) {
        double D;
        if (circular) {
            D = 2.0 * FR;
            // Height of the circle at half the text width. With FR 5, H 2 and M 3 the half width
            // is 3, so D is 2 * sqrt(25 - 9) = 8. The condition keeps the root's argument
            // positive; wider text keeps the full diameter.
            if (2.0 * FR > M * H) D = 2.0 * std::sqrt(FR * FR - (M * H / 2.0) * (M * H / 2.0));
        } else {
            D = FH;
        }
        D -= 2.0 * S * H;
        // More than one line is certain here, so the divisor is at least 1. Continuing the example
        // with S 0.5 and two lines, D drops to 6 and step is (6 - 4) / 1 = 2.
        double step = (D - L * H) / (L - 1.0);
        // The second attempt gives up the margins and uses FH, for a circular frame as well.
        if (!(step > 0.0)) step = (FH - L * H) / (L - 1.0);
        // From here S is the computed gap in text heights, no longer the note's own spacing; the
        // example gives 1, so each line feed moves down 2 text heights.
        S = step / H;
        y0 = circular ? D * 0.5 / H - 1.0 : -H / FH;
    }

    // Stroke.
    double cursor = x0, line_y = y0, lift = 0.0, scale = 1.0;
    int32_t next_font = font_id;
    const bool through_unicode = !stroke_font_aliases.empty();
    size_t at = 0;
    while (at < length) {
        // Boundaries are stored as 16-bit values, so 32767 is the last one that fits; testing at
        // each turn stops before another glyph is tried.
        if (stroke_last_boundary(sbuf) >= 32767 || sbuf.getCount() >= 65535) {
            log_error("Error - no room for more strokes: note text stroked up to byte %zu of %zu\n", at, length);
            break;
        }
        const int32_t font = next_font;
        // A font chosen by markup lasts for one turn only, whatever that turn consumes, even a
        // line feed.
        next_font = font_id;
        const char byte = text[at];
        // With aliases present each byte goes out singly in font_id, and the markup and line feed
        // branches below are not reached.
        if (through_unicode) {
            _getPolylineForGcoChar(static_cast<signed char>(byte), font_id, &cursor, H, W, sbuf, fbuf,
                                   line_y + lift, scale);
            lift = 0.0;
            scale = 1.0;
            ++at;
            continue;
        }
        // Markup can only select fonts 1 to 9, so such a value comes from font_id and is met in
        // the first turn: the whole text goes over in one call, which keeps multi-byte characters
        // together.
        if (font <= -2) {
            const std::string copy(text + at);
            _getPolylineForUTF8(copy.c_str(), font, &cursor, H, W, sbuf, fbuf, line_y + lift, scale);
            break;
        }
        if (byte == '\n') {
            cursor = x0;
            line_y = line_y - 1.0 - S;
            ++at;
        } else if (starts_with(text, at, length, "<F") && at + 3 < length && text[at + 2] >= 1 && text[at + 2] <= 9 &&
                   text[at + 3] == '>') {
            // The font is the raw byte value 1 to 9, not a digit character: '3' is 51 and does not
            // match. Set after the reset above, it takes effect in the next turn.
            next_font = text[at + 2];
            at += 4;
        } else if (starts_with(text, at, length, "<c>")) {
            // The result is not checked: if the circle does not fit, the next character is still
            // shifted, raised and shrunk as if it were there.
            append_figure(kCirclePoints, 13, cursor, line_y, W, H, sbuf, fbuf);
            cursor += 0.2;
            lift = 0.25;
            scale = 0.7;
            at += 3;
        } else if (font == 9 && starts_with(text, at, length, "<s>S")) {
            cursor += 0.5;
            append_figure(kHexagonPoints, 7, cursor, line_y, H, H, sbuf, fbuf);
            cursor += 1.5;
            // The hexagon always receives the letters S and T; the S that closes the token is
            // consumed with it and not stroked again.
            _getPolylineForSymbol2('S', 9, &cursor, H, W, sbuf, fbuf, line_y + 0.25, 0.7);
            _getPolylineForSymbol2('T', 9, &cursor, H, W, sbuf, fbuf, line_y + 0.25, 0.7);
            at += 4;
        } else {
            // The signed cast makes bytes from 128 up negative on every platform. When they or
            // control characters fail to stroke they are passed over, and the loop goes on with
            // the next byte.
            const int drawn = _getPolylineForSymbol2(static_cast<signed char>(byte), font, &cursor, H, W, sbuf, fbuf,
                                                     line_y + lift, scale);
            // A byte of the built-in fonts (32 to 127) fails only when the
            // buffers are full: the rest of the text would fail the same way.
            if (drawn != 1 && static_cast<signed char>(byte) >= 32 && find_stroke_font(font) < 0) {
                log_error("Error - no room for more strokes: note text stroked up to byte %zu of %zu\n", at,
                          length);
                break;
            }
            lift = 0.0;
            scale = 1.0;
            ++at;
        }
    }
    return 1;
}
