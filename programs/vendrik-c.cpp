/*
 * Passes the command line to RunVendrik and returns its result as the exit status.
 */
#include "programs/StartUp.h"

int main(int argc, char** argv) { return RunVendrik(argc, argv); }
