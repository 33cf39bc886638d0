// What every kernel call of the body builder shares: the ifail cell of the
// classic calls and the kernel scale.
//
// Classic calls take every argument by address and end with an ifail cell.
// Most of the body builder's calls share one process-wide cell, read right
// after the call. Lengths handed to the kernel are model lengths divided by
// the kernel scale (so metres in a millimetre model); the kernel's modelling
// space spans -500 to 500 in each coordinate.
#ifndef KW_PARASOLID_PS_KERNEL_H
#define KW_PARASOLID_PS_KERNEL_H

// The shared ifail cell.
int& ps_ifail();

// The kernel scale: the run's scale option, which the JT export sets to the
// option's value divided by the unit scale before any body is built. 1000
// when the option holds no positive value.
double ps_kernel_scale();

// Whether KWL_DEBUG is set: the kernel-body routines then log their traces.
bool kwl_debug();

// Model lengths of a point or vector (three values) in kernel lengths.
void ps_kernel_lengths(const double model[3], double kernel[3]);

// Deletes a kernel entity made only on the way to another (its ifail is not
// wanted: the entity is of no further use either way).
void ps_delete_entity(int tag);

// Half the side of the kernel's modelling space, in metres.
constexpr double kPsModelSpace = 500.0;

// Entity type tokens of lists and queries.
constexpr int kPsVertex = 5001;
constexpr int kPsEdge = 5002;
constexpr int kPsLoop = 5003;
constexpr int kPsFace = 5004;
constexpr int kPsShell = 5005;
constexpr int kPsBody = 5006;

#endif
