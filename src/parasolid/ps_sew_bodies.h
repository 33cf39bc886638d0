// Sewing of the sheet bodies made for one open solid (or for a solid that
// failed as one body), and the report of the bodies that came out with the
// filter that drops tiny and superfluous ones.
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
// *mode in and out, tolerance accepted and not used. 0 when *tags is not
// empty on return, else -1.
int sew_ps_bodies(int brep, int faces_failed, std::vector<int>* tags, int* mode, double tolerance);

// One body as the report saw it.
struct ps_body_record {
    int tag = 0;
    int type = 0;     // kernel body type (5601 solid, else sheet)
    int tiny = 0;
    int faces = 0;
    double area = 0;  // square model units
    int keep = -1;    // 1 keep, 0 drop
};

// Reports the n bodies of tags and decides which to keep. 0, or -1 when the
// records cannot be made.
int report_ps_bodies(int n, const int* tags, std::vector<ps_body_record>* records);

#endif
