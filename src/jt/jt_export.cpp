// The JT export call and its fault report (see the header).
#include "jt/jt_export.h"

#include <cstdio>
#include <string>

#include "base/message_log.h"
#include "base/output_footer.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "jt/geometry_writers.h"
#include "jt/jt_exporter_setup.h"
#include "parasolid/ps_signals.h"
#include "platform/jtk/jtk_entity_factory.h"

// Hands a finished JT tree to the toolkit and turns what comes back into log lines, console errors
// and the run's write status. export_jt_tree installs the part callback when an option needs it,
// exports the tree or its single part, and then walks the fault list. The callback decides part by
// part from the run options and this table, so both must be set before the export starts. In
// write_status a negative value marks a failed export or tessellation, while a value from 0 up
// counts failures.
JtkPartTable* jt_export_part_table = nullptr;

namespace {

// Both codes are negative so that the "write_status >= 0" tests before each increment leave them
// as they are.
constexpr int kWriteStatusExportFailed = -999;
constexpr int kWriteStatusNoTessellation = -998;

void say(const char* text) {
    screen_print("%s", text);
    log_continue("%s", text);
}

// A null pointer must not reach a %s conversion, so a missing text is logged as the word NULL.
const char* text_or_null(const JtkString* text) { return text ? text->c_str() : "NULL"; }

// The body a fault says could not be tessellated at all ("XT body N could
// not be tessellated", of geometry severity); 0 for any other fault.
int untessellated_body(const JtkFault& fault) {
    if (fault.getCode() != JtkFAULT_TESSELLATION_FAILED || fault.getSeverity() != JtkFAULT_GEOMETRY) return 0;
    const JtkString* message = fault.getMessage();
    if (!message) return 0;
    // length stays 0 unless sscanf matches the whole pattern, because %n is stored only at its end
    // and is not counted in the return value. A message that differs after the number therefore
    // still returns 1.
    int body = 0, length = 0;
    if (std::sscanf(message->c_str(), "XT body %d could not be tessellated%n", &body, &length) != 1) return 0;
    // "XT body 12 could not be tessellated" sets length to 35, the end of the text, and gives 12.
    // With more text after it, or with length still 0, the character there is not the terminator
    // and the result is 0.
    return message->c_str()[length] == '\0' && body > 0 ? body : 0;
}

// Information faults about output the run did not ask for: that a JT
// version above 8.1 is written as 8.1 when no version was asked for (extended
// PMI raises the version by itself), and that a part's JT B-rep is left out
// when no JT B-rep was asked for (the default B-rep wireframe makes one).
bool fault_unasked(const JtkFault& fault) {
    // Faults of any other severity are always logged.
    if (fault.getSeverity() != JtkFAULT_INFO) return false;
    if (fault.getCode() == JtkFAULT_VERSION_WRITTEN_AS_81) return !jt_version_asked;
    const JtkString* message = fault.getMessage();
    // Only the first 17 characters, the length of the quoted phrase, are compared, so the rest of
    // the message may vary.
    if (fault.getCode() == JtkFAULT_SHAPE_NOT_WRITTEN && message &&
        std::string(message->c_str()).compare(0, 17, "JT B-rep left out") == 0)
        return run_options.jt_brep == 2;
    return false;
}

}  // namespace

