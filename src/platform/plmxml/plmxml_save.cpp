// PLM XML document layer (see plmxml_document.h): writing the document as a
// PLM XML file. The text comes from the XML writer module
// (plmxml_writer_module.h), loaded at the first save.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/plmxml/plmxml_document.h"
#include "platform/plmxml/plmxml_writer_module.h"
#include "platform/plmxml/xml_module.h"

namespace {

// The XML writer module's entry, or why the module could not be had.
struct WriterModule {
    kw_plmxml_serialize_function serialize = nullptr;
    std::string problem;
};

// Looks the entry up at the first call; the outcome holds for the rest of
// the process (Xerces-C is initialised and ended with each save).
const WriterModule& writer_module() {
    static const WriterModule module = [] {
        WriterModule m;
        const XmlModuleEntry found = xml_module_entry(KW_PLMXML_WRITER_ENTRY);
        if (!found.loaded) {
            m.problem = "PLMXML : the XML writer module could not be loaded: " + found.load_error;
        } else if (!found.entry) {
            m.problem = "PLMXML : " + found.module + " is not the XML writer module of this program (it has no " +
                        KW_PLMXML_WRITER_ENTRY + ")";
        } else {
            m.serialize = reinterpret_cast<kw_plmxml_serialize_function>(found.entry);
        }
        return m;
    }();
    return module;
}

std::string directory_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}


}  // namespace


namespace plmxml60 {

plmxml_api::Result Document::Serialize(std::string* text) const {
    text->clear();
    const WriterModule& module = writer_module();
    if (!module.serialize) return plmxml_api::Result::Error(module.problem);
    std::string error;
    if (!module.serialize(*this, text, &error)) {
        text->clear();
        return plmxml_api::Result::Error(error);
    }
    return plmxml_api::Result();
}

plmxml_api::Result Document::Save(const char* path, const plmxml_api::Configuration&) const {
    if (!path || !*path) return plmxml_api::Result::Error("PLMXML : no file name to save the document to");
    std::string text;
    plmxml_api::Result r = Serialize(&text);
    if (r.HasError()) return r;

    const std::string target(path);
    std::string pattern = directory_of(target) + "/.plmxml-XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return plmxml_api::Result::Error("PLMXML : unable to write " + target + " : " + std::strerror(errno));
    fchmod(fd, 0644);
    const char* data = text.data();
    size_t left = text.size();
    int failure = 0;
    while (left > 0) {
        const ssize_t n = write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failure = n < 0 ? errno : ENOSPC;
            break;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    if (!failure && fsync(fd) != 0 && errno != EINVAL) failure = errno;
    if (close(fd) != 0 && !failure) failure = errno;
    if (!failure && std::rename(temp.data(), target.c_str()) != 0) failure = errno;
    if (failure) {
        unlink(temp.data());
        return plmxml_api::Result::Error("PLMXML : unable to write " + target + " : " + std::strerror(failure));
    }
    return plmxml_api::Result();
}

}  // namespace plmxml60
