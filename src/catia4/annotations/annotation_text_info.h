// One laid-out text of a V4 annotation as the text engines hand it to the
// text reader: what it is, its characters and font, where it stands and how
// it is drawn.
#ifndef KW_CATIA4_ANNOTATIONS_ANNOTATION_TEXT_INFO_H
#define KW_CATIA4_ANNOTATIONS_ANNOTATION_TEXT_INFO_H

#include <cstdint>
#include <string>

struct AnnotTextInfo {
    int32_t kind = 0;              // text kind (the dimension engine's may carry multiples of 100)
    int32_t count = 0;             // characters
    std::string chars;             // the characters, host encoding (kept whole)
    char font[9] = "       ";      // font name, blank padded, terminated
    int32_t mode = 1;              // writing mode: 1 linear, 2 circular
    double positions[4] = {};      // anchor x, y of linear writing; of circular writing
    double metrics[5] = {};        // length, height, slant, character spacing (of the height), angle (degrees)
    int32_t flags[5] = {1, 1, 1, 1, 1};   // spacing (1 fixed, 2 proportional), h mirror, v mirror, direction, spare
    double thickness = 0.0;        // line width of the lettering
    int32_t colour = 0;            // CATIA colour index; 0 the annotation's colour
    int32_t texture = 1;           // line texture code
};

#endif
