// Sequencer of a CATIA V4 model file (see model_sequencer.h).
#include "catia4/model/model_sequencer.h"

#include <cstring>

#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/model_state.h"

// Finds a requested model by walking the records of the file, then loads its three sections.
// cat_model_read drives model_sequence_step through phase 1, which selects the model and reads
// section 1, and phase 2, which reads sections 2 and 3. With the position at P in front of a
// model, the title is record P+1, the identification P+2 and the first section's length record
// P+4. The readers and skippers move the caller's copy of the position, and the phases store it
// back for the next call.
static bool is_aix_identification(const unsigned char* record, int length) {
    return std::memcmp(record, "CATIA   ", static_cast<size_t>(length)) == 0;
}

static bool is_mvs_identification(const unsigned char* record) {
    return load_be16(record) == 0xC3C1 && load_be16(record + 2) == 0xE3C9;
}

// Tests only the first four bytes, which must all be 0xFF.
static bool ends_models(const unsigned char* record) { return load_be32(record) == 0xFFFFFFFFu; }

void open_model_stream(int /*handle*/, const char* name, int32_t* status) {
    *status = open_model_file(name) == 0 ? 0 : KW_CAT_CANNOT_OPEN;
}

void read_model_section(int section, int64_t* position, int32_t* status) {
    unsigned char record[KW_MODEL_RECORD_SIZE];
    int64_t p = *position;
    // Checked before p moves, so a bad section number leaves the caller's position unchanged.
    if (section < 1 || section > 3) {
        *status = KW_CAT_UNKNOWN_SECTION;
        return;
    }
    if (section == 1) {
        p += 1;
        int r = read_model_record(p, record);
        // On a read failure the caller's position is left at the record that failed.
        if (r != 0) {
            *status = r;
            *position = p;
            return;
        }
        char title[KW_MODEL_TITLE_SIZE + 1];
        std::memcpy(title, record, KW_MODEL_TITLE_SIZE);
        title[KW_MODEL_TITLE_SIZE] = '\0';
        set_model_title(title);
        p += 1;
        r = read_model_record(p, record);
        if (r != 0) {
            *status = r;
            *position = p;
            return;
        }
        // When neither test matches, the flag keeps the value it had before.
        if (is_aix_identification(record, 8)) {
            set_mvs_flag(0);
        } else if (is_mvs_identification(record)) {
            set_mvs_flag(1);
        }
        // Steps from the identification at P+2 over record P+3 to the length record at P+4.
        p += 2;
    } else {
        // Sections 2 and 3 have no title in front: their length record directly follows the last
        // record consumed.
        p += 1;
    }
    int r = read_model_record(p, record);
    int32_t n = 0;
    if (r == 0) r = check_section_length(record, &n);
    if (r != 0) {
        *status = r;
        *position = p;
        return;
    }
    if (section == 1) {
        r = load_model_block(KW_MODEL_BLOCK, p, n);
        // The n data records follow the length record: with that at 4 and n = 10 they are 5 to 14,
        // and p ends at 14.
        p += n;
        if (r == KW_CAT_NO_MEMORY) {
            r = KW_CAT_DATA_TOO_BIG;
        } else if (block_exists(KW_MODEL_BLOCK)) {
            // The header is taken even after a failed load, provided a block exists; the load's
            // own status then wins over the header's.
            int h = take_model_header();
            if (r == 0) r = h;
        }
    } else if (section == 2) {
        r = load_model_block(KW_DATA_BLOCK, p, n);
        if (r == -1 || r == KW_CAT_NO_MEMORY) r = KW_CAT_DATA_TOO_BIG;
        p += n;
    } else {
        r = load_model_block(KW_INDEX_BLOCK, p, n);
        if (r == -1) r = KW_CAT_INDEX_TOO_BIG;
        p += n;
        if (r == KW_CAT_NO_MEMORY) {
            r = KW_CAT_INDEX_TOO_BIG;
        } else {
            // Needs sections 1 and 2 loaded first: it refines the current view taken from the
            // Model block and bounds the lengths by the Data block's size.
            if (r == 0) take_index_header();
            // Consumes the record behind the Index data too, so the position ends where
            // skip_model_sections would leave it.
            p += 1;
        }
    }
    *status = r;
    *position = p;
}

void skip_model_sections(int64_t* position, int32_t* status) {
    unsigned char record[KW_MODEL_RECORD_SIZE];
    // Goes straight to the first length record, past the title and identification.
    int64_t p = *position + 4;
    *status = 0;
    for (int s = 0; s < 3; ++s) {
        int32_t n = 0;
        int r = read_model_record(p, record);
        if (r == 0) r = check_section_length(record, &n);
        if (r != 0) {
            *status = r;
            break;
        }
        // A length record at 4 with n = 10 puts the next one at 15. After the third section p is
        // one record past its data.
        p += static_cast<int64_t>(n) + 1;
    }
    *position = p;
}

