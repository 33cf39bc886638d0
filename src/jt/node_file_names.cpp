// JT file names of nodes (see node_file_names.h).
#include "jt/node_file_names.h"

#include <cstdlib>
#include <string>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "jt/export_driver.h"
#include "jt/external_detail_naming.h"
#include "jt/name_sanitizer.h"
#include "jt/node_names.h"
#include "jt/output_naming.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// Directory of tessellated part files.
std::string tess_path() {
    // Read from the environment at each call; without the variable, names are built relative to
    // the current directory.
    const char* path = std::getenv("EAI_TESS_PATH");
    return path ? path : ".";
}

void report_non_utf8_name(const JtkHierarchy* node) {
    if (node && !node->name().isUTF8Encoded()) log_info("Name of part is NOT UTF8 encoded \n");
}

// Sets the node's JT file name; a name the toolkit refuses is reported.
bool set_file_name(JtkHierarchy* node, const std::string& file_name) {
    // The toolkit's answer decides the result, so callers can tell a name that was taken from one
    // that was only tried.
    if (node->setFilename(JtkString(file_name.c_str()))) return true;
    log_warn("JT file name [%s] of node [%s] refused by the JT toolkit\n", file_name.c_str(), node->name().c_str());
    return false;
}

// The file-attribute rows of a detail, in order, the last match winning:
// EXT_REF_PART, REFASSYNAME, MPARTNAME (unless a REFASSYNAME came before)
// and, with use_tag, TAG. True when a row named the node.
bool name_from_attribute_rows(gco_block* block, int detail_id, JtkHierarchy* node, bool use_tag) {
    const std::string tess = tess_path();
    bool reference_seen = false;
    bool named = false;
    for (const AttributeText& row : attribute_text_rows(block, detail_id)) {
        std::string file_name;
        if (row.name == "EXT_REF_PART") {
            // The row's text may itself hold a directory, so it is joined to the tessellation path
            // before splitting; the base then gets ".jt" as its ending.
            const PathParts parts = split_path_parts(tess + "/" + row.text);
            file_name = parts.directory + "/" + parts.base + ".jt";
        } else if (row.name == "REFASSYNAME") {
            // Set even if the toolkit refuses the name below. From here on MPARTNAME rows are
            // skipped, while an MPARTNAME row that came earlier is overridden by this one.
            reference_seen = true;
            file_name = split_path_parts(row.text).base + ".jt";
        } else if ((row.name == "MPARTNAME" && !reference_seen) || (use_tag && row.name == "TAG")) {
            // The text is used whole, without splitting: "bolt" with the default path gives
            // "./bolt.jt".
            file_name = tess + "/" + row.text + ".jt";
        } else {
            continue;
        }
        // Each matching row is sent to the toolkit at once, which is how the last match wins. A
        // later refusal does not clear named.
        if (set_file_name(node, file_name)) named = true;
    }
    return named;
}

// The hybrid JT reference rule of setJtFilename.
void hybrid_file_name(gco_block* block, int detail_id, JtkUnitHierarchy* part, JtkPartTable* hybrid_table,
                      const std::string& part_name) {
    log_debug("  Checking for Hybrid JT Files\n");
    std::string reference;
    bool have_reference = false;
    bool jt_reference = false;
    // Collects the reference and its type in whichever order the rows come. The scan ends once
    // both are known, or at a type other than "jt".
    for (const AttributeText& row : attribute_text_rows(block, detail_id)) {
        if (row.name == "REFASSYNAME") {
            reference = row.text;
            have_reference = true;
            log_debug("    Found REFASSYNAME - %s\n", reference.c_str());
        } else if (row.name == "REFASSYTYPE") {
            if (row.text != "jt") break;
            jt_reference = true;
            log_debug("    Found REFASSYTYPE - JT\n");
        }
        if (have_reference && jt_reference) break;
    }
    // Without a reference the node keeps its name and file name, and is not added to the hybrid
    // table.
    if (!have_reference) {
        log_error("Expected REFASSYNAME in GCO ID [%d]\n", detail_id);
        return;
    }
    const PathParts parts = split_path_parts(reference);
    // edn stays null when no external naming was asked for, and each later use is guarded by that
    // or by a non-empty mapped, which only edn can fill.
    ExternalDetailNaming* edn =
        run_options.ext_detail_naming ? ExternalDetailNaming::instance(run_options.ext_detail_naming) : nullptr;
    std::string mapped;
    if (edn) {
        const char* found = parts.has_extension
                                ? edn_lookup_with_extension_quiet(edn, parts.base.c_str(), parts.extension.c_str())
                                : edn->lookupQuiet(parts.base.c_str());
        if (found) mapped = found;
    }
    // The node name comes from the mapping if there is one, else from the reference's base name
    // for a JT reference; in the remaining case the node keeps its own name.
    if (!mapped.empty()) {
        log_debug("    setName       - [%s]  %s (Renamed)\n", mapped.c_str(), jt_reference ? "JT Ref :" : "");
        part->setName(JtkString(mapped.c_str()));
    } else if (jt_reference) {
        part->setName(JtkString(parts.base.c_str()));
    }
    bool named = false;
    if (!mapped.empty() && !jt_reference) {
        // Changes only the text used for the file name; the node was already given the mapped name
        // as it stood.
        if (jt_name_sanitize && sanitize_name(mapped)) log_debug("    setName       - [%s]  (Sanitized)\n", mapped.c_str());
        const char* custom = edn->makeFileName(mapped.c_str(), 0);
        if (custom) {
            const std::string file_name = custom;
            set_file_name(part, file_name);
            log_debug("    setJtFilename - [%s]  (Renamed)\n", file_name.c_str());
            named = true;
        }
    }
    // Reached for JT references, for unmapped names and when no custom name came back. A mapped JT
    // reference therefore has a renamed node but a file name made from the original base. Without
    // a custom name the reference is used unchanged, with its directory and extension.
    if (!named) {
        const char* custom = edn ? edn->makeFileName(parts.base.c_str(), 0) : nullptr;
        const std::string file_name = custom ? std::string(custom) : reference;
        set_file_name(part, file_name);
        log_debug("    setJtFilename - [%s] (JT Node)\n", file_name.c_str());
    }
    // Only JT references enter the table. The logged part_name is the one the node had on entry,
    // before any setName above.
    if (jt_reference) {
        log_debug("    Add to Hybrid Table - [%s]\n", part_name.c_str());
        if (hybrid_table) hybrid_table->addPart(part);
    }
}

}  // namespace

