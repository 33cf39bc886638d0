// The session of the kernel layer: its start and end, determinism, the test
// hooks and the exception guard of every entry point, error callbacks,
// behaviour, abort requests, the memory PK calls hand out, and the process
// state the layer must leave alone.
#include <cfenv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/pk/pk_test_support.h"

using namespace pk_test;

namespace {

// A fixed sequence of calls; what it observes (tags, values, codes).
std::vector<double> scripted_session() {
    // Codes, tags, coordinates and list values all go into one vector of doubles, so a whole run
    // is compared with a single ==. A double holds an int exactly, so no tag is blurred by the
    // conversion.
    std::vector<double> seen;
    int points[4] = {};
    for (int i = 0; i < 4; ++i) {
        // Code first, then tag, in separate statements so that points[i] is read after the call
        // has filled it. Entry 0 is thus the code of the first call and entry 1 its tag, which is
        // the entry the test looks up by index.
        seen.push_back(crcapo(0.1 * i, -0.01 * i, 1e-6 * i, &points[i]));
        seen.push_back(points[i]);
    }
    const int list = list_of(KI_class_tag_list, {points[0], points[2]});
    seen.push_back(list);
    // Between the mark and the rollback one older point, points[1], is deleted and one new point,
    // more, is made. The queries after the rollback therefore cover both an undone deletion and an
    // undone creation.
    int mark = 0;
    seen.push_back(rolsmk(&mark));
    seen.push_back(mark);
    seen.push_back(delent(points[1]));
    int more = 0;
    seen.push_back(crcapo(0, 0, 0.5, &more));
    seen.push_back(more);
    seen.push_back(rolblm());
    PK_MARK_t pk_mark = 0;
    seen.push_back(PK_MARK_create(&pk_mark));
    seen.push_back(pk_mark);
    for (int point : points) {
        // Zeroed for each point, so that three defined numbers are recorded even when the call
        // fails without writing a position.
        double position[3] = {};
        seen.push_back(outpoi(point, position));
        seen.insert(seen.end(), position, position + 3);
    }
    for (int value : values_of(list)) seen.push_back(value);
    // more was made after the mark that was rolled back. Whatever the layer answers for such a tag
    // is recorded, not judged; it only has to be the same in both runs.
    seen.push_back(class_of(more));
    return seen;
}

// Error handler calls seen by the tests.
std::vector<std::string> handler_calls;
// Keeps one line per report, the function's name and the code, as in "PK_MARK_goto 9017". The
// vector outlives a test, so a test clears it before the calls whose reports it compares.
PK_ERROR_code_t record_error(PK_ERROR_sf_t* error) {
    handler_calls.push_back(std::string(error->function) + " " + std::to_string(error->code));
    return 0;
}

}  // namespace

TEST_F(PkTest, FreshSessionsMakingTheSameCallsAgree) {
    const std::vector<double> first = scripted_session();
    // The second run needs a new session: without the reset its tags would be handed out after
    // those of the first run and the two vectors would differ.
    ASSERT_EQ(pk_layer_reset(), KI_no_errors);
    const std::vector<double> second = scripted_session();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first[1], 1);  // the first tag of a session
}

TEST_F(PkTest, SessionStartsLazilyAndEndsWithItsEntities) {
    pk_layer_stop();
    EXPECT_EQ(pk_layer_is_running(), 0);
    // The counter keeps counting across stops, so it is read here, after the stop, and later
    // checks are relative to it.
    const unsigned long starts = pk_layer_starts();
    int list = 0;
    // This call has to start the session by itself. Its list getting tag 1 shows that the session
    // is new and not the one stopped above.
    EXPECT_EQ(crlist(KI_class_integer_list, &list), KI_no_errors);
    EXPECT_EQ(list, 1);
    EXPECT_EQ(pk_layer_is_running(), 1);
    EXPECT_EQ(pk_layer_starts(), starts + 1);
    EXPECT_EQ(pk_layer_start(), KI_no_errors);  // already running: no new session
    EXPECT_EQ(pk_layer_starts(), starts + 1);

    pk_layer_stop();
    // Asking for the count must not start a session. If it did, the total below would be starts +
    // 3: one for crlist, one for this and one for length_of.
    EXPECT_EQ(pk_layer_live_entities(), 0);
    int count = 0;
    EXPECT_EQ(length_of(list, &count), KI_bad_tag);  // a new session, without the list
    EXPECT_EQ(pk_layer_starts(), starts + 2);
}

