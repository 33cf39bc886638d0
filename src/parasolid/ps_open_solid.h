// Open solids, and B-rep solids that did not become one body, as kernel
// bodies: the solid cut into one open solid per face, each prepared and made
// as one topology body or face by face as sheet bodies, the sheets sewn and
// the tiny or superfluous bodies dropped (open_solid_to_ps_bodies, declared
// in ps_routes.h).
#ifndef KW_PARASOLID_PS_OPEN_SOLID_H
#define KW_PARASOLID_PS_OPEN_SOLID_H

// Logs why one face could not be made, from the kernel's ifail or, when it
// is 0, the face creation state. 0.
int report_face_creation_fault(int ifail, int state);

#endif
