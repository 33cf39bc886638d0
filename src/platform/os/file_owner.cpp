// Owner account name of a file through stat and the reentrant password
// database lookup.
#include "platform/os/file_owner.h"

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

int lookup_file_owner(const char* path, char* name, size_t buffer_size) {
    if (!name || buffer_size == 0) return 0;
    name[0] = '\0';
    if (!path) return 0;

    struct stat st;
    if (stat(path, &st) != 0) return 0;

    // The scratch buffer for the entry's strings: start from the system's
    // suggestion and grow while the lookup asks for more room.
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    size_t scratch_size = suggested > 0 ? static_cast<size_t>(suggested) : 1024;
    constexpr size_t scratch_limit = 1 << 20;
    std::vector<char> scratch;
    struct passwd entry;
    struct passwd* found = nullptr;
    for (;;) {
        scratch.resize(scratch_size);
        int status = getpwuid_r(st.st_uid, &entry, scratch.data(), scratch.size(), &found);
        if (status == ERANGE && scratch_size < scratch_limit) {
            scratch_size *= 2;
            continue;
        }
        if (status != 0 || !found || !found->pw_name) return 0;
        break;
    }

    size_t length = std::strlen(found->pw_name);
    if (length == 0 || length >= buffer_size) return 0;
    std::memcpy(name, found->pw_name, length + 1);
    return 1;
}

int get_file_owner(const char* path, char* name, size_t buffer_size) {
    if (!path) {
        if (name && buffer_size > 0) name[0] = '\0';
        return 0;
    }
    return lookup_file_owner(path, name, buffer_size);
}
