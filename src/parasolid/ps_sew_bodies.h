// Sewing of the sheet bodies made for one open solid (or for a solid that
// failed as one body), and the report of the bodies that came out with the
// filter that drops tiny and superfluous ones.
//
// Sewing sorts the tag list into bodies and wire assemblies, sews the bodies
// with PK_BODY_sew_bodies in one batch or in chopped batches (environment
// variable KW_SEW_CHOP, default 5 batches, used only from 50 bodies a
// batch), and replaces the list by the sewn bodies, the unsewn ones and the
// assemblies. One roll-back mark set before the first batch covers them all:
// a kernel failure in any batch undoes the whole sewing.
//
// The report asks every body its type, faces, box and area, and keeps a body
// unless its box diagonal is below 0.0254 mm or its area below a thousandth
// of the largest body's area.
#ifndef KW_PARASOLID_PS_SEW_BODIES_H
#define KW_PARASOLID_PS_SEW_BODIES_H

#include <vector>

// Sewing modes.
enum ps_sew_mode : int {
    PS_SEW_ONE_BATCH = 0,      // all bodies in one batch
    PS_SEW_CHOPPED = 1,        // bodies in chopped batches
    PS_SEW_CHOPPED_RAN = 2,    // set by a chopped sewing that ran more than one batch
    PS_SEW_FINAL = 3,          // the batch results in one batch
};

// Sews the bodies of *tags (bodies first, then wire assemblies, on return);
// brep is 1 for a B-rep solid, faces_failed the route's failed-face count,
// *mode in and out, tolerance accepted and not used (the run option pssew
// gives it). 0 when *tags is not empty on return, else -1.
//
// Nothing is sewn, and the list stays as it came, with option nosew or
// split_brep or fewer than two bodies. A body listed twice is sewn once.
// Tags that are neither bodies nor assemblies are left out of a sewn result.
// When the kernel fails to sew a batch: the session goes back to the mark;
// in mode 0 the list is left empty (-1: the caller retries in batches from
// its own copy); in the other modes the list comes back as it came, the mode
// becomes 0 and the run's error counter 1. Without a usable mark the bodies
// sewn by earlier batches stay sewn and the list holds them, the bodies not
// yet sewn and the assemblies (the list never holds a consumed body).
int sew_ps_bodies(int brep, int faces_failed, std::vector<int>* tags, int* mode, double tolerance);

// Forgets the session kind probed by the first sewing (tests: the next
// sewing probes again).
void reset_ps_sew_session_kind();

// One body as the report saw it.
struct ps_body_record {
    int tag = 0;      // the body's tag; 0 when its type could not be asked
    int type = 0;     // kernel body type (5601 solid, else sheet)
    int tiny = 0;     // 1 when the box diagonal is below 0.0254 mm
    int faces = 0;    // number of faces
    double area = 0;  // square model units
    int keep = -1;    // 1 keep, 0 drop (-1 before the decision)
};

// Reports the n bodies of tags (tags[n]) and decides which to keep, one
// record per tag in list order. 0, or -1 when the records cannot be made
// (n negative, tags null with n above 0, records null, no memory).
int report_ps_bodies(int n, const int* tags, std::vector<ps_body_record>* records);

#endif
