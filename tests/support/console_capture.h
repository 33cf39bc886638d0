// Test-only capture of the whole console: standard output and standard error
// go into one file while a ConsoleCapture is alive, so that a test sees the
// lines of both streams in the order in which they reached the console.
// (GoogleTest's CaptureStdout and CaptureStderr keep the two apart and lose
// that order.) Nothing is flushed for the code under test: output it leaves
// in a buffer arrives late, as it would on a terminal.
#ifndef KW_TESTS_SUPPORT_CONSOLE_CAPTURE_H
#define KW_TESTS_SUPPORT_CONSOLE_CAPTURE_H

#include <unistd.h>

#include <cstdio>
#include <string>

class ConsoleCapture {
public:
    ConsoleCapture() {
        std::fflush(stdout);
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_out_ = dup(STDOUT_FILENO);
        saved_err_ = dup(STDERR_FILENO);
        if (file_) {
            dup2(fileno(file_), STDOUT_FILENO);
            dup2(fileno(file_), STDERR_FILENO);
        }
    }
    ~ConsoleCapture() {
        restore();
        if (file_) std::fclose(file_);
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // Ends the capture and returns everything both streams received.
    std::string text() {
        restore();
        std::string content;
        if (!file_) return content;
        std::rewind(file_);
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file_)) > 0) content.append(buffer, got);
        return content;
    }

private:
    void restore() {
        if (saved_out_ < 0) return;
        // What the code under test left in the stdio buffers belongs to the
        // capture; it is flushed into the file before the streams go back.
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(saved_out_, STDOUT_FILENO);
        dup2(saved_err_, STDERR_FILENO);
        close(saved_out_);
        close(saved_err_);
        saved_out_ = saved_err_ = -1;
    }

    std::FILE* file_ = nullptr;   // where both streams go
    int saved_out_ = -1;          // the standard output to go back to
    int saved_err_ = -1;          // the standard error to go back to
};

#endif
