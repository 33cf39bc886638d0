// The mask file: a text file of selection lines, read once per run before
// the translation, that refines the entity category flags, the layer flags,
// the no-show rule, the set, tag and draft-name masks and the named layer
// filter (its name and state in base/selection_masks.h: a FILTER
// line names it as 80 characters padded with blanks).
//
// Line form: a state word, a keyword and its arguments, separated by blanks.
//   ON | OFF | ONLY      state 1, 0, 2 (a line starting with # is a comment)
//   ALL [ENT|LAY|SET|TAG|DRA], LAY list, SET [name], TAG [tag],
//   POI LIN ARC CON CUR BCU NCU SUR BSU NSU FAC SOL CSG BRE ISO DIM DTX TEX
//   DPO DLI DCI DAX DCU DEL DPA DHY AXI PIP GPR STR CST SKI,
//   NOSHOW [LAY m], FILTER name, DRA ...
// Keywords are compared in upper case on their first three characters
// (NOSHOW and FILTER on six). The file is read in pieces of at most 79
// characters: a longer line goes on as the next line.
#ifndef KW_CATIA4_MODEL_MASK_FILE_H
#define KW_CATIA4_MODEL_MASK_FILE_H

constexpr int KW_LAYER_FILTER_NAME_SIZE = 80;   // characters of the layer filter name a FILTER line sets (blank padded)

// 0 and nothing read for a null or empty path; -1 when the file cannot be
// opened (console "    Mask file defined - cannot be opened => %s\n");
// otherwise applies every line and gives 1.
int read_mask_file(const char* path);

#endif
