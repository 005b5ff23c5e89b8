// korva-type: types spectra against a reference library of stars with published MK types.
#include "typing/type_run.h"

int main(int argc, char** argv) { return runKorvaType(argc, argv); }
