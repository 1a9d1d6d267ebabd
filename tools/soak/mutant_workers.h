// The soak's damaged translations: thousands of mutants of each shipped
// translation (lib/module_mutator), each through init, config until the dialog is
// ready, and quit, in worker processes that the soak watches, so that a crash
// or a hang is counted and the run goes on after it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TMutantOptions {
    std::wstring dll;
    std::vector<std::wstring> translations;  // the sound modules mutated, in turn
    uint64_t seed = 1;
    uint64_t first = 0;  // the number of the first mutant
    int count = 0;
    int workers = 0;     // 0: two per processor the process may use, at most 8
    // A mutant takes a few tens of milliseconds; a worker that has not moved
    // on after this long hangs, and is ended.
    uint32_t hangSeconds = 20;
};

// The translations the build made (lang/<code>/gen_quindle.lng beside bin/).
std::vector<std::wstring> ShippedTranslations();

// Runs the campaign and prints its counts; returns the number of findings.
int SoakMutants(const TMutantOptions& options);

// A worker started by SoakMutants: `shared` is the campaign's shared memory.
int RunMutantWorker(const TMutantOptions& options, uintptr_t shared, int worker);
