// The texts of a V4 annotation into dimension2 text blocks (see
// annotation_texts.h).
//
// Sections: kinds and types; block parameters; text information; line
// search; the text reader.
#include "catia4/annotations/annotation_texts.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/annotations/dim_text_engine.h"
#include "catia4/annotations/drafting_standard.h"
#include "catia4/annotations/note_text_engine.h"
#include "catia4/annotations/text_frames.h"
#include "catia4/elements/colours.h"
#include "catia4/elements/space_texts.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/model_damage.h"
#include "gco/character_maps.h"
#include "gco/gco_memory.h"
#include "gco/objects/dimension2.h"

namespace {

// Turns the texts of an annotation into sub texts filed in the dimension's text blocks, one block
// per text type. dr_cat_dim_texts_v4 drives the work: it fetches a laid-out text, finds or creates
// its main block and, where the kind has one, its dual block, sets up new blocks from the text and
// the drafting standard, converts the characters and lets the line search choose between the two
// blocks. Later texts of a type share the block already filed, so on failure only a block made in
// the current pass may be freed. A text that fails is reported and skipped, and the rest go on.
constexpr int32_t kFailed = 1994;
constexpr double kPi = 3.141592653589793;

// The detailed messages belong to level 10 exactly; a higher level does not turn them on.
bool debug10() { return get_cat_debug_level() == 10; }

// Shows the text as one string with unprintable characters as blanks, then each character with its
// index and code, so that the blanked ones can still be told apart.
void print_chars(const std::string& chars, bool to_progress) {
    std::string shown;
    // The unsigned type matters: std::isprint is undefined for negative values, which bytes above
    // 127 would give as plain char.
    for (unsigned char c : chars) shown += std::isprint(c) ? static_cast<char>(c) : ' ';
    if (to_progress) progress_line("Debug: text string is: %s\n", shown.c_str());
    else log_debug("Debug: %s\n", shown.c_str());
    for (size_t i = 0; i < chars.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(chars[i]);
        if (to_progress)
            progress_line("Debug: character %i - %c %i\n", static_cast<int>(i), std::isprint(c) ? c : ' ', c);
        else
            log_debug("Debug: character %i - %c %i\n", static_cast<int>(i), std::isprint(c) ? c : ' ', c);
    }
}

// Index 0 stands for no colour of its own and returns the fallback as it is, without a look in the
// model's table. The index is a local copy, so mapping it in place does not touch the caller's
// value.
int32_t rgb(int32_t model, int32_t index, int32_t fallback) {
    if (index == 0) return fallback;
    map_colour_index(model, &index);
    return index;
}

// Appends p to a list of count pointers; false (list as before) without memory.
template <typename T>
bool append(T*** list, int32_t* count, T* p) {
    // The new array goes into a local first: storing a null result in *list would lose the only
    // pointer to the old array.
    auto grown = static_cast<T**>(gco_realloc(*list, sizeof(T*) * (static_cast<size_t>(*count) + 1)));
    if (!grown) return false;
    *list = grown;
    (*list)[(*count)++] = p;
    return true;
}

// For a sub text that no block has taken over. The inner parts go first, since their pointers are
// lost with the line; parts never allocated are allowed.
void free_sub_text(dim2_text_line** holder) {
    dim2_text_line* line = *holder;
    if (!line) return;
    if (line->string) std::free(line->string->chars);
    std::free(line->string);
    std::free(line->frame ? line->frame->graphics : nullptr);
    std::free(line->frame);
    std::free(line->score);
    std::free(line);
    *holder = nullptr;
}

// Returns the first block of the type. It is what makes texts of one type share a block, as the
// reader creates one only when this returns null.
Gco_char_block2* find_block(dimension2* dim, int32_t type) {
    for (int32_t i = 0; i < dim->ntext && dim->text; ++i)
        if (dim->text[i] && dim->text[i]->text_type == type) return dim->text[i];
    return nullptr;
}

}  // namespace

// ---- Kinds and types ----

