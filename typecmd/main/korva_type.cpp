// korva-type: types spectra against a reference library of stars with published MK types.
#include "typecmd/type_run.h"

int main(int argc, char** argv) { return runKorvaType(argc, argv); }
