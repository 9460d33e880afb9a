#pragma once

#include "app/app_config.h"

// The shared start-up sequence; returns the process exit code.
int runMainApp(int argc, char **argv, Flavor flavor);