// Every entry point by the name its test hook knows it by, called with
// arguments it would take.
struct EntryPoint {
    // The same string arms the failure and exception hooks and is expected in the error handler's
    // report, so it has to match the name the layer uses, letter for letter.
    const char* name;
    std::function<int()> call;  // the code it answers with
};

// The arguments are static because the returned functions run after this one has returned, and
// lambdas without captures can still use statics. The output buffers are shared by the entries and
// overwritten from call to call, so no result in them can be relied on.
std::vector<EntryPoint> entry_points(int list, int point) {
    static int one = 1;
    static int token = KI_param_relax_checks;
    static int value = 0;
    static double second = 0;
    static int out_int[KI_max_entity_codes];
    static double out_real[16];
    static const double origin[3] = {0, 0, 0};
    static int integer_type = KI_class_integer_list;
    // Adapts a call that reports through a trailing ifail to a function returning the code, as the
    // PK calls already do. ifail starts at -1, so a call that never writes it does not pass for a
    // success.
    auto classic = [](std::function<void(int*)> call) {
        return [call]() {
            int ifail = -1;
            call(&ifail);
            return ifail;
        };
    };
    // Assigned below instead of initialised here: a static's initialiser runs only once, so a
    // second test would go on using the tags of the first. A later call of this function also
    // changes the tags seen by tables returned earlier.
    static int l;
    static int p;
    l = list;
    p = point;
    // Order matters, since the failure test also runs each entry disarmed, in this sequence.
    // DELENT gets the list while later entries still pass its tag, and ROLSMK comes before ROLBLM.
    // An entry may therefore meet a tag that is gone or of the wrong class, and its disarmed
    // answer need not be a success.
    return {
        {"CRLIST", classic([](int* f) { CRLIST(&integer_type, out_int, f); })},
        {"PTINLI", classic([](int* f) { PTINLI(&l, &one, &one, &one, f); })},
        {"PTTGLI", classic([](int* f) { PTTGLI(&l, &one, &one, &one, f); })},
        {"GTINLI", classic([](int* f) { GTINLI(&l, &one, &one, out_int, f); })},
        {"GTRLLI", classic([](int* f) { GTRLLI(&l, &one, &one, out_real, f); })},
        {"GTTGLI", classic([](int* f) { GTTGLI(&l, &one, &one, out_int, f); })},
        {"COLIST", classic([](int* f) { COLIST(&l, out_int, f); })},
        {"CCLIST", classic([](int* f) { CCLIST(&l, &l, f); })},
        {"DELENT", classic([](int* f) { DELENT(&l, f); })},
        {"OUIDEN", classic([](int* f) { OUIDEN(&p, out_int, f); })},
        {"ENENTY", classic([](int* f) { ENENTY(&p, out_int, out_int + 5, f); })},
        {"CRCAPO", classic([](int* f) { CRCAPO(origin, out_int, f); })},
        {"OUTPOI", classic([](int* f) { OUTPOI(&p, out_real, f); })},
        {"OUINTP", classic([](int* f) { OUINTP(&token, &value, &second, f); })},
        {"SEINTP", classic([](int* f) { SEINTP(&token, &value, &second, f); })},
        {"ROLSMK", classic([](int* f) { ROLSMK(out_int, f); })},
        {"ROLBLM", classic([](int* f) { ROLBLM(f); })},
        {"PK_ENTITY_ask_class", []() { return PK_ENTITY_ask_class(p, out_int); }},
        {"PK_MARK_create", []() { return PK_MARK_create(out_int); }},
        {"PK_MARK_goto", []() { return PK_MARK_goto(1); }},
        {"PK_MEMORY_free", []() { return PK_MEMORY_free(nullptr); }},
        {"PK_ERROR_ask_callbacks",
         []() {
             PK_ERROR_frustrum_t callbacks;
             return PK_ERROR_ask_callbacks(&callbacks);
         }},
        {"PK_ERROR_register_callbacks", []() { return PK_ERROR_register_callbacks(PK_ERROR_frustrum_t{record_error}); }},
        {"PK_SESSION_set_behaviour", []() { return PK_SESSION_set_behaviour(0, nullptr); }},
        // Bodies: each call given the list or the point where it wants an
        // entity; armed, it must answer before looking at them.
        {"CRTOBY", classic([](int* f) { CRTOBY(&one, &l, &l, &l, out_int, out_int + 1, out_int + 2, f); })},
        {"NEGENT", classic([](int* f) { NEGENT(&p, f); })},
        {"PIERCE", classic([](int* f) { PIERCE(&p, f); })},
        {"ATTGEO", classic([](int* f) { ATTGEO(&p, &p, &one, f); })},
        {"DETGEO", classic([](int* f) { DETGEO(&p, f); })},
        {"IDCOEN", classic([](int* f) { IDCOEN(&p, &token, out_int, out_int + 1, f); })},
        {"IDPOFV", classic([](int* f) { IDPOFV(&p, out_int, f); })},
        {"ENBYTY", classic([](int* f) { ENBYTY(&p, out_int, f); })},
        {"OUBSED", classic([](int* f) {
             OUBSED(&p, out_real, &value, out_int, out_int + 1, out_int + 2, out_int + 3, out_int + 4, out_int + 5,
                    out_int + 6, f);
         })},
        {"OUGEEF", classic([](int* f) { OUGEEF(&p, out_real, out_int, out_int + 1, out_real + 2, f); })},
        {"CLPTEN", classic([](int* f) { CLPTEN(&p, origin, out_real, out_real + 1, out_real + 2, f); })},
        {"CRBYGE", classic([](int* f) { CRBYGE(&p, &value, out_int, out_int + 1, out_int + 2, f); })},
        {"CRTSFA", classic([](int* f) {
             CRTSFA(&p, &value, &l, out_real, out_real, &one, &one, out_int, out_int + 1, out_int + 2, f);
         })},
        {"CRMINO", classic([](int* f) { CRMINO(&l, out_int, f); })},
        {"SCRIBE", classic([](int* f) { SCRIBE(&p, &p, origin, origin, out_int, f); })},
        {"CRSPSO", classic([](int* f) { CRSPSO(origin, origin, out_int, f); })},
        {"CRCYSO", classic([](int* f) { CRCYSO(origin, origin, origin, origin, out_int, f); })},
        {"CRCOSO", classic([](int* f) { CRCOSO(origin, origin, origin, origin, origin, out_int, f); })},
        {"CRTOSO", classic([](int* f) { CRTOSO(origin, origin, origin, origin, out_int, f); })},
        {"SWEENT", classic([](int* f) { SWEENT(&p, origin, out_int, f); })},
        {"SWIENT", classic([](int* f) { SWIENT(&p, origin, origin, origin, out_int, f); })},
        {"CRSOFA", classic([](int* f) { CRSOFA(&p, &one, out_int, out_int + 1, f); })},
        {"CREASS", classic([](int* f) { CREASS(&one, out_int, f); })},
        {"CREINS", classic([](int* f) { CREINS(&p, &p, &one, &value, out_int, f); })},
        {"GETMOD", classic([](int* f) { GETMOD(&one, "-", out_int, f); })},
        {"ENDFNM", classic([](int* f) { ENDFNM(&one, "-", out_int, f); })},
        {"CRATDF", classic([](int* f) { CRATDF(&one, "-", &one, &one, &l, out_int, f); })},
        {"CREATT", classic([](int* f) {
             CREATT(&p, &p, &value, out_int, &value, out_real, &value, out_int, &value, "", out_int, f);
         })},
        {"PK_BODY_ask_type", []() { return PK_BODY_ask_type(p, out_int); }},
        {"PK_BODY_ask_faces", []() { return PK_BODY_ask_faces(p, out_int, nullptr); }},
        {"PK_BODY_ask_edges", []() { return PK_BODY_ask_edges(p, out_int, nullptr); }},
        {"PK_BODY_ask_shells", []() { return PK_BODY_ask_shells(p, out_int, nullptr); }},
        {"PK_SHELL_ask_oriented_faces", []() { return PK_SHELL_ask_oriented_faces(p, out_int, nullptr, nullptr); }},
        {"PK_ASSEMBLY_ask_instances", []() { return PK_ASSEMBLY_ask_instances(p, out_int, nullptr); }},
        {"PK_INSTANCE_ask",
         []() {
             PK_INSTANCE_sf_t description;
             return PK_INSTANCE_ask(p, &description);
         }},
        {"PK_ATTDEF_find", []() { return PK_ATTDEF_find("-", out_int); }},
        {"PK_ATTDEF_ask_2",
         []() {
             static PK_ATTDEF_sf2_t description;
             return PK_ATTDEF_ask_2(p, &description);
         }},
        {"PK_ENTITY_ask_attribs", []() { return PK_ENTITY_ask_attribs(p, p, out_int, nullptr); }},
        {"PK_ATTRIB_ask_attdef", []() { return PK_ATTRIB_ask_attdef(p, out_int); }},
        {"PK_ATTRIB_ask_ints", []() { return PK_ATTRIB_ask_ints(p, 0, out_int, nullptr); }},
        {"PK_ATTRIB_ask_doubles", []() { return PK_ATTRIB_ask_doubles(p, 0, out_int, nullptr); }},
        // Checks, tolerances, properties, sewing and repairs.
        {"CHCKEN", classic([](int* f) {
             CHCKEN(&p, &value, out_int, out_int + 1, out_int + 2, out_int + 3, out_int + 4, f);
         })},
        {"MENDEN", classic([](int* f) { MENDEN(&p, &one, out_int, f); })},
        {"SETLEN", classic([](int* f) { SETLEN(&p, out_real, out_int, out_int + 1, f); })},
        {"OUTLEN", classic([](int* f) { OUTLEN(&p, out_real, f); })},
        {"MASSPR", classic([](int* f) {
             MASSPR(&l, &one, &one, out_real, out_int, out_int + 1, out_int + 2, out_int + 3, out_int + 4, f);
         })},
        {"SUBBYS", classic([](int* f) { SUBBYS(&p, &l, out_int, out_int + 1, f); })},
        {"OFFABY", classic([](int* f) {
             OFFABY(&p, out_real, &one, &value, &value, &value, out_real, &value, out_int, f);
         })},
        {"MERGEN", classic([](int* f) { MERGEN(&p, f); })},
        {"SIMPEN", classic([](int* f) { SIMPEN(&p, &one, out_int, f); })},
        {"SPLTEN", classic([](int* f) { SPLTEN(&p, &one, f); })},
        {"PK_BODY_check", []() { return PK_BODY_check(p, nullptr, out_int, nullptr); }},
        {"PK_TOPOL_eval_mass_props",
         []() {
             // The results share out_real: starting at 0, 1, 2, 5 and 14 they have room for 1, 1,
             // 3 and 9 doubles, and the last one has the two that remain of 16.
             return PK_TOPOL_eval_mass_props(1, &p, 0.99, nullptr, out_real, out_real + 1, out_real + 2, out_real + 5,
                                             out_real + 14);
         }},
        {"PK_TOPOL_find_box", []() { return PK_TOPOL_find_box(p, nullptr); }},
        {"PK_TOPOL_track_r_f", []() { return PK_TOPOL_track_r_f(nullptr); }},
        {"PK_EDGE_repair", []() { return PK_EDGE_repair(1, &p, nullptr, nullptr); }},
        {"PK_FACE_repair", []() { return PK_FACE_repair(p, nullptr, nullptr); }},
        {"PK_BODY_repair_shells", []() { return PK_BODY_repair_shells(p, nullptr, out_int, nullptr); }},
        {"PK_BODY_sew_bodies",
         []() {
             return PK_BODY_sew_bodies(1, &p, 1e-6, nullptr, out_int, nullptr, out_int + 1, nullptr, out_int + 2,
                                       nullptr);
         }},
    };
}

