// Owner of a file: the account name of the user who owns it, as the operating
// system reports it (file status for the owner's user id, then the password
// database for the account name). Used for the file attributes of a model.
#ifndef KW_PLATFORM_OS_FILE_OWNER_H
#define KW_PLATFORM_OS_FILE_OWNER_H

#include <cstddef>

// Size of the owner name buffer the callers pass: names of this length or
// longer are not returned.
constexpr size_t FILE_OWNER_NAME_SIZE = 256;

// Looks up the account name of the owner of path into name (buffer_size bytes,
// NUL-terminated). 1 when found and the name is shorter than buffer_size; 0 when
// the file's status cannot be read, the owner has no account entry, the name
// does not fit, or an argument is null (name is then the empty text when it
// can hold one).
int lookup_file_owner(const char* path, char* name, size_t buffer_size);

// 0 for a null path, otherwise lookup_file_owner.
int get_file_owner(const char* path, char* name, size_t buffer_size);

#endif