int32_t annot_text_type_of_kind(int32_t kind, int32_t* dual) {
    *dual = 0;
    // Kinds 6 to 11 also have a dual type: kind 9 gives type 9 with dual 19. For the other kinds
    // *dual stays 0, which the reader takes as no dual block. Kinds 2 and 4 both give type 2, and
    // 3 and 5 both give type 3, so their texts meet in one block.
    switch (kind) {
        case 1: return 1;
        case 2:
        case 4: return 2;
        case 3:
        case 5: return 3;
        case 6: *dual = 21; return 11;
        case 7: *dual = 16; return 6;
        case 8: *dual = 17; return 7;
        case 9: *dual = 19; return 9;
        case 10: *dual = 20; return 10;
        case 11: *dual = 18; return 8;
        case 15: return 4;
        case 16: return 5;
        case 17: return 0;
        default: return -1;
    }
}

// A type without a slot, such as 2 or 3, gives -1, and the line search then ends at once with
// nothing found.
int32_t annot_text_slot_of_type(int32_t type) {
    switch (type) {
        case 0: return 0;
        case 4: return 1;
        case 5: return 2;
        case 8: return 3;
        case 9: return 4;
        case 10: return 5;
        case 26: return 6;
        case 15: return 7;
        case 18: return 8;
        case 19: return 9;
        case 20: return 10;
        case 11: return 11;
        case 21: return 12;
        default: return -1;
    }
}

// ---- Block parameters ----

void set_dim_text_params_v4(int32_t model, int32_t annotation, Gco_char_block2* block, const double metrics[5],
                            const int32_t flags[5], int32_t* horizontal, int32_t* vertical) {
    // Fills the lettering and direction parameters of a block. block->text_type must be set before
    // the call, because the angle rule depends on it. The two codes returned serve the caller's
    // debug messages: 0 to 2 index its name tables, and -2 prints as unknown.
    dim2_block_params& p = block->params;
    // 1: justification.
    if (!run_options.validate) {
        // Without the validate option the standard is not asked and the text is centred both ways.
        p.justification = 'c';
        p.vjustification = 'm';
        *horizontal = *vertical = 1;
    } else {
        int32_t v = 0;
        if (!dim_std_int(model, annotation, "SPTACT  ", 1, 0, "justification", &v)) {
            p.justification = 'c';
            p.vjustification = 'm';
            *horizontal = *vertical = -2;
        } else if (v >= 1 && v <= 9) {
            // The nine positions run down the columns. Value 6 gives column 1 and row 2, so centre
            // and bottom. The vertical code counts from the bottom up, hence 2 - row, here 0. A
            // value outside 1 to 9 changes neither the block nor the codes.
            const int column = (v - 1) / 3, row = (v - 1) % 3;
            p.justification = "lcr"[column];
            *horizontal = column;
            p.vjustification = "tmb"[row];
            *vertical = 2 - row;
        }
    }
    // 2: writing justification.
    int32_t w = 0;
    // Falls back to left when the standard has no value. A value outside 1 to 3 leaves horiz_just
    // as the block was created.
    if (!dim_std_int(model, annotation, "SJUSTE  ", 1, 0, "writing justification", &w)) {
        p.horiz_just = 'l';
    } else if (w >= 1 && w <= 3) {
        p.horiz_just = "lcr"[w - 1];
        if (debug10()) {
            static const char* const names[3] = {"left", "centre", "right"};
            progress_line("Debug: text writing justification %s\n", names[w - 1]);
        }
    }
    // 3: lettering flags.
    p.proportional = flags[0] == 2 ? 'y' : 'n';
    // In both flags 1 means not mirrored. Only the vertical flag set otherwise gives y, only the
    // horizontal one x, and both give b.
    if (flags[1] == 1) p.mirror = flags[2] == 1 ? 'n' : 'y';
    else p.mirror = flags[2] == 1 ? 'x' : 'b';
    p.direction = flags[3] == 1 ? 'l' : 'r';
    // 4: angle, turned by the writing rule of a simple text.
    double a = metrics[4];
    // The writing rule turns only texts of type 0; other blocks keep the angle of the text.
    if (block->text_type == 0) {
        int32_t rule = 0;
        if (dim_std_int(model, annotation, "SECRIT  ", 1, 0, "writing justification", &rule)) {
            if (rule == 2) {
                // Turns text that would stand upside down by half a turn: 120 becomes 300 and 200
                // becomes 20, while 90 stays. 180 itself falls in this first branch and becomes
                // 360.
                if (a > 90.0 && a <= 180.0) a += 180.0;
                else if (a > 180.0 && a <= 270.0) a -= 180.0;
            } else if (rule == 3 && debug10()) {
                progress_line("WARNING text writing rule geometrical mode not handled\n");
            }
            if (debug10()) {
                const char* name = rule == 1 ? "0 - 360" : rule == 2 ? "-90 - 90" : rule == 3 ? "geometrical" : "UNKNOWN";
                progress_line("Debug: text writing rule application %s\n", name);
            }
        }
    }
    // 5: base angle and orientation.
    p.base_angle = a * kPi / 180.0;
    const double c = std::cos(p.base_angle), s = std::sin(p.base_angle);
    // Rotation by the base angle about the z axis, stored by rows: at 90 degrees the first row is
    // 0, -1, 0 and the second 1, 0, 0. The copy needs block->orient to have this same layout.
    const double orient[3][3] = {{c, -s, 0.0}, {s, c, 0.0}, {0.0, 0.0, 1.0}};
    std::memcpy(block->orient, orient, sizeof orient);
}

