// Reading a Parasolid transmit file into the kernel session (see
// ps_transmit_file.h).
//
// The name comes from the model (a detail's attribute): it is only ever a
// file name handed to the kernel and to the file-system existence test,
// never a command. Every name made from it is a std::string (no buffer to
// overrun); the kernel gets at most KI_max_file_name + 1 characters of it,
// so that a longer name is refused by the kernel (KI_bad_name) rather than
// read cut short.
#include "parasolid/ps_transmit_file.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/message_log.h"
#include "platform/pk/pk_classic.h"

namespace {

// Forms of transmit files as interface parameter 6 takes them.
constexpr int kTransmitText = 1;
constexpr int kTransmitBinary = 2;

// The texts an extension is searched for, by form, the text forms first.
const char* const kTextForms[] = {".xmt_txt", ".XMT_TXT", ".x_t", ".X_T"};
const char* const kBinaryForms[] = {".xmt_bin", ".XMT_BIN", ".x_b", ".X_B"};

// The position of the last '.' of the name's last component (after its last
// '/' or '\'), npos when that component has none: a dot in a directory
// name starts no extension.
std::size_t transmit_extension_start(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return dot;
    const std::size_t separator = name.find_last_of("/\\");
    if (separator != std::string::npos && separator > dot) return std::string::npos;
    return dot;
}

bool extension_holds(const std::string& extension, const char* const (&forms)[4]) {
    for (const char* form : forms)
        if (extension.find(form) != std::string::npos) return true;
    return false;
}

// Whether path names a regular file (followed through links). The test does
// not open the file, so a pipe or device of that name can never block it.
bool transmit_candidate_exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// An interface parameter read before the read and put back after it.
class SavedInterfaceParameter {
public:
    explicit SavedInterfaceParameter(int token) : token_(token) {
        int ifail = 0;
        OUINTP(&token_, &value_, &second_, &ifail);
        known_ = ifail == 0;
        if (!known_) log_debug("Error %d in reading interface parameter %d\n", ifail, token_);
    }
    SavedInterfaceParameter(const SavedInterfaceParameter&) = delete;
    SavedInterfaceParameter& operator=(const SavedInterfaceParameter&) = delete;
    ~SavedInterfaceParameter() { restore(); }

    // The value in force when the object was made (its known() tells
    // whether it could be read).
    int value() const { return value_; }
    bool known() const { return known_; }

    // Sets the parameter: the kernel's code. A parameter whose value could
    // not be read first is still set (as the read asks), but cannot be put
    // back afterwards.
    int set(int value, double second) {
        int ifail = 0;
        SEINTP(&token_, &value, &second, &ifail);
        if (ifail == 0) changed_ = true;
        return ifail;
    }

    void restore() {
        if (!changed_ || !known_) return;
        changed_ = false;
        int ifail = 0;
        SEINTP(&token_, &value_, &second_, &ifail);
        if (ifail != 0) log_error("Error %d in resetting interface parameter %d\n", ifail, token_);
    }

private:
    int token_;
    int value_ = 0;
    double second_ = 0.0;
    bool known_ = false;
    bool changed_ = false;
};

// GETMOD with the kernel name: its ifail.
int get_transmit_part(const std::string& kernel_name, int* part) {
    // Bounded: a name beyond the kernel's limit is handed over as one
    // character too long, which the kernel refuses.
    const std::size_t limit = static_cast<std::size_t>(KI_max_file_name) + 1;
    const int length = static_cast<int>(kernel_name.size() < limit ? kernel_name.size() : limit);
    int ifail = 0;
    GETMOD(&length, kernel_name.data(), part, &ifail);
    return ifail;
}

const char* transmit_failure_reason(int ifail) {
    switch (ifail) {
    case KI_file_not_found: return "File name specified not found";
    case 970: return "Schema access error";
    case 922: return "Corrupt file";
    case KI_transmit_unsupported: return "Transmit files are not supported by this translator";
    default: return nullptr;
    }
}

}  // namespace

int read_xt_file(const char* file_name, int* part) {
    if (!file_name || !*file_name || !part) {
        log_error("Error - no Parasolid file name to read\n");
        return -1;
    }
    std::string kernel_name = file_name;
    int form = 0;  // 0: not known from the name
    const std::size_t dot = transmit_extension_start(kernel_name);
    if (dot != std::string::npos) {
        const std::string extension = kernel_name.substr(dot);
        if (extension_holds(extension, kTextForms))
            form = kTransmitText;
        else if (extension_holds(extension, kBinaryForms))
            form = kTransmitBinary;
        if (form != 0) kernel_name.erase(dot);
    }
    if (form == 0) {
        if (transmit_candidate_exists(kernel_name + ".x_t"))
            form = kTransmitText;
        else if (transmit_candidate_exists(kernel_name + ".x_b"))
            form = kTransmitBinary;
    }

    SavedInterfaceParameter transmit_form(KI_param_transmit_form);
    SavedInterfaceParameter version_check(KI_param_transmit_check);
    if (form == kTransmitBinary) {
        if (const int ifail = transmit_form.set(kTransmitBinary, 2.0))
            log_error("Error %d in attempt to access xmt_bin file\n", ifail);
    } else if (form == kTransmitText && transmit_form.known() && transmit_form.value() != kTransmitText) {
        // A text file is read as text whatever form was left in force.
        if (const int ifail = transmit_form.set(kTransmitText, 1.0))
            log_error("Error %d in attempt to access xmt_txt file\n", ifail);
    }
    // The label of a name of no known form is that of the form it is read in.
    const bool binary = form == kTransmitBinary ||
                        (form == 0 && transmit_form.known() && transmit_form.value() == kTransmitBinary);
    const char* label = binary ? "x_b" : "x_t";

    int read = 0;
    int ifail = get_transmit_part(kernel_name, &read);
    if (ifail == KI_transmit_version_failed) {
        ifail = version_check.set(0, 0.0);
        if (ifail == 0) ifail = get_transmit_part(kernel_name, &read);
    }
    transmit_form.restore();
    version_check.restore();
    if (ifail != 0) {
        log_error("Error %d in read of Parasolid file %s.%s\n", ifail, kernel_name.c_str(), label);
        if (const char* reason = transmit_failure_reason(ifail)) log_error("%s\n", reason);
        return -1;
    }
    *part = read;
    return 0;
}