// An armed call answers with the given code and does nothing else; PK calls
// hand it to the error handler; disarmed, the call works again.
TEST_F(PkTest, FailureHookMakesEveryNamedCallFailWithItsCode) {
    int list = 0;
    ASSERT_EQ(crlist(KI_class_tag_list, &list), KI_no_errors);
    int point = 0;
    ASSERT_EQ(crcapo(0, 0, 0, &point), KI_no_errors);
    PK_ERROR_frustrum_t callbacks = {record_error};
    // The table itself contains PK_ERROR_register_callbacks, which really registers a handler when
    // it runs disarmed. It passes record_error too, so the PK entries after it are still recorded.
    ASSERT_EQ(PK_ERROR_register_callbacks(callbacks), KI_no_errors);
    for (const EntryPoint& entry : entry_points(list, point)) {
        // The disarmed call at the end of the previous round may have reported an error of its
        // own, and the comparison below expects exactly one report.
        handler_calls.clear();
        pk_layer_fail_call(entry.name, 4242);
        // Counted just before the armed call, so that an entity made by a call such as CRCAPO, or
        // removed by DELENT, would show as a difference.
        const long entities = pk_layer_live_entities();
        EXPECT_EQ(entry.call(), 4242) << entry.name;
        EXPECT_EQ(pk_layer_live_entities(), entities) << entry.name;
        if (std::strncmp(entry.name, "PK_", 3) == 0) {
            EXPECT_EQ(handler_calls, std::vector<std::string>{std::string(entry.name) + " 4242"});
        }
        pk_layer_fail_call(entry.name, 0);
        // Only the absence of the armed code is checked, because many entries get an entity of a
        // class they do not accept and fail for that reason.
        EXPECT_NE(entry.call(), 4242) << entry.name;
    }
    // The hook leaves the marks alone: ROLSMK armed made none.
    pk_layer_fail_call("ROLSMK", KI_no_mark);
    int mark = 0;
    EXPECT_EQ(rolsmk(&mark), KI_no_mark);
    EXPECT_EQ(PK_ERROR_register_callbacks(PK_ERROR_frustrum_t{nullptr}), KI_no_errors);
}

