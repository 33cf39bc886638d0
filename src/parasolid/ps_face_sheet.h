// One GCO face as one kernel sheet body, and the fallback of a face that
// cannot be made: its whole surface as a sheet and a wire body per edge.
//
// The per-face builder makes the face's surface a kernel surface, every
// boundary edge one or more sp-curves (projected from the edge's 3D curve,
// or made from the face's own (u, v) curve on a psurface with option
// ps_use2d), trims them, joins them loop by loop and hands surface and loops
// to CRTSFA. A CRTSFA that reports a problem is rolled back and called again
// with other tolerances; with option check, a body check with faults makes
// the face again with finer projection. After success the face's kernel
// edges are read back and matched to its GCO edges, which give them their
// attributes (ps_edge_matching.h).
//
// Tolerances are kernel lengths (metres). The face's block is changed where
// the builders need it (a string edge curve made a pcurve, a reversed face's
// surface reparametrised and put back): the callers hand it a working copy.
#ifndef KW_PARASOLID_PS_FACE_SHEET_H
#define KW_PARASOLID_PS_FACE_SHEET_H

#include <cstdint>
#include <string>

#include "gco/gco_block.h"

struct gco_pcurve;

// The face face_id of block as a sheet body. *body is -1 at entry and the
// body's tag after success; *ifail the kernel's code of the last failing step
// (0 after a body check with faults); *state the last CRTSFA state (not
// written when the call fails before CRTSFA). 0 when made, else -1.
int face_to_ps_sheet_body(gco_block* block, int32_t face_id, int* body, int* ifail, int* state);

// The (u, v) curve on the kernel surface as sp-curves (CRSPCU): *n and the
// tag list in *list. 0 or -1.
int uv_curve_to_sp_curve(int surface, const gco_pcurve* uv, int* n, int* list);

// The curve trimmed to its own parameter interval (CRTRCU). 0 or -1.
int trim_curve_to_bounds(int curve, int* trimmed);

// Every curve of the tag list (count of them) trimmed, in a new tag list. 0
// or -1.
int trim_sp_curve_list(int count, int list, int* trimmed_list);

// Writes the sp-curves of a list of loop lists to the log (debug dumps). 0
// or -1.
int dump_sp_curve_lists(int loop_lists);

// Logs the faults of a body check (lists as CHCKEN gives them). 0.
int report_chcken_faults(int tokens, int entities, int positions, int count);

// The face as an assembly of a sheet body of its whole surface (none on a
// plane) and one wire body per boundary edge of positive id. 0 with
// *assembly when the assembly was made (whatever it holds), else -1; every
// other failure is logged and sets the run's error counter.
int face_to_surface_and_wire_bodies(gco_block* block, int32_t face_id, int* assembly);

// Writer of the per-face failure dumps: the GCO interchange file writer,
// which lies above this layer; the program sets it at start. Left empty,
// a failed face is not dumped (a debug line says so).
using ps_gco_dump_writer = int (*)(const char* path, int form, gco_data* slots, int32_t n);
void set_ps_gco_dump_writer(ps_gco_dump_writer writer);

// The writer set, null when none is.
ps_gco_dump_writer ps_gco_dump_writer_in_use();

// The dump file's name for the face: the progress file's path up to the
// last "." of its file name (a dot at the file name's first position, or
// one in a directory name, does not count), then "_face<id>.qel".
std::string ps_face_dump_name(const char* progress_path, int32_t face_id);

#endif
