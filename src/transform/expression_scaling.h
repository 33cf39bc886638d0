// Expression scaling: the text of a primitive parameter follows its value when
// the value is multiplied. A factor is appended to the text, except that the
// two factors that undo an earlier scaling (2 after a halving "*0.5", -1 after
// a negation "*-1") remove that earlier factor, so repeated transforms do not
// pile up factors.
#ifndef KW_GCO_TRANSFORM_EXPRESSION_SCALING_H
#define KW_GCO_TRANSFORM_EXPRESSION_SCALING_H

// New owned text (free with std::free) for the parameter (text, value)
// multiplied by factor; never null for lack of a text (null only when memory
// runs out). A null or empty text gives factor * value ("%.16g"). Texts of any
// length are handled.
char* scale_expression(const char* text, double value, double factor);

#endif
