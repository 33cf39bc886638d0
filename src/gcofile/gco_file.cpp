// The GCO interchange file's entry: the file layout, the entity frame, the
// treatment of entity types without a record, and the end-of-write report.
#include "gcofile/gco_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "base/output_footer.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "base/string_utils.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/relations.h"
#include "gcofile/gco_records.h"

namespace {

// The drawing record's debug level: PUTGCODEBUG less 20000, rewritten by
// every write_gco_file call.
int drawing_debug_level = 0;

constexpr int kDebugLevelBase = 20000;

// A failed write sets the status, unless an earlier failure set it already.
void check(int result, int32_t* status) {
    if (result != 0 && *status == 0) *status = -1;
}

// The name of a type without a record, for the unsupported-entity message.
void unsupported_type_text(int type, char* text, size_t size) {
    if (type == 5)
        std::snprintf(text, size, "Design Instance");
    else if (type == 12)
        std::snprintf(text, size, "Complex");
    else
        std::snprintf(text, size, "type %d", type);
}

bool has_type_record(int type) {
    return (type >= 1 && type <= 4) || (type >= 6 && type <= 11) || (type >= 13 && type <= 16) ||
           (type >= 22 && type <= 42) || (type >= 44 && type <= 48);
}

// The value cell k of a row, or a zero cell when the row has none there: a
// row whose cells are fewer than its layout needs is written with zeros, not
// read beyond its array.
gco_attribute_value cell_of(const gco_attribute& row, int k) {
    gco_attribute_value cell;
    std::memset(&cell, 0, sizeof cell);
    if (row.values && k >= 0 && k < row.num_values) cell = row.values[k];
    return cell;
}

void put_bit_array_row(GcoWriteStream& s, const gco_attribute& row, int32_t* status) {
    const gco_attribute_value bits_cell = cell_of(row, 0);
    const int32_t bits = bits_cell.i;
    check(gco_put_int(s, bits), status);
    // (b + 8) / 8 bytes of the mask: the mask holds b / 8 + 1 bytes.
    const int64_t bytes = (static_cast<int64_t>(bits) + 8) / 8;
    const unsigned char* mask = cell_of(row, 1).mask;
    for (int64_t k = 0; k < bytes && *status == 0; ++k) {
        const signed char byte = mask ? static_cast<signed char>(mask[k]) : 0;
        check(gco_put_int(s, byte), status);
    }
}

void put_visibility_row(GcoWriteStream& s, const gco_attribute& row, int32_t* status) {
    for (int k = 0; k < 8 && *status == 0; ++k) {
        const gco_attribute_value cell = cell_of(row, k);
        if (k == 2 || k == 4)
            check(gco_put_double(s, cell.d), status);
        else
            check(gco_put_int(s, cell.i), status);
    }
}

void put_typed_values(GcoWriteStream& s, const gco_attribute& row, int32_t* status) {
    for (int k = 0; k < row.num_values && *status == 0; ++k) {
        const gco_attribute_value cell = cell_of(row, k);
        switch (row.value_type) {
        case 'c': check(gco_put_char(s, cell.c), status); break;
        case 's': check(gco_put_short(s, cell.s), status); break;
        case 'i': check(gco_put_int(s, cell.i), status); break;
        case 'f': check(gco_put_double(s, static_cast<double>(cell.f)), status); break;
        case 'd': check(gco_put_double(s, cell.d), status); break;
        case 't': check(gco_put_str(s, cell.t), status); break;
        default: return;  // no values of another type are stored
        }
    }
}

// The binary bytes of a row of fixed-size values (a key other than 1 and 2,
// a value type other than 't') in one go, when the buffer has room for them:
// the same values as put_attribute_row puts. False when it wrote nothing.
bool put_binary_value_row(GcoWriteStream& s, const gco_attribute& row) {
    if (row.key == 1 || row.key == 2 || row.value_type == 't') return false;
    const size_t name_length = strnlen(row.name, sizeof row.name - 1);
    const size_t values = row.num_values > 0 ? static_cast<size_t>(row.num_values) : 0;
    unsigned char* at = gco_binary_reserve(s, 14 + name_length + 8 * values);
    if (at == nullptr) return false;
    at = gco_at_char(at, row.kind);
    at = gco_at_int(at, row.key);
    at = gco_at_str(at, row.name, name_length);
    at = gco_at_char(at, row.value_type);
    at = gco_at_int(at, row.num_values);
    for (size_t k = 0; k < values; ++k) {
        const gco_attribute_value cell = cell_of(row, static_cast<int>(k));
        switch (row.value_type) {
        case 'c': at = gco_at_char(at, cell.c); break;
        case 's': at = gco_at_int(at, cell.s); break;
        case 'i': at = gco_at_int(at, cell.i); break;
        case 'f': at = gco_at_double(at, static_cast<double>(cell.f)); break;
        case 'd': at = gco_at_double(at, cell.d); break;
        default: k = values; break;  // no values of another type are stored
        }
    }
    gco_binary_commit(s, at);
    return true;
}

void put_attribute_row(GcoWriteStream& s, const gco_attribute& row, int32_t* status) {
    if (*status == 0 && put_binary_value_row(s, row)) return;
    // The name buffer may have lost its terminator; at most 79 characters.
    char name[GCO_ATTRIBUTE_NAME_SIZE];
    std::memcpy(name, row.name, sizeof name);
    name[sizeof name - 1] = '\0';
    check(gco_put_char(s, row.kind), status);
    check(gco_put_int(s, row.key), status);
    check(gco_put_str(s, name), status);
    check(gco_put_char(s, row.value_type), status);
    check(gco_put_short(s, row.num_values), status);
    if (*status != 0) return;
    if (row.key == 1)
        put_bit_array_row(s, row, status);
    else if (row.key == 2)
        put_visibility_row(s, row, status);
    else
        put_typed_values(s, row, status);
}

void print_write_errors_block() {
    FILE* err = console_stream(KW_CONSOLE_ERROR);
    std::fputs(" \n  Write errors found - see progress file\n \n", err);
    std::fflush(err);
}

// A line on standard error and logged as an error (in the progress file only,
// so that it is not shown twice).
void error_line(const char* text) {
    FILE* err = console_stream(KW_CONSOLE_ERROR);
    std::fprintf(err, "%s\n", text);
    std::fflush(err);
    log_error_progress_only("%s\n", text);
}

// A line of the viewer's box on standard error, and through the footer
// message function (with its own text where the two differ).
void box_line(const char* console_text, const char* footer_text) {
    FILE* err = console_stream(KW_CONSOLE_ERROR);
    std::fprintf(err, "%s\n", console_text);
    std::fflush(err);
    print_footer_message("%s\n", footer_text);
}

void set_drawing_debug_level() {
    const char* value = std::getenv("PUTGCODEBUG");
    // Read as atoi reads it, but held to the 32-bit range.
    const int level = value ? leading_integer(value) : 0;
    drawing_debug_level = 0;
    if (level > kDebugLevelBase) {
        screen_print("DEBUG put gco debug level %d\n", level);
        log_debug("DEBUG put gco debug level %d\n", level);
        drawing_debug_level = level - kDebugLevelBase;
    }
}

}  // namespace

