// Text items of V4 annotations: widths and heights of the composed kinds, the
// item stepping past a changed layout marker, long texts kept whole, items
// past the record refused, one item's characters by slot, free-text lines
// from the layout record with the overflow message, and the header readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/annotations/annotation_text_items.h"
#include "catia4/annotations/note_text_engine.h"
#include "catia4/annotations/annotations_test_support.h"

namespace {

using TextItemsTest = AnnotationTest;

CatiaAnnotationText item_text(int kind, const std::string& chars, double scale = 1.0, int group = 0, int graphism = 0) {
    CatiaAnnotationText t;
    t.kind = kind;
    t.chars = chars;
    t.scale = scale;
    t.group = group;
    t.graphism = graphism;
    return t;
}

CatiaAnnotation item_annotation(const std::vector<CatiaAnnotationText>& texts, double height = 3.5) {
    CatiaAnnotation a;
    a.values.resize(1);
    a.text_scale = height;
    a.texts = texts;
    return a;
}

TEST_P(TextItemsTest, PrefixAndBeforeTextSizes) {
    open_annotations({item_annotation({item_text(10, "R"), item_text(3, "abc")})});
    AnnotTextItems items;
    ASSERT_EQ(read_annot_text_items(address(0), &items), 0);
    const AnnotTextItem& prefix = items.items[kTextPrefix];
    const AnnotTextItem& before = items.items[kTextBefore];
    EXPECT_EQ(prefix.count, 1);
    EXPECT_EQ(prefix.chars, "R");
    EXPECT_NEAR(prefix.width, 2.55, 1e-5);          // 0.7285714 x 3.5
    EXPECT_NEAR(before.width, 3 * 2.55 + 2 * 0.7, 1e-5);
    EXPECT_NEAR(before.width, 9.05, 1e-5);
    EXPECT_NEAR(prefix.height, 3.5, 1e-6);
    EXPECT_NEAR(before.height, 3.5, 1e-6);
    EXPECT_EQ(before.chars, "abc");
    // Kinds that do not occur keep zero sizes and no characters.
    EXPECT_EQ(items.items[kTextSuffix].count, 0);
    EXPECT_EQ(items.items[kTextSuffix].width, 0.0);
    EXPECT_TRUE(items.items[kDualAbove].chars.empty());
}

TEST_P(TextItemsTest, ScaleFactorScalesCharactersNotSpacing) {
    open_annotations({item_annotation({item_text(4, "ab", 2.0, 0, 7)}, 2.0)});
    AnnotTextItems items;
    ASSERT_EQ(read_annot_text_items(address(0), &items), 0);
    const AnnotTextItem& after = items.items[kTextAfter];
    EXPECT_NEAR(after.width, 2 * 2.0 * 0.7285714 * 2.0 + 1 * 0.2 * 2.0, 1e-5);
    EXPECT_NEAR(after.height, 4.0, 1e-6);
    EXPECT_EQ(after.graphism, 7);
}

TEST_P(TextItemsTest, ChangedMarkerSkipsEightBytes) {
    // The second item's marker differs from the first: the item after it
    // starts 8 bytes further on.
    open_annotations({item_annotation({item_text(2, "up"), item_text(5, "down", 1.0, 3), item_text(6, "in")})});
    AnnotTextItems items;
    ASSERT_EQ(read_annot_text_items(address(0), &items), 0);
    EXPECT_EQ(items.items[kTextAbove].chars, "up");
    EXPECT_EQ(items.items[kTextBelow].chars, "down");
    EXPECT_EQ(items.items[kTextInserted].chars, "in");
}

TEST_P(TextItemsTest, LaterItemOfAKindReplacesEarlier) {
    open_annotations({item_annotation({item_text(11, "first"), item_text(11, "mm")})});
    AnnotTextItems items;
    ASSERT_EQ(read_annot_text_items(address(0), &items), 0);
    EXPECT_EQ(items.items[kTextSuffix].chars, "mm");
    EXPECT_EQ(items.items[kTextSuffix].count, 2);
}

TEST_P(TextItemsTest, LongTextKeptWhole) {
    const std::string long_text(200, 'x');
    open_annotations({item_annotation({item_text(3, long_text), item_text(4, "end")})});
    AnnotTextItems items;
    ASSERT_EQ(read_annot_text_items(address(0), &items), 0);
    EXPECT_EQ(items.items[kTextBefore].count, 200);
    EXPECT_EQ(items.items[kTextBefore].chars, long_text);
    EXPECT_EQ(items.items[kTextAfter].chars, "end");
    int32_t n = 0;
    std::string chars;
    ASSERT_EQ(get_dim_text_item_chars(address(0), 1, 1, &n, &chars), 0);
    EXPECT_EQ(n, 200);
    EXPECT_EQ(chars, long_text);
}

TEST_P(TextItemsTest, MissingTextRecord) {
    CatiaAnnotation a = item_annotation({});
    a.has165 = false;
    open_annotations({a});
    AnnotTextItems items;
    EXPECT_EQ(read_annot_text_items(address(0), &items), -2);
    int32_t n = 0;
    std::string chars;
    EXPECT_EQ(get_dim_text_item_chars(address(0), 1, 1, &n, &chars), -2);
}

TEST_P(TextItemsTest, ItemCountBeyondTheRecordStopsAtItsEnd) {
    CatiaAnnotation a = item_annotation({item_text(3, "abc"), item_text(4, "de")});
    a.text_count_override = 40;
    open_annotations({a});
    AnnotTextItems items;
    // The walk ends where the next item would start past the record.
    EXPECT_EQ(read_annot_text_items(address(0), &items), 0);
    EXPECT_EQ(items.items[kTextBefore].chars, "abc");
    EXPECT_EQ(items.items[kTextAfter].chars, "de");
}

TEST_P(TextItemsTest, ItemHeadPastTheRecordRefused) {
    // Two items announced; the record ends 12 bytes into the second's head
    // (no model open: the numbers are read in IEEE form).
    CatiaAnnotationBytes b(CatiaForm::aix, 16);
    b.be16(2, 2);
    b.real4(8, 3.5);
    b.real4(16, 1.0);
    b.be16(24, 4);
    b.u8(28, 3);
    b.u8(44, 'a');
    b.pad_to(16 + 32 + 12);
    std::vector<AnnotTextItemView> views;
    double h = 0.0;
    EXPECT_EQ(walk_annot_text_items(b.bytes, &h, &views), KW_ANNOT_TEXT_DAMAGED);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].kind, 3);
    EXPECT_NEAR(h, 3.5, 1e-6);
}

