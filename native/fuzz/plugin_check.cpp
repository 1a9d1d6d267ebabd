// The plug-in's check of a language module as modinfo makes it: the file's
// bytes in a heap block of their exact size, no list of findings.
#include "agreement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckAsThePlugInDoes(data, size);
    return 0;
}