// An exception inside any call becomes a code: an Open CASCADE failure the
// call's failure code, anything else KI_internal_failure.
TEST_F(PkTest, ExceptionInsideEveryCallBecomesACode) {
    int list = 0;
    ASSERT_EQ(crlist(KI_class_tag_list, &list), KI_no_errors);
    int point = 0;
    ASSERT_EQ(crcapo(0, 0, 0, &point), KI_no_errors);
    for (const EntryPoint& entry : entry_points(list, point)) {
        // Kind 1 throws an Open CASCADE exception, kind 2 some other one, and 0 disarms. Setting a
        // new kind replaces the one before, so there is no need to disarm between the two.
        pk_layer_throw_in_call(entry.name, 1);
        EXPECT_EQ(entry.call(), KI_invalid_geometry) << entry.name;
        pk_layer_throw_in_call(entry.name, 2);
        EXPECT_EQ(entry.call(), KI_internal_failure) << entry.name;
        pk_layer_throw_in_call(entry.name, 0);
    }
    // No entry ran disarmed in this test, so the list must have survived: DELENT was called on it
    // twice, and both times the exception had to come before the deletion.
    EXPECT_EQ(class_of(list), KI_class_tag_list);
}

TEST_F(PkTest, ErrorHandlerIsReadSetAndPutBack) {
    // Filled with a handler beforehand, so that the null found afterwards must have been written
    // by the call and is not just a leftover initial value.
    PK_ERROR_frustrum_t current = {record_error};
    ASSERT_EQ(PK_ERROR_ask_callbacks(&current), KI_no_errors);
    EXPECT_EQ(current.handler_fn, nullptr);
    PK_ERROR_frustrum_t mine = {record_error};
    ASSERT_EQ(PK_ERROR_register_callbacks(mine), KI_no_errors);
    ASSERT_EQ(PK_ERROR_ask_callbacks(&current), KI_no_errors);
    EXPECT_EQ(current.handler_fn, record_error);

    handler_calls.clear();
    // No mark exists in this session, so 7 names none. The handler gets the numeric value of the
    // returned code, which is the 9017 expected below.
    EXPECT_EQ(PK_MARK_goto(7), KI_expired_mark);
    EXPECT_EQ(rolblm(), KI_no_mark);  // a classic failure is not handed over
    EXPECT_EQ(PK_ERROR_ask_callbacks(nullptr), KI_null_argument);
    EXPECT_EQ(handler_calls,
              (std::vector<std::string>{"PK_MARK_goto 9017", "PK_ERROR_ask_callbacks 9010"}));

    ASSERT_EQ(PK_ERROR_register_callbacks(PK_ERROR_frustrum_t{nullptr}), KI_no_errors);
    handler_calls.clear();
    // The same failure as before: the returned code does not depend on a handler being registered,
    // only the report does.
    EXPECT_EQ(PK_MARK_goto(7), KI_expired_mark);
    EXPECT_TRUE(handler_calls.empty());
}