// ---- Text information ----

void get_dim_text_info(int32_t, int32_t annotation, int32_t k, AnnotTextInfo* info, int32_t* status) {
    *status = 0;
    const int32_t d = entity_data_offset(annotation);
    int32_t type = 0, sub = 0;
    // The offset is tested first, so that the type reader is not called with a negative one.
    if (d < 0 || get_annotation_type(d, &type, &sub) != 0) {
        *status = kFailed;
        return;
    }
    // The annotation type chooses the engine. Hundreds are taken off the dimension engine's kind
    // until it is at most 100, so 206 becomes 6, the form annot_text_type_of_kind expects.
    if (type >= 1 && type <= 6) {
        if (place_dim_text(d, k, info) != 0) {
            *status = kFailed;
            return;
        }
        while (info->kind > 100) info->kind -= 100;
    } else if (type == 9 || type == 15) {
        if (place_note_text(d, k, info) != 0) {
            *status = kFailed;
            return;
        }
    } else {
        *status = 1995;
        return;
    }
    // A count that is negative or larger than the string is replaced by the string's length, which
    // keeps the index tests on the last two characters inside the string.
    if (info->count < 0 || static_cast<size_t>(info->count) > info->chars.size())
        info->count = static_cast<int32_t>(info->chars.size());
    // A Kanji font text ends in two blanks of padding.
    if (std::strstr(info->font, "KAN") && info->count >= 2 && info->chars[info->count - 1] == ' ' &&
        info->chars[info->count - 2] == ' ') {
        // Takes off one pair of blanks only; further blanks belong to the text.
        info->count -= 2;
    }
    // From here count and chars.size() agree, and the reader relies on the size alone.
    info->chars.resize(static_cast<size_t>(info->count));
}

// ---- Line search ----

double dim_text_line_spacing(bool found, double upacln) {
    // A spacing within 0.00001 of zero is treated like a missing one and gives 1.2; a negative
    // value passes through.
    return found && std::fabs(upacln) > 1e-5 ? upacln : 1.2;
}

// Only the low byte of the word is the count: 0x0103 gives 3.
int get_simple_text_line_count(int32_t d, int32_t* count) {
    RecordBytes r;
    int word = 0;
    if (!read_annot_record(d, 166, &r) || !r.s16(2, &word)) return -4;
    *count = word & 0xFF;
    return 0;
}

// Slot 0 takes its count from the layout record. Slots 1 to 10 have one line when their kind flag
// is 2 and none otherwise. Slots 11 and 12 keep a count of 0 with status 0.
void get_text_line_count(int32_t, int32_t annotation, int32_t slot, int32_t* count, int32_t* status) {
    *status = 0;
    *count = 0;
    const int32_t d = entity_data_offset(annotation);
    if (slot < 0 || slot > 12 || d < 0) {
        *status = kFailed;
        return;
    }
    if (slot == 0) {
        if (get_simple_text_line_count(d, count) != 0) *status = kFailed;
    } else if (slot <= 10) {
        int32_t flags[12] = {};
        if (annot_text_kinds(d, flags) != 0) *status = kFailed;
        else *count = flags[slot - 1] == 2 ? 1 : 0;
    }
}

