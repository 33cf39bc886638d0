// The texts of a classic dimension (layouts in classic_dimension_tables.h):
// one value or tolerance formatted as the drawing shows it, and the ordered
// text items (values, signs, tolerances and free texts) of a dimension.
//
// Sections: value formatting; the witness group walk of the texts; text
// items; the order of a value and its companion.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <new>

#include "base/run_options.h"
#include "catia4/drafts/classic_dimension_tables.h"
#include "catia4/model/codecs.h"

int32_t dim_decimal_separator_code = 0;

namespace {

constexpr double kSinglePi = 3.1415927410125732;
constexpr unsigned char kDegree = 0xEF;
constexpr unsigned char kPlusMinus = 0xF0;
constexpr unsigned char kDiameter = 0xF5;

// Rounds to the nearer whole number; an exact half goes down.
double round_half_down(double x) {
    const double f = std::floor(x);
    return std::fabs(x - f) > std::fabs(x - (f + 1.0)) ? f + 1.0 : f;
}

// Decimal digits of a whole number of at least 0, at least 1.
int digits_of(double whole) {
    int n = 0;
    float y = static_cast<float>(whole);
    while (y >= 1.0f && n < 64) {
        y /= 10.0f;
        ++n;
    }
    return n < 1 ? 1 : n;
}

int small_width(float v) { return (v == 0.0f || v == 1.0f) ? 1 : 2; }

// ---- Decimal digits without the printf family ----
//
// The value texts are what "%W.Mf" and "%0W.0f" would print; they are made
// here digit by digit, because the formatting runs several times for every
// dimension. Every number written is a whole number held exactly by a
// double (the callers below say why), so its digits are exact.

// The decimal digits of a whole number v >= 0 held exactly by a double, most
// significant first, into out (room for 40 digits: v < 2^128 suffices for
// the 3.0e38 bound of the callers); the count. 0 gives "0".
int whole_digits(double v, char* out) {
    char reversed[48];
    int n = 0;
    if (v < 18446744073709551616.0) {
        uint64_t u = static_cast<uint64_t>(v);
        do {
            reversed[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
    } else {
        // mantissa x 2^e in limbs of base 10^9 (least significant first).
        int e = 0;
        const double f = std::frexp(v, &e);
        uint64_t mantissa = static_cast<uint64_t>(std::ldexp(f, 53));
        e -= 53;
        uint32_t limbs[6] = {};
        int used = 0;
        while (mantissa != 0) {
            limbs[used++] = static_cast<uint32_t>(mantissa % 1000000000u);
            mantissa /= 1000000000u;
        }
        for (; e > 0; --e) {
            uint32_t carry = 0;
            for (int i = 0; i < used; ++i) {
                const uint64_t t = 2 * static_cast<uint64_t>(limbs[i]) + carry;
                limbs[i] = static_cast<uint32_t>(t % 1000000000u);
                carry = static_cast<uint32_t>(t / 1000000000u);
            }
            if (carry != 0 && used < 6) limbs[used++] = carry;
        }
        for (int i = 0; i < used; ++i) {
            uint32_t limb = limbs[i];
            for (int d = 0; d < 9; ++d) {
                if (i == used - 1 && limb == 0 && d > 0) break;
                reversed[n++] = static_cast<char>('0' + limb % 10);
                limb /= 10;
            }
        }
    }
    for (int i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
    return n;
}

// A text of exactly n bytes from the `used` bytes of chars (cut, or padded
// with blanks at the end), as the value texts have always been cut to their
// computed count.
bool text_of_count(std::string* out, int32_t n, const char* chars, size_t used) {
    try {
        out->assign(chars, used < static_cast<size_t>(n) ? used : static_cast<size_t>(n));
        out->resize(static_cast<size_t>(n), ' ');
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Appends the whole number v (of magnitude below 1e10) as "%0w.0f" prints
// it: a minus sign for a negative value (also -0), then the digits
// zero-padded so that sign and digits fill w.
void put_padded(std::string& s, double v, int w) {
    const bool negative = std::signbit(v);
    char digits[48];
    const int n = whole_digits(negative ? -v : v, digits);
    if (negative) s.push_back('-');
    const int used = n + (negative ? 1 : 0);
    if (w > used) s.append(static_cast<size_t>(w - used), '0');
    s.append(digits, static_cast<size_t>(n));
}

}  // namespace

// ---- Value formatting ----

int format_dim_value(int kind, double x, int precision, int unit, int mode, int32_t* count, std::string* text) {
    *count = 0;
    if (!std::isfinite(x)) return -2;
    const double scale = run_options.units;
    if (unit == 2) {
        if (scale == 25.4) {
            x *= 25.4;
        } else if (scale == 1.0) {
            x /= 25.4;
        }
    }
    const bool angle = kind == 4;
    if (precision < 0) {
        x = std::fabs(x);
        if (x >= 1e9) return -2;   // degrees past what the field widths can show
        const float D = static_cast<float>(std::floor(x));
        float M = static_cast<float>(60.0 * (x - D));
        float S = 0.0f;
        const bool seconds = precision != -2;
        if (!seconds) {
            M = static_cast<float>(round_half_down(M));
        } else {
            S = static_cast<float>(60.0 * (M - std::floor(M)));
            M = std::floor(M);
            S = static_cast<float>(round_half_down(S));
        }
        const int wd = digits_of(D), wm = small_width(M), ws = small_width(S);
        *count = seconds ? wd + wm + ws + 3 : wd + wm + 2;
        if (mode != 1) return 0;
        // Whole numbers that floats hold exactly: D below 1e9; M and S of at
        // most a few thousand, negative when D, a float, rounded above x.
        const char deg = static_cast<char>(angle ? kDegree : 0), min = angle ? '\'' : 0, sec = angle ? '"' : 0;
        try {
            std::string s;
            s.reserve(32);
            put_padded(s, D, wd);
            s.push_back(deg);
            put_padded(s, M, wm);
            s.push_back(min);
            if (seconds) {
                put_padded(s, S, ws);
                s.push_back(sec);
            }
            return text_of_count(text, *count, s.data(), s.size()) ? 0 : -1;
        } catch (const std::bad_alloc&) {
            return -1;
        }
    }
    for (int k = 0; k < precision; ++k) x *= 10.0;
    x = round_half_down(x);
    // The rounded whole number N; the value shown is N / 10^precision.
    const double rounded = std::fabs(x);
    int m = 0;
    bool found = false;
    for (int k = 0; k < precision; ++k) {
        // The whole part is taken as a 32-bit integer: past that range the
        // test cannot be made.
        if (!(std::fabs(x) < 2147483648.0)) {
            *count = 0;
            return -2;
        }
        const int32_t whole = static_cast<int32_t>(x);
        if (found) {
            ++m;
        } else if (whole % 10 != 0) {
            found = true;
            ++m;
        }
        x /= 10.0;
    }
    if (!(std::fabs(x) < 3.0e38)) return -2;
    const int k = digits_of(std::floor(std::fabs(x)));
    *count = m + k + (m > 0 ? 1 : 0) + (angle ? 1 : 0);
    if (mode != 1) return 0;
    const int w = angle ? *count - 1 : *count;
    // The digits are those of shown = N / 10^(precision - m), a whole number:
    // the divisions that dropped N's trailing zeros were exact, and the m
    // that follow leave x within m units in the last place of shown / 10^m,
    // far below half a unit of its m-th decimal while N < 2^31 (checked
    // above whenever precision > 0). Without decimals shown is N itself.
    double shown = rounded;
    for (int z = 0; z < precision - m; ++z) shown /= 10.0;
    shown = std::floor(shown + 0.5);
    char digits[48];
    const int nd = whole_digits(shown, digits);
    try {
        std::string s;
        s.reserve(static_cast<size_t>(w > nd + m + 2 ? w : nd + m + 2));
        const int whole_count = nd > m ? nd - m : 1;
        const int length = whole_count + (m > 0 ? 1 + m : 0);
        if (w > length) s.append(static_cast<size_t>(w - length), ' ');
        if (nd > m) {
            s.append(digits, static_cast<size_t>(nd - m));
        } else {
            s.push_back('0');
        }
        if (m > 0) {
            s.push_back('.');
            if (m > nd) s.append(static_cast<size_t>(m - nd), '0');
            s.append(digits + (nd > m ? nd - m : 0), static_cast<size_t>(nd > m ? m : nd));
        }
        if (!text_of_count(text, *count, s.data(), s.size())) return -1;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (m > 0 && k < *count) (*text)[static_cast<size_t>(k)] = dim_decimal_separator_code == 2 ? ',' : '.';
    if (angle && w >= 0 && w < *count) (*text)[static_cast<size_t>(w)] = static_cast<char>(kDegree);
    return 0;
}

// ---- The witness group walk of the texts ----

int64_t dim_text_group_word(const RecordBytes& r, int32_t c) {
    int64_t group = 0;
    int64_t total = 0;
    for (int32_t step = 0; step < c && total < c; ++step) {
        int count = 0;
        if (!r.u8(38 + 8 * group + 1, &count)) return -1;
        total += count;
        ++group;
    }
    return 10 + 2 * group;
}

// ---- Text items ----

namespace {

// The tolerance mode byte's offset for a kind.
int64_t tolerance_mode_offset(int ityp) { return ityp == 1 ? 31 : (ityp == 4 ? 20 : 24); }

struct ItemBuilder {
    DimTextItems& items;
    bool full;

    bool add(int32_t code, const std::string& chars) {
        try {
            items.counts.push_back(static_cast<int32_t>(chars.size()));
            if (full) {
                items.codes.push_back(code);
                items.chars += chars;
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    int32_t last_code() const { return items.codes.empty() ? 0 : items.codes.back(); }
};

// A formatted value with a prefix; 0, -1 no memory, -3 not formattable.
int formatted(int kind, double x, int precision, int unit, bool full, const std::string& prefix, std::string* out) {
    int32_t n = 0;
    std::string text;
    const int r = format_dim_value(kind, x, precision, unit, full ? 1 : 0, &n, &text);
    if (r == -1) return -1;
    if (r != 0) return -3;
    try {
        *out = prefix;
        if (full) {
            *out += text;
        } else {
            out->append(static_cast<size_t>(n), ' ');
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

int read_items(int ityp, int detail, int c, bool full, const RecordBytes& r, DimTextItems& items) {
    int t = 0, v = 0, marker = 0, b7 = 0, tolmode = 0;
    if (!r.u8(1, &t) || !r.u8(5, &v) || !r.u8(6, &marker) || !r.u8(7, &b7) ||
        !r.u8(tolerance_mode_offset(ityp), &tolmode)) {
        return -3;
    }
    const bool dual = marker == 201;
    const int l = tolmode & 15;
    const bool tolerances = tolmode > 0;
    int precision = b7 & 15;
    int64_t V = 0;
    int64_t G = 0;
    if (ityp == 1) {
        G = dim_text_group_word(r, c);
        if (G < 0) return -3;
        V = G + 2 * t + 2 * v;
    } else if (ityp == 4) {
        if (b7 == 1) {
            if (!r.u8(23, &precision)) return -3;
        } else {
            precision = -b7;
        }
        V = (detail == 64 ? 8 : 10) + 2 * t + 2 * v;
    } else {
        V = ((detail == 3 || detail == 6) ? 16 : 14) + 2 * t + (dual ? 2 : 0);
    }
    // Values and tolerances: value, lower, upper per value.
    // Work buffers kept from one dimension to the next (read_items never
    // runs inside itself).
    static std::vector<double> values;
    static std::vector<int> flags;
    static std::vector<double> params;
    values.assign(static_cast<size_t>(3 * v), 0.0);
    for (int i = 0; i < v; ++i) {
        double x = 0.0;
        if (!r.f32(4 * (V + 2 * i), &x)) return -3;
        if (ityp == 4) x = x * 180.0 / kSinglePi;
        values[3 * i] = x;
        if (tolerances) {
            double up = 0.0, lo = 0.0;
            if (!r.f32(4 * (V + 2 * v + i), &up) || !r.f32(4 * (V + 3 * v + i), &lo)) return -3;
            values[3 * i + 1] = lo;
            values[3 * i + 2] = up;
        }
    }
    // Text position records of a distance: flag and parameter.
    const int records = t + v;
    flags.assign(static_cast<size_t>(records), 0);
    params.assign(static_cast<size_t>(records), 0.0);
    if (ityp == 1) {
        for (int k = 0; k < records; ++k) {
            const int64_t at = 4 * G - 2 + 8 * k;
            if (!r.s16(at, &flags[k]) || !r.f32(at + 2, &params[k])) return -3;
        }
    }
    // Free-text codes of angles, radii and diameters.
    int free_codes[2] = {-9, -9};
    const int free_total = t;
    if (ityp != 1 && t > 0) {
        for (int k = 0; k < 2; ++k) {
            int b = 0;
            if (!r.u8(4 * (V + 2 * v - 1) + k, &b)) return -3;
            free_codes[k] = b == 1 ? 5 : (b == 2 ? 6 : -9);
        }
    }
    if (l == 2) {
        if (t == 1) t = 0;
        if (v == 1 && tolerances) {
            values[1] += values[0];
            values[2] += values[0];
        }
    }
    int item_count = v + t + (ityp == 5 ? v : 0) + (tolerances ? 2 * v : 0);
    try {
        items.counts.reserve(static_cast<size_t>(item_count));
        if (full) {
            items.codes.reserve(static_cast<size_t>(item_count));
            items.positions.assign(static_cast<size_t>(item_count), 0.0);
            for (int k = 0; k < records && k < item_count; ++k) items.positions[k] = params[k];
            items.chars.reserve(256);
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    ItemBuilder out{items, full};
    const std::string limits_or(l == 2 ? " " : "");
    for (int i = 0; i < v; ++i) {
        const int unit = dual && (i % 2 == 1) ? 2 : 1;
        std::string prefix;
        if (ityp == 5) prefix = (detail >= 1 && detail <= 3) ? "  " : " ";
        std::string text;
        int rc = formatted(ityp, values[3 * i], precision, unit, full, prefix, &text);
        if (rc != 0) return rc;
        const int32_t value_code = (ityp == 1 && flags[i] == -1) ? 11 : 1;
        if (!out.add(value_code, text)) return -1;
        if (ityp == 5) {
            const std::string sign(1, (detail >= 1 && detail <= 3) ? static_cast<char>(kDiameter) : 'R');
            if (!out.add(51, sign)) return -1;
        }
        if (!tolerances) continue;
        const double lo = values[3 * i + 1], up = values[3 * i + 2];
        if (std::fabs(std::fabs(up) - std::fabs(lo)) < 0.00001 && l != 2) {
            const int32_t pm_code = out.last_code() == 11 ? 14 : 4;
            if (!out.add(pm_code, std::string(1, static_cast<char>(kPlusMinus)))) return -1;
            rc = formatted(ityp, lo, precision, unit, full, " ", &text);
            if (rc != 0) return rc;
            if (!out.add(out.last_code() == 14 ? 14 : 4, text)) return -1;
        } else {
            rc = formatted(ityp, up, precision, unit, full, l == 2 ? " " : "+", &text);
            if (rc != 0) return rc;
            const int32_t up_code = out.last_code() == 11 ? 12 : 2;
            if (!out.add(up_code, text)) return -1;
            rc = formatted(ityp, lo, precision, unit, full, l == 2 ? " " : "-", &text);
            if (rc != 0) return rc;
            if (!out.add(out.last_code() == 12 ? 13 : 3, text)) return -1;
        }
    }
    // Free texts: a length byte and its characters each, one after another.
    int64_t at = 4 * (V + 4 * static_cast<int64_t>(v));
    for (int k = 0; k < t; ++k) {
        int n = 0;
        if (!r.u8(at, &n)) n = 0;   // a length byte past the end: an empty text
        if (n > 0 && !r.has(at + 1, n)) return -3;
        int32_t code = -9;
        if (ityp == 1) {
            const int f = flags[v + k];
            if (f == -1) {
                code = 71;
            } else if (f == 3) {
                code = 72;
            } else if (f == 1 && v > 0) {
                if (params[0] > params[v + k]) {
                    code = 5;
                } else if (params[v + k] > params[v - 1]) {
                    code = 6;
                }
            }
        } else if (k >= 2) {
            code = 5;
        } else {
            code = free_codes[k];
            if (ityp == 5 && free_total == 1 && free_codes[0] == -9 && free_codes[1] == 5) code = 6;
        }
        std::string chars;
        try {
            if (n > 0) chars.assign(reinterpret_cast<const char*>(&r.bytes[static_cast<size_t>(at + 1)]), n);
        } catch (const std::bad_alloc&) {
            return -1;
        }
        if (full && n > 0 && get_mvs_flag()) translate_ebcdic_ascii(&chars[0], n, 0);
        if (!out.add(code, chars)) return -1;
        at += 1 + n;
    }
    return 0;
}

}  // namespace

namespace {

// Empties the items, keeping the capacity of their buffers for the next dimension.
void clear_items(DimTextItems& items) {
    items.counts.clear();
    items.codes.clear();
    items.positions.clear();
    items.chars.clear();
}

}  // namespace

int read_dim_text_items(int ityp, int detail, int c, int mode, const RecordBytes& record, DimTextItems& items) {
    clear_items(items);
    if (ityp != 1 && ityp != 4 && ityp != 5) return -2;
    int r;
    try {
        r = read_items(ityp, detail, c, mode == 1, record, items);
    } catch (const std::bad_alloc&) {
        r = -1;
    }
    if (r != 0) clear_items(items);
    return r;
}

// ---- The order of a value and its companion ----

void order_value_text_items(int kind, DimTextItems& items) {
    const size_t count = items.codes.size();
    if (!((kind == 1 && count > 1) || (kind == 5 && count > 2)) || items.codes[0] != 1) return;
    if (items.counts.size() != count) return;
    std::vector<std::string> texts;
    size_t at = 0;
    for (size_t k = 0; k < count; ++k) {
        const size_t n = static_cast<size_t>(items.counts[k]);
        if (at + n > items.chars.size()) return;
        texts.push_back(items.chars.substr(at, n));
        at += n;
    }
    auto number = [](const std::string& s) {
        float f = 0.0f;
        return std::sscanf(s.c_str(), "%f", &f) == 1;
    };
    size_t r = 0;
    if (count == 2 && number(texts[1])) {
        r = 1;
    } else if (count == 3 && (texts[1] == " " || (texts[1] == "R" && (items.codes[2] == -9 || number(texts[2]))))) {
        r = 2;
    }
    if (r == 0) return;
    for (size_t a = 0, b = r; a < b; ++a, --b) {
        std::swap(texts[a], texts[b]);
        std::swap(items.counts[a], items.counts[b]);
        if (kind == 1 && items.positions.size() > r) std::swap(items.positions[a], items.positions[b]);
    }
    for (size_t k = 1; k <= r; ++k) items.codes[k] = -9;
    std::string joined;
    for (const std::string& s : texts) joined += s;
    items.chars = joined;
}
