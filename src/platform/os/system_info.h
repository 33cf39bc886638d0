// What the program learns about the system it runs on: the operating
// system's name, the program's install directory and where its modules lie.
//
// The install directory is the directory above the one that holds the
// running program, as the kernel names the program (/proc/self/exe, links
// resolved): an installed <prefix>/bin/catia4jt has the install directory
// <prefix>, and finds its files in <prefix>/etc.
#ifndef KW_PLATFORM_OS_SYSTEM_INFO_H
#define KW_PLATFORM_OS_SYSTEM_INFO_H

#include <string>

// The operating system's name as uname reports it ("Linux"); "Unknown" when
// it cannot be had.
std::string operating_system_name();

// The install directory without a trailing '/' ("/" for a program in a
// top-level directory); empty when the program's path cannot be had.
std::string program_install_directory();

// The path of the program's module name: <install directory>/KW_MODULE_SUBDIR/
// name (lib/catia4jt/name, in the build tree as in the install: programs lie
// one directory below it). Empty when the program's path cannot be had. The
// program loads its modules by this path rather than through a run path, so
// that a loader that stands between it and dlopen (the sanitizers' runtime)
// finds them too.
std::string program_module_path(const std::string& name);

// Tests: path stands in for the program's path (null goes back to the real
// one), so that a test decides what install directory the program has.
void set_program_path_stand_in(const char* path);

#endif