void export_jt_tree(JtkCADExporter* exporter, JtkConfig* config, JtkHierarchy* root) {
    (void)config;
    if (!exporter) return;
    // Any value other than 1 and 2 leads to the message for parts and assembly, and 3 is the
    // starting value.
    int what = 3;
    exporter->getSetting(JtkWHAT_TO_WRITE, what);
    if (what == 1)
        say("Translation Complete...\n      Exporting Assembly to JT Files\n\n");
    else if (what == 2)
        say("Translation Complete...\n      Exporting Parts to JT Files\n\n");
    else
        say("Translation Complete...\n      Exporting Parts and Assembly to JT Files\n\n");

    // no_empty_parts is stored 0 when the option is given.
    if (run_options.hybrid_jt || run_options.no_empty_parts == 0)
        exporter->setPartExportPreCallback(part_export_pre_callback);

    JtkEntityList* faults = nullptr;
    int result;
    // Has to be read before the export: only the difference from the later count shows that an
    // interrupt came during this write and not earlier in the run.
    const int interrupts_before = ps_interrupts_caught();
    if (run_options.part_root) {
        // part_root takes effect only for a root with exactly one child that is a part; otherwise
        // the whole tree is exported and the log says that the option was ignored.
        JtkHierarchy* only = (root && root->numChildren() == 1) ? root->getChild(0) : nullptr;
        if (only && only->isOfType(JtkPART)) {
            // The root itself is not exported on this path, so its file name has to be passed to
            // the part.
            only->setFilename(root->filename());
            result = exporter->exportJt(only, faults);
            log_info("Exported JT as a PART\n");
        } else {
            log_info("Exported JT as a ASSY - 'part_root' ignored\n");
            result = exporter->exportJt(root, faults);
        }
    } else {
        result = exporter->exportJt(root, faults);
    }

    // An interrupt during the write stopped the kernel operation under way:
    // a body whose tessellation it stopped is missing from the file, and its
    // solid fails.
    const bool interrupted = ps_interrupts_caught() != interrupts_before;
    // The toolkit answers 1 for success, so 0 is a failure here.
    if (result != 1) {
        write_status = kWriteStatusExportFailed;
        report_failed_export(faults);
    }
    // The list is walked after a successful export too, since it can hold information faults and
    // single bodies that failed.
    const int count = faults ? faults->numEntities() : 0;
    for (int i = 0; i < count; ++i) {
        JtkEntity* entity = faults->getEntity(i);
        if (!entity || !entity->isOfType(JtkFAULT)) continue;
        const JtkFault* fault = static_cast<const JtkFault*>(entity);
        // Only the log line is held back for such a fault; the status handling below still sees
        // it.
        if (!fault_unasked(*fault))
            log_info("Fault Code %d (%s) context (%s)\n", fault->getCode(), text_or_null(fault->getMessage()),
                     text_or_null(fault->getContextString()));
        // Without an interrupt this stays 0, and an untessellated body is then treated like any
        // other geometry fault.
        const int body = interrupted ? untessellated_body(*fault) : 0;
        if (body != 0) {
            // A negative answer means that no solid was found for the body, so the message names
            // the body instead.
            const int solid = fail_solid_of_body(body);
            if (solid >= 0) {
                log_error_progress_only("Solid GCO Id %d not written: the JT write was interrupted while it was tessellated\n", solid);
                screen_error("ERROR : Solid GCO Id %d not written: the JT write was interrupted while it was tessellated\n", solid);
            } else {
                log_error_progress_only("XT body %d not written: the JT write was interrupted while it was tessellated\n", body);
                screen_error("ERROR : XT body %d not written: the JT write was interrupted while it was tessellated\n", body);
            }
            if (write_status >= 0) ++write_status;
            // Skips the test below, so a body lost to an interrupt adds one to the count and does
            // not mark the whole tessellation as failed, even when it is the first fault.
            continue;
        }
        // Only the first entry of the list is judged here. If the export also failed, -998
        // replaces the -999 set above.
        if (i == 0 && fault->getSeverity() == JtkFAULT_GEOMETRY) {
            write_status = kWriteStatusNoTessellation;
            screen_error("ERROR : JT Exporter failed to produce tessellation\n");
            log_error_progress_only("ERROR : JT Exporter failed to produce tessellation\n");
        }
    }
    std::fflush(stdout);
    if (FILE* progress = get_progress_stream()) std::fflush(progress);
}

// The exporter must not be null, as it is used without a test. Unlike export_jt_tree, a failure
// here adds one to the counts and does not set -999, so a run that exports several nodes can go on
// and total its failures.
void export_node_counting_failure(JtkCADExporter* exporter, JtkHierarchy* node) {
    JtkEntityList* faults = nullptr;
    if (exporter->exportJt(node, faults) != 1) {
        ++error_counter;
        if (write_status >= 0) ++write_status;
        report_failed_export(faults);
    }
    std::fflush(stdout);
    if (FILE* progress = get_progress_stream()) std::fflush(progress);
}

