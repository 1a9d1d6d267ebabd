// The dialog-template reader alone, on any bytes.
#include "agreement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadAsATemplate(data, size);
    return 0;
}
