// What the semantic PMI writers share. The stroked writer (pmi_entities.h)
// makes one PMI entity per annotation with its drawable form; a semantic
// writer then adds the annotation's meaning (values, labels, texts,
// leaders) to that same entity. One writer object per annotation kind finds
// the part's last PMI entity of its kind when it is made and lives for one
// entry call; it owns nothing (the entity belongs to the toolkit).
//
// Drawing points (x, y) of an annotation map to the model point
// x * column 0 + y * column 1 + z * column 2 of the first text block's
// orientation, z being that block's origin.z.
#ifndef KW_JT_PMI_SEMANTIC_COMMON_H
#define KW_JT_PMI_SEMANTIC_COMMON_H

#include <string>

#include "platform/jtk/jtk_pmi.h"

class JtkUnitHierarchy;
struct gco_attribute_list;
struct gco_block;
struct dim2_text_line;
struct dimension2;
struct Gco_char_block2;

// The part's last PMI entity of kind (JtkPMI_NOTE ...), or null; every
// entity looked at is logged at debug level.
JtkPMIEntity* find_pmi_by_type(JtkUnitHierarchy* part, int kind);

// JtkPMILineStyle of a GCO line_font, -1 when the font sets nothing.
int pmi_line_style(int line_font);
// JtkPMITextLineThickness of a GCO line or text density, -1 when it sets nothing.
int pmi_line_thickness(int density);
// "0x00LLMMHH" of a packed colour: its low, middle and high byte.
std::string pmi_colour_text(int colour);

// The source of a semantic writer: the dimension2 of slot gco_id, or of
// slot link when link is positive and differs from gco_id; null when that
// slot holds no dimension2 (reported at debug level).
const dimension2* semantic_source(gco_block* block, int gco_id, int link);

// JT 8.1 has no fonts: the text of text block k of d (its lines, a new line
// where the line number grows) is stroked with the note stroking (built-in
// font 1) and added to entity as a visual text whose box and strokes lie in
// the visual frame, the block placed at its origin relative to the first
// block's; its lines lie one and a half text heights apart. Nothing for a
// block without lines or characters.
void stroke_block_text(const dimension2* d, int k, JtkPMIVisualEntity* entity);

class PMIAnnotation_GCO {
 public:
  PMIAnnotation_GCO(JtkUnitHierarchy* part, int kind);
  virtual ~PMIAnnotation_GCO() = default;
  // The entity found, null when the part has none of the kind.
  JtkPMIAnnotation* annotation() const { return annotation_; }

  void writeUnits(const dimension2* d, JtkPMIAnnotation* a);
  void writeTextProperties(const dimension2* d, const gco_attribute_list* attributes, JtkPMIAnnotation* a);
  void writeLeaders(const dimension2* d, JtkPMIAnnotation* a);
  void writeOutline(const Gco_char_block2* block, JtkPMIAnnotation* a);
  // The colour text of a packed colour in one process-wide buffer that the
  // next call overwrites.
  static const char* itemColour(int colour);
  // The first line's font name, or "blockfont".
  static std::string fontName(const dimension2* d);
  static void writeItemStyle(JtkPMIText* t, int item, const dim2_text_line* line);
  // Blanked, bold and italic off, and the font name: what every writer sets.
  static void writeCommonSettings(const dimension2* d, JtkPMIAnnotation* a);
  // Validates the entity and logs the result with format (one %d).
  static void validateEntity(JtkPMIAnnotation* a, const char* format);

 protected:
  JtkUnitHierarchy* part_;               // the JT part
  JtkPMIAnnotation* annotation_;         // the entity of the writer's kind, or null
};

class PMINote_GCO : public PMIAnnotation_GCO {
 public:
  explicit PMINote_GCO(JtkUnitHierarchy* part) : PMIAnnotation_GCO(part, JtkPMI_NOTE) {}
  void writeNote(const dimension2* d, const gco_attribute_list* attributes);
};

class PMIDatumFeatureSymbol_GCO : public PMIAnnotation_GCO {
 public:
  explicit PMIDatumFeatureSymbol_GCO(JtkUnitHierarchy* part) : PMIAnnotation_GCO(part, JtkPMI_DATUM_FEATURE_SYMBOL) {}
  void writeDatumFeatureSymbol(const dimension2* d, const gco_attribute_list* attributes);
};

class PMIDatumTarget_GCO : public PMIAnnotation_GCO {
 public:
  explicit PMIDatumTarget_GCO(JtkUnitHierarchy* part) : PMIAnnotation_GCO(part, JtkPMI_DATUM_TARGET) {}
  void writeDatumTarget(const dimension2* d, const gco_attribute_list* attributes);
};

class PMIFCF_GCO : public PMIAnnotation_GCO {
 public:
  explicit PMIFCF_GCO(JtkUnitHierarchy* part) : PMIAnnotation_GCO(part, JtkPMI_FEATURE_CONTROL_FRAME) {}
  void writeFeatureControlFrame(const dimension2* d, const gco_attribute_list* attributes);
};

class PMIDimension_GCO : public PMIAnnotation_GCO {
 public:
  explicit PMIDimension_GCO(JtkUnitHierarchy* part) : PMIAnnotation_GCO(part, JtkPMI_DIMENSION) {}
};

class PMISurfaceFinish_GCO : public PMIAnnotation_GCO {
 public:
  explicit PMISurfaceFinish_GCO(JtkUnitHierarchy* part) : PMIAnnotation_GCO(part, JtkPMI_SURFACE_FINISH) {}
  void writeSurfaceFinish(const dimension2* d, const gco_attribute_list* attributes);
};

#endif
