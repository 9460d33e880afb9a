// SPDX-License-Identifier: MIT
#include "startup/main_common.h"

// Runs the shared main program as the pro flavour and returns its exit status.
int main(int argc, char **argv) { return runMainApp(argc, argv, Flavor::pro); }
