#include "agreement.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "module_reader.h"
#include "template_reader.h"

namespace {

[[noreturn]] void Breach(const char* what, uint32_t a, uint32_t b) {
    std::fprintf(stderr, "readers disagree: %s (%u, %u)\n", what, a, b);
    std::abort();
}

void Expect(bool holds, const char* what, uint32_t a = 0, uint32_t b = 0) {
    if (!holds) Breach(what, a, b);
}

// An exact copy on the heap: a read one byte past it is a finding of the
// address sanitizer.
std::unique_ptr<uint8_t[]> Copy(const uint8_t* data, size_t size) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(copy.get(), data, size);
    return copy;
}

// [offset, offset + length) inside [0, size), computed without a sum that can wrap.
bool Within(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

void ExpectNameInside(const TTemplateReader& in, const TTemplateName& name, uint32_t size) {
    if (name.isOrdinal) {
        Expect(Within(name.offset, 2, size), "an ordinal outside the template", name.offset, size);
        return;
    }
    // The units and their zero.
    Expect(Within(name.offset, 2ull * name.length + 2, size), "a text outside the template", name.offset, name.length);
    for (uint32_t i = 0; i < name.length; ++i) Expect(TemplateTextUnit(in, name, i) != 0, "a zero inside a text", i);
}

// Reads header and items; returns whether the whole template read, and the
// fields' fingerprint for the comparison of two readings.
bool ReadTemplate(const uint8_t* data, uint32_t size, uint32_t& consumed, uint64_t& fingerprint) {
    TTemplateReader in;
    BeginTemplate(in, data, size);
    TTemplateHeader header;
    fingerprint = 0;
    auto mix = [&](uint64_t value) { fingerprint = (fingerprint ^ value) * 0x100000001B3ull; };
    bool read = ReadTemplateHeader(in, header);
    if (read) {
        ExpectNameInside(in, header.menu, size);
        ExpectNameInside(in, header.windowClass, size);
        ExpectNameInside(in, header.title, size);
        Expect(!header.title.isOrdinal, "a caption read as a number");
        if (header.hasFont) ExpectNameInside(in, header.face, size);
        mix(header.style);
        mix(header.count);
        mix(header.title.length);
        for (uint32_t i = 0; read && i < header.count; ++i) {
            TTemplateItem item;
            read = ReadTemplateItem(in, header, item);
            if (!read) break;
            Expect(item.offset % 4 == 0 && item.offset <= size, "an item outside the template", item.offset, size);
            ExpectNameInside(in, item.windowClass, size);
            ExpectNameInside(in, item.title, size);
            mix(item.id);
            mix(item.title.isOrdinal ? item.title.ordinal : item.title.length);
            mix(item.extraLength);
        }
    }
    Expect(in.offset <= size, "the reader's offset past the template", in.offset, size);
    Expect(read != in.failed, "a read that failed without saying so");
    if (in.failed) Expect(in.failedAt <= size, "a failure placed past the template", in.failedAt, size);
    consumed = in.offset;
    return read;
}

}  // namespace

bool CheckAsThePlugInDoes(const uint8_t* data, size_t size) {
    const uint32_t length = static_cast<uint32_t>(size);
    const auto copy = Copy(data, size);
    const bool passed = CheckLanguageModule(copy.get(), length, nullptr, nullptr);
    TModuleResources resources = {1, 2, 3, 4, 5, 6, 7};
    Expect(CheckLanguageModule(copy.get(), length, nullptr, &resources) == passed, "the verdict with resources");
    if (!passed) {
        Expect(resources.dialogSize == 0 && resources.stringsSize == 0, "resources of a refused module");
        return false;
    }
    Expect(Within(resources.dialogOffset, resources.dialogSize, size), "dialog 1 outside the file",
           resources.dialogOffset, resources.dialogSize);
    Expect(Within(resources.stringsOffset, resources.stringsSize, size), "string block 1 outside the file",
           resources.stringsOffset, resources.stringsSize);
    // Dialog 1 passed the check: it reads to its last control.
    uint32_t consumed = 0;
    uint64_t fingerprint = 0;
    Expect(ReadTemplate(copy.get() + resources.dialogOffset, resources.dialogSize, consumed, fingerprint),
           "dialog 1 passed but does not read");
    for (uint32_t index = 0; index < 16; ++index) {
        uint32_t offset = 0, units = 0;
        if (!StringBlockEntry(copy.get(), resources, index, offset, units)) {
            Expect(resources.stringsSize == 0, "a string entry missing from a block", index);
            continue;
        }
        Expect(offset >= resources.stringsOffset + 2 &&
                   Within(offset - resources.stringsOffset, 2ull * units, resources.stringsSize),
               "a string entry outside its block", index, offset);
    }
    return true;
}

void CheckAsTheCheckerDoes(const uint8_t* data, size_t size) {
    const uint32_t length = static_cast<uint32_t>(size);
    const auto copy = Copy(data, size);
    TModuleFinding items[64];
    TModuleFindings list = {items, 64, 0};
    TModuleResources resources;
    const bool passed = CheckLanguageModule(copy.get(), length, &list, &resources);
    Expect(passed == (list.count == 0), "a verdict against its findings", passed, list.count);
    Expect(passed == CheckAsThePlugInDoes(data, size), "the checker's verdict against the plug-in's");
    // Without room the count is the same.
    TModuleFindings counted = {nullptr, 0, 0};
    CheckLanguageModule(copy.get(), length, &counted, nullptr);
    Expect(counted.count == list.count, "the count without room", counted.count, list.count);
    for (uint32_t i = 0; i < list.count && i < list.capacity; ++i) {
        const TModuleFinding& finding = items[i];
        Expect(finding.fault > mfNone && finding.fault <= mfStringOutside, "a fault of no kind", finding.fault);
        Expect(finding.offset <= length, "a finding placed past the file", finding.offset, length);
        if (finding.fault == mfDialogEndsEarly)
            Expect(finding.detail <= tfItemCreationData, "a template field of no kind", finding.detail);
    }
}

void ReadAsATemplate(const uint8_t* data, size_t size) {
    const uint32_t length = static_cast<uint32_t>(size);
    const auto copy = Copy(data, size);
    uint32_t consumed = 0;
    uint64_t fingerprint = 0;
    const bool read = ReadTemplate(copy.get(), length, consumed, fingerprint);
    if (!read) return;
    // Nothing after the last field read counts: the template cut there reads the same.
    const auto cut = Copy(data, consumed);
    uint32_t cutConsumed = 0;
    uint64_t cutFingerprint = 0;
    Expect(ReadTemplate(cut.get(), consumed, cutConsumed, cutFingerprint), "the template cut after its end");
    Expect(cutConsumed == consumed && cutFingerprint == fingerprint, "the cut template read otherwise", cutConsumed,
           consumed);
}