TEST_P(TextItemsTest, CharacterCountPastTheRecordRefused) {
    // A record whose one item announces more characters than follow.
    CatiaAnnotationBytes b(CatiaForm::aix, 16);
    b.be16(2, 1);
    b.real4(8, 3.5);
    b.real4(16, 1.0);
    b.be16(24, 500);
    b.u8(28, 3);
    b.pad_to(16 + 28 + 8);
    std::vector<AnnotTextItemView> views;
    double h = 0.0;
    EXPECT_EQ(walk_annot_text_items(b.bytes, &h, &views), KW_ANNOT_TEXT_DAMAGED);
    EXPECT_TRUE(views.empty());
    // A record too short for its header.
    EXPECT_EQ(walk_annot_text_items(std::vector<unsigned char>(6, 0), &h, &views), KW_ANNOT_TEXT_DAMAGED);
}

TEST_P(TextItemsTest, ItemCharactersBySlot) {
    open_annotations({item_annotation({item_text(9, "note one"), item_text(4, "after"), item_text(9, "two")})});
    int32_t n = 0;
    std::string chars = "left";
    EXPECT_EQ(get_dim_text_item_chars(address(0), 0, 2, &n, &chars), 0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(chars, "two");
    EXPECT_EQ(chars.size(), 3u);   // no terminator
    EXPECT_EQ(get_dim_text_item_chars(address(0), 2, 1, &n, &chars), 0);
    EXPECT_EQ(chars, "after");
    EXPECT_EQ(get_dim_text_item_chars(address(0), 0, 3, &n, &chars), -5);
    EXPECT_EQ(get_dim_text_item_chars(address(0), 11, 1, &n, &chars), -4);
    EXPECT_EQ(get_dim_text_item_chars(address(0), -1, 1, &n, &chars), -4);
    EXPECT_EQ(dim_text_slot_kind(8), 17);
    EXPECT_EQ(dim_text_slot_kind(11), -1);
}

TEST_P(TextItemsTest, OneItemWithFontAndSpacing) {
    CatiaAnnotation iso = item_annotation({item_text(4, "ab"), item_text(3, "xyz", 2.0, 0, 1)}, 2.0);
    iso.doubles.assign(7, 0.0);
    iso.floats.assign(30, 0.0);
    iso.shorts.assign(8, 0);
    iso.param_bytes.assign(80, 0);
    CatiaAnnotation ansi = iso;
    ansi.standard = 2;
    CatiaAnnotation note = iso;
    note.type = 9;
    open_annotations({iso, ansi, note});
    DimTextItemInfo info;
    ASSERT_EQ(get_dim_text_item(address(0), 1, 1, &info), 0);
    EXPECT_EQ(info.found, 1);
    EXPECT_EQ(info.fixed_minus1, -1);
    EXPECT_EQ(info.graphism, 1);
    // Built-in graphism 1 has factors 1: the item's own height.
    EXPECT_NEAR(info.height, 4.0, 1e-6);
    EXPECT_NEAR(info.width, 4.0 * (3 * 0.7285714 + 2 * 0.2), 1e-5);
    EXPECT_DOUBLE_EQ(info.spacing[0], 0.2);
    ASSERT_EQ(get_dim_text_item(address(1), 1, 1, &info), 0);
    EXPECT_DOUBLE_EQ(info.spacing[0], 0.8128);
    EXPECT_EQ(get_dim_text_item(address(0), 1, 2, &info), -6);
    EXPECT_EQ(get_dim_text_item(address(0), 11, 1, &info), -5);
    // A text annotation's line widths come from its own reader: the text's
    // by the standard, no score line, no frame.
    ASSERT_EQ(get_dim_text_item(address(2), 2, 1, &info), 0);
    EXPECT_DOUBLE_EQ(info.spacing[0], 0.2);
    EXPECT_EQ(info.codes[0], 0);
    EXPECT_EQ(info.spacing[1], 0.0);
    EXPECT_EQ(info.spacing[2], 0.0);
    EXPECT_EQ(info.extra[0], 0);
    EXPECT_EQ(info.extra[1], 0);
    double spacing[3] = {}, distance = 0;
    int32_t codes[3] = {}, extra[2] = {}, code = 0;
    EXPECT_EQ(annot_text_line_params(address(0), 1, spacing, codes, extra), -4);
    // A distance without frame or score parameters in its record refuses them.
    EXPECT_NE(annot_score_params(address(0), &distance, &code), 0);
}

TEST_P(TextItemsTest, NoteItemDetailsTakeTheTextAnnotationLineWidths) {
    CatiaAnnotation iso = item_annotation({item_text(4, "ab"), item_text(3, "xyz", 2.0, 0, 1)}, 2.0);
    iso.doubles.assign(7, 0.0);
    iso.floats.assign(30, 0.0);
    iso.shorts.assign(8, 0);
    iso.param_bytes.assign(80, 0);
    CatiaAnnotation note = iso;
    note.type = 9;
    CatiaAnnotation ansi_note = note;
    ansi_note.standard = 2;
    open_annotations({iso, note, ansi_note});
    AnnotItemDetails details;
    // A distance's item keeps width 0: its widths are not a text annotation's.
    ASSERT_EQ(get_text_item_details(address(0), 2, 1, &details), 0);
    EXPECT_EQ(details.widths[0], 0.0);
    // A text annotation's item gets the text line width of its standard,
    // and nothing at debug level says its parameters are missing.
    const int debug_level = run_options.debug_level;
    run_options.debug_level = 10;
    LogCapture log;
    const int status = get_text_item_details(address(1), 2, 1, &details);
    run_options.debug_level = debug_level;
    ASSERT_EQ(status, 0);
    EXPECT_EQ(log.text().find("not built yet"), std::string::npos) << log.text();
    EXPECT_DOUBLE_EQ(details.widths[0], 0.2);
    EXPECT_EQ(details.widths[1], 0.0);
    EXPECT_EQ(details.widths[2], 0.0);
    EXPECT_EQ(details.colours[0], 0);
    EXPECT_EQ(details.justification, 5);
    ASSERT_EQ(get_text_item_details(address(2), 2, 1, &details), 0);
    EXPECT_DOUBLE_EQ(details.widths[0], 0.8128);
    EXPECT_NEAR(details.height, 2.0, 1e-6);
}

// A layout record (sub-record 166) of `lines` kind-40 text entries, each on
// its own line and naming free-text item i + 1.
CatiaAnnotation item_lines(int lines, int marker = 39) {
    CatiaAnnotation a = item_annotation({});
    for (int i = 0; i < lines; ++i) a.texts.push_back(item_text(9, std::string(static_cast<size_t>(i + 1), 'a')));
    // Words from byte 10: marker and byte 11, byte 12 and L, the line starts
    // (codes 2 to lines + 1), zeros up to the entries at 16 + 4 floor((L+2)/2).
    std::vector<int> words = {(marker << 8), lines};
    for (int i = 0; i < lines; ++i) words.push_back(i + 2);
    const size_t entries = 16 + 4 * static_cast<size_t>((lines + 2) / 2);
    while (10 + 2 * words.size() < entries) words.push_back(0);
    for (int i = 0; i < lines; ++i) {
        words.push_back(40 << 8);          // entry kind 40, A = 0
        words.push_back(61 << 8);          // text code 61, B = 0
        words.push_back(i + 1);            // item index
        for (int k = 0; k < 5; ++k) words.push_back(0);   // 16 bytes in all
    }
    a.tokens = {words};
    a.token_count_override = lines + 1;
    return a;
}

TEST_P(TextItemsTest, FreeTextLines) {
    open_annotations({item_lines(3)});
    std::vector<DimTextLine> lines;
    ASSERT_EQ(map_dim_text_lines(address(0), 10, &lines), 0);
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[static_cast<size_t>(i)].line, i + 1);
        EXPECT_EQ(lines[static_cast<size_t>(i)].item, i);
        EXPECT_EQ(lines[static_cast<size_t>(i)].length, i + 1);
    }
    int32_t d = 0;
    ASSERT_EQ(get_dim_layout_code_count(address(0), &d), 0);
    EXPECT_EQ(d, 4);
}

