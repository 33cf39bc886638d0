// Eai_ConfigFile: the search for the configuration file.
#include "frontend/config/config_file_location.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/containers/text_string.h"
#include "base/file_utils.h"
#include "platform/os/system_info.h"

Eai_ConfigFile::Eai_ConfigFile(int32_t argc, const char* const* argv, const char* search_name,
                               TextString& result) {
    if (commandLineName(argc, argv, result)) return;
    if (workingDirectory(search_name, result)) return;
    if (workingEtcDirectory(search_name, result)) return;
    installDirectory(search_name, result);
}

int Eai_ConfigFile::commandLineName(int32_t argc, const char* const* argv, TextString& result) {
    if (argv) {
        for (int32_t i = 0; i < argc; ++i) {
            const char* arg = argv[i];
            if (!arg || (std::strcmp(arg, "-config") != 0 && std::strcmp(arg, "-z") != 0)) continue;
            if (i + 1 >= argc || !argv[i + 1]) {
                addMessage(KW_CONFIG_LOG_ERROR, "config <file> option specified with no file value", nullptr,
                           nullptr);
                continue;
            }
            const char* value = argv[i + 1];
            result.assign(TextString(value));
            if (value[0] && result.isEmpty()) {
                addMessage(KW_CONFIG_LOG_ERROR, "malloc failure in Eai_ConfigFile::commandLineName\n",
                           nullptr, nullptr);
            }
            return 1;
        }
    }
    addMessage(KW_CONFIG_LOG_INFO, "No config file found on command line", nullptr, nullptr);
    return 0;
}

int Eai_ConfigFile::workingDirectory(const char* search_name, TextString& result) {
    TextString directory;
    directory.setToWorkingDirectory();
    return searchDirectory(directory, search_name, result);
}

int Eai_ConfigFile::workingEtcDirectory(const char* search_name, TextString& result) {
    TextString directory;
    directory.setToWorkingDirectory();
    directory.append("etc/");
    return searchDirectory(directory, search_name, result);
}

int Eai_ConfigFile::installDirectory(const char* search_name, TextString& result) {
    // The program's own install directory first: the directory above the one
    // that holds the program. A search there that finds nothing leaves the
    // result as it was.
    const std::string program_install = program_install_directory();
    if (!program_install.empty()) {
        addMessage(KW_CONFIG_LOG_INFO, "Install directory of the program", program_install.c_str(), nullptr);
        std::string etc = program_install;
        if (etc.back() != '/') etc += '/';
        etc += "etc/";
        if (searchDirectory(TextString(etc.c_str()), search_name, result)) return 1;
    }

    // Then KW_INST. An empty value counts as unset, as it would not name a
    // directory.
    const char* install = std::getenv("KW_INST");
    if (!install || !install[0]) {
        addMessage(KW_CONFIG_LOG_INFO, "KW_INST (environment variable) has not been set :", nullptr, nullptr);
        addMessage(KW_CONFIG_LOG_INFO, "If set then KW_INST\\etc is search for configuration files.", nullptr,
                   nullptr);
        return 0;
    }
    TextString directory(install);
    if (directory.isEmpty()) {
        addMessage(KW_CONFIG_LOG_ERROR, "malloc failure in Eai_ConfigFile::installDirectory", nullptr,
                   nullptr);
        return 0;
    }
    char last = install[std::strlen(install) - 1];
    directory.append(last == '/' || last == '\\' ? "etc/" : "/etc/");
    return searchDirectory(directory, search_name, result);
}

// 1 and the result set when directory + name is a readable file; otherwise
// the information line with the candidate.
static int try_candidate(Eai_ConfigFile& locator, const TextString& directory, const char* name,
                         TextString& result) {
    TextString candidate(directory);
    candidate.append(name);
    const char* path = candidate.c_str();
    if (path && file_exists(path)) {
        result.assign(candidate);
        return 1;
    }
    locator.addMessage(KW_CONFIG_LOG_INFO, "No config file found in", path ? path : "", nullptr);
    return 0;
}

int Eai_ConfigFile::searchDirectory(const TextString& directory, const char* search_name,
                                    TextString& result) {
    if (!search_name) {
        addMessage(KW_CONFIG_LOG_ERROR, "Eai_ConfigFile::searchDirectory, null searchName ptr", nullptr,
                   nullptr);
        return 0;
    }
    if (try_candidate(*this, directory, search_name, result)) return 1;
    return try_candidate(*this, directory, KW_CONFIG_DEFAULT_NAME, result);
}
