// Conversions of surfaces of revolution to the analytic forms
// that exact intersections need.
#ifndef KW_GEOMETRY_ANALYTIC_CONVERSION_H
#define KW_GEOMETRY_ANALYTIC_CONVERSION_H

#include <cstdint>

struct gco_srevolution;

// A new cone (32), cylinder (31), sphere (33) or torus (34) object equal to
// the surface of revolution within tol in *analytic, its type in *type; 0, or
// non-zero when the surface is none of them.
// Not built yet: reports that at debug level and gives -1.
int srevolution_to_analytic(const gco_srevolution* surface, double tol, void** analytic, int32_t* type,
                            int32_t* third);

#endif
