// A model file cut shorter (truncated) by another program while it is open
// and mapped: the read ends with the damaged-model report naming the file and
// a failure status, never with SIGBUS. Each case runs in a process of its own,
// as the cases install SIGBUS actions and a fault that went wrong would end
// the whole test program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "base/run_status.h"
#include "catia4/model/block_store.h"
#include "catia4/model/catia_input.h"
#include "catia4/model/model_damage.h"
#include "gco/gco_block.h"
#include "model_test_support.h"
#include "support/own_process.h"

namespace {

// Enough points that the Data and Index sections span many pages.
CatiaWriterModel many_points_model() {
    CatiaWriterModel m;
    m.entities = catia_points(600);
    return m;
}

// Occurrences of text in log.
int cut_short_count_of(const std::string& log, const std::string& text) {
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

// How much of the file a case keeps: a share of it rounded down to a page
// (every page past it raises SIGBUS), or all but its last bytes (no page is
// lost, the last one only reads zeros past the new end).
struct CutShortCase {
    const char* name;
    double kept_share;      // of the file, rounded down to a page; 0: use lost_tail
    int64_t lost_tail;      // bytes cut from the end when kept_share is 0
};

const CutShortCase kCutShortCases[] = {
    {"a quarter kept", 0.25, 0},
    {"half kept", 0.5, 0},
    {"one record lost", 0.0, KW_MODEL_RECORD_SIZE},
};

class CutShortFileTest : public ModelTest {};

TEST_F(CutShortFileTest, ReadOfAFileCutShorterWhileOpenEndsAsDamaged) {
    for (const CutShortCase& c : kCutShortCases) {
        SCOPED_TRACE(c.name);
        KW_IN_OWN_PROCESS({
            ASSERT_EQ(open_written(many_points_model()), 0);
            const int64_t size = get_model_file_size();
            const int64_t page = sysconf(_SC_PAGESIZE);
            ASSERT_GT(size, 4 * page);   // the sections cover pages past the kept ones
            const int64_t kept = c.kept_share > 0.0
                                     ? static_cast<int64_t>(static_cast<double>(size) * c.kept_share) / page * page
                                     : size - c.lost_tail;
            ASSERT_EQ(truncate(path_.c_str(), static_cast<off_t>(kept)), 0);
            read_status = 0;
            gco_block block{nullptr, 0, 0, 1};
            LogCapture log;
            const int result = get_cat_gco(&block);
            const std::string text = log.text();
            EXPECT_EQ(result, -1);
            EXPECT_NE(read_status, 0);
            EXPECT_EQ(cut_short_count_of(text, "Error: damaged CATIA model file " + path_ + ": file byte "), 1) << text;
            EXPECT_EQ(cut_short_count_of(text, "cut shorter while it was read"), 2) << text;
            free_gco_block(&block);
            reset_model_state();
            // The mark goes with the file: the next model reads soundly.
            ASSERT_EQ(open_written(many_points_model()), 0);
            gco_block again{nullptr, 0, 0, 1};
            LogCapture log_again;
            EXPECT_EQ(get_cat_gco(&again), 0);
            EXPECT_EQ(cut_short_count_of(log_again.text(), "damaged CATIA model file"), 0);
            free_gco_block(&again);
        });
    }
}

// The action a case installs before the model opens: it records the fault
// and maps a page over it, so that the faulting read returns.
volatile sig_atomic_t earlier_action_faults = 0;
void cut_short_earlier_action(int, siginfo_t* info, void*) {
    ++earlier_action_faults;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr) & ~(page - 1);
    mmap(reinterpret_cast<void*>(at), page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
}

TEST_F(CutShortFileTest, FaultOutsideTheModelMappingGoesToTheEarlierAction) {
    KW_IN_OWN_PROCESS({
        struct sigaction action {};
        action.sa_sigaction = cut_short_earlier_action;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO;
        ASSERT_EQ(sigaction(SIGBUS, &action, nullptr), 0);
        ASSERT_EQ(open_written(many_points_model()), 0);
        // Another mapped file, cut short: its fault is not the model's.
        const std::string other = save_model_bytes(std::vector<unsigned char>(3 * 4096, 7), "other");
        const int fd = open(other.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        void* m = mmap(nullptr, 3 * 4096, PROT_READ, MAP_PRIVATE, fd, 0);
        ASSERT_NE(m, MAP_FAILED);
        ASSERT_EQ(truncate(other.c_str(), 0), 0);
        const volatile unsigned char* bytes = static_cast<const volatile unsigned char*>(m);
        EXPECT_EQ(bytes[2 * 4096 + 5], 0);
        EXPECT_EQ(earlier_action_faults, 1);
        munmap(m, 3 * 4096);
        close(fd);
        // Closing the model gives the earlier action back.
        reset_model_state();
        struct sigaction now {};
        ASSERT_EQ(sigaction(SIGBUS, nullptr, &now), 0);
        EXPECT_TRUE(now.sa_flags & SA_SIGINFO);
        EXPECT_EQ(now.sa_sigaction, &cut_short_earlier_action);
    });
}

}  // namespace
