// Debug switch of the solid fix, read by the repairs it calls.
#ifndef KW_GEOMETRY_SOLID_FIX_DEBUG_H
#define KW_GEOMETRY_SOLID_FIX_DEBUG_H

// 1 when the solid fix started with the environment variable DEBUG_FIX_SOLID
// or KW_DEBUG_FIX_SOLID present, else 0; 0 before the first solid fix. Only
// the solid fix writes it; the repairs only read it.
extern int fix_solid_debug;

// True when the solid fix traces its steps (fix_solid_debug is 1).
inline bool fix_solid_tracing() { return fix_solid_debug == 1; }

#endif
