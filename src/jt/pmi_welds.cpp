// Welds and fasteners: a spot weld (dim_type 15) or weld line (dim_type 26)
// as weld PMI, drawn as its own symbol: side lines along the weld normal
// with arrowheads, the nugget circles of a one-sided spot weld with a
// diameter, the path of a weld line, and the weld symbol and process text
// (pmi_weld_strokes.h). The weld's identification attributes become PMI
// properties, and at PMI interface level 2 the weld gets the properties of
// every PMI entity (its summary text "WLD"). (put_weld_pmi is declared with the other writers in
// pmi_writers.h.)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/dimension2.h"
#include "jt/pmi_counts.h"
#include "jt/pmi_entities.h"
#include "jt/pmi_text.h"
#include "jt/pmi_weld_strokes.h"
#include "jt/pmi_writers.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_pmi.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// One key serves two uses: the row found by it names the weld, and the same row, if also named
// TAG, becomes the WELD REFERENCE property.
constexpr int kTagKey = 1001;

// Symbol codes that draw one side only.
bool one_sided(int code) {
    return code == 132 || code == 133 || code == 140 || code == 201 || code == 241 || code == 251;
}

// The result must not share an array with a or b, because c[0] is stored before a[0] and b[0] are
// read for c[1].
void cross(const double* a, const double* b, double* c) {
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool all_small(const double* v, double t) {
    return std::fabs(v[0]) < t && std::fabs(v[1]) < t && std::fabs(v[2]) < t;
}

// The first row of the list named name with value type type, or null.
const gco_attribute* named(const gco_attribute_list* list, const char* name, char type) {
    // Callers may pass a null list: the condition fails at once and null comes back. A row with
    // the right name but another value type is passed over.
    for (int r = 0; list && list->attributes && r < list->num_attributes; ++r) {
        const gco_attribute& a = list->attributes[r];
        if (a.value_type == type && std::strcmp(a.name, name) == 0) return &a;
    }
    return nullptr;
}

// The first text of row a, or empty.
std::string first_text(const gco_attribute* a) {
    if (!a || a->num_values < 1 || !a->values || !a->values[0].t) return std::string();
    return a->values[0].t;
}

// The first row of key with a text, or empty.
std::string text_by_key(const gco_attribute_list* list, int key) {
    // The search ends at the first text row with this key even if that row holds no value, so a
    // later row with the same key is not tried.
    for (int r = 0; list && list->attributes && r < list->num_attributes; ++r) {
        const gco_attribute& a = list->attributes[r];
        if (a.key == key && a.value_type == 't') return first_text(&a);
    }
    return std::string();
}

std::string vector_text(const double* v) {
    char buf[128];
    // Six decimals are kept, so 0.1234567 goes out as 0.123457. Text too long for the buffer is
    // cut, not overrun.
    std::snprintf(buf, sizeof buf, "%f %f %f", v[0], v[1], v[2]);
    return buf;
}

void add_property(JtkPMIGenericEntity* e, const char* name, const std::string& value, int flag) {
    // An empty value becomes a single blank, so a row without text still yields its property.
    e->addAttrProperty(JtkString(name), JtkString(value.empty() ? std::string(" ") : value), flag);
}

// The weld attribute properties, in attribute order.
void add_weld_attribute_properties(JtkPMIGenericEntity* weld, gco_attribute_list* list) {
    static const char* const kSameName[] = {"ROBUSTNESS", "REGULATION", "FINISH", "DIAMETER", "HEIGHT", "MATERIAL"};
    for (int r = 0; list && list->attributes && r < list->num_attributes; ++r) {
        gco_attribute& a = list->attributes[r];
        const std::string name = a.name;
        if (a.value_type == 't') {
            const std::string text = first_text(&a);
            // Both key and name must match. A TAG row under another key fits none of the names
            // below and gives no property.
            if (a.key == kTagKey && name == "TAG") {
                add_property(weld, "WELD REFERENCE", text, 0);
                continue;
            }
            // A continue inside the name loop would only advance that loop, so the flag carries
            // the match out to the row loop.
            bool done = false;
            for (const char* same : kSameName)
                if (name == same) {
                    add_property(weld, same, text, 0);
                    done = true;
                }
            if (done) continue;
            // These names change their underscore to a blank. The PATH test comes last and matches
            // anywhere in the name, so such a row keeps its own name as the property name.
            if (name == "MANUFACTURING_CODE") add_property(weld, "MANUFACTURING CODE", text, 0);
            else if (name == "PROCESS_TYPE") add_property(weld, "PROCESS TYPE", text, 0);
            else if (name == "FASTENER_TYPE") add_property(weld, "FASTENER TYPE", text, 0);
            else if (name.find("PATH") != std::string::npos) add_property(weld, name.c_str(), text, 0);
        } else if (a.value_type == 'i') {
            const bool has = a.num_values >= 1 && a.values;
            char buf[32];
            if (name == "COLOUR") {
                if (a.num_values < 3 || !a.values) continue;  // the colour is the third value
                // The lowest byte is printed first: a value of 0x112233 becomes "0x00332211".
                const int32_t c = a.values[2].i;
                std::snprintf(buf, sizeof buf, "0x00%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
                add_property(weld, "PMIGeometryColor", buf, 0);
            } else if (name == "SHAPE_DEFINITION") {
                add_property(weld, "SHAPE DEFINITION", "Hemisphere inwards material", 0);
                // This changes the caller's attribute row, not a copy, which is why the list is
                // not const. Whatever reads the row after this call finds 1.
                if (has) a.values[0].i = 1;
            } else if (name == "KFLAG" && has) {
                std::snprintf(buf, sizeof buf, "%d", a.values[0].i);
                add_property(weld, "KFLAG", buf, 0);
            } else if (name == "THICKNESS_COUNT" && has) {
                std::snprintf(buf, sizeof buf, "T%d", a.values[0].i);
                add_property(weld, "THICKNESS COUNT", buf, 0);
            } else if (name == "THICKNESS_SYMBOL" && has) {
                std::snprintf(buf, sizeof buf, "%d", a.values[0].i);
                add_property(weld, "THICKNESS SYMBOL", buf, 0);
            }
        }
    }
}

// Appends one segment a-b.
void segment(std::vector<double>& xyz, const double* a, const double* b) {
    // Each call adds exactly six doubles, that is two vertices. put_weld_pmi derives the polyline
    // boundaries from this size, so other shapes must not be appended here.
    xyz.insert(xyz.end(), {a[0], a[1], a[2], b[0], b[1], b[2]});
}

// Stores a point through single precision, as visual PMI geometry goes.
void as_float(double* p) {
    for (int k = 0; k < 3; ++k) p[k] = static_cast<float>(p[k]);
}

// The circle of radius r about centre in the plane of a and c, from angle 0
// at a, as segments.
void circle(std::vector<double>& xyz, const double* centre, double r, const double* a, const double* c,
            double unit_scale) {
    // The radius is scaled first so that chords come out about one scaled unit long. With scale 1
    // and r = 10, 2 pi / atan(0.1) is 63.04, giving 63 segments.
    const int n = weld_circle_segments(unit_scale * r, 4);
    double prev[3];
    for (int k = 0; k <= n; ++k) {
        // The last angle is 2 pi itself rather than a rounded quotient, so the circle ends where
        // it began, to within rounding.
        const double t = k == n ? 2.0 * kPi : 2.0 * kPi * k / n;
        double p[3];
        // The axes are used as given, so the curve is a true circle of radius r only if a and c
        // are perpendicular unit vectors.
        for (int i = 0; i < 3; ++i) p[i] = centre[i] + r * (std::cos(t) * a[i] + std::sin(t) * c[i]);
        as_float(p);
        // The first pass only sets prev, so n + 1 points give n segments.
        if (k > 0) segment(xyz, prev, p);
        std::memcpy(prev, p, sizeof prev);
    }
}

// The side line from p along sign * n (4h long) and its arrowhead, the
// approach direction taken against the side being against.
void side(std::vector<double>& xyz, const double* p, const double* n, double sign, const double* against,
          double h) {
    double e[3], d[3];
    // The normal is not scaled to unit length here, so the line is 4h long only for a unit n. The
    // arrowhead below uses the normalised direction d instead.
    for (int k = 0; k < 3; ++k) e[k] = p[k] + sign * 4.0 * h * n[k];
    const double len = std::sqrt(dot(n, n));
    for (int k = 0; k < 3; ++k) d[k] = len > 0.0 ? sign * n[k] / len : 0.0;
    double pp[3] = {p[0], p[1], p[2]};
    as_float(pp);
    as_float(e);
    segment(xyz, pp, e);
    double q[3];
    // q spreads the arrowhead sideways. If against is parallel to d, q is zero and the triangle
    // collapses onto the line.
    cross(d, against, q);
    const double s = h <= 0.0 ? 3.0 : h;
    // The angle is in radians, a full turn plus about 0.083, so the tangent is about 0.083. With s
    // = 3.5 and a unit q, the base lies 3.5 behind the tip and reaches 0.29 to each side.
    const double kk = std::tan(6.366);
    double b1[3], b2[3];
    for (int k = 0; k < 3; ++k) {
        b1[k] = e[k] - s * d[k] + s * kk * q[k];
        b2[k] = e[k] - s * d[k] - s * kk * q[k];
    }
    as_float(b1);
    as_float(b2);
    segment(xyz, e, b1);
    segment(xyz, b1, b2);
    segment(xyz, b2, e);
}

}  // namespace

// The return value is the id counter in every case. A rejected entity leaves the counter as it
// was, so the result alone does not tell whether a weld was written.
int put_weld_pmi(JtkUnitHierarchy* part, gco_block* block, int gco_id) {
    if (!part || !block || !block->gco_data || gco_id < 0 || gco_id >= block->num_ents) return pmi_id_counter;
    gco_data& slot = block->gco_data[gco_id];
    if (!slot.header || slot.header->entity_type != GCO_DIMENSION2 || !slot.entity) return pmi_id_counter;
    const auto* d = static_cast<const dimension2*>(slot.entity);
    if (d->dim_type != 15 && d->dim_type != 26) return pmi_id_counter;
    // The weld point and both directions take three values each.
    if (d->nvals < 3 || !d->value || !d->lower_tol_value || !d->upper_tol_value) {
        log_warn("Weld GCO Id %d has %d values, fewer than its point and directions need - not written\n", gco_id,
                 d->nvals);
        return pmi_id_counter;
    }
    const bool spot = d->dim_type == 15;
    gco_attribute_list* list = slot.attributes;
    const double unit_scale = run_unit_scale() > 0.0 ? run_unit_scale() : 1.0;
    // The tolerance is divided by the unit scale: 0.001 at scale 1, 0.000001 at scale 1000.
    const double t = 0.001 / unit_scale;

    // The id is taken before the entity is created, so a failed creation still uses up a number.
    ++pmi_id_counter;
    auto* weld = static_cast<JtkPMIWeld*>(
        JtkEntityFactory::createPMI(spot ? JtkPMI_SPOT_WELD : JtkPMI_LINE_WELD, part));
    if (!weld) return pmi_id_counter;
    weld->setId(pmi_id_counter);

    // The point comes from value, the normal from lower_tol_value and the approach direction from
    // upper_tol_value. c, the clamping direction, is derived from the last two.
    double p[3], n[3], a[3], c[3];
    for (int k = 0; k < 3; ++k) {
        p[k] = d->value[k];
        n[k] = d->lower_tol_value[k];
        a[k] = d->upper_tol_value[k];
    }
    const double x_axis[3] = {1, 0, 0}, z_axis[3] = {0, 0, 1};
    if (all_small(a, t)) {
        // A missing approach direction becomes the x axis, or the y axis when the normal is
        // already +x, since parallel vectors would make the cross product c zero.
        a[0] = 1, a[1] = 0, a[2] = 0;
        if (std::fabs(1.0 - dot(n, x_axis)) < t) a[0] = 0, a[1] = 1, a[2] = 0;
    }
    // This is noted before the default is filled in: a defaulted normal still serves the frame and
    // the properties, but no side lines are drawn along it.
    const bool has_normal = !all_small(n, t);
    if (!has_normal) {
        n[0] = 0, n[1] = 0, n[2] = 1;
        if (std::fabs(1.0 - dot(a, z_axis)) < t) n[0] = 0, n[1] = 1, n[2] = 0;
    }
    // Both directions must be settled by now. For a = (1, 0, 0) and n = (0, 0, 1) this gives c =
    // (0, -1, 0).
    cross(a, n, c);
    {
        // The frame is passed as three points, so the directions are added to the weld point
        // first.
        double pa[3], pc[3];
        for (int k = 0; k < 3; ++k) {
            pa[k] = p[k] + a[k];
            pc[k] = p[k] + c[k];
        }
        weld->setVisualFrame(p, pa, pc);
    }

    // Name and process text.
    const std::string tag = text_by_key(list, kTagKey);
    const std::string process = first_text(named(list, "PROCESS_TYPE", 't'));
    std::string name;
    // A text of one character counts as absent. "W1" and "SPOT" give "W1-SPOT", "W1" alone gives
    // "W1", and a process type without a tag leaves the weld unnamed.
    if (tag.size() > 1 && process.size() > 1) name = tag + "-" + process;
    else if (tag.size() > 1) name = tag;
    if (!name.empty()) weld->setName(JtkString(name));
    std::string joined;
    for (const char ch : name) {
        char markup[16];
        gco_char_to_font_markup(static_cast<unsigned char>(ch), markup);
        joined += markup;
    }
    // The text height is twice value_factor; a zero, negative or non-finite factor gives 3.5.
    const double h = d->value_factor > 0.0 && std::isfinite(d->value_factor) ? 2.0 * d->value_factor : 3.5;
    JtkPMIText* text = weld->addProcessText();
    // Without a name the process text gets no item, and put_weld_symbol_strokes then draws neither
    // the text nor the symbol.
    if (!joined.empty()) {
        text->addItem(JtkString(joined));
        text->setItemFormat(0, 6);
    }
    text->setTextHeight(h, 1);
    {
        // The width counts the characters of the markup, not of the name: four of them at h = 3.5
        // give a box of 17.5 by 4.375.
        const double box[6] = {0, 0, 1.25 * h * static_cast<double>(joined.size()), 0, 0, 1.25 * h};
        weld->addVisualTextData(JtkString(""), box, 1, 0.0, 0);
    }

    const int code = d->picture_number;
    int kflag = 1;
    if (const gco_attribute* k = named(list, "KFLAG", 'i'))
        if (k->num_values >= 1 && k->values) kflag = k->values[0].i;
    double diameter = -1.0;
    {
        const std::string dt = first_text(named(list, "DIAMETER", 't'));
        if (!dt.empty()) {
            char* end = nullptr;
            // A leading number is enough, so "5.5 mm" gives 5.5. Text that does not start with a
            // number leaves the diameter at -1, which means none.
            const double v = std::strtod(dt.c_str(), &end);
            if (end != dt.c_str() && std::isfinite(v)) diameter = v;
        }
    }

    if (spot) {
        auto* s = static_cast<JtkPMISpotWeld*>(weld);
        if (code == 1 || code == 2) s->setType(code, 0);
        s->setAttachmentType(1, 1);
        s->setPosition(p, 0);
        s->setNormalDirection(n, 0);
        s->setApproachDirection(a, 0);
        s->setClampingDirection(c, 0);
        if (diameter != -1.0) s->setDiameter(diameter, 0);
    } else {
        weld->setAttachmentType(1, 1);
    }

    // These are written after the defaults are applied, so a filled-in direction appears here like
    // a given one.
    weld->addAttrProperty(JtkString("PMI_PROP_APPROACH_DIR"), JtkString(vector_text(a)), 1);
    weld->addAttrProperty(JtkString("PMI_PROP_CLAMPING_DIR"), JtkString(vector_text(c)), 1);
    weld->addAttrProperty(JtkString("PMI_PROP_NORMAL_DIR"), JtkString(vector_text(n)), 1);
    weld->addAttrProperty(JtkString("PMI_PROP_ANCHOR_POINT"), JtkString(vector_text(p)), 1);
    weld->addAttrProperty(JtkString("WELD NORMAL"), JtkString(vector_text(n)), 0);
    weld->addAttrProperty(JtkString("WELD POINT"), JtkString(vector_text(p)), 0);

    // Geometry; the text height is read back from the process text.
    const double th = weld->getProcessText() ? weld->getProcessText()->getTextHeight() : h;
    weld_vertex_buffer vertices;
    const bool one = one_sided(code);
    if (has_normal) {
        // The approach vector is negated for the positive side so that both calls get the same
        // sideways vector, n x -a = -n x a, and both arrowheads lie in one plane. Only one-sided
        // codes heed KFLAG.
        const double minus_a[3] = {-a[0], -a[1], -a[2]};
        if (!one || kflag == 1) side(vertices.xyz, p, n, 1.0, minus_a, th);
        if (!one || kflag == 0) side(vertices.xyz, p, n, -1.0, a, th);
    }
    if (spot && diameter > 0.0 && one) {
        // Five circles of radius 0.75 times the diameter step along the chosen side, and five of
        // 0.5 times step the other way. Offsets run from 0 to 1 times n, so both sets start at the
        // weld point.
        const double sigma = kflag == 0 ? -1.0 : 1.0;
        for (int i = 0; i < 5; ++i) {
            double centre[3];
            for (int k = 0; k < 3; ++k) centre[k] = p[k] + sigma * 0.25 * i * n[k];
            circle(vertices.xyz, centre, 0.75 * diameter, a, c, unit_scale);
        }
        for (int j = 0; j < 5; ++j) {
            double centre[3];
            for (int k = 0; k < 3; ++k) centre[k] = p[k] - sigma * 0.25 * j * n[k];
            circle(vertices.xyz, centre, 0.5 * diameter, a, c, unit_scale);
        }
    }
    if (!spot) {
        weld->addAttrProperty(JtkString("PMIGeometryWidth"), JtkString("2"), 1);
        // nvals counts single coordinates: 9 values make three points and two segments, and a
        // remainder of one or two values is dropped.
        const int points = d->nvals / 3;
        for (int i = 1; d->nvals > 3 && i < points; ++i) {
            double q0[3], q1[3];
            for (int k = 0; k < 3; ++k) {
                q0[k] = d->value[3 * (i - 1) + k];
                q1[k] = d->value[3 * i + k];
            }
            as_float(q0);
            as_float(q1);
            segment(vertices.xyz, q0, q1);
        }
    }
    std::vector<int> index;
    const int segments = static_cast<int>(vertices.xyz.size() / 6);
    // Every segment is its own polyline of two vertices, so two segments give 0, 2, 4. This must
    // follow all 3D geometry and precede the strokes, which continue from the last boundary.
    for (int i = 0; i <= segments; ++i) index.push_back(2 * i);
    int text_start = -1;
    put_weld_symbol_strokes(weld, code, index, vertices, &text_start);

    add_weld_attribute_properties(weld, list);
    // The level-2 properties every PMI entity gets, the summary text among them.
    if (run_options.pmi_if_level != 0) put_pmi_properties(block->gco_data, gco_id, weld, block->num_ents);

    if (vertices.count() > 0) {
        std::vector<double> all(vertices.xyz);
        // The 2D points are placed after the 3D ones, in the order the boundaries number them,
        // with a and c as the plane's axes.
        for (size_t i = 0; i + 1 < vertices.uv.size(); i += 2) {
            const double u = vertices.uv[i], v = vertices.uv[i + 1];
            for (int k = 0; k < 3; ++k) all.push_back(p[k] + u * a[k] + v * c[k]);
        }
        const int length = static_cast<int>(index.size());
        // Finds the boundary where the text begins, to split the styles there. For boundaries 0,
        // 2, 4, 51, 53 and text_start 53, last is 4 and the first style entry ends at 5. Without
        // text, one style covers everything.
        int last = -1;
        for (int i = 0; i < length; ++i)
            if (text_start >= 0 && index[static_cast<size_t>(i)] == text_start) last = i;
        std::vector<int> styles;
        if (last >= 0) styles = {last + 1, 4, length, 8};
        else styles = {length, 8};
        weld->setVisualPolylines(3, length, static_cast<int>(styles.size()), index.data(), styles.data(), all.data(),
                                 nullptr, nullptr, 3, nullptr, nullptr);
    }
    return pmi_id_counter;
}