// Looks for the line of a type whose characters equal chars and, when found, sets the line number
// and score in line. Returns 1 for a match, else 0. *lines is left alone when the type has no
// slot, and is 1 when the count cannot be read.
int dr_cat_dim_text_lines_v4(int32_t model, int32_t annotation, int32_t type, const std::string& chars,
                             dim2_text_line* line, int32_t* lines, int32_t colour) {
    const int32_t slot = annot_text_slot_of_type(type);
    if (slot < 0) return 0;
    int32_t count = 0, status = 0;
    get_text_line_count(model, annotation, slot, &count, &status);
    if (status != 0) {
        log_warn("Warning: reading no. line of text %d\n", status);
        count = 1;
    } else if (debug10()) {
        log_debug("Debug: Number of lines %d\n", count);
    }
    *lines = count;
    if (status != 0) {
        log_warn("Warning: reading no. sub texts on line %d\n", 1);
        return 0;
    }
    const int32_t d = entity_data_offset(annotation);
    int result = 0;
    for (int32_t l = 1; l <= count; ++l) {
        if (debug10()) log_debug("Debug: Line %d has %d sub texts\n", l, 1);
        std::string text;
        AnnotItemDetails details;
        int32_t length = 0;
        if (slot <= 10) {
            if (get_text_item_string(d, slot, l, &length, &text) != 0) {
                if (debug10()) log_warn("Warning: reading sub text %d on line %d\n", 1, l);
                continue;
            }
        } else {
            text.assign(1, '\0');
        }
        if (debug10()) {
            log_debug("Debug: Line %d Sub text %d\n", l, 1);
            log_debug("Debug: text string has %i characters\n", static_cast<int>(text.size()));
            log_debug("Debug: sub text string is: %s\n", text.c_str());
            print_chars(text, false);
        }
        // The whole strings must be equal, so chars has to be passed as read from the model,
        // before any character conversion.
        if (text != chars) continue;
        // The match counts even if the details cannot be read; line then keeps its earlier number
        // and score.
        result = 1;
        if (slot <= 10 && get_text_item_details(d, slot, l, &details) != 0) {
            if (debug10()) log_warn("Warning: reading sub text details %d\n", l);
            continue;
        }
        for (int c = 0; c < 3; ++c) details.colours[c] = rgb(model, details.colours[c], colour);
        line->nline = l;
        // The loop goes on after a match, so with equal texts on several lines the last one
        // counts. The score of an earlier match is released here before it is replaced or dropped.
        std::free(line->score);
        line->score = nullptr;
        if (details.score != 0) {
            auto score = static_cast<dim2_score*>(gco_calloc(1, sizeof(dim2_score)));
            if (!score) continue;
            // Codes 2, 3 and 4 become types 0, 1 and 2: code 3 gives 1. Other non-zero codes give
            // -1.
            score->type = details.score == 2 ? 0 : details.score == 3 ? 1 : details.score == 4 ? 2 : -1;
            score->colour = details.colours[2];
            score->line_font = 1;
            score->line_density = 0;
            score->line_width = details.widths[2];
            score->graphics = -1;
            double dist = 1.0;
            // Code 3 has its distance fixed at 0. The others take it from the standard, or 1 when
            // the standard has none.
            if (details.score == 3) {
                dist = 0.0;
            } else if (dim_std_double(model, annotation, "ISTDIS  ", "score position", &dist)) {
                if (debug10()) log_debug("Debug: score position %f\n", dist);
            } else {
                dist = 1.0;
            }
            score->dist = dist;
            line->score = score;
        }
    }
    return result;
}

// ---- The text reader ----

