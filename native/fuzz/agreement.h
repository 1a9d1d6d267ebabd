// What the fuzz targets check of the readers' answers on one input: that the
// ways the product calls them agree, and that every range a reader reports
// lies inside the input. A breach prints what it is and aborts, which
// libFuzzer reports as a finding with the input it saved.
#pragma once
#include <cstddef>
#include <cstdint>

// The plug-in's check as modinfo makes it: a heap copy of the file's exact
// size, no list. Returns the verdict.
bool CheckAsThePlugInDoes(const uint8_t* data, size_t size);
// Every finding, as lngcheck collects them (a list of 64), against the
// plug-in's verdict.
void CheckAsTheCheckerDoes(const uint8_t* data, size_t size);
// The template reader alone on the input as a dialog template.
void ReadAsATemplate(const uint8_t* data, size_t size);
