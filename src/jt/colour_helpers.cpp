// Colour helpers (see the header).
#include "jt/colour_helpers.h"

#include "base/message_log.h"

namespace {

// Red, green, blue and named-colour code of the colour indexes 0 to 65.
struct IndexColour {
    // The components are fractions of full intensity, 0 to 1, ready to be copied into a caller's
    // rgb. The named value uses the codes of the NAMED_COLOUR constants, so -1 means no colour and
    // 0 a colour without a code.
    double red, green, blue;
    int named;
};

// The position in the table is the colour index itself, so rows must not be inserted, removed or
// reordered. The size has to agree with the upper limit of 65 tested in colour_index_to_rgb.
const IndexColour index_colours[66] = {
    {0, 0, 0, -1},           {1, 1, 1, 10},           {0, 0, 1, 13},           {1, 1, 1, 10},
    {0.7451, 0.7451, 0.7451, 0}, {1, 0, 0, 11},       {0, 0, 1, 13},           {0, 1, 0, 12},
    {1, 0, 1, 0},            {1, 1, 0, 14},           {0, 1, 1, 0},            {0.784, 0, 0, 0},
    {0.569, 0, 0, 0},        {0, 0, 0.784, 0},        {0, 0, 0.569, 0},        {1, 0, 0.784, 0},
    {1, 0, 0.569, 0},        {0.784, 0, 1, 0},        {0.784, 0, 0.784, 0},    {0.784, 0, 0.569, 0},
    {0.569, 0, 1, 0},        {0.569, 0, 0.784, 0},    {0.569, 0, 0.569, 0},    {0.784, 1, 0, 0},
    {0.569, 1, 0, 0},        {0, 1, 0.784, 0},        {0, 1, 0.569, 0},        {1, 0.96, 0.7, 0},
    {1, 1, 0.569, 0},        {0.784, 1, 1, 0},        {0.784, 1, 0.784, 0},    {0.784, 1, 0.569, 0},
    {0.569, 1, 1, 0},        {0.569, 1, 0.784, 0},    {0.569, 1, 0.569, 0},    {1, 0.784, 1, 0},
    {1, 0.784, 0.784, 0},    {1, 0.784, 0.569, 0},    {1, 0.784, 0, 0},        {0.784, 0.784, 1, 0},
    {0.784, 0.784, 0.784, 0}, {0.784, 0.784, 0.569, 0}, {0.784, 0.784, 0, 0},  {0.569, 0.784, 1, 0},
    {0.569, 0.784, 0.784, 0}, {0.569, 0.784, 0.569, 0}, {0.569, 0.784, 0, 0},  {0, 0.784, 1, 0},
    {0, 0.784, 0.784, 0},    {0, 0.784, 0.569, 0},    {0, 0.784, 0, 0},        {1, 0.569, 1, 0},
    {1, 0.569, 0.784, 0},    {1, 0.569, 0.569, 0},    {1, 0.569, 0, 0},        {0.784, 0.569, 1, 0},
    {0.784, 0.569, 0.784, 0}, {0.784, 0.569, 0.569, 0}, {0.784, 0.569, 0, 0},  {0.569, 0.569, 1, 0},
    {0.569, 0.569, 0.784, 0}, {0.569, 0.569, 0, 0},   {0, 0.569, 1, 0},        {0, 0.569, 0.784, 0},
    {0, 0.569, 0.569, 0},    {0, 0.569, 0, 0},
};

void set_rgb(double rgb[3], double red, double green, double blue) {
    rgb[0] = red;
    rgb[1] = green;
    rgb[2] = blue;
}

}  // namespace

// Each shift brings one byte down to the lowest eight bits and the mask drops the rest, so bits
// above 23 have no effect. For 0xFF8000 the result is 255, 128, 0.
void unpack_rgb(int packed, int rgb[3]) {
    rgb[0] = (packed >> 16) & 255;
    rgb[1] = (packed >> 8) & 255;
    rgb[2] = packed & 255;
}

int colour_index_to_rgb(int index, double rgb[3]) {
    // This test keeps the lookup inside the 66 rows. A rejected index still gives the caller a
    // defined colour, black.
    if (index < 0 || index > 65) {
        set_rgb(rgb, 0, 0, 0);
        return NAMED_COLOUR_OTHER;
    }
    const IndexColour& c = index_colours[index];
    set_rgb(rgb, c.red, c.green, c.blue);
    return c.named;
}

