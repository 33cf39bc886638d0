// Values that a file stores in single precision, rounded the same way before
// they are handed on as doubles.
#ifndef KW_MATH_SINGLE_PRECISION_H
#define KW_MATH_SINGLE_PRECISION_H

// v rounded to the nearest float and widened back. The float passes through
// a volatile variable: GCC 12's SLP vectorizer at -O2 drops the narrowing
// when several such roundings are interleaved in one loop (a camera's eye
// and target point, an axis system's origin and axes), so the optimised
// program kept the double values that the unoptimised one rounds.
inline double round_to_single(double v) {
    volatile float narrowed = static_cast<float>(v);
    return static_cast<double>(narrowed);
}

#endif
