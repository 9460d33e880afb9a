// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

// Every fuzz target defines this; libFuzzer calls it with each generated input, and the
// replay program of the normal build calls it with each file of the target's corpus.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// Called once before the first input: every target sets up what it needs here.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);

// Ends the run so the fuzzer records the input, with the reason on stderr.
[[noreturn]] void fuzzFinding(const char *what);

class QCoreApplication;

// Keeps the application object a target needs (fonts, image plugins), made in
// LLVMFuzzerInitialize. It must not be a static: static destruction would end it after
// Qt's own statics made later (the per-thread font cache among them), and what those held
// would be lost. The replay program ends it after the last input with
// endFuzzApplication(), as a program's main ends its own; under libFuzzer it lives as long
// as the process.
void keepFuzzApplication(QCoreApplication *application);
void endFuzzApplication();
