// Memory figures of the benchmarks: resident sizes from /proc, and a body
// run in a child process so that the heap of earlier benchmarks does not
// count.
#ifndef KW_BENCH_BENCH_MEMORY_H
#define KW_BENCH_BENCH_MEMORY_H

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

// A value of /proc/self/status in kB ("VmRSS:", "VmHWM:"), or -1.
inline long statusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0) return std::atol(line.c_str() + n + 1);
  return -1;
}

// Heap bytes in use (small blocks and mapped ones).
inline int64_t heapInUse() {
  struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

// Resets the peak resident size to the current one.
inline void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Runs body in a child process; body fills values[0..2] and answers whether
// it succeeded. True when the child succeeded and its values came back.
inline bool runInChild(const std::function<bool(long* values)>& body, long* values) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    long out[4] = {0, 0, 0, 0};
    out[3] = body(out) ? 1 : 0;
    ssize_t w = write(fds[1], out, sizeof out);
    _exit(w == static_cast<ssize_t>(sizeof out) ? 0 : 1);
  }
  close(fds[1]);
  long in[4] = {0, 0, 0, 0};
  ssize_t r = read(fds[0], in, sizeof in);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (r != static_cast<ssize_t>(sizeof in) || in[3] != 1) return false;
  std::memcpy(values, in, 3 * sizeof(long));
  return true;
}

#endif