int gco_drawing_debug_level() { return drawing_debug_level; }

int gco_check_supported(const gco_data* slots, int32_t i) {
    if (!slots || i < 0 || !slots[i].header) return 0;
    const int type = slots[i].header->entity_type;
    if (type == 0) return 0;
    if (has_type_record(type)) return 1;
    char text[32];
    unsupported_type_text(type, text, sizeof text);
    log_error("Unsupported entity id %d - %s\n", i, text);
    return 0;
}

void gco_end_line(GcoWriteStream& s, int32_t* status) {
    if (!status || *status != 0 || s.form != 1) return;
    check(gco_flush(s), status);
}

void gco_put_header(GcoWriteStream& s, const entity_header* header, int32_t* status) {
    if (!status || *status != 0) return;
    entity_header fallback{0, 0, 'm', 0, 'y', 'y', 'g'};
    const entity_header& h = header ? *header : fallback;
    if (unsigned char* at = gco_binary_reserve(s, 17)) {
        at = gco_at_int(at, GCO_HEADER_RECORD_VERSION);
        at = gco_at_char(at, static_cast<char>(h.entity_type));
        at = gco_at_int(at, h.layer_number);
        at = gco_at_char(at, h.realm);
        at = gco_at_int(at, h.realm_id);
        at = gco_at_char(at, h.status);
        at = gco_at_char(at, h.visible);
        at = gco_at_char(at, h.usage);
        gco_binary_commit(s, at);
        return;
    }
    check(gco_put_int(s, GCO_HEADER_RECORD_VERSION), status);
    check(gco_put_char(s, static_cast<char>(h.entity_type)), status);
    check(gco_put_int(s, h.layer_number), status);
    check(gco_put_char(s, h.realm), status);
    check(gco_put_int(s, h.realm_id), status);
    check(gco_put_char(s, h.status), status);
    check(gco_put_char(s, h.visible), status);
    check(gco_put_char(s, h.usage), status);
}