void report_failed_export(JtkEntityList* faults) {
    const JtkFault* reason = nullptr;
    const int count = faults ? faults->numEntities() : 0;
    for (int i = 0; i < count; ++i) {
        JtkEntity* entity = faults->getEntity(i);
        if (!entity || !entity->isOfType(JtkFAULT)) continue;
        const JtkFault* fault = static_cast<const JtkFault*>(entity);
        // The first fault is kept until one of severity error turns up, and that one is then never
        // replaced. For the order information, error A, error B the reason is A.
        if (!reason || (fault->getSeverity() == JtkFAULT_ERROR && reason->getSeverity() != JtkFAULT_ERROR))
            reason = fault;
    }
    std::string text;
    // Without a fault or a message the text stays empty and the report ends after "failed".
    if (reason && reason->getMessage()) {
        text = " : " + reason->getMessage()->str();
        if (reason->getContextString()) text += " (" + reason->getContextString()->str() + ")";
    }
    screen_error("Error : JT Exporter failed%s\n", text.c_str());
    log_error_progress_only("JT Exporter failed%s\n", text.c_str());
}

void report_no_export() { say("Translation Complete...\n      No export required\n"); }

int part_export_pre_callback(JtkCADExporter* exporter, JtkPart* part, int ordinal, int reserved) {
    (void)exporter;
    (void)ordinal;
    (void)reserved;
    if (!part) return JtkSKIP_PART;
    const std::string name = part->name().str();
    if (!JtkString::isUTF8Encoded(name.c_str())) log_info("Name of part is NOT UTF8 encoded \n");
    log_debug("PRE CALLBACK CALLED FOR [%s]\n", name.c_str());
    int response = JtkWRITE_PART;
    // Tested before the check for empty parts, so an external reference is skipped whatever it
    // contains.
    if (run_options.hybrid_jt && jt_export_part_table && jt_export_part_table->findPart(part->name())) {
        log_debug("PRE CALLBACK Process as External Ref (Skip) [%s]\n", name.c_str());
        response = JtkSKIP_PART;
    }
    // A non-zero no_empty_parts means that the option was not given, so the contents are not
    // examined.
    if (response == JtkSKIP_PART || run_options.no_empty_parts != 0) return response;

    // Kernel bodies are the part's exact geometry in the default B-rep mode,
    // with no JT B-rep beside them: the writer tessellates them.
    if (part->numXTBodies() > 0) {
        log_debug("JT PART XT BODIES       %d\n", part->numXTBodies());
        return JtkWRITE_PART;
    }
    JtkBrep* brep = part->getBrep();
    if (!brep) {
        log_debug("omit empty part %s\n", name.c_str());
        return JtkSKIP_PART;
    }
    // A single non-zero count is enough to keep the part: one that holds nothing but wires is
    // still written.
    const int counts[7] = {part->numShapes(),
                           brep->numEntities(JtkPOLYGONSET),
                           brep->numEntities(JtkLINESTRIPSET),
                           brep->numEntities(JtkPOINTSET),
                           brep->numEntities(JtkFACE),
                           brep->numEntities(JtkREGION),
                           brep->numEntities(JtkWIRE)};
    log_debug("JT PART POLY SHAPES     %d\n", counts[0]);
    log_debug("JT PART JtkPOLYGONSET   %d\n", counts[1]);
    log_debug("JT PART JtkLINESTRIPSET %d\n", counts[2]);
    log_debug("JT PART JtkPOINTSET     %d\n", counts[3]);
    log_debug("JT PART JtkFACE         %d\n", counts[4]);
    log_debug("JT PART JtkREGION       %d\n", counts[5]);
    log_debug("JT PART JtkWIRE         %d\n", counts[6]);
    for (int c : counts)
        if (c != 0) return JtkWRITE_PART;
    log_debug("omit empty part %s\n", name.c_str());
    return JtkSKIP_PART;
}

// With mode 2 and no failed face, a status of 3 gives FOOTER_OPEN_SOLIDS; one failed face turns it
// into FOOTER_INCOMPLETE. A negative status such as -998 is always incomplete. The mode and the
// face count play no part when the status is 0.
int jt_footer_status(int status, int xt_brep_mode, int failed_faces) {
    if (status > 0 && xt_brep_mode == 2 && failed_faces == 0) return FOOTER_OPEN_SOLIDS;
    if (status == 0) return FOOTER_CREATED;
    return FOOTER_INCOMPLETE;
}
