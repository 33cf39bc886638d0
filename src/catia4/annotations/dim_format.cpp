// Dimension value formatting (rules in dim_format.h).
//
// Sections: number helpers; format_dim_number; format_dim_angle.
#include "catia4/annotations/dim_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/model/model_damage.h"

namespace {

constexpr double kAnglePi = 3.141592654;
constexpr double kInchFactor = 0.03937;
constexpr double kLargestDenominator = 1e15;
constexpr unsigned char kDegreeMark = 0xEF;

// ---- Number helpers ----

// Digits of the integer part of |v|, at least 1.
int integer_digits(double v) {
    double a = std::floor(std::fabs(v));
    int n = 0;
    while (a >= 1.0) {
        a /= 10.0;
        ++n;
    }
    return n < 1 ? 1 : n;
}

// Digits of a non-negative whole number (0 for 0).
int whole_digits(double v) {
    double a = std::fabs(v);
    int n = 0;
    while (a >= 1.0) {
        a /= 10.0;
        ++n;
    }
    return n;
}

// Rounds to a whole number, ties upward.
double round_ties_up(double s) {
    const double f = std::floor(s);
    return (f + 1.0 - s) > (s - f) ? f : f + 1.0;
}

// Appends v printed as "%.0f" would (nearest, ties to even in the default
// rounding mode) and gives its length: written by hand for the whole numbers
// that fit 64 bits, the C library for the rest.
int append_whole(std::string* out, double v) {
    if (std::fabs(v) < 9.0e18) {
        const double r = std::nearbyint(v);
        char digits[24];
        int n = 0;
        uint64_t u = static_cast<uint64_t>(std::fabs(r));
        do {
            digits[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        const size_t start = out->size();
        if (std::signbit(r) || (r == 0.0 && std::signbit(v))) out->push_back('-');
        while (n) out->push_back(digits[--n]);
        return static_cast<int>(out->size() - start);
    }
    char buffer[400];
    const int n = std::snprintf(buffer, sizeof buffer, "%.0f", v);
    if (n <= 0) return 0;
    out->append(buffer, static_cast<size_t>(n < static_cast<int>(sizeof buffer) ? n : sizeof buffer - 1));
    return n;
}

// Appends v with d decimals (d > 0) and gives its length.
int append_fixed(std::string* out, double v, int d) {
    char small[64];
    int n = std::snprintf(small, sizeof small, "%.*f", d, v);
    if (n < 0) return 0;
    if (n < static_cast<int>(sizeof small)) {
        out->append(small, static_cast<size_t>(n));
        return n;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    n = std::snprintf(&big[0], big.size(), "%.*f", d, v);
    out->append(big.data(), static_cast<size_t>(n));
    return n;
}

// Left-pads the text appended since `start` with blanks to `width`.
void pad_to_width(std::string* out, size_t start, int width) {
    const int have = static_cast<int>(out->size() - start);
    if (have < width) out->insert(start, static_cast<size_t>(width - have), ' ');
}

// Characters of a printed number without its minus sign.
int unsigned_length(const std::string& s, size_t start) {
    int n = static_cast<int>(s.size() - start);
    if (n > 0 && s[start] == '-') --n;
    return n;
}

// The number formatted without unit conversion.
int format_converted(double v, int display_mode, double precision, int separator_mode, int* field_count,
                     int fields[KW_DIM_FIELDS], std::string* text) {
    *field_count = 0;
    text->clear();
    if (!std::isfinite(v) || !std::isfinite(precision) || !(precision > 0.0)) return KW_DIM_FORMAT_BAD_INPUT;
    const int n = integer_digits(v);
    if (display_mode == 1) {
        // Decimals of the step, then as many of them as the rounded value
        // needs: each trailing zero of the scaled value drops one.
        int d = 0;
        double p = precision;
        while (p < 1.0) {
            p *= 10.0;
            ++d;
        }
        double s = v;
        for (int i = 0; i < d; ++i) s *= 10.0;
        s = round_ties_up(s);
        const int decimals = d;
        for (int i = 0; i < decimals; ++i) {
            s /= 10.0;
            if (s == std::floor(s)) --d;
        }
        if (d < 0) d = 0;
        const int w = n + d + (d > 0 ? 1 : 0);
        if (d == 0) append_whole(text, v);
        else append_fixed(text, v, d);
        pad_to_width(text, 0, w);
        // The field is the printed text: a carry of the C library's rounding
        // (9.96 shown as 10) widens it beyond n + d.
        fields[0] = unsigned_length(*text, 0);
        *field_count = 1;
        if (d > 0 && separator_mode == 2) {
            const size_t dot = text->find('.');
            if (dot != std::string::npos) (*text)[dot] = ',';
        }
        return 0;
    }
    if (precision > kLargestDenominator) return KW_DIM_FORMAT_BAD_INPUT;
    const double whole = std::floor(std::fabs(v));
    double W = v > 0.0 ? whole : -whole;
    const double f = std::fabs(v) - whole;
    double p = round_ties_up(f * precision);
    double q = precision;
    reduce_fraction(&p, &q);
    if (p != 0.0 && p >= q) {
        // A numerator rounded up to the whole denominator carries into the
        // whole part, shown without a fraction.
        const double carried = (v < 0.0 ? -1.0 : 1.0) * (whole + 1.0);
        append_whole(text, carried);
        fields[0] = unsigned_length(*text, 0);
        *field_count = 1;
        return 0;
    }
    if (p == 0.0) {
        append_whole(text, v);
        pad_to_width(text, 0, n);
        fields[0] = unsigned_length(*text, 0);
        *field_count = 1;
        return 0;
    }
    const int a = whole_digits(p), b = whole_digits(q);
    if (W != 0.0) {
        fields[0] = 0;
        fields[1] = n;
        fields[2] = a;
        fields[3] = b;
        *field_count = 4;
        size_t at = text->size();
        append_whole(text, W);
        pad_to_width(text, at, n);
        at = text->size();
        append_whole(text, p);
        pad_to_width(text, at, a);
        at = text->size();
        append_whole(text, q);
        pad_to_width(text, at, b);
    } else {
        if (v < 0.0) p = -p;
        fields[0] = 0;
        fields[1] = a;
        fields[2] = b;
        *field_count = 3;
        size_t at = text->size();
        append_whole(text, p);
        pad_to_width(text, at, a);
        at = text->size();
        append_whole(text, q);
        pad_to_width(text, at, b);
    }
    return 0;
}

}  // namespace

void reduce_fraction(double* numerator, double* denominator) {
    double p = std::trunc(*numerator), q = std::trunc(*denominator);
    *numerator = p;
    *denominator = q;
    if (!std::isfinite(p) || !std::isfinite(q) || std::fabs(p) > 9.0e18 || std::fabs(q) > 9.0e18) return;
    // The greatest common divisor by Euclid's rule: the same divisor as the
    // trial of every i from 2 up to the smaller of the two.
    uint64_t x = static_cast<uint64_t>(std::fabs(p)), y = static_cast<uint64_t>(std::fabs(q));
    if (x == 0 || y == 0) return;
    while (y) {
        const uint64_t t = x % y;
        x = y;
        y = t;
    }
    if (x > 1) {
        *numerator = p / static_cast<double>(x);
        *denominator = q / static_cast<double>(x);
    }
}

// ---- format_dim_number ----

int format_dim_number(double value, int format_code, int display_mode, double precision, int separator_mode,
                      int* field_count, int fields[KW_DIM_FIELDS], std::string* text) {
    double v = value;
    if (run_options.pt_assoc) {
        if (std::fabs(run_options.units - 1.0) <= 0.001) {
            if (format_code == 3) v = value / kInchFactor;
        } else if (format_code == 1) {
            v = value * kInchFactor;
        }
        if (get_cat_debug_level() == 10)
            log_debug("value = %f, dimval = %f, units = %f, unit = %d\n", value, v, run_options.units, format_code);
    } else if (format_code == 3) {
        v = value / kInchFactor;
    }
    return format_converted(v, display_mode, precision, separator_mode, field_count, fields, text);
}

// ---- format_dim_angle ----

namespace {

// Appends a part's fields and characters; false when the list is full.
bool append_part(int count, const int* part_fields, const std::string& part, int* field_count,
                 int fields[KW_DIM_FIELDS], std::string* text) {
    if (*field_count + count + 1 > KW_DIM_FIELDS) return false;
    for (int i = 0; i < count; ++i) fields[(*field_count)++] = part_fields[i];
    text->append(part);
    return true;
}

}  // namespace

int format_dim_angle(double value, int format_code, int display_mode, double precision, int separator_mode,
                     int* field_count, int fields[KW_DIM_FIELDS], std::string* text) {
    *field_count = 0;
    text->clear();
    if (!std::isfinite(value) || !std::isfinite(precision) || !(precision > 0.0)) return KW_DIM_FORMAT_BAD_INPUT;
    const double h = display_mode == 1 ? precision / 2.0 : 1.0 / (2.0 * precision);
    const double g = format_code == 9 ? value : value / kAnglePi * 180.0;
    if (format_code == 8 || format_code == 9) {
        const int status = format_converted(g, display_mode, precision, separator_mode, field_count, fields, text);
        if (status != 0) return status - 10;
        if (format_code == 8) {
            fields[(*field_count)++] = 1;
            text->push_back(static_cast<char>(kDegreeMark));
        }
        return 0;
    }
    const double a = std::fabs(g);
    double D = std::floor(a);
    double M = 60.0 * (a - D);
    if (std::fabs(M - 60.0) < h) {
        D += 1.0;
        M = 0.0;
    }
    double minutes = M, seconds = 0.0;
    if (format_code == 6) {
        double Mi = std::floor(M);
        double S = 60.0 * (M - Mi);
        if (std::fabs(S - 60.0) < h) {
            Mi += 1.0;
            S = 0.0;
        }
        // Minutes raised to 60 by the seconds carry go into the degrees.
        if (Mi >= 60.0) {
            Mi -= 60.0;
            D += 1.0;
        }
        minutes = Mi;
        seconds = S;
    }
    if (g < 0.0) text->push_back('-');
    int part_count = 0;
    int part_fields[KW_DIM_FIELDS];
    std::string part;
    int status = format_converted(D, display_mode, precision, separator_mode, &part_count, part_fields, &part);
    if (status != 0) {
        text->clear();
        return status - 20;
    }
    append_part(part_count, part_fields, part, field_count, fields, text);
    fields[(*field_count)++] = 1;
    text->push_back(static_cast<char>(kDegreeMark));
    if (minutes != 0.0) {
        status = format_converted(minutes, display_mode, precision, separator_mode, &part_count, part_fields, &part);
        if (status != 0 || !append_part(part_count, part_fields, part, field_count, fields, text)) {
            text->clear();
            *field_count = 0;
            return (status != 0 ? status : KW_DIM_FORMAT_BAD_INPUT) - 30;
        }
        fields[(*field_count)++] = 1;
        text->push_back('\'');
    }
    if (seconds != 0.0) {
        status = format_converted(seconds, display_mode, precision, separator_mode, &part_count, part_fields, &part);
        if (status != 0 || !append_part(part_count, part_fields, part, field_count, fields, text)) {
            text->clear();
            *field_count = 0;
            return (status != 0 ? status : KW_DIM_FORMAT_BAD_INPUT) - 40;
        }
        fields[(*field_count)++] = 1;
        text->push_back('"');
    }
    return 0;
}
