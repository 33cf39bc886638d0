// Test-only writer of drafts, views, background planes and per-view
// visibility tables (see catia_model_writer_drafts.h).
#include "support/catia_model_writer_drafts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The four bytes of a float in the model's short form.
std::array<unsigned char, 4> short_float(double value, CatiaForm form) {
    // Big-endian in both forms: 1.0 gives 3F 80 00 00 as an IEEE single and 41 10 00 00 as an IBM
    // short.
    std::array<unsigned char, 4> out{};
    if (form == CatiaForm::mvs) {
        unsigned char d[8];
        // The IBM long and short forms share sign, exponent and leading fraction digits, so the
        // first four bytes are the short value, cut off and not rounded.
        writer_encode_ibm(value, d);
        std::memcpy(out.data(), d, 4);
        return out;
    }
    const float f = static_cast<float>(value);
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    writer_store_be32(out.data(), bits);
    return out;
}

CatiaWriterSubRecord identifier(const std::string& name) {
    CatiaWriterSubRecord s;
    s.type = 1;
    s.add_text(name).pad_to_cell();
    return s;
}

CatiaWriterSubRecord view_data(const CatiaWriterView& v, CatiaForm form) {
    // The buffer starts with all 28 words, so that each put below stays in range whatever
    // data_bytes says; words that are not put remain zero.
    std::vector<unsigned char> bytes(112, 0);
    bytes[0] = static_cast<unsigned char>(static_cast<signed char>(v.show));
    const double pi = std::acos(-1.0);
    double c = std::cos(v.angle * pi / 180.0), s = std::sin(v.angle * pi / 180.0);
    // The defaults of 2.0 lie outside the range, so the angle counts unless both numbers are
    // given. The pair is stored as it is, without being normalised.
    if (std::fabs(v.cosine) <= 1.0 && std::fabs(v.sine) <= 1.0) {
        c = v.cosine;
        s = v.sine;
    }
    auto put = [&](int word, double value) {
        const auto f = short_float(value, form);
        std::copy(f.begin(), f.end(), bytes.begin() + 4 * word);
    };
    put(2, c);
    put(3, s);
    put(6, v.tr[0]);
    put(7, v.tr[1]);
    put(8, v.scale);
    put(10, v.clip[0]);
    put(11, v.clip[1]);
    put(12, v.clip[2]);
    put(13, v.clip[3]);
    // Cut after the puts: data_bytes 40 keeps words 0 to 9 and drops the clip box at words 10 to
    // 13. A negative number leaves no bytes, one above 112 adds zeros.
    bytes.resize(static_cast<size_t>(std::max(v.data_bytes, 0)));
    CatiaWriterSubRecord r;
    r.type = 6;
    r.add_raw(bytes).pad_to_cell();
    return r;
}

}  // namespace

// Call this after the draft's other views are in place and before catia_add_draft: views added
// later are not enclosed, and catia_add_draft writes only the views it finds.
void catia_number_drawing_with_plane(CatiaWriterDraft& draft, int plane, std::array<double, 2> tr) {
    CatiaWriterView sheet;
    sheet.name = "SHEET";
    sheet.plane = plane;
    sheet.show = 0;
    sheet.scale = 1.0;
    sheet.tr = tr;
    // Starting from 0 to 100 keeps small views from shrinking the box: one clip of -20, 50, 10,
    // 300 gives -20, 100, 0, 300.
    std::array<double, 4> box{{0, 100, 0, 100}};   // x minimum, x maximum, y minimum, y maximum
    for (const CatiaWriterView& v : draft.views) {
        box[0] = std::min(box[0], v.clip[0]);
        box[1] = std::max(box[1], v.clip[1]);
        box[2] = std::min(box[2], v.clip[2]);
        box[3] = std::max(box[3], v.clip[3]);
    }
    sheet.clip = box;
    draft.views.push_back(sheet);
}

// The ring is closed through ring_next by entity index. With three views and head 5 it runs 5, 6,
// 7, 8 and back to 5, so the views must directly follow the draft in the list.
int catia_add_draft(CatiaWriterModel& model, const CatiaWriterDraft& draft) {
    const int head = static_cast<int>(model.entities.size());
    CatiaWriterEntity d;
    d.type_byte = 0;
    d.subtype = draft.subtype;
    d.ring = -1;
    d.subrecords.push_back(identifier(draft.name));
    // A draft without views is a ring of one and names itself.
    d.ring_next = draft.views.empty() ? head : head + 1;
    model.entities.push_back(d);
    for (size_t k = 0; k < draft.views.size(); ++k) {
        const CatiaWriterView& v = draft.views[k];
        CatiaWriterEntity e;
        e.type_byte = 30;
        e.subtype = 0;
        e.view = v.plane;
        e.ring = -1;
        e.subrecords.push_back(identifier(v.name));
        e.subrecords.push_back(view_data(v, model.form));
        if (!v.layer_filter.empty()) {
            CatiaWriterSubRecord f;
            f.type = 21;
            f.add_raw(v.layer_filter).pad_to_cell();
            e.subrecords.push_back(f);
        }
        if (v.workspace_pointer) {
            CatiaWriterLink l;
            l.word = 10;
            l.key = 80;
            // kWriterRootRecord is an Index record number and is stored as a plain value; a
            // workspace from 0 up is a position in the entity list, which the link kind
            // index_record marks.
            if (v.workspace < 0) {
                l.what = CatiaLinkTarget::value;
                l.target = kWriterRootRecord;
            } else {
                l.what = CatiaLinkTarget::index_record;
                l.target = v.workspace;
            }
            e.links.push_back(l);
        }
        e.ring_next = k + 1 < draft.views.size() ? head + 2 + static_cast<int>(k) : head;
        model.entities.push_back(e);
    }
    return head;
}

