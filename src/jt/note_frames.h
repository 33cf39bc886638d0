// Note-frame stroking: the text of one PMI note laid out in its frame and
// stroked into polylines, for callers outside the translator.
//
// The lines of the text are placed inside the note's frame (a rectangle, or
// a circle for a frame kind other than 0) and each character is drawn with
// the glyph operations of PMITessFrame_GCO (jt/stroke_fonts.h). The text is
// in the font-switch form of jt/pmi_text.h, read as bytes:
//   "<F" d ">"  (d a byte from 1 to 9) font d for the next character only;
//   "<c>"       a circle round the next character, which is drawn lifted by
//               a quarter and scaled by 0.7;
//   "<s>S"      with font 9 selected: the letters ST in a hexagonal frame;
//   line feed   a new line.
// Every other byte is a character; bytes outside 32 to 127 have no glyph and
// are skipped with a logged error.
#ifndef KW_JT_NOTE_FRAMES_H
#define KW_JT_NOTE_FRAMES_H

#include <cstdint>

#include "jt/stroke_fonts.h"

// The note values the stroking reads; owned by the caller.
struct PMIAttrNote {
    float height;           // text height H
    float width_ratio;      // character width W = H * width_ratio
    float line_spacing;     // gap between lines as a fraction of H; 0.5 when not positive
    int32_t justification;  // negative: below the frame; 1 right; 3 left; other values centred
    int32_t frame_kind;     // 0 rectangular frame, any other value circular
    const char* text;       // zero-terminated font-switch text; null: nothing to stroke
};

class PMITessNoteFrame_GCO : public PMITessFrame_GCO {
public:
    explicit PMITessNoteFrame_GCO(const PMIAttrNote& note);
    PMITessNoteFrame_GCO(const PMIAttrNote& note, const PMIAttrGeneric* generic);
    PMITessNoteFrame_GCO(const PMITessNoteFrame_GCO& other);
    PMITessNoteFrame_GCO& operator=(const PMITessNoteFrame_GCO& other);
    ~PMITessNoteFrame_GCO() override;

    // Appends the polylines of the whole note (a leading 0 first when sbuf
    // is empty and there is a text). Always 1.
    int createPolylines(Generic_Short_Buffer& sbuf, Generic_Float_Buffer& fbuf) override;

protected:
    const PMIAttrNote* note;   // the note; must outlive the object; not owned
};

#endif
