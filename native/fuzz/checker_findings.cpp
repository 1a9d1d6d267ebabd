// The path that collects every finding, as lngcheck takes it, against the
// plug-in's own verdict on the same bytes.
#include "agreement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckAsTheCheckerDoes(data, size);
    return 0;
}
