// Helpers of the GCO library tests: capture what the message log writes to the
// progress file, capture the gco_error reports on standard output, and make one
// chosen allocation of the library fail.
#ifndef KW_TESTS_GCO_GCO_TEST_SUPPORT_H
#define KW_TESTS_GCO_GCO_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_memory.h"
#include "support/test_output_dir.h"

// While alive, the error and info levels of the message log are on and write
// into a fresh progress file; text() returns what was written so far.
class ProgressCapture {
public:
    ProgressCapture() {
        static int serial = 0;
        path_ = std::string(KW_TEST_OUTPUT_DIR) + "/gco_progress_" + std::to_string(getpid()) + "_" +
                std::to_string(++serial) + ".txt";
        file_ = std::fopen(path_.c_str(), "w+");
        saved_stream_ = get_progress_stream();
        saved_errors_ = run_options.errors;
        saved_info_ = run_options.info;
        set_progress_stream(file_);
        run_options.errors = 1;
        run_options.info = 1;
    }
    ~ProgressCapture() {
        set_progress_stream(saved_stream_);
        run_options.errors = saved_errors_;
        run_options.info = saved_info_;
        if (file_) std::fclose(file_);
        std::remove(path_.c_str());
    }
    ProgressCapture(const ProgressCapture&) = delete;
    ProgressCapture& operator=(const ProgressCapture&) = delete;

    std::string text() const {
        if (!file_) return "<no progress file>";
        std::fflush(file_);
        std::string content;
        FILE* in = std::fopen(path_.c_str(), "r");
        if (!in) return content;
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) content.append(buffer, got);
        std::fclose(in);
        return content;
    }

private:
    std::string path_;
    FILE* file_ = nullptr;
    FILE* saved_stream_ = nullptr;
    int saved_errors_ = 0;
    int saved_info_ = 0;
};

// Runs f while capturing standard error (where gco_error and the other
// console errors and warnings go) and returns it.
template <typename F>
std::string stderr_of(F&& f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

// The report gco_error prints for a code, a function and its text.
inline std::string gco_report(int code, const std::string& function, const std::string& text) {
    return "\n%GCO_ERR% " + std::to_string(code) + " in Function [" + function + "]\n [" + text + "]\n";
}

// The texts of the object library's reports.
inline const std::string bad_object = "BAD OBJECT TYPE";
inline const std::string bad_create = "BAD ARGUMENT SENT TO CREATELIB";
inline const std::string bad_copy = "BAD ARGUMENT SENT TO COPYLIB";
inline const std::string no_memory = "MALLOC / REALLOC RETURNED A NULL POINTER";
inline const std::string null_pointer = "NULL POINTER";

// The whole reports of those texts from a function.
inline std::string bad_object_report(const char* function) { return gco_report(1, function, bad_object); }
inline std::string bad_create_report(const char* function) { return gco_report(2, function, bad_create); }
inline std::string no_memory_report(const char* function) { return gco_report(6, function, no_memory); }
inline std::string null_pointer_report(const char* function) { return gco_report(7, function, null_pointer); }

// The 3 by 3 identity matrix.
inline constexpr double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// What f prints to the progress output.
template <typename F>
std::string dump_of(F&& f) {
    ProgressCapture capture;
    f();
    return capture.text();
}

// n zeroed objects from the C allocator, as a reader would make them.
template <class T>
T* zeroed(size_t n) {
    return static_cast<T*>(std::calloc(n, sizeof(T)));
}

inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// How often part occurs in text, overlaps counted.
inline size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// While alive, the library's allocation number fail_at (counted from 0 at
// construction) fails; every other allocation succeeds. failed() tells whether
// that allocation was reached.
class AllocationFailure {
public:
    explicit AllocationFailure(int fail_at) {
        countdown() = fail_at;
        reached() = false;
        set_gco_allocator(failing_malloc, failing_realloc);
    }
    ~AllocationFailure() { set_gco_allocator(nullptr, nullptr); }
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;

    bool failed() const { return reached(); }

private:
    static int& countdown() {
        static int value = -1;
        return value;
    }
    static bool& reached() {
        static bool value = false;
        return value;
    }
    static bool fail_now() {
        int& left = countdown();
        if (left < 0) return false;
        if (left-- == 0) {
            reached() = true;
            return true;
        }
        return false;
    }
    static void* failing_malloc(size_t size) { return fail_now() ? nullptr : std::malloc(size); }
    static void* failing_realloc(void* block, size_t size) {
        return fail_now() ? nullptr : std::realloc(block, size);
    }
};

#endif