TEST_F(PkTest, BehaviourIsSetReportedAndNotRolledBack) {
    int previous = -1;
    EXPECT_EQ(PK_SESSION_set_behaviour(25841, &previous), KI_no_errors);
    EXPECT_EQ(previous, 0);
    int mark = 0;
    // The mark is taken while the behaviour is 25841. If the rollback restored it, the last call
    // would report 25841 as the previous value instead of 30000.
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    EXPECT_EQ(PK_SESSION_set_behaviour(-1, &previous), KI_bad_token);
    // A null pointer is accepted for callers that do not want the previous value.
    EXPECT_EQ(PK_SESSION_set_behaviour(30000, nullptr), KI_no_errors);
    ASSERT_EQ(rolblm(), KI_no_errors);
    EXPECT_EQ(PK_SESSION_set_behaviour(0, &previous), KI_no_errors);
    EXPECT_EQ(previous, 30000);
}

// KABORT only raises a flag, without a session; the layer's progress
// indicator reports it to an algorithm until the next call starts.
TEST_F(PkTest, AbortRequestReachesTheProgressIndicatorUntilTheNextCall) {
    // Stopped first, so that a session started by KABORT would be noticed by the check that none
    // is running.
    pk_layer_stop();
    int how = 2;
    int ifail = -1;
    KABORT(&how, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    EXPECT_EQ(pk_layer_is_running(), 0);
    EXPECT_TRUE(pk_layer::progress_break_requested());

    int list = 0;
    EXPECT_EQ(crlist(KI_class_integer_list, &list), KI_no_errors);
    EXPECT_FALSE(pk_layer::progress_break_requested());

    // A null ifail is allowed, and the request is still raised.
    KABORT(&how, nullptr);
    EXPECT_TRUE(pk_layer::progress_break_requested());
    EXPECT_EQ(delent(list), KI_no_errors);
    EXPECT_FALSE(pk_layer::progress_break_requested());

    // delent has just lowered the flag, so finding it down after the armed call shows that KABORT
    // returned 77 without raising it.
    pk_layer_fail_call("KABORT", 77);
    KABORT(&how, &ifail);
    EXPECT_EQ(ifail, 77);
    EXPECT_FALSE(pk_layer::progress_break_requested());
}

TEST_F(PkTest, MemoryBlocksAreCountedAndOnlyOursAreFreed) {
    void* block = pk_layer::allocate_block(64);
    // A block of size 0 is a block like the others: it is counted and has to be freed. The counts
    // here are absolute, so the test relies on no blocks being live when it starts.
    void* empty = pk_layer::allocate_block(0);
    EXPECT_EQ(pk_layer_live_blocks(), 2);
    // Blocks outlive the session.
    ASSERT_EQ(pk_layer_reset(), KI_no_errors);
    EXPECT_EQ(PK_MEMORY_free(block), KI_no_errors);
    // No block is allocated between the two calls, so the address cannot have been given out again
    // and the second free must be refused.
    EXPECT_EQ(PK_MEMORY_free(block), KI_unknown_block);
    EXPECT_EQ(PK_MEMORY_free(empty), KI_no_errors);
    EXPECT_EQ(PK_MEMORY_free(nullptr), KI_no_errors);
    int local = 0;
    EXPECT_EQ(PK_MEMORY_free(&local), KI_unknown_block);
    void* foreign = std::malloc(8);
    // A refused block still belongs to the caller. Were it released here, the std::free below
    // would free it a second time.
    EXPECT_EQ(PK_MEMORY_free(foreign), KI_unknown_block);
    std::free(foreign);
    EXPECT_EQ(pk_layer_live_blocks(), 0);
}

// No signal handler installed or changed, no floating-point trap enabled,
// rounding untouched: by a session's start, its calls and an Open CASCADE
// exception caught inside one.
TEST_F(PkTest, LayerLeavesSignalHandlersAndFloatingPointModesAlone) {
    // With no session running when the state is read, the first call below has to start one, which
    // puts the start between the two readings.
    pk_layer_stop();
    // The checks near the end pick SIGINT and SIGILL by their positions, 2 and 3, so new signals
    // belong after them.
    const int signals[] = {SIGSEGV, SIGFPE, SIGINT, SIGILL, SIGBUS, SIGABRT, SIGTERM};
    struct sigaction before[sizeof signals / sizeof signals[0]];
    // With a null new action, sigaction only reads the current one and changes nothing.
    for (std::size_t i = 0; i < sizeof signals / sizeof signals[0]; ++i) sigaction(signals[i], nullptr, &before[i]);
    const int traps = fegetexcept();
    const int rounding = fegetround();

    int point = 0;
    EXPECT_EQ(crcapo(1, 2, 3, &point), KI_no_errors);
    pk_layer_throw_in_call("OUTPOI", 1);
    double position[3];
    EXPECT_EQ(outpoi(point, position), KI_invalid_geometry);
    pk_layer_throw_in_call("OUTPOI", 0);
    // Ends the session as well, so that the comparison covers its shutdown and not only its start
    // and calls.
    EXPECT_EQ(pk_layer_reset(), KI_no_errors);

    for (std::size_t i = 0; i < sizeof signals / sizeof signals[0]; ++i) {
        struct sigaction after;
        sigaction(signals[i], nullptr, &after);
        EXPECT_EQ(reinterpret_cast<void*>(after.sa_handler), reinterpret_cast<void*>(before[i].sa_handler))
            << "signal " << signals[i];
        EXPECT_EQ(after.sa_flags, before[i].sa_flags) << "signal " << signals[i];
    }
    // Neither the tests nor the sanitizers handle these two: still the default.
    EXPECT_EQ(reinterpret_cast<void*>(before[2].sa_handler), reinterpret_cast<void*>(SIG_DFL));
    EXPECT_EQ(reinterpret_cast<void*>(before[3].sa_handler), reinterpret_cast<void*>(SIG_DFL));
    EXPECT_EQ(fegetexcept(), traps);
    // Equality alone would also hold if a trap had been enabled before this test began, so the
    // earlier reading itself must be empty.
    EXPECT_EQ(traps, 0);
    EXPECT_EQ(fegetround(), rounding);
}