int set_script_part_file_name(const char* node_name, JtkUnitHierarchy* part) {
    const std::string output_base = split_path_parts(output_jt_path).base;
    PutPartScript* script = PutPartScript::instance(0);
    // 0 means that no script name applies, and setJtFilename then goes on to the attribute rows.
    if (!script || !script->isInitialisedOK() || !part) return 0;
    if (!node_name || !*node_name) {
        log_error("Assembly nodes JT part reference name unknown !\n");
        ++error_counter;
        return 0;
    }
    std::string name = node_name;
    if (name.size() >= static_cast<size_t>(KW_SCRIPT_NODE_NAME_LIMIT)) {
        log_error("Assembly nodes JT part name too long ! [%s]\n", node_name);
        ++error_counter;
        return 0;
    }
    sanitize_name(name);
    const bool per_part = script->isPerPart() && !run_options.plmxml_only && !run_options.write_stepbom;
    // For output base "car" and node "wheel", a per-part script gives "./car/wheel.jt"; otherwise,
    // or with PLMXML-only or STEP BOM output, it is "./wheel.jt".
    const std::string file_name = per_part ? "./" + output_base + "/" + name + ".jt" : "./" + name + ".jt";
    if (part->setFilename(JtkString(file_name.c_str())))
        log_info("Assembly nodes JT part reference name [%s]\n", file_name.c_str());
    else
        log_warn("Assembly nodes JT part reference name [%s] NOT SET \n", file_name.c_str());
    // Also returned when the toolkit refused the name, so the caller does not try the attribute
    // rows after a warning here.
    return 1;
}

int setJtFilename(gco_block* block, int detail_id, const char* node_name, JtkUnitHierarchy* part,
                  JtkPartTable* hybrid_table) {
    if (!block || !part) return 0;
    // Copied now because the hybrid rule may rename the node.
    const std::string part_name = part->name().str();
    report_non_utf8_name(part);
    if (run_options.struct_read) {
        // The sources are tried in order: the script, the attribute rows with TAG included, then
        // node_name. struct_read also takes precedence over hybrid_jt, whose rule is not run when
        // both are on.
        if (set_script_part_file_name(node_name, part) == 1) return 0;
        if (!name_from_attribute_rows(block, detail_id, part, true)) {
            const std::string fallback = node_name ? node_name : "";
            log_error("default part name to [%s]\n", fallback.c_str());
            // The fallback is used exactly as passed, with no directory or extension added.
            if (!fallback.empty()) set_file_name(part, fallback);
        }
    } else if (run_options.hybrid_jt) {
        hybrid_file_name(block, detail_id, part, hybrid_table, part_name);
    }
    return 0;
}

int set_node_jt_file_name(JtkHierarchy* node, const char*, const char* base_name, const char* node_name,
                          JtkConfig* config, JtkCADExporter* exporter) {
    if (!config || !exporter || !node) return 0;
    std::string base = base_name ? base_name : "";
    std::string name = node_name ? node_name : "";
    // Base and name are sanitised separately, before they are joined, so the "/" between them and
    // the ".jt" ending never pass through the sanitiser.
    if (exporter->isOptionSelected(45)) {
        sanitize_name(base);
        sanitize_name(name);
    }
    int structure = 0;
    exporter->getSetting(JtkSTRUCTURE, structure);
    // With base "car" and name "wheel", per-part structure gives "car/wheel.jt" and full shatter
    // gives "wheel.jt"; with other structures the node's file name is left as it is.
    if (structure == JtkPER_PART)
        set_file_name(node, base + "/" + name + ".jt");
    else if (structure == JtkFULL_SHATTER)
        set_file_name(node, name + ".jt");
    return 0;
}

int set_file_name_from_attributes(gco_block* block, int detail_id, JtkHierarchy* node) {
    if (!block || !node) return 0;
    report_non_utf8_name(node);
    // TAG rows are ignored here, unlike in setJtFilename. The result is dropped, so a caller gets
    // 0 whether or not a row named the node.
    name_from_attribute_rows(block, detail_id, node, false);
    return 0;
}
