// Colour helpers of the JT writers: a GCO colour of any of the three colour
// systems as red, green and blue in 0..1 with a named-colour code.
//
// Colour systems: 0 a colour index 0 to 65 (fixed table), 1 a colour code 0 to
// 125 (ramps), 100 a packed 24-bit colour 0xRRGGBB.
// Named-colour codes: 10 white, 11 red, 12 green, 13 blue, 14 yellow,
// 15 magenta, 16 cyan, 17 black, 0 any other colour, -1 no colour (index or
// code 0) or an unsupported colour system.
#ifndef KW_JT_COLOUR_HELPERS_H
#define KW_JT_COLOUR_HELPERS_H

constexpr int COLOUR_SYSTEM_INDEX = 0;
constexpr int COLOUR_SYSTEM_CODE = 1;
constexpr int COLOUR_SYSTEM_RGB = 100;

constexpr int NAMED_COLOUR_NONE = -1;
constexpr int NAMED_COLOUR_OTHER = 0;
constexpr int NAMED_COLOUR_WHITE = 10;
constexpr int NAMED_COLOUR_RED = 11;
constexpr int NAMED_COLOUR_GREEN = 12;
constexpr int NAMED_COLOUR_BLUE = 13;
constexpr int NAMED_COLOUR_YELLOW = 14;
constexpr int NAMED_COLOUR_MAGENTA = 15;
constexpr int NAMED_COLOUR_CYAN = 16;
constexpr int NAMED_COLOUR_BLACK = 17;

// rgb receives red, green, blue in 0..1 by the colour system; returns the
// named-colour code. An unsupported system logs "Warning - colour system
// currently unsupported\n" and "          colour will be ignored\n" as
// warnings and returns -1 with rgb unchanged.
int colour_to_rgb(int colour_system, int colour_value, double rgb[3]);

// The three bytes of a packed colour: red bits 16 to 23, green 8 to 15, blue 0 to 7.
void unpack_rgb(int packed, int rgb[3]);

// Colour index 0 to 65 by the fixed table; (0, 0, 0) and 0 outside it.
int colour_index_to_rgb(int index, double rgb[3]);

// Colour code 0 to 125 by its ramp; (0, 0, 0) and 0 outside it.
int colour_code_to_rgb(int code, double rgb[3]);

#endif
