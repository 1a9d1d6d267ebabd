#include "agreement.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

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

// A resource of a module that passed, as the platform finds it by its type,
// name and language: the name's length when it is a text, and the data's
// place in the file.
struct TResourceFound {
    uint32_t type;  // 0xFFFFFFFF for a type named by a text
    bool named;
    uint32_t nameLength;
    uint32_t dataOffset, dataSize;
};

// Every entry of the directory at `directory`, in turn.
template <typename TEach>
void ForEachEntry(const TByteView& area, uint32_t directory, TEach each) {
    const uint32_t count = Read16(area, directory + kDirectoryNamedCount) + Read16(area, directory + kDirectoryIdCount);
    for (uint32_t k = 0; k < count; ++k) each(directory + kDirectoryHeaderSize + k * kDirectoryEntrySize);
}

// The three levels of the tree and no deeper, whatever its bytes say.
std::vector<TResourceFound> ResourcesOf(const uint8_t* data, uint32_t size, const TModuleResources& resources) {
    const TByteView area = Slice(TByteView{data, size}, resources.directoryOffset, resources.directorySize);
    Expect(area.data != nullptr, "the resource directory outside the file", resources.directoryOffset,
           resources.directorySize);
    std::vector<TResourceFound> found;
    ForEachEntry(area, 0, [&](uint32_t typeEntry) {
        const uint32_t typeName = Read32(area, typeEntry + kEntryName);
        const uint32_t type = (typeName & kEntryHighBit) ? 0xFFFFFFFFu : typeName;
        ForEachEntry(area, Read32(area, typeEntry + kEntryTarget) & ~kEntryHighBit, [&](uint32_t nameEntry) {
            const uint32_t name = Read32(area, nameEntry + kEntryName);
            const bool named = (name & kEntryHighBit) != 0;
            const uint32_t length = named ? Read16(area, name & ~kEntryHighBit) : 0;
            ForEachEntry(area, Read32(area, nameEntry + kEntryTarget) & ~kEntryHighBit, [&](uint32_t languageEntry) {
                const uint32_t dataEntry = Read32(area, languageEntry + kEntryTarget);
                const uint32_t address = Read32(area, dataEntry + kDataEntryAddress);
                found.push_back({type, named, length, resources.directoryOffset + (address - resources.directoryAddress),
                                 Read32(area, dataEntry + kDataEntryLength)});
            });
        });
    });
    return found;
}

// A static of a picture kind: the platform loads a picture by its title.
bool IsPictureStatic(const TTemplateReader& in, const TTemplateItem& item) {
    bool isStatic = item.windowClass.isOrdinal && item.windowClass.ordinal == 0x0082;
    if (!item.windowClass.isOrdinal && item.windowClass.length == 6) {
        isStatic = true;
        for (uint32_t i = 0; i < 6; ++i) isStatic = isStatic && (TemplateTextUnit(in, item.windowClass, i) | 0x20) == L"static"[i];
    }
    const uint32_t kind = item.style & kStaticKindMask;
    return isStatic && (kind == kStaticIcon || kind == kStaticBitmap || kind == kStaticEnhancedMetafile);
}

// What dialog 1 of a module that passed asks the platform to build, within
// the bounds; and that no picture control makes it load a picture: an empty
// title would name a resource of an empty name, and the reader reads none.
void JudgeDialog(const uint8_t* data, const TModuleResources& resources, const std::vector<TResourceFound>& found) {
    bool emptyName = false;
    for (const TResourceFound& each : found) emptyName = emptyName || (each.named && each.nameLength == 0);
    TTemplateReader in;
    BeginTemplate(in, data + resources.dialogOffset, resources.dialogSize);
    TTemplateHeader header;
    if (!ReadTemplateHeader(in, header)) return;  // ReadTemplate says so
    Expect(header.count <= kMaxDialogControls, "more controls than the bound", header.count);
    uint32_t text = 0;
    for (uint32_t i = 0; i < header.count; ++i) {
        TTemplateItem item;
        if (!ReadTemplateItem(in, header, item)) return;
        if (!item.title.isOrdinal) text += item.title.length;
        Expect(item.title.isOrdinal || item.title.length <= kMaxControlText, "a text longer than the bound", i,
               item.title.length);
        if (IsPictureStatic(in, item))
            Expect(!item.title.isOrdinal && item.title.length == 0 && !emptyName,
                   "a picture control that makes the platform load a picture", i);
    }
    Expect(text <= kMaxDialogText, "texts longer than the bound together", text);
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
    JudgeDialog(copy.get(), resources, ResourcesOf(copy.get(), length, resources));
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
    if (!passed) return;
    // The checker reads every string block's entries from its bytes, as far
    // as they lie inside it.
    for (const TResourceFound& block : ResourcesOf(copy.get(), length, resources)) {
        if (block.type != 6) continue;
        Expect(Within(block.dataOffset, block.dataSize, size), "a string block outside the file", block.dataOffset,
               block.dataSize);
        const TByteView bytes = {copy.get() + block.dataOffset, block.dataSize};
        for (uint32_t index = 0; index < 16; ++index) {
            uint32_t offset = 0, units = 0;
            if (!StringBlockEntry(bytes, index, offset, units)) break;
            Expect(offset >= 2 && Within(offset, 2ull * units, block.dataSize), "a string entry outside its block",
                   index, offset);
        }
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