void dr_cat_dim_texts_v4(int32_t model, int32_t annotation, int32_t texts, int32_t frames, dimension2* dim,
                         const gco_data*, int32_t colour) {
    // Without a dimension there is nowhere to file the texts, so nothing is read.
    if (!dim) return;
    const bool d10 = debug10();
    // Starts at 1, the line count a block gets when no search has set one.
    int32_t last_lines = 1;
    for (int32_t i = 1; i <= texts; ++i) {
        AnnotTextInfo info;
        int32_t status = 0;
        get_dim_text_info(model, annotation, i, &info, &status);
        if (status != 0) {
            progress_line("Warning: reading annotation text %d information\n", i);
            continue;
        }
        const int32_t text_colour = rgb(model, info.colour, colour);
        int32_t T2 = 0;
        const int32_t T = annot_text_type_of_kind(info.kind, &T2);
        // A block found here belongs to dim and keeps the parameters of the text that first
        // created it; the new flags mark the ones that must still be filed or freed.
        Gco_char_block2* block = find_block(dim, T);
        bool block_new = false, dual_new = false;
        if (!block) {
            block = create_dimension2_text(0);
            if (!block) progress_line("Warning: mallocing memory for text\n");
            block_new = block != nullptr;
        }
        Gco_char_block2* dual = nullptr;
        // A dual block is prepared before it is known to be needed, since only the line search
        // below can tell which of the two the text belongs to.
        if (T2 > 0) {
            dual = find_block(dim, T2);
            if (!dual) {
                dual = create_dimension2_text(0);
                if (!dual) progress_line("Warning: mallocing memory for dual text\n");
                dual_new = dual != nullptr;
            }
        }
        // Frees just the blocks made in this pass. Blocks found in dim are still listed there, and
        // freeing one would leave a dangling pointer in the list.
        auto drop_new = [&]() {
            if (block_new) free_dimension2_text(&block);
            if (dual_new) free_dimension2_text(&dual);
        };
        // A kind with a dual type needs both blocks; if either is lacking, the text is skipped.
        if (!block || (T2 > 0 && !dual)) {
            drop_new();
            continue;
        }
        int32_t hcode = -2, vcode = -2;
        if (block_new) {
            // Has to come before the parameter call, which reads the type to decide on the writing
            // rule.
            block->text_type = T;
            set_dim_text_params_v4(model, annotation, block, info.metrics, info.flags, &hcode, &vcode);
            int32_t v = 0;
            const char* reference = "unknown";
            // 1, the view, is the default and also stands for value 4. Value 1 gives 2 and value 3
            // gives 3; any other value keeps the default and shows as unknown in the debug
            // message.
            block->orientation_relative_to = 1;
            if (dim_std_int(model, annotation, "SRFDI6  ", 1, 0, "dimension text directional reference", &v)) {
                if (v == 1) block->orientation_relative_to = 2, reference = "screen";
                else if (v == 3) block->orientation_relative_to = 3, reference = "dim line";
                else if (v == 4) block->orientation_relative_to = 1, reference = "view";
            }
            const char* orientation = "unknown";
            // Five modes fall into three codes: 1 and 3 give 1, 2 and 4 give 2, and 5 gives 3.
            // Other values keep 1.
            block->text_orientation = 1;
            if (dim_std_int(model, annotation, "SMODO6  ", 1, 0, "dimension text orientation mode", &v)) {
                switch (v) {
                    case 1: block->text_orientation = 1; orientation = "parallel"; break;
                    case 2: block->text_orientation = 2; orientation = "perpendicular"; break;
                    case 3: block->text_orientation = 1; orientation = "horizontal"; break;
                    case 4: block->text_orientation = 2; orientation = "vertical"; break;
                    case 5: block->text_orientation = 3; orientation = "angle"; break;
                    default: break;
                }
            }
            if (d10) {
                progress_line("Debug: dimension text direction reference wrt %s\n", reference);
                progress_line("Debug: dimension text orientation reference wrt %s\n", orientation);
            }
        }
        if (dual_new) {
            // These two codes are not used further: the debug messages report those of the main
            // block. As dual types run from 16 to 21, the writing rule for type 0 does not turn a
            // dual block.
            int32_t h2 = 0, v2 = 0;
            dual->text_type = T2;
            set_dim_text_params_v4(model, annotation, dual, info.metrics, info.flags, &h2, &v2);
        }
        // 7: the sub text with its characters.
        dim2_text_line* line = create_dimension2_text_line(0);
        if (!line) {
            progress_line("Warning: allocating sub text structure\n");
            drop_new();
            continue;
        }
        // Line numbers count from 1, so 0 marks a sub text that the line search has not placed.
        line->nline = 0;
        const int32_t n = static_cast<int32_t>(info.chars.size());
        if (d10) {
            progress_line("Debug: text string has %d chars\n", n);
            print_chars(info.chars, true);
        }
        // 8: font name without trailing blanks; characters converted in place.
        std::string font(info.font);
        while (!font.empty() && font.back() == ' ') font.pop_back();
        // Works on a copy, because the line search further down compares info.chars with the
        // stored items and needs it unconverted.
        std::string converted = info.chars;
        // The font decides before the platform: a KANK or KANJ font is converted as double-byte
        // text even when the MVS flag is set, and the EBCDIC step is for the other fonts only.
        if (font.compare(0, 4, "KANK") == 0 || font.compare(0, 4, "KANJ") == 0) {
            if (n > 0) convert_host_dbcs(reinterpret_cast<unsigned char*>(&converted[0]), n);
        } else if (get_mvs_flag()) {
            if (n > 0) translate_ebcdic_ascii(&converted[0], n, 0);
        }
        if (line->string) {
            line->string->nchars = n;
            if (n > 0) {
                // One code per byte of the text, matching the n handed to the conversion. An empty
                // text allocates nothing and has a count of 0.
                line->string->chars = static_cast<int32_t*>(gco_calloc(static_cast<size_t>(n), sizeof(int32_t)));
                if (!line->string->chars) {
                    progress_line("Warning: allocating char structre\n");
                    // Resets the count so that it does not promise characters that were not
                    // allocated; the sub text is still filed.
                    line->string->nchars = 0;
                } else {
                    chars_to_gco_chars(GCO_CHAR_MAP_CODE_PAGES, converted.data(), n, -1, font.c_str(),
                                       line->string->chars);
                }
            }
        } else {
            progress_line("Warning: string structure not allocated\n");
        }
        // 9: lettering.
        dim2_text_line_params& p = line->params;
        p.font_id = -1;
        std::memset(p.font_name, 0, sizeof p.font_name);
        // Copies one byte less than the field holds. With the field cleared before, the name stays
        // terminated even when it is cut.
        std::strncpy(p.font_name, font.c_str(), sizeof p.font_name - 1);
        line->origin_in_use = 1;
        if (info.mode == 1) {
            line->origin.x = info.positions[0];
            line->origin.y = info.positions[1];
            if (d10) progress_line("Debug: writing is linear\n");
        } else if (info.mode == 2) {
            line->origin.x = info.positions[2];
            line->origin.y = info.positions[3];
            if (d10) progress_line("Debug: writing is circular\n");
        }
        const double length = info.metrics[0], height = info.metrics[1], spacing = info.metrics[3];
        p.height = height;
        p.slant = info.metrics[2];
        // An empty text has no character pitch: width and spacing stay 0.
        const double pitch = n > 0 ? length / n : 0.0;
        // The pitch is character plus gap, and spacing is a fraction of the height. Length 30, 10
        // characters, height 3 and spacing 0.2 give a pitch of 3 and a width of 3 - 0.6 = 2.4.
        p.width = n > 0 ? pitch - spacing * height : 0.0;
        // Stored as pitch over width, not as a distance: 3 / 2.4 = 1.25 in that case. A zero width
        // gives 0 instead of a division by zero.
        p.inter_char_spacing = p.width != 0.0 ? pitch / p.width : 0.0;
        p.colour = text_colour;
        p.text_density = 0;
        p.text_width = info.thickness;
        double upacln = 0.0;
        const bool found = dim_std_double(model, annotation, "UPACLN  ", "interline spacing", &upacln);
        p.line_spacing = dim_text_line_spacing(found, upacln);
        if (d10) {
            progress_line("Debug: positioning point x %8.4f y %8.4f\n", line->origin.x, line->origin.y);
            progress_line("Debug: text length is %8.4f\n", length);
            progress_line("Debug: text height is %8.4f\n", height);
            progress_line("Debug: text slant is %8.4f\n", info.metrics[2]);
            progress_line("Debug: character spacing %8.4f\n", spacing);
            progress_line("Debug: text at an angle %8.4f\n", info.metrics[4]);
            progress_line("Debug: interline spacing %8.4f\n", p.line_spacing);
            static const char* const hn[3] = {"left", "centre", "right"};
            static const char* const vn[3] = {"bottom", "centre", "top"};
            // The codes are set only in the pass that creates the block; for a text joining an
            // existing block they are still -2 and print as unknown.
            if (hcode >= 0 && hcode <= 2) progress_line("Debug: horizontal just %s\n", hn[hcode]);
            else progress_line("Debug: horizontal just unknown\n");
            if (vcode >= 0 && vcode <= 2) progress_line("Debug: vertical just   %s\n", vn[vcode]);
            else progress_line("Debug: vertical just unknown\n");
            progress_line(info.flags[0] == 1 ? "Debug: font is fixed spacing\n" : "Debug: font is proportionally spaced\n");
            progress_line(info.flags[1] == 1 ? "Debug: no horizontal mirroring\n" : "Debug: text is mirrored horizontally\n");
            progress_line(info.flags[2] == 1 ? "Debug: no vertical mirroring\n" : "Debug: text is mirrored vertically\n");
            progress_line(info.flags[3] == 1 ? "Debug: text written left to right\n" : "Debug: text written right to left\n");
            progress_line("Debug: text thickness is %8.4f\n", info.thickness);
            progress_line("Debug: text colour code is %d\n", info.colour);
            progress_line("Debug: text texture code is %d\n", info.texture);
        }
        // 11: the frame of text i (every frame belongs to the whole annotation).
        line->frame = dr_cat_dim_frames_v4(model, annotation, frames, i, dim, colour);
        // 12: the block by the line search.
        Gco_char_block2* chosen = block;
        // Follows the chosen block, so that the steps below know whether it must still be filed in
        // dim.
        bool chosen_new = block_new;
        if (T2 >= 0) {
            // The main type is tried first and the dual type only when that finds nothing. The
            // call that finds the text has also filled in its line number and score. If neither
            // does, the text stays with the main block.
            int found = dr_cat_dim_text_lines_v4(model, annotation, T, info.chars, line, &last_lines, colour);
            if (!found && T2 > 0 &&
                dr_cat_dim_text_lines_v4(model, annotation, T2, info.chars, line, &last_lines, colour)) {
                chosen = dual;
                chosen_new = dual_new;
            }
        }
        // The block not chosen is in no list yet if it was made in this pass, so it is released
        // here or it would leak.
        if (chosen != block && block_new) free_dimension2_text(&block);
        if (chosen != dual && dual_new) free_dimension2_text(&dual);
        // 13: file the sub text and a new block.
        if (!append(&chosen->stxt, &chosen->nstxt, line)) {
            progress_line("Warning: allocating sub text pointers\n");
            free_sub_text(&line);
            if (chosen_new) free_dimension2_text(&chosen);
            continue;
        }
        // Each text filed overwrites the count, so the block ends with the value of its last text.
        chosen->nlines = last_lines;
        // A block already listed in dim is not appended again; this keeps one entry per type for
        // find_block to return.
        if (chosen_new) {
            if (!append(&dim->text, &dim->ntext, chosen)) {
                progress_line("Warning: allocating text pointers\n");
                free_dimension2_text(&chosen);
                continue;
            }
            chosen->frame = dr_cat_dim_frames_v4(model, annotation, frames, -1, dim, colour);
            if (dim->appearance) {
                // Texts of types 2 and 3, from kinds 2 to 5, switch on the tolerance display of
                // the main value. This happens once, when their block is filed.
                if ((chosen->text_type == 2 || chosen->text_type == 3) && dim->appearance->first_value)
                    dim->appearance->first_value->tolerance_show = 'y';
                if ((chosen->text_type == 13 || chosen->text_type == 14) && dim->appearance->dual_value)
                    dim->appearance->dual_value->tolerance_show = 'y';
            }
        }
    }
    // Runs after the loop, when the blocks have their sub texts. It goes over all blocks of dim,
    // also those present before the call, and places each at its first sub text; blocks without
    // sub texts keep their origin.
    if (run_options.pt_assoc) {
        for (int32_t b = 0; b < dim->ntext && dim->text; ++b) {
            Gco_char_block2* block = dim->text[b];
            if (block && block->nstxt > 0 && block->stxt && block->stxt[0]) {
                block->origin.x = block->stxt[0]->origin.x;
                block->origin.y = block->stxt[0]->origin.y;
            }
        }
    }
}
