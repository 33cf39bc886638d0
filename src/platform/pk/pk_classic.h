/* The classic interface of the solid-modelling kernel layer: six-letter
 * calls that take every argument by address and end with an ifail cell,
 * set to 0 on success or to a code of pk_tokens.h. A call that fails changes
 * nothing but its ifail cell: no output is written, no entity is made. A
 * null ifail pointer makes the call do nothing.
 *
 * Tags, lengths, roll-back and the session are described in pk.h.
 *
 * Calls:
 *   lists       CRLIST PTINLI PTTGLI GTINLI GTRLLI GTTGLI COLIST CCLIST
 *   entities    DELENT OUIDEN ENENTY
 *   points      CRCAPO OUTPOI
 *   parameters  OUINTP SEINTP
 *   roll-back   ROLSMK ROLBLM
 *   abort       KABORT */
#ifndef KW_PLATFORM_PK_PK_CLASSIC_H
#define KW_PLATFORM_PK_PK_CLASSIC_H

#include "platform/pk/pk_tokens.h"

#ifdef __cplusplus
extern "C" {
#endif

/* --- Lists ---------------------------------------------------------------
 * A list is an entity holding values of one kind: integers (10001), tags
 * (10003) or reals (10002, made only by the layer's own calls for their
 * results). Positions count from 1. Each kind is read and written only by
 * its own calls: GTRLLI of a tag list gives KI_wrong_list_type. A tag list
 * takes any integer values; they are checked where they are used. */

/* Makes an empty list of the given type (10001 or 10003). */
void CRLIST(const int* list_type, int* list, int* ifail);

/* Writes count values from position start (1 .. length + 1) on, growing the
 * list when they run past its end. count 0 changes nothing. */
void PTINLI(const int* list, const int* start, const int* count, const int* values, int* ifail);
void PTTGLI(const int* list, const int* start, const int* count, const int* tags, int* ifail);

/* Reads count values from position start on into buffer (room for count
 * values). Every position must lie in the list; otherwise the buffer is left
 * as it was. */
void GTINLI(const int* list, const int* start, const int* count, int* buffer, int* ifail);
void GTRLLI(const int* list, const int* start, const int* count, double* buffer, int* ifail);
void GTTGLI(const int* list, const int* start, const int* count, int* buffer, int* ifail);

/* The number of values in a list. */
void COLIST(const int* list, int* count, int* ifail);

/* Appends the values of list appended (of the same type) to list. appended
 * is left as it was and stays alive; it may be list itself. */
void CCLIST(const int* list, const int* appended, int* ifail);

/* --- Entities ------------------------------------------------------------ */

/* Deletes an entity of any class. KI_bad_tag for a tag that names no live
 * entity (a second DELENT of the same tag). */
void DELENT(const int* entity, int* ifail);

/* The entity's persistent identifier: its tag. */
void OUIDEN(const int* entity, int* identifier, int* ifail);

/* The entity's type codes: its category, then its class (pk_tokens.h); a
 * point gives 2000, 2001; a tag list 10000, 10003. codes needs room for
 * KI_max_entity_codes values; count receives the number written. */
void ENENTY(const int* entity, int* codes, int* count, int* ifail);

/* --- Points -------------------------------------------------------------- */

/* Makes a point at position[3] (metres). KI_bad_position when a coordinate
 * lies outside +-500 m or is not a number; then nothing is made. */
void CRCAPO(const double* position, int* point, int* ifail);

/* The point's position[3] in metres. */
void OUTPOI(const int* point, double* position, int* ifail);

/* --- Interface parameters ------------------------------------------------
 * Tokens, values and defaults in pk_tokens.h (KI_param_...). A roll-back
 * puts back the values a parameter had at the mark. */

void OUINTP(const int* token, int* value, double* second, int* ifail);
void SEINTP(const int* token, const int* value, const double* second, int* ifail);

/* --- Roll-back -----------------------------------------------------------
 * ROLSMK sets a mark (its number in mark; the same numbers as PK_MARK_t).
 * ROLBLM rolls the session back to the newest live mark, which stays: the
 * same mark can be rolled back to again and again. KI_no_mark when no mark
 * is live. */

void ROLSMK(int* mark, int* ifail);
void ROLBLM(int* ifail);

/* --- Abort ---------------------------------------------------------------
 * Asks the kernel operation under way to stop: the Open CASCADE algorithm
 * running in it sees the request through its progress indicator at its next
 * progress check, stops, and its call ends with KI_aborted. A request made
 * while no operation runs is forgotten when the next call starts. ifail is
 * 0; how is not used. Safe to call from a signal handler: it only sets a
 * flag, and never starts the session. */
void KABORT(const int* how, int* ifail);

#ifdef __cplusplus
}
#endif

#endif
