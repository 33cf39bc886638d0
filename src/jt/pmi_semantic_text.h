// The semantic PMI text of an annotation: one line that summarises the
// meaning of a dimension2, a three-letter kind ("DIM", "TXT", "FCF", "DTM",
// "TGT", "SRF", "WLD") and the content that matters for that kind, which
// the PMI property writer stores as "CAD_PMI_STRING". Markers in the text:
// "\w" separates items, "\n" starts a new line, "\u" opens and closes a
// stacked pair of tolerances. (build_semantic_pmi_text itself is declared
// with the other writers in pmi_writers.h.)
#ifndef KW_JT_PMI_SEMANTIC_TEXT_H
#define KW_JT_PMI_SEMANTIC_TEXT_H

#include <string>

struct dimension2;

// Each part appends to text: the nominal value with its tolerances and
// symbols; the texts of a note, frame or target; the characters of a datum
// label; the material-removal and lay codes of a surface finish; "WLD".
void semantic_dimension_text(const dimension2* d, std::string& text);
void semantic_block_text(const dimension2* d, std::string& text);
void semantic_datum_text(const dimension2* d, std::string& text);
void semantic_finish_text(const dimension2* d, std::string& text);
void semantic_weld_text(const dimension2* d, std::string& text);

#endif
