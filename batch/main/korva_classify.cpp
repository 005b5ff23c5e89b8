// korva-classify: the automatic classification of many program spectra from the command line.
// Needs no window and no display.
#include "batch/batch_run.h"

int main(int argc, char** argv) {
  return runBatchCommand(argc, argv);
}
