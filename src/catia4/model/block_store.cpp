// Block store of the open CATIA V4 model file: the file, its mapping, its
// three in-memory blocks and the checked element access (layout in
// block_store.h).
#include "catia4/model/block_store.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "catia4/model/codecs.h"
#include "catia4/model/model_damage.h"

namespace {

constexpr uint32_t kSizeCheckInterval = 64;   // model_file_cut_short calls between two checks of the file's size

// The bytes a block owns: a section read from a file that is not mapped, or
// a block that was written to. A block that is a view of the mapping owns none.
std::vector<unsigned char> owned[4];
bool in_mapping[4] = {false, false, false, false};   // the block is a view of the mapping

std::FILE* model_file = nullptr;             // the open model file, or null
int64_t model_file_size = 0;                 // its size in bytes
std::string model_file_name;                 // its name as opened
const unsigned char* mapping = nullptr;      // the file mapped read-only, or null
size_t mapping_length = 0;                   // bytes mapped

const char* block_name(int block) {
    static const char* names[4] = {"", "Model", "Data", "Index"};
    return (block >= 1 && block <= 3) ? names[block] : "";
}

ModelBlockView* find_block(int block) {
    if (block < 1 || block > 3) return nullptr;
    return &block_store_detail::views[block];
}

// Points the block's view at its own bytes.
void view_owned(int block) {
    note_model_changed();
    ModelBlockView& b = block_store_detail::views[block];
    b.bytes = owned[block].empty() ? nullptr : owned[block].data();
    b.size = static_cast<int64_t>(owned[block].size());
    in_mapping[block] = false;
}

void free_block(int block) {
    ModelBlockView* b = find_block(block);
    if (!b) return;
    note_model_changed();
    std::vector<unsigned char>().swap(owned[block]);
    in_mapping[block] = false;
    *b = ModelBlockView();
}

// Makes the block's bytes its own (a copy of its view of the mapping) and
// at least size bytes long, new bytes zero: false when no memory is left
// (the block is then unchanged).
bool own_block_bytes(int block, int64_t size) {
    const ModelBlockView& b = block_store_detail::views[block];
    std::vector<unsigned char>& bytes = owned[block];
    if (!in_mapping[block] && static_cast<int64_t>(bytes.size()) >= size) return true;
    try {
        if (in_mapping[block]) {
            std::vector<unsigned char> copy;
            copy.reserve(static_cast<size_t>(size > b.size ? size : b.size));
            copy.insert(copy.end(), b.bytes, b.bytes + b.size);
            bytes.swap(copy);
        }
        if (static_cast<int64_t>(bytes.size()) < size) bytes.resize(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    view_owned(block);
    return true;
}

// ---- A mapped file cut shorter while it is open ----
//
// A page of the mapping that lies past the file's new end raises SIGBUS when
// it is read. While the mapping exists, a handler of SIGBUS maps zero pages
// over the mapping from the faulting page to its end and marks the file as
// cut short, so the read goes on over zeros and model_file_cut_short ends it
// as damaged. A fault anywhere else goes to the action that was there before.

volatile sig_atomic_t file_cut_short = 0;   // set by the handler (or the size check) until the file closes
uintptr_t guarded_begin = 0;                // the mapping's bytes, as the handler sees them
uintptr_t guarded_end = 0;
uintptr_t guarded_page = 4096;              // the page size, taken when the handler is installed
struct sigaction previous_bus_action {};    // the SIGBUS action before the handler
bool bus_handler_installed = false;
bool cut_short_reported = false;            // the damage was reported for the open file
uint32_t size_checks = 0;                   // calls of model_file_cut_short since the last size check

void on_mapping_bus_fault(int signal_number, siginfo_t* info, void* context) {
    const uintptr_t at = info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    if (info && info->si_code > 0 && at >= guarded_begin && at < guarded_end) {
        const uintptr_t from = at & ~(guarded_page - 1);
        void* zeros = mmap(reinterpret_cast<void*>(from), guarded_end - from, PROT_READ,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros != MAP_FAILED) {
            file_cut_short = 1;
            return;   // the read is done again, over zeros
        }
    }
    // Not a fault of the mapping: the action there was before takes it.
    if ((previous_bus_action.sa_flags & SA_SIGINFO) && previous_bus_action.sa_sigaction) {
        previous_bus_action.sa_sigaction(signal_number, info, context);
        return;
    }
    if (previous_bus_action.sa_handler != SIG_DFL && previous_bus_action.sa_handler != SIG_IGN &&
        !(previous_bus_action.sa_flags & SA_SIGINFO)) {
        previous_bus_action.sa_handler(signal_number);
        return;
    }
    // The default action: a fault is raised again when the faulting access
    // runs again, a signal that was sent is sent again.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGBUS, &fallback, nullptr);
    if (!info || info->si_code <= 0) raise(signal_number);
}

void install_bus_handler() {
    if (bus_handler_installed || !mapping) return;
    const long page = sysconf(_SC_PAGESIZE);
    guarded_page = page > 0 ? static_cast<uintptr_t>(page) : 4096;
    guarded_begin = reinterpret_cast<uintptr_t>(mapping);
    guarded_end = guarded_begin + mapping_length;
    struct sigaction action {};
    action.sa_sigaction = on_mapping_bus_fault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    if (sigaction(SIGBUS, &action, &previous_bus_action) == 0) bus_handler_installed = true;
}

void remove_bus_handler() {
    guarded_begin = guarded_end = 0;
    if (!bus_handler_installed) return;
    bus_handler_installed = false;
    // Only the handler of this file is taken away: one installed after it stays.
    struct sigaction current {};
    if (sigaction(SIGBUS, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) &&
        current.sa_sigaction == on_mapping_bus_fault) {
        sigaction(SIGBUS, &previous_bus_action, nullptr);
    }
}

// Whether the open file is now shorter than when it was mapped.
bool mapped_file_shrank() {
    if (!model_file || !mapping) return false;
    struct stat st {};
    const int fd = fileno(model_file);
    return fd >= 0 && fstat(fd, &st) == 0 && static_cast<int64_t>(st.st_size) < model_file_size;
}

// Maps the open file read-only when it is a regular file that is not empty.
void map_model_file(std::FILE* f) {
    struct stat st {};
    int fd = fileno(f);
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return;
    if (static_cast<int64_t>(st.st_size) != model_file_size) return;
    void* m = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (m == MAP_FAILED) return;
    mapping = static_cast<const unsigned char*>(m);
    mapping_length = static_cast<size_t>(st.st_size);
    install_bus_handler();
}

void unmap_model_file() {
    remove_bus_handler();
    if (mapping) munmap(const_cast<unsigned char*>(mapping), mapping_length);
    mapping = nullptr;
    mapping_length = 0;
    file_cut_short = 0;
    cut_short_reported = false;
    size_checks = 0;
}

}  // namespace

ModelBlockView block_store_detail::views[4];
uint64_t block_store_detail::generation = 0;

// ---- The model file ----

int open_model_file(const char* name) {
    if (!name) return 2;
    note_model_changed();
    if (model_file) close_model_file();
    std::FILE* f = std::fopen(name, "rb");
    if (!f) {
        if (get_cat_debug_level() >= 4) log_error("Error: Opeining catia model file %s\n", name);
        return 1;
    }
    model_file = f;
    model_file_name = name;
    model_file_size = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long end = std::ftell(f);
        if (end > 0) model_file_size = end;
    }
    std::fseek(f, 0, SEEK_SET);
    map_model_file(f);
    return 0;
}

int close_model_file() {
    if (!model_file) return KW_CAT_NO_FILE;
    note_model_changed();
    std::fclose(model_file);
    model_file = nullptr;
    model_file_size = 0;
    free_block(KW_DATA_BLOCK);
    free_block(KW_INDEX_BLOCK);
    free_block(KW_MODEL_BLOCK);
    unmap_model_file();
    return 0;
}

int64_t get_model_file_size() { return model_file ? model_file_size : 0; }

const char* get_open_model_file_name() { return model_file ? model_file_name.c_str() : ""; }

bool model_file_cut_short(bool check_size) {
    if (!file_cut_short && mapping && (check_size || ++size_checks % kSizeCheckInterval == 0)) {
        if (mapped_file_shrank()) file_cut_short = 1;
    }
    if (!file_cut_short) return false;
    if (!cut_short_reported) {
        cut_short_reported = true;
        struct stat st {};
        const int fd = model_file ? fileno(model_file) : -1;
        const long long now = (fd >= 0 && fstat(fd, &st) == 0) ? static_cast<long long>(st.st_size) : -1;
        report_model_damage(0, now >= 0 ? now : 0,
                            "the file was cut shorter while it was read (%lld bytes when opened, %lld now)",
                            static_cast<long long>(model_file_size), now);
    }
    return true;
}

void release_model_file_pages() {
    // The mapping is private, read-only and never written, so dropping its
    // pages loses nothing: the file's bytes come back on the next read.
    if (mapping && mapping_length > 0) madvise(const_cast<unsigned char*>(mapping), mapping_length, MADV_DONTNEED);
}

int read_model_bytes(int64_t offset, int64_t length, void* destination) {
    if (!model_file || offset < 0 || length < 0) {
        if (get_cat_debug_level() >= 4) log_error("Error: catia model file access error occured\n");
        return -2;
    }
    if (length == 0) return 0;
    if (std::fseek(model_file, static_cast<long>(offset), SEEK_SET) != 0) {
        if (get_cat_debug_level() >= 4) log_error("Error: catia model file access error occured\n");
        return -2;
    }
    size_t got = std::fread(destination, 1, static_cast<size_t>(length), model_file);
    if (got == static_cast<size_t>(length)) return 0;
    if (std::feof(model_file)) {
        std::clearerr(model_file);
        if (get_cat_debug_level() >= 4) log_error("Error: catia model end of file found\n");
        return -1;
    }
    if (std::ferror(model_file)) {
        std::clearerr(model_file);
        if (get_cat_debug_level() >= 4) log_error("Error: catia model file access error occured\n");
        return -2;
    }
    return 0;
}

int read_model_record(int64_t record, unsigned char* destination) {
    if (record < 1) return KW_CAT_RECORD_ACCESS;
    int r = read_model_bytes((record - 1) * KW_MODEL_RECORD_SIZE, KW_MODEL_RECORD_SIZE, destination);
    if (r == -1) return KW_CAT_END_OF_FILE;
    if (r == -2) return KW_CAT_RECORD_ACCESS;
    return 0;
}

int check_section_length(const unsigned char* record, int32_t* count) {
    *count = 0;
    int32_t length = static_cast<int32_t>(load_be32(record));
    if (length < 0) return KW_CAT_NEGATIVE_SECTION;
    if (length % 4 != 0) return KW_CAT_SECTION_NOT_BY_4;
    for (int k = 1; k < 20; ++k) {
        uint32_t w = load_be32(record + 4 * k);
        if (w != 0x40404040u && w != 0) return KW_CAT_BAD_SECTION_TEXT;
    }
    int32_t n = length / KW_MODEL_RECORD_SIZE;
    if (length / 4 != n * 20) n += 1;
    *count = n;
    return 0;
}

int load_model_block(int block, int64_t position, int64_t count) {
    note_model_changed();
    ModelBlockView* b = find_block(block);
    if (!b || count < 0 || position < 0) return -2;
    if (b->exists) {
        if (get_cat_debug_level() >= 20) log_debug("Debug: %s block already exists\n", block_name(block));
        free_block(block);
    }
    if (!model_file) {
        if (get_cat_debug_level() >= 4) log_error("Error: catia model file not opened\n");
        return KW_CAT_NO_FILE;
    }
    int64_t size = count * KW_MODEL_RECORD_SIZE;
    int64_t start = position * KW_MODEL_RECORD_SIZE;
    // A section that claims more records than the file holds is read no
    // further than the file: nothing is allocated for it and the result is
    // the end-of-file status the read would have given.
    // (The open reports it as "Model data too big" or "Model index too big".)
    if (start > model_file_size || size > model_file_size - start) {
        if (get_cat_debug_level() >= 4) log_error("Error: catia model end of file found\n");
        return -1;
    }
    // The section lies inside the file, so inside the mapping when there is one.
    const bool mapped = mapping && start + size <= static_cast<int64_t>(mapping_length);
    if (!mapped) {
        try {
            owned[block].assign(static_cast<size_t>(size), 0);
        } catch (const std::bad_alloc&) {
            if (get_cat_debug_level() >= 4) log_error("Error: failed to malloc memory for %s block\n", block_name(block));
            return KW_CAT_NO_MEMORY;
        }
    }
    if (get_cat_debug_level() >= 20) {
        log_debug("Debug: %s block malloc'ed %dK ", block_name(block), static_cast<int>(size / 1024));
        log_continue(" read start %lld, length %lld\n", static_cast<long long>(start), static_cast<long long>(size));
    }
    if (mapped) {
        b->bytes = size > 0 ? mapping + start : nullptr;
        b->size = size;
        b->exists = true;
        in_mapping[block] = true;
        return 0;
    }
    int r = read_model_bytes(start, size, owned[block].data());
    view_owned(block);
    b->exists = true;
    return r;
}

// ---- Element access ----

static bool valid_element_size(int size) { return size == 1 || size == 2 || size == 4; }

int block_read(int block, int size, int64_t first, int64_t count, void* destination) {
    const ModelBlockView* b = find_block(block);
    if (!b || !b->exists) return 4;
    if (!valid_element_size(size)) return 3;
    int64_t elements = b->size / size;
    if (first < 0 || first >= elements) {
        if (get_cat_debug_level() >= 4) {
            log_error("%s: Invalid index for %s block %lld size %lld\n",
                      first == elements ? "Warning" : "Error", block_name(block),
                      static_cast<long long>(first), static_cast<long long>(count));
        }
        return 3;
    }
    if (count < 0 || count > elements - first) return 3;
    if (count > 0) std::memcpy(destination, b->bytes + first * size, static_cast<size_t>(count * size));
    return 0;
}

int32_t block_read_one(int block, int size, int64_t index) {
    const ModelBlockView* b = find_block(block);
    if (!b || !b->exists || !valid_element_size(size)) return -1;
    int64_t elements = b->size / size;
    if (index < 0 || index >= elements) {
        if (get_cat_debug_level() >= 4) {
            log_error("Error: Invalid index for %s block %lld\n", block_name(block), static_cast<long long>(index));
        }
        return -1;
    }
    const unsigned char* p = b->bytes + index * size;
    if (size == 1) return *p;
    if (size == 2) {
        int16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

int block_write(int block, int size, int64_t first, int64_t count, const void* source) {
    ModelBlockView* b = find_block(block);
    if (!b || !b->exists) return 4;
    if (!valid_element_size(size) || count < 0) return 3;
    int64_t elements = b->size / size;
    int64_t end = first + count;
    if (first >= elements && end >= elements && elements + KW_BLOCK_GROWTH / size >= end) {
        if (get_cat_debug_level() >= 20) {
            log_debug("Debug: %s block index %lld or %lld + %lld are beyond bounds %lld\n", block_name(block),
                      static_cast<long long>(first), static_cast<long long>(first),
                      static_cast<long long>(count), static_cast<long long>(elements));
        }
        if (!own_block_bytes(block, size * elements + KW_BLOCK_GROWTH)) return 4;
        elements = b->size / size;
    }
    if (first < 0 || end > elements) {
        if (get_cat_debug_level() >= 4) {
            log_error("Error: Invalid index for %s block %lld %lld %lld\n", block_name(block),
                      static_cast<long long>(first), static_cast<long long>(count),
                      static_cast<long long>(elements));
        }
        return 3;
    }
    if (count > 0) {
        if (!own_block_bytes(block, b->size)) return 4;
        std::memcpy(owned[block].data() + first * size, source, static_cast<size_t>(count * size));
        note_model_changed();
    }
    if (get_cat_debug_level() >= 20) {
        log_debug("Updated %s block %lld %lld %lld\n", block_name(block), static_cast<long long>(first),
                  static_cast<long long>(count), static_cast<long long>(elements));
    }
    return 0;
}

int reserve_block_bytes(int block, int64_t size) {
    ModelBlockView* b = find_block(block);
    if (!b || !b->exists || size < 0) return 4;
    if (b->size >= size) return 0;
    return own_block_bytes(block, size) ? 0 : 4;
}

int model_block_read(int /*handle*/, int block, int64_t first_byte, int64_t count, void* destination) {
    int r = block_read(block, 1, first_byte, count, destination);
    if (r == 3) return -2;
    if (r == 4) return -3;
    return r;
}

int read_data_bytes(int64_t address, int64_t length, void* destination) {
    if (address < 16) return -3;
    if (model_block_read(0, KW_DATA_BLOCK, address, length, destination) != 0) return -2;
    return 0;
}

void set_mvs_flag(int detected) {
    if (get_cat_debug_level() >= 4) {
        int current = get_mvs_flag();
        if (detected == 0) {
            log_debug(current ? "Debug: Part is AIX but MVS was selected\n" : "Debug: Part is AIX and MVS was not selected\n");
        } else {
            log_debug(current ? "Debug: Part is MVS and MVS was selected\n" : "Debug: Part is MVS and MVS was not selected\n");
        }
    }
    store_mvs_flag(detected);
}
