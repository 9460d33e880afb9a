// SPDX-License-Identifier: MIT
#include "main_common.h"

// Starts the free flavor through the start-up code in runMainApp().
int main(int argc, char **argv) { return runMainApp(argc, argv, Flavor::free); }