void gco_put_relations(GcoWriteStream& s, const gco_relations* relations, int32_t* status) {
    if (!status || *status != 0) return;
    check(gco_put_int(s, GCO_RELATIONS_RECORD_VERSION), status);
    if (!relations || relations->num_relations <= 0 || !relations->rows) {
        check(gco_put_int(s, 0), status);
        return;
    }
    const size_t rows = static_cast<size_t>(relations->num_relations);
    unsigned char* at = *status == 0 ? gco_binary_reserve(s, 4 + 9 * rows) : nullptr;
    if (at != nullptr) {
        at = gco_at_int(at, relations->num_relations);
        for (size_t k = 0; k < rows; ++k) {
            const gco_relation& row = relations->rows[k];
            at = gco_at_char(at, row.rel_kind);
            at = gco_at_int(at, row.rel_value1);
            at = gco_at_int(at, row.rel_value2);
        }
        gco_binary_commit(s, at);
        return;
    }
    check(gco_put_short(s, relations->num_relations), status);
    for (int k = 0; k < relations->num_relations && *status == 0; ++k) {
        const gco_relation& row = relations->rows[k];
        check(gco_put_char(s, row.rel_kind), status);
        check(gco_put_int(s, row.rel_value1), status);
        check(gco_put_int(s, row.rel_value2), status);
    }
}

void gco_put_attributes(GcoWriteStream& s, const gco_attribute_list* attributes, int32_t* status) {
    if (!status || *status != 0) return;
    check(gco_put_int(s, GCO_ATTRIBUTES_RECORD_VERSION), status);
    if (!attributes || attributes->num_attributes <= 0 || !attributes->attributes) {
        check(gco_put_int(s, 0), status);
        return;
    }
    check(gco_put_short(s, attributes->num_attributes), status);
    for (int k = 0; k < attributes->num_attributes && *status == 0; ++k)
        put_attribute_row(s, attributes->attributes[k], status);
}

void gco_put_type_record(GcoWriteStream& s, int entity_type, const void* object, int32_t* status) {
    if (!status || *status != 0) return;
    switch (entity_type) {
    case GCO_POINT: gco_put_point(s, static_cast<const gco_point*>(object), status); break;
    case GCO_CONIC: gco_put_conic(s, static_cast<const gco_conic*>(object), status); break;
    case GCO_STRING: gco_put_string(s, static_cast<const gco_string*>(object), status); break;
    case GCO_TEXT: gco_put_text(s, static_cast<const Gco_char_block*>(object), status); break;
    case GCO_PCURVE: gco_put_pcurve(s, static_cast<const gco_pcurve*>(object), status); break;
    case GCO_PSURFACE: gco_put_psurface(s, static_cast<const gco_psurface*>(object), status); break;
    case GCO_TCYLINDER: gco_put_tcylinder(s, static_cast<const gco_tcylinder*>(object), status); break;
    case GCO_SREVOLUTION: gco_put_srevolution(s, static_cast<const gco_srevolution*>(object), status); break;
    case GCO_RSURFACE: gco_put_rsurface(s, static_cast<const gco_rsurface*>(object), status); break;
    case GCO_DIMENSION: gco_put_dimension(s, static_cast<const gco_dimension*>(object), status); break;
    case GCO_DESIGN: gco_put_design(s, static_cast<const design*>(object), status); break;
    case GCO_DRAWING: put_drawing(s, static_cast<const gco_drawing*>(object), status); break;
    case GCO_VIEW: gco_put_view(s, static_cast<const gco_view*>(object), status); break;
    case GCO_ESPACE: gco_put_espace(s, static_cast<const gco_espace*>(object), status); break;
    case GCO_PLANE: gco_put_plane(s, static_cast<const gco_plane*>(object), status); break;
    case GCO_VERTEX: gco_put_vertex(s, static_cast<const gco_vertex*>(object), status); break;
    case GCO_EDGE: gco_put_edge(s, static_cast<const gco_edge*>(object), status); break;
    case GCO_FACE: gco_put_face(s, static_cast<const gco_face*>(object), status); break;
    case GCO_BREP:
    case GCO_OPEN_SOLID: gco_put_solid(s, static_cast<const gco_brep*>(object), status); break;
    case GCO_FSOL: gco_put_fsol(s, static_cast<const fsol*>(object), status); break;
    case GCO_PSOL: gco_put_psol(s, static_cast<const psol*>(object), status); break;
    case GCO_CSOL: gco_put_csol(s, static_cast<const csol*>(object), status); break;
    case GCO_CYLINDER: gco_put_cylinder(s, static_cast<const gco_cylinder*>(object), status); break;
    case GCO_CONE: gco_put_cone(s, static_cast<const gco_cone*>(object), status); break;
    case GCO_SPHERE: gco_put_sphere(s, static_cast<const gco_sphere*>(object), status); break;
    case GCO_TORUS: gco_put_torus(s, static_cast<const gco_torus*>(object), status); break;
    case GCO_DETAIL:
    case GCO_GROUP: gco_put_detail(s, static_cast<const detail*>(object), status); break;
    case GCO_DITTO: gco_put_ditto(s, static_cast<const ditto*>(object), status); break;
    case GCO_DIMENSION2: gco_put_dimension2(s, static_cast<const dimension2*>(object), status); break;
    case GCO_XHATCH: gco_put_xhatch(s, static_cast<const gco_xhatch*>(object), status); break;
    case GCO_CST: gco_put_cst(s, static_cast<const gco_cst*>(object), status); break;
    case GCO_CONSTRAINT: gco_put_constraint(s, static_cast<const gco_constraint*>(object), status); break;
    case GCO_SKETCH: gco_put_sketch(s, static_cast<const gco_sketch*>(object), status); break;
    case GCO_EXPRESSION: gco_put_expression(s, static_cast<const gco_expression*>(object), status); break;
    case GCO_COMP_CRV: gco_put_comp_crv(s, static_cast<const gco_comp_crv*>(object), status); break;
    case GCO_VIEW_3D: gco_put_view_3d(s, static_cast<const gco_view_3d*>(object), status); break;
    case GCO_FSOL2: gco_put_fsol2(s, static_cast<const fsol2*>(object), status); break;
    case GCO_MATERIAL: gco_put_material(s, static_cast<const material*>(object), status); break;
    default: break;  // type 0 and the types without a record
    }
}

