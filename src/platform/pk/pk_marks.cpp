// Roll-back marks and interface parameters: ROLSMK, ROLBLM, PK_MARK_create,
// PK_MARK_goto (one journal and one sequence of mark numbers for both
// interfaces), OUINTP, SEINTP, PK_SESSION_set_behaviour.
#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_session.h"

using pk_layer::classic_call;
using pk_layer::pk_call;
using pk_layer::session;

// The journal is reached only after the pointer check, so a null argument sets no mark.
extern "C" void ROLSMK(int* mark, int* ifail) {
    classic_call("ROLSMK", ifail, [&]() -> int {
        if (!mark) return KI_null_argument;
        return session().set_mark(mark);
    });
}

extern "C" void ROLBLM(int* ifail) {
    // No mark is named here: the session picks the newest one, where PK_MARK_goto is told which to
    // return to.
    classic_call("ROLBLM", ifail, [&]() -> int { return session().roll_back_to_newest(); });
}

extern "C" PK_ERROR_code_t PK_MARK_create(PK_MARK_t* mark) {
    return pk_call("PK_MARK_create", [&]() -> int {
        if (!mark) return KI_null_argument;
        return session().set_mark(mark);
    });
}

extern "C" PK_ERROR_code_t PK_MARK_goto(PK_MARK_t mark) {
    return pk_call("PK_MARK_goto", [&]() -> int { return session().roll_back_to(mark); });
}

extern "C" void OUINTP(const int* token, int* value, double* second, int* ifail) {
    classic_call("OUINTP", ifail, [&]() -> int {
        // All three pointers are required whatever the token, so a caller has to pass second even
        // when only value interests it.
        if (!token || !value || !second) return KI_null_argument;
        return session().parameter(*token, value, second);
    });
}

extern "C" void SEINTP(const int* token, const int* value, const double* second, int* ifail) {
    classic_call("SEINTP", ifail, [&]() -> int {
        if (!token || !value || !second) return KI_null_argument;
        return session().set_parameter(*token, *value, *second);
    });
}

extern "C" PK_ERROR_code_t PK_SESSION_set_behaviour(int behaviour, int* previous) {
    return pk_call("PK_SESSION_set_behaviour", [&]() -> int {
        // Refused before anything is written: after KI_bad_token both *previous and the session's
        // behaviour are unchanged.
        if (behaviour < 0) return KI_bad_token;
        // It has to be a reference, or the assignment below would change a copy and not the
        // session.
        pk_layer::Session& s = session();
        // Read before the new value is stored: with 2 in force, a call with 5 gives *previous = 2.
        // A null previous is allowed.
        if (previous) *previous = s.behaviour;
        s.behaviour = behaviour;
        return KI_no_errors;
    });
}