// Codes 1 to 5 are the pure colours with a name. The codes from 6 on form ramps that brighten as
// the code rises, and they return NAMED_COLOUR_OTHER even where a ramp reaches a pure colour.
int colour_code_to_rgb(int code, double rgb[3]) {
    // Black is stored first because most ramps below write just one or two components and rely on
    // the others being 0. It is also the result for code 0 and for codes outside 0 to 125.
    set_rgb(rgb, 0, 0, 0);
    // The double copy makes the ramp divisions fractional. With int operands, (6 - 5) / 30 would
    // be 0.
    const double c = code;
    if (code == 0) return NAMED_COLOUR_NONE;
    if (code == 1) { set_rgb(rgb, 1, 1, 1); return NAMED_COLOUR_WHITE; }
    if (code == 2) { set_rgb(rgb, 1, 0, 0); return NAMED_COLOUR_RED; }
    if (code == 3) { set_rgb(rgb, 0, 1, 0); return NAMED_COLOUR_GREEN; }
    if (code == 4) { set_rgb(rgb, 0, 0, 1); return NAMED_COLOUR_BLUE; }
    if (code == 5) { set_rgb(rgb, 1, 1, 0); return NAMED_COLOUR_YELLOW; }
    if (code >= 6 && code <= 20) {
        // Code 6 gives about (0.033, 0.033, 0.067) and code 20 gives (0.5, 0.5, 1).
        set_rgb(rgb, (c - 5) / 30, (c - 5) / 30, (c - 5) / 15);
    } else if (code >= 21 && code <= 35) {
        rgb[0] = (c - 20) / 15;
    } else if (code >= 36 && code <= 50) {
        rgb[1] = (c - 35) / 15;
    } else if (code >= 51 && code <= 65) {
        rgb[2] = (c - 50) / 15;
    } else if (code >= 66 && code <= 80) {
        rgb[0] = rgb[1] = (c - 65) / 15;
    } else if (code >= 81 && code <= 95) {
        rgb[0] = rgb[2] = (c - 80) / 15;
    } else if (code >= 96 && code <= 110) {
        rgb[1] = (c - 95) / 30;
        rgb[2] = (c - 95) / 15;
    } else if (code >= 111 && code <= 117) {
        // This ramp has seven steps: code 111 gives green 0.125 and blue 0.05, code 117 gives
        // 0.875 and 0.35.
        rgb[1] = (c - 110) * 0.125;
        rgb[2] = (c - 110) / 20;
    } else if (code >= 118 && code <= 125) {
        // The last ramp has eight steps and ends at code 125 with red and green at one third and
        // blue at 1.
        rgb[0] = rgb[1] = (c - 117) / 24;
        rgb[2] = (c - 117) * 0.125;
    }
    return NAMED_COLOUR_OTHER;
}

int colour_to_rgb(int colour_system, int colour_value, double rgb[3]) {
    switch (colour_system) {
    case COLOUR_SYSTEM_INDEX:
        return colour_index_to_rgb(colour_value, rgb);
    case COLOUR_SYSTEM_CODE:
        return colour_code_to_rgb(colour_value, rgb);
    case COLOUR_SYSTEM_RGB: {
        int bytes[3];
        unpack_rgb(colour_value, bytes);
        // The colour is stored before the name is looked up, so a colour without a name still
        // reaches the caller.
        set_rgb(rgb, bytes[0] / 255.0, bytes[1] / 255.0, bytes[2] / 255.0);
        // A name needs every byte to be exactly 0 or 255; 0xFE0000 is nearly red but returns
        // NAMED_COLOUR_OTHER.
        for (int b : bytes)
            if (b != 0 && b != 255) return NAMED_COLOUR_OTHER;
        // The order follows the sum formed below, red counting 4, green 2 and blue 1. For example
        // 0xFF00FF gives 4 + 0 + 1 = 5, which is magenta.
        static const int named[8] = {NAMED_COLOUR_BLACK, NAMED_COLOUR_BLUE,   NAMED_COLOUR_GREEN,
                                     NAMED_COLOUR_CYAN,  NAMED_COLOUR_RED,    NAMED_COLOUR_MAGENTA,
                                     NAMED_COLOUR_YELLOW, NAMED_COLOUR_WHITE};
        return named[(bytes[0] ? 4 : 0) + (bytes[1] ? 2 : 0) + (bytes[2] ? 1 : 0)];
    }
    default:
        log_warn("Warning - colour system currently unsupported\n");
        log_warn("          colour will be ignored\n");
        return NAMED_COLOUR_NONE;
    }
}
