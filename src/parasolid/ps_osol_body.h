// One kernel body from the topology of an open solid (option
// create_osol_topol): the topology with its holes closed and pierced again,
// then the geometry attached entity by entity, tolerant modelling, repairs
// and, with option check, the body check and mend.
#ifndef KW_PARASOLID_PS_OSOL_BODY_H
#define KW_PARASOLID_PS_OSOL_BODY_H

#include <cstdint>

#include "gco/gco_block.h"

// The open solid id of block as one body (*body its tag). 0, or -1 with
// everything made on the way removed again.
int osol_topology_to_ps_body(gco_block* block, int32_t id, int* body);

#endif
