/*
 * Rewrites a parameter's text by plain string search, without parsing the expression. A missing
 * text is replaced by the printed product; otherwise an earlier factor is cut out or a new one
 * appended. The two paths fit together because "%g" prints 0.5 and -1 in the very spelling that
 * the search looks for.
 */
#include "transform/expression_scaling.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/message_log.h"
#include "gco/gco_memory.h"

namespace {

std::string format_number(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Removes the first occurrence of the factor text when it counts: it must
// follow a character other than '*' and must not be followed by a character
// that continues the number. true when it was removed.
bool remove_earlier_factor(std::string* work, const char* factor, const char* not_after) {
    const size_t at = work->find(factor);
    // The test for position 0 has to come before the look at the character at - 1.
    if (at == std::string::npos || at == 0 || (*work)[at - 1] == '*') return false;
    const size_t end = at + std::char_traits<char>::length(factor);
    if (end < work->size()) {
        const char next = (*work)[end];
        // A null not_after means that no digit may follow: in "x*0.55" the match "*0.5" is only
        // part of a longer number and stays.
        if (not_after ? std::strchr(not_after, next) != nullptr : std::isdigit(static_cast<unsigned char>(next)) != 0)
            return false;
    }
    work->erase(at, end - at);
    return true;
}

}  // namespace

char* scale_expression(const char* text, double value, double factor) {
    const bool debug = std::getenv("KWL_DEBUG") != nullptr;
    if (debug) {
        if (text)
            log_info("<FEAT> : Expression to be multiplied '%s' value %f factor %f \n", text, value, factor);
        else
            log_info("<FEAT> : Expression to be multiplied NULL value %f factor %f \n", value, factor);
    }
    std::string result;
    if (!text || !*text) {
        result = format_number("%.16g", factor * value);
    } else {
        std::string work = text;
        bool removed = false;
        // The window absorbs rounding in the factor. Halving "x" gives "(x)*0.5", and doubling
        // that gives "(x)" again instead of "((x)*0.5)*2".
        if (factor > 1.9999 && factor < 2.0001) removed = remove_earlier_factor(&work, "*0.5", nullptr);
        else if (factor > -1.0001 && factor < -0.9999) removed = remove_earlier_factor(&work, "*-1", ".,");
        const size_t equals = work.find('=');
        if (equals != std::string::npos)
            result = removed ? work.substr(equals + 1) : work.substr(0, equals) + "*" + format_number("%g", factor);
        else
            result = removed ? work : "(" + work + ")*" + format_number("%g", factor);
    }
    if (debug) log_info("<FEAT> : Multiplied expression string '%s'\n", result.c_str());
    return gco_strdup(result.c_str());
}