TEST_P(TextItemsTest, FiveLinesIntoFourEntries) {
    open_annotations({item_lines(5)});
    std::vector<DimTextLine> lines;
    LogCapture log;
    ASSERT_EQ(map_dim_text_lines(address(0), 4, &lines), 0);
    EXPECT_NE(log.text().find("Text overflow for Catia Entity - Space allocated 4 Index 5"), std::string::npos);
    EXPECT_EQ(lines.size(), 4u);
}

TEST_P(TextItemsTest, LayoutMarkerOtherThan39) {
    open_annotations({item_lines(2, 40)});
    std::vector<DimTextLine> lines;
    EXPECT_EQ(map_dim_text_lines(address(0), 4, &lines), -6);
}

TEST_P(TextItemsTest, UnknownLayoutCode) {
    CatiaAnnotation a = item_lines(1);
    a.tokens[0][static_cast<size_t>((16 + 4 * 1 + 2 - 10) / 2)] = 62 << 8;   // the code byte of the entry
    open_annotations({a});
    std::vector<DimTextLine> lines;
    EXPECT_EQ(map_dim_text_lines(address(0), 4, &lines), -7);
}

TEST_P(TextItemsTest, LayoutRecordMissing) {
    CatiaAnnotation a = item_lines(1);
    a.has166 = false;
    open_annotations({a});
    std::vector<DimTextLine> lines;
    EXPECT_EQ(map_dim_text_lines(address(0), 4, &lines), -2);
    int32_t d = 0;
    EXPECT_EQ(get_dim_layout_code_count(address(0), &d), -4);
}

TEST_P(TextItemsTest, HeaderOriginAngleAndSeparator) {
    CatiaAnnotation a = item_annotation({});
    a.note_angle = 0.5;
    a.anchor_x = 12.5;
    a.anchor_y = -3.0;
    CatiaAnnotation none = a;
    none.has160 = false;
    open_annotations({a, none});
    double x = 0, y = 0, angle = 0, size = 0;
    ASSERT_EQ(get_annotation_origin(address(0), &x, &y), 0);
    EXPECT_DOUBLE_EQ(x, 12.5);
    EXPECT_DOUBLE_EQ(y, -3.0);
    ASSERT_EQ(get_annotation_angle(address(0), &angle), 0);
    EXPECT_DOUBLE_EQ(angle, 0.5);
    EXPECT_EQ(get_annotation_origin(address(1), &x, &y), -2);
    EXPECT_EQ(get_annotation_angle(address(1), &angle), -2);
    EXPECT_EQ(get_chamfer_separator_size(address(0), &size), 0);
    EXPECT_DOUBLE_EQ(size, 1.75);
}

KW_ANNOTATION_FORMS(TextItemsTest);

}  // namespace