// Pass all planes in one call: a second call replaces the value table but adds its Index records
// to those of the first.
void catia_set_planes(CatiaWriterModel& model, const std::vector<CatiaWriterPlane>& planes) {
    int highest = 0;
    for (const CatiaWriterPlane& p : planes) highest = std::max(highest, p.number);
    // Numbers missing below the highest keep ten zeros each; an empty list gives an empty table.
    std::vector<double> values(static_cast<size_t>(10 * highest), 0.0);
    for (const CatiaWriterPlane& p : planes) {
        if (p.number < 1) continue;
        const size_t at = static_cast<size_t>(10 * (p.number - 1));
        // Grouped by coordinate, not by vector: the default plane gives 0 1 0, 0 0 1, 0 0 0. Plane
        // 3 has at = 20 and fills doubles 21 to 29.
        const double v[9] = {p.origin[0], p.v1[0], p.v2[0], p.origin[1], p.v1[1], p.v2[1], p.origin[2], p.v1[2], p.v2[2]};
        for (int i = 0; i < 9; ++i) values[at + 1 + static_cast<size_t>(i)] = v[i];
    }
    CatiaWriterSubRecord s;
    s.type = 9;
    s.add_doubles(values);
    model.root_subrecords.erase(std::remove_if(model.root_subrecords.begin(), model.root_subrecords.end(),
                                               [](const CatiaWriterSubRecord& r) { return r.type == 9; }),
                                model.root_subrecords.end());
    model.root_subrecords.push_back(s);
    for (const CatiaWriterPlane& p : planes) {
        CatiaWriterEntity e;
        e.type_byte = 83;
        e.subtype = 128;
        e.view = p.number;
        e.ring = -2;
        e.has_data = false;
        model.entities.push_back(e);
    }
}

CatiaWriterSubRecord catia_curve_visibility(const std::vector<CatiaWriterCurveView>& entries) {
    CatiaWriterSubRecord s;
    s.type = 44;
    for (const CatiaWriterCurveView& e : entries) {
        // An attribute that is not given is stored as 0, so only these flags tell colour 0 from no
        // colour. Hidden with colour 5 and line type 3 gives b7 = 8 + 32 + 1 = 41.
        unsigned char b6 = 0, b7 = 0;
        if (e.thickness >= 0) b6 |= 4;
        if (e.hidden) b7 |= 8;
        if (e.colour >= 0) b7 |= 32;
        if (e.line_type >= 1) b7 |= 1;
        s.add_int16(e.view);
        s.add_raw({static_cast<unsigned char>(e.data ? 1 : 0), 0, 0, 0, b6, b7});
        s.add_int16(e.start_arc).add_int16(e.end_arc);
        // Bytes 12 to 15. Line types count from 1 but are stored from 0 in the high nibble: type 3
        // becomes 0x20.
        s.add_raw({0, static_cast<unsigned char>(e.colour >= 0 ? e.colour : 0),
                   static_cast<unsigned char>(e.thickness >= 0 ? e.thickness : 0),
                   static_cast<unsigned char>(e.line_type >= 1 ? ((e.line_type - 1) & 15) << 4 : 0)});
        s.add_double(e.start).add_double(e.end);
    }
    return s;
}

CatiaWriterSubRecord catia_entity_visibility(const std::vector<CatiaWriterEntityView>& entries) {
    CatiaWriterSubRecord s;
    s.type = 44;
    for (const CatiaWriterEntityView& e : entries) {
        s.add_int16(e.view);
        // The raw bytes start at byte 2 of the entry, so the sixth is byte 7 with the hidden bit;
        // 2 + 14 bytes make the 16.
        s.add_raw({static_cast<unsigned char>(e.data ? 1 : 0), 0, 0, 0, 0, static_cast<unsigned char>(e.hidden ? 8 : 0),
                   0, 0, 0, 0, 0, 0, 0, 0});
    }
    return s;
}

int catia_add_curve_visibility(CatiaWriterModel& model, int curve, const std::vector<CatiaWriterCurveView>& entries) {
    const int index = static_cast<int>(model.entities.size());
    CatiaWriterEntity t;
    t.type_byte = 201;
    t.subtype = 0;
    t.ring = -1;
    t.subrecords.push_back(catia_curve_visibility(entries));
    model.entities.push_back(t);
    CatiaWriterLink l;
    l.word = 10;
    l.target = index;
    // Taken only after the push_back above, which may move the entities and leave an earlier
    // reference dangling.
    CatiaWriterEntity& c = model.entities[static_cast<size_t>(curve)];
    c.links.push_back(l);
    // Only a count of exactly 0 is raised; a negative one is left as it is.
    if (c.pointer_count >= 0 && c.pointer_count < 1) c.pointer_count = 1;   // pointer 1 is stored
    return index;
}

CatiaWriterModel catia_front_view_model() {
    CatiaWriterModel m;
    CatiaWriterPlane p1;
    p1.number = 1;
    // Appends the plane's record first, so the draft and its view come after it in the entity
    // list.
    catia_set_planes(m, {p1});
    CatiaWriterView front;
    front.name = "FRONT";
    front.plane = 1;
    CatiaWriterDraft a;
    a.name = "SHEET_A";
    a.views = {front};
    catia_add_draft(m, a);
    return m;
}