int write_gco_file(const char* path, int form, gco_data* slots, int32_t n) {
    set_drawing_debug_level();

    GcoWriteStream stream;
    const int opened = open_gco_file(path, form, stream);
    if (!slots || n <= 0 || opened != 0) {
        if (stream.file) close_gco_file(stream);
        write_status = 1;
        report_gco_write_status(path, -1, 0, 0);
        return -1;
    }

    int32_t status = 0;
    check(gco_put_int(stream, GCO_FILE_VERSION), &status);
    check(gco_put_int(stream, n), &status);
    check(gco_put_double(stream, run_unit_scale()), &status);
    gco_end_line(stream, &status);

    int attempted = 0;
    int omissions = 0;
    for (int32_t i = 0; i < n && status == 0; ++i) {
        gco_data& slot = slots[i];
        ++attempted;
        if (!slot.header) {
            slot.header = create_entity_header(600, 0, 0, 'm', 'y', 'y', 'g');
        } else if (slot.header->entity_type != 0 && !gco_check_supported(slots, i)) {
            slot.header->entity_type = 0;
            ++omissions;
        }
        check(gco_put_id(stream, i), &status);
        check(gco_put_int(stream, slot.he_id), &status);
        check(gco_put_int(stream, slot.tg_id), &status);
        gco_put_header(stream, slot.header, &status);  // an absent header (no memory) as the attached one
        gco_put_relations(stream, slot.relations, &status);
        gco_put_attributes(stream, slot.attributes, &status);
        gco_end_line(stream, &status);
        if (status != 0) break;
        const int type = slot.header ? slot.header->entity_type : 0;
        gco_put_type_record(stream, type, slot.entity, &status);
        gco_end_line(stream, &status);
    }

    const int closed = close_gco_file(stream);
    const int result = (status != 0 || closed != 0) ? -1 : 0;
    if (result != 0) write_status = 1;
    report_gco_write_status(path, result, attempted, omissions);
    return result;
}

void report_gco_write_status(const char* path, int status, int attempted, int omissions) {
    const bool failed = status != 0;
    if (run_options.viewer) {
        if (failed) {
            print_write_errors_block();
            if (attempted > 1) {
                error_line("  QEL write failure during part output");
                error_line("  Not all of part has been output");
            } else {
                error_line("  Failure to write entities to QEL file");
            }
            return;
        }
        if (omissions > 0) print_write_errors_block();
        const char* stars = "  *******************************************";
        box_line(stars, stars);
        if (omissions > 0)
            box_line("  *       Model processed  with omissions   *", "  *       Model processed with omissions    *");
        else
            box_line("  *   Model successfully processed          *", "  *   Model successfully processed          *");
        box_line(stars, stars);
        return;
    }

    int code = FOOTER_CREATED;
    if (failed) {
        print_write_errors_block();
        code = attempted > 1 ? FOOTER_INCOMPLETE : FOOTER_NO_DATA;
    } else if (omissions > 0) {
        print_write_errors_block();
        code = FOOTER_INCOMPLETE;
    }
    if (!run_options.quiet) print_translator_footer("QEL", "", path, 1, code);
}
