// libFuzzer target over the semantic PMI writers that take an annotation's
// values and texts as they come from a model: every input becomes one or
// more dimension2 entities (weld, weld line, dimension and other kinds) with
// values, tolerances, value formats, text lines, graphics, terminator
// symbols and attributes (TAG, PROCESS_TYPE, KFLAG, DIAMETER, COLOUR,
// SEMANTIC_PMI twins) from the input, NaN and huge values among them. Each
// is written as weld PMI or given its semantic dimension content, and each
// gets its semantic summary text; the part's PMI Manager element is then
// built and read back by the strict test reader. A crash, overrun, leak,
// hang or an element that does not read back is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/dimension2.h"
#include "jt/pmi_entities.h"
#include "jt/pmi_writers.h"
#include "platform/jtk/jt_pmi_segment.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/jt_pmi_reader.h"

namespace {

// Turns the raw input into typed draws, read front to back. Once the bytes run out, u8() gives 0,
// so the counts drawn after that are 0 and their loops end; a short input still builds a complete,
// mostly empty model. Adding or moving a draw shifts the meaning of the bytes after it, so saved
// inputs then build other entities.
class Input {
public:
    Input(const uint8_t* d, size_t n) : d_(d), n_(n) {}
    bool more() const { return p_ < n_; }
    uint8_t u8() { return p_ < n_ ? d_[p_++] : 0; }
    // Takes one byte for a positive limit and none otherwise. The result runs from 0 to limit - 1
    // and cannot pass 255. With limit 5 a byte of 13 gives 3.
    int small(int limit) { return limit > 0 ? u8() % limit : 0; }
    int32_t i32() {
        uint32_t v = 0;
        // Lowest byte first: 01 02 00 00 gives 513. The cast to unsigned comes before the shift,
        // because a byte of 0x80 or more moved up by 24 would not fit a signed int.
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(u8()) << (8 * i);
        return static_cast<int32_t>(v);
    }
    // The selector byte sets the mix: remainder 0 takes eight raw bytes as the bits of a double,
    // which can be NaN, infinite or huge, 1 gives zero, and 2 or 3 give quarters from -32 to
    // 31.75. Bytes 02 F6 give -10 / 4 = -2.5.
    double number() {
        switch (small(4)) {
            case 0: {
                uint64_t v = 0;
                for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(u8()) << (8 * i);
                double d;
                // Copying the bits is the defined way to view an integer as a double; reading
                // through a cast pointer would break the aliasing rules.
                std::memcpy(&d, &v, 8);
                return d;
            }
            case 1: return 0.0;
            default: return static_cast<double>(static_cast<int8_t>(u8())) / 4.0;
        }
    }
    // Up to 15 bytes. A zero byte is consumed but dropped, so the text may be shorter than drawn,
    // and callers that pass c_str() hand over all of it.
    std::string text() {
        std::string s;
        for (int n = small(16); n > 0; --n) {
            const char c = static_cast<char>(u8());
            if (c) s += c;
        }
        return s;
    }

private:
    // Borrowed from the fuzzer's buffer, so an Input must not outlive the call that received the
    // data.
    const uint8_t* d_;
    size_t n_;
    size_t p_ = 0;
};

// The first two types take the weld branch of the target, the others the dimension branch. An
// exhausted input draws index 0 and so builds a weld.
const int kDimTypes[] = {15, 26, 0, 1, 2, 3, 9, 10, 11, 12, 14, 23, 24, -1, 30};

// Builds one entity from the input. Arrays are allocated only for a count above zero, and the
// count is set to match the allocation, so the hostile part lies in the values and not in the
// array sizes.
dimension2* make(Input& in) {
    dimension2* d = create_dimension2(-1);
    d->dim_type = kDimTypes[in.small(sizeof kDimTypes / sizeof kDimTypes[0])];
    // A pattern used throughout: one draw decides between a raw 32-bit value and a small one near
    // the plausible range. Here a third of the selector values lead to the raw form, the rest to 0
    // to 39.
    d->sub_type = in.small(3) == 0 ? in.i32() : in.small(40);
    d->picture_number = in.small(4) == 0 ? in.i32() : 100 + in.small(260);
    d->value_factor = in.number();
    const int n = in.small(10);
    if (n > 0) {
        d->nvals = n;
        d->value = static_cast<double*>(std::calloc(static_cast<size_t>(n), sizeof(double)));
        d->lower_tol_value = static_cast<double*>(std::calloc(static_cast<size_t>(n), sizeof(double)));
        d->upper_tol_value = static_cast<double*>(std::calloc(static_cast<size_t>(n), sizeof(double)));
        for (int k = 0; k < n; ++k) {
            d->value[k] = in.number();
            d->lower_tol_value[k] = in.number();
            d->upper_tol_value[k] = in.number();
        }
    }
    if (in.small(2)) {
        d->appearance = static_cast<dim2_appearance*>(std::calloc(1, sizeof(dim2_appearance)));
        d->appearance->standard = in.small(8);
        d->appearance->dual_mode_display = in.small(3);
        d->appearance->first_value = static_cast<dim2_value_format*>(std::calloc(1, sizeof(dim2_value_format)));
        dim2_value_format* f = d->appearance->first_value;
        f->linear_precision = in.small(4) == 0 ? in.i32() : in.small(6);
        f->toler_precision = in.small(6);
        f->tolerance_type = in.small(20);
        f->angular_precision = static_cast<char>(in.u8());
        f->suppress_trailing_zeros = static_cast<char>(in.u8());
        for (int k = 0; k < 7; ++k) f->units[k] = static_cast<char>(in.u8());  // not always terminated
        f->units[7] = static_cast<char>(in.small(2) ? 0 : in.u8());
        // Made after the fields of f are filled, so that the second format starts from the
        // finished values.
        if (in.small(2)) d->appearance->dual_value = copy_dim2_value_format(f);
    }
    const int blocks = in.small(4);
    if (blocks > 0) {
        d->text = static_cast<Gco_char_block2**>(std::calloc(static_cast<size_t>(blocks), sizeof(Gco_char_block2*)));
        for (int b = 0; b < blocks; ++b) {
            Gco_char_block2* block = create_dimension2_text(0);
            block->text_type = in.small(5) == 0 ? in.i32() : in.small(28);
            // For each cell, two of three selector values keep the identity matrix entry and the
            // third puts in an arbitrary number, so intact, slightly bent and badly broken
            // orientations all occur.
            for (int k = 0; k < 3; ++k)
                for (int j = 0; j < 3; ++j) block->orient[k][j] = in.small(3) ? (k == j) : in.number();
            const int lines = in.small(4);
            if (lines > 0) {
                block->stxt = static_cast<dim2_text_line**>(std::calloc(static_cast<size_t>(lines), sizeof(dim2_text_line*)));
                for (int l = 0; l < lines; ++l) {
                    dim2_text_line* line = create_dimension2_text_line(0);
                    line->nline = in.small(4) == 0 ? in.i32() : in.small(4);
                    // Gives -2 or, from a second byte, 0 to 2.
                    line->params.font_id = in.small(3) == 0 ? -2 : in.small(3);
                    line->params.height = in.number();
                    line->params.width = in.number();
                    const int chars = in.small(12);
                    if (chars > 0) {
                        // Without characters the string stays as create_dimension2_text_line left
                        // it, which covers the empty line.
                        line->string->nchars = chars;
                        line->string->chars = static_cast<int32_t*>(std::calloc(static_cast<size_t>(chars), sizeof(int32_t)));
                        for (int c = 0; c < chars; ++c)
                            line->string->chars[c] = in.small(5) == 0 ? in.i32() : static_cast<int32_t>(in.u8());
                    }
                    block->stxt[l] = line;
                }
                block->nstxt = lines;
            }
            d->text[b] = block;
        }
        d->ntext = blocks;
    }
    const int graphics = in.small(5);
    if (graphics > 0) {
        d->graphics = static_cast<dim2_graphic**>(std::calloc(static_cast<size_t>(graphics), sizeof(dim2_graphic*)));
        for (int g = 0; g < graphics; ++g) {
            auto* gr = static_cast<dim2_graphic*>(std::calloc(1, sizeof(dim2_graphic)));
            gr->type = in.small(4);
            gr->sub_type = in.small(2);
            gr->colour = in.i32();
            // Runs from -1 to 8, so a negative font is covered too.
            gr->line_font = in.small(10) - 1;
            gr->line_density = in.small(5);
            // Braced lists are evaluated left to right, so the four numbers take their bytes in a
            // fixed order; as arguments of a plain function call they would not.
            gr->dim_graphics.dim_line = {{in.number(), in.number()}, {in.number(), in.number()}};
            d->graphics[g] = gr;
        }
        d->ngraphics = graphics;
    }
    const int symbols = in.small(3);
    if (symbols > 0) {
        d->term_symbols = static_cast<dim2_term_symbol**>(std::calloc(static_cast<size_t>(symbols), sizeof(dim2_term_symbol*)));
        for (int s = 0; s < symbols; ++s) {
            auto* sy = static_cast<dim2_term_symbol*>(std::calloc(1, sizeof(dim2_term_symbol)));
            sy->type = in.small(7);
            sy->sub_type = in.small(5);
            sy->length = in.number();
            sy->diam = in.number();
            sy->colour = in.i32();
            d->term_symbols[s] = sy;
        }
        d->nsymbols = symbols;
    }
    return d;
}

// Adds up to seven attributes to one entity. The kinds are drawn independently, so the same name
// can come up more than once with different values.
void attributes(Input& in, gco_data* slots, int32_t id, int32_t count) {
    for (int k = in.small(8); k > 0; --k) {
        switch (in.small(7)) {
            case 0: add_text_attribute_k_u(slots, id, 1001, "TAG", in.text().c_str(), ATTR_KNOWN); break;
            case 1: add_text_attribute_k_u(slots, id, 0, "PROCESS_TYPE", in.text().c_str(), ATTR_UNKNOWN); break;
            case 2: add_int_attribute_k_u(slots, id, 0, "KFLAG", in.small(3), ATTR_UNKNOWN); break;
            case 3: add_text_attribute_k_u(slots, id, 0, "DIAMETER", in.text().c_str(), ATTR_UNKNOWN); break;
            case 4: {
                int32_t values[3] = {in.i32(), in.i32(), in.i32()};
                // The count runs from 0 to 3 and never exceeds the three values above, though all
                // twelve bytes are consumed whatever the count.
                add_int_arr_attribute_k_u(slots, id, 0, "COLOUR", in.small(4), values, ATTR_UNKNOWN);
                break;
            }
            case 5:
                // Mostly a number around the block's own indices: with three entities the draw
                // gives -1 to 3, that is the valid 0 to 2, the entity itself included, plus one
                // step outside at each end. Otherwise it is any 32-bit number.
                add_int_attribute_k_u(slots, id, 30311, "SEMANTIC_PMI", in.small(3) ? in.small(count + 2) - 1 : in.i32(),
                                      ATTR_KNOWN);
                break;
            default: add_int_attribute_k_u(slots, id, 0, "SHAPE_DEFINITION", in.i32(), ATTR_UNKNOWN); break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    // The options are global and outlive a run, so they are reset first; otherwise a result would
    // depend on the inputs before it and could not be reproduced from its own.
    reset_run_options(run_options);
    run_options.warnings = 0;
    run_options.errors = 0;
    run_options.extended_pmi = 1;
    run_options.pmi_scale = in.small(2);
    run_options.pmi_semantic_attr_original = in.small(2);
    run_options.units = in.small(2) ? 1.0 : 25.4;
    run_options.pmi_if_level = in.small(2) ? 2 : 0;   // level 2: welds get their summary property
    JtkEntityFactory::init(1, 0, nullptr);
    // Restarted for the same reason: ids given out must depend on this input alone.
    pmi_id_counter = 0;
    gco_block block{nullptr, 0, 0, 1};
    std::vector<int32_t> ids;
    const int entities = 1 + in.small(4);
    for (int e = 0; e < entities; ++e) {
        // If the block cannot grow, the run goes on with the entities built so far; ids lists only
        // those.
        if (block.num_ents >= block.max_ents && grow_gco_block(&block, 1) != 0) break;
        const int32_t id = block.num_ents++;
        // Bound after any growth, so that it refers to the array now in use.
        gco_data& slot = block.gco_data[id];
        slot.he_id = id;
        slot.header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
        slot.entity = make(in);
        ids.push_back(id);
    }
    // A separate pass after all entities exist, because the SEMANTIC_PMI draw needs the final
    // entity count and may point forward to a later one.
    for (const int32_t id : ids) attributes(in, block.gco_data, id, block.num_ents);
    JtkPart* part = JtkEntityFactory::createPart("P");
    for (const int32_t id : ids) {
        const auto* d = static_cast<const dimension2*>(block.gco_data[id].entity);
        if (d->dim_type == 15 || d->dim_type == 26) {
            put_weld_pmi(part, &block, id);
        } else {
            // The stroked entity the dimension writer fills.
            if (in.small(4)) JtkEntityFactory::createPMI(JtkPMI_DIMENSION, part)->setId(++pmi_id_counter);
            // Two of three selector values name the entity itself; the third draws from -1 up to
            // the last requested index, so with three entities -1 to 2. The attributes passed
            // remain those of the entity itself.
            put_semantic_dimension(part, &block, id, in.small(3) ? id : static_cast<int>(in.small(entities + 1)) - 1,
                                   block.gco_data[id].attributes);
        }
        std::string text;
        build_semantic_pmi_text(block.gco_data, block.num_ents, in.small(8) ? id : in.i32(), text);
    }
    JtBytes bytes;
    jtPmiElement(*part, bytes, nullptr, nullptr);
    jtread::PmiManager m;
    const std::vector<uint8_t> element = bytes.data();
    // An empty text means the element was read; any other ends the process, which libFuzzer
    // records as a crash with this input.
    if (!jtread::readPmiSegment(element.data(), element.size(), m).empty()) std::abort();
    // Block and factory are both released before returning, the latter matching the init above, so
    // that memory left over shows up as a leak.
    free_gco_block(&block);
    JtkEntityFactory::fini();
    return 0;
}
