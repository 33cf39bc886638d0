// Operating system name through uname; the program's path through the
// /proc/self/exe link. KW_MODULE_SUBDIR comes from the build.
#include "platform/os/system_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <vector>

namespace {

bool path_stood_in = false;   // a test has replaced the program's path
std::string stand_in_path;    // that path

// The program's full path, empty when the link cannot be read.
std::string program_path() {
    if (path_stood_in) return stand_in_path;
    // The link's length is not known in advance: grow the buffer until the
    // name fits with room to spare (readlink does not terminate it).
    for (size_t size = 256; size <= (1u << 16); size *= 2) {
        std::vector<char> buffer(size);
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
    }
    return std::string();
}

// path without its last component and the '/' before it; "/" for a name in
// the top directory, empty for a name without any '/'.
std::string parent_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::string operating_system_name() {
    struct utsname names;
    if (uname(&names) != 0 || !names.sysname[0]) return "Unknown";
    return names.sysname;
}

std::string program_install_directory() {
    std::string directory = parent_of(program_path());   // the one that holds the program
    if (directory.empty() || directory == "/") return directory;
    return parent_of(directory);
}

std::string program_module_path(const std::string& name) {
    const std::string directory = program_install_directory();
    if (directory.empty()) return directory;
    return (directory == "/" ? std::string() : directory) + "/" KW_MODULE_SUBDIR "/" + name;
}

void set_program_path_stand_in(const char* path) {
    path_stood_in = path != nullptr;
    stand_in_path = path ? path : "";
}