void skip_to_next_model(int64_t* position, int32_t* status) {
    unsigned char record[KW_MODEL_RECORD_SIZE];
    int64_t p = *position;
    *status = 0;
    // Every pass moves p forward and every read past the end of the file
    // fails, so the search ends.
    for (;;) {
        p += 1;
        int r = read_model_record(p, record);
        if (r != 0) {
            *status = r;
            break;
        }
        if (ends_models(record)) {
            *status = KW_CAT_END_OF_MODELS;
            // Leaves the end record unconsumed, so a repeated search meets it again and gives the
            // same status.
            p -= 1;
            break;
        }
        p += 1;
        r = read_model_record(p, record);
        if (r != 0) {
            *status = r;
            break;
        }
        // Five characters are enough here, while read_model_section compares eight.
        if (is_aix_identification(record, 5) || is_mvs_identification(record)) {
            // Back from the identification to the front of the title, where both section functions
            // expect to start.
            p -= 2;
            break;
        }
        // Not a model: skip its sections up to a record that ends the stretch.
        p += 2;
        r = read_model_record(p, record);
        // The all-ones test comes before the length check, so the end record is not taken for a
        // length. p stays on it, and the next pass reads the record after it as a title.
        while (r == 0 && !ends_models(record)) {
            int32_t n = 0;
            r = check_section_length(record, &n);
            if (r != 0) break;
            p += static_cast<int64_t>(n) + 1;
            r = read_model_record(p, record);
        }
        if (r != 0) {
            *status = r;
            break;
        }
    }
    *position = p;
}

void model_sequence_step(int32_t model, int phase, const char* name, int32_t* status) {
    int32_t current = 0;
    int64_t position = 0;
    get_current_model_number(&current);
    get_record_position(&position);
    *status = 0;
    if (phase == 0) {
        open_model_stream(0, name, status);
        return;
    }
    if (phase == 1) {
        if (model == current) {
            *status = KW_CAT_MODEL_ALREADY_CURRENT;
            return;
        }
        // With model 250 current, a request for 230 restarts at 0, while one for 150 uses the
        // table.
        if (model < current && model > KW_MODEL_START_TABLE_SIZE) {
            // Models beyond the start table were not remembered: search again
            // from the start of the file.
            position = 0;
            current = 0;
        }
        if (model > current) {
            // Must start at 0: get_model_start_record writes nothing for an index outside the
            // table, and 0 here means not known.
            int64_t known = 0;
            get_model_start_record(&known, model - 1);
            if (known != 0) {
                position = known;
            } else {
                skip_to_next_model(&position, status);
                // The position is in front of model m at the top of each pass. From current 2 to
                // model 5, the first search finds 3, and the passes for m = 3 and 4 record those
                // starts and move on to 5.
                for (int32_t m = current + 1; *status == 0 && m < model; ++m) {
                    set_model_start_record(position, m - 1);
                    skip_model_sections(&position, status);
                    if (*status == 0) skip_to_next_model(&position, status);
                }
                if (*status != 0) {
                    set_record_position(position);
                    return;
                }
            }
        } else {
            get_model_start_record(&position, model - 1);
        }
        // Has to precede the section read, which moves the position. Beyond the table's 200
        // entries the call stores nothing.
        set_model_start_record(position, model - 1);
        read_model_section(1, &position, status);
        set_record_position(position);
        return;
    }
    if (phase == 2) {
        if (model != current) {
            *status = KW_CAT_MODEL_NOT_CURRENT;
            return;
        }
        read_model_section(2, &position, status);
        // Section 3 continues from the position section 2 left, so it is read only when that
        // succeeded.
        if (*status == 0) read_model_section(3, &position, status);
        set_record_position(position);
        return;
    }
    *status = KW_CAT_UNKNOWN_PHASE;
}

void cat_model_open(const char* name, const char* /*title*/, int /*length1*/, int /*length2*/, int32_t* status) {
    *status = 0;
    model_sequence_step(0, 0, name, status);
}

void cat_model_read(int32_t model, const char* name, char* title, int /*length1*/, int /*length2*/,
                    int32_t* status) {
    *status = 0;
    // Model numbers count from 1; 0 would leave nothing loaded and report success.
    if (model < 1) {
        *status = KW_CAT_NEGATIVE_MODEL;
        return;
    }
    int32_t current = 0;
    get_current_model_number(&current);
    if (model != current) {
        for (int phase = 1; phase <= 2; ++phase) {
            model_sequence_step(model, phase, name, status);
            if (*status != 0) return;
            // Set between the phases because phase 2 rejects a model that is not current.
            set_current_model_number(model);
        }
    }
    // Also reached when the model was already current, so the title is copied without reading the
    // file again.
    if (title) get_model_title(title);
}
