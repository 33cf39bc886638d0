// Geometry entities: points (CRCAPO, OUTPOI). Positions cross the interface
// in metres and are kept in millimetres (pk.h); every coordinate must lie in
// the modelling space, -500 m to 500 m.
#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_geometry.h"
#include "platform/pk/pk_session.h"

using pk_layer::classic_call;
using pk_layer::kMillimetresPerMetre;
using pk_layer::session;

extern "C" void CRCAPO(const double* position, int* point, int* ifail) {
    classic_call("CRCAPO", ifail, [&]() -> int {
        if (!position || !point) return KI_null_argument;
        gp_Pnt inside;
        const int code = pk_layer::position_inside(position, &inside);
        if (code != KI_no_errors) return code;
        return session().add(inside, point);
    });
}

extern "C" void OUTPOI(const int* point, double* position, int* ifail) {
    classic_call("OUTPOI", ifail, [&]() -> int {
        if (!point || !position) return KI_null_argument;
        const pk_layer::Entity* entity = session().find(*point);
        if (!entity) return KI_bad_tag;
        const gp_Pnt* inside = std::get_if<gp_Pnt>(entity);
        if (!inside) return KI_wrong_class;
        for (int i = 0; i < 3; ++i) position[i] = inside->Coord(i + 1) / kMillimetresPerMetre;
        return KI_no_errors;
    });
}
