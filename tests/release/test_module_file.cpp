// The built DLL as a file: a 32-bit module for i386 with one undecorated
// export, imports from system DLLs only, and under 64 KB with its resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "player_host.h"

namespace {

// A small reader of the PE headers, over the file's bytes.
class PeFile {
public:
    explicit PeFile(std::string bytes) : bytes_(std::move(bytes)) {}

    // T must be a plain header struct or integer, since its bytes are copied straight in. The copy
    // also means the offset needs no alignment.
    template <typename T>
    bool Read(size_t offset, T& value) const {
        // Testing the offset first keeps the subtraction from wrapping. With 100 bytes, a 4-byte
        // read at 98 leaves 2 and fails, while one at 96 succeeds.
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) return false;
        std::memcpy(&value, bytes_.data() + offset, sizeof(T));
        return true;
    }
    bool Headers(IMAGE_NT_HEADERS32& nt, size_t& ntOffset) const {
        IMAGE_DOS_HEADER dos;
        if (!Read(0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return false;
        // e_lfanew is signed, so a negative value becomes a huge size_t, which Read then rejects.
        ntOffset = static_cast<size_t>(dos.e_lfanew);
        return Read(ntOffset, nt) && nt.Signature == IMAGE_NT_SIGNATURE;
    }
    // The file offset of a relative virtual address, through the section table.
    bool OffsetOf(uint32_t rva, size_t& offset) const {
        IMAGE_NT_HEADERS32 nt;
        size_t ntOffset = 0;
        if (!Headers(nt, ntOffset)) return false;
        // The section table follows the optional header, whose length comes from the file header
        // and not from sizeof. With the usual 224 bytes, the table starts at ntOffset + 24 + 224.
        const size_t table = ntOffset + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                             nt.FileHeader.SizeOfOptionalHeader;
        for (int i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
            IMAGE_SECTION_HEADER section;
            if (!Read(table + i * sizeof(section), section)) return false;
            // Either size can be the larger: raw data is padded to the file alignment, and memory
            // can extend past it with zeros.
            const uint32_t size = std::max(section.Misc.VirtualSize, section.SizeOfRawData);
            if (rva >= section.VirtualAddress && rva < section.VirtualAddress + size) {
                // For a section at address 0x2000 with raw data at 0x600, rva 0x2010 gives offset
                // 0x610.
                offset = section.PointerToRawData + (rva - section.VirtualAddress);
                return offset < bytes_.size();
            }
        }
        return false;
    }
    // A bad address yields a marker text instead of an error, so the caller's name comparison
    // fails and shows it.
    std::string StringAt(uint32_t rva) const {
        size_t offset = 0;
        if (!OffsetOf(rva, offset)) return "<bad address>";
        const size_t end = bytes_.find('\0', offset);
        return bytes_.substr(offset, end == std::string::npos ? std::string::npos : end - offset);
    }
    size_t Size() const { return bytes_.size(); }

private:
    std::string bytes_;
};

class ModuleFile : public testing::Test {
protected:
    // Runs before each test, so each one parses its own copy of the file. A failed assertion here
    // keeps the test body from running.
    void SetUp() override {
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(LoadedPlugin::DefaultPath(), bytes));
        file_ = std::make_unique<PeFile>(std::move(bytes));
        size_t ntOffset = 0;
        ASSERT_TRUE(file_->Headers(nt_, ntOffset));
    }
    // entry is an IMAGE_DIRECTORY_ENTRY_ index and is not range-checked.
    const IMAGE_DATA_DIRECTORY& Directory(int entry) const { return nt_.OptionalHeader.DataDirectory[entry]; }

    std::unique_ptr<PeFile> file_;
    IMAGE_NT_HEADERS32 nt_{};
};

TEST_F(ModuleFile, IsA32BitDllForI386UnderSixtyFourKilobytes) {
    EXPECT_EQ(nt_.FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_EQ(nt_.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    EXPECT_NE(nt_.FileHeader.Characteristics & IMAGE_FILE_DLL, 0);
    EXPECT_LT(file_->Size(), 65536u);
    // The resources are inside the file, not elsewhere.
    EXPECT_NE(Directory(IMAGE_DIRECTORY_ENTRY_RESOURCE).Size, 0u);
}

TEST_F(ModuleFile, ExportsOnlyTheUndecoratedPluginEntry) {
    const IMAGE_DATA_DIRECTORY& entry = Directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
    ASSERT_NE(entry.VirtualAddress, 0u);
    size_t offset = 0;
    ASSERT_TRUE(file_->OffsetOf(entry.VirtualAddress, offset));
    IMAGE_EXPORT_DIRECTORY exports;
    ASSERT_TRUE(file_->Read(offset, exports));
    // An export by ordinal alone raises the function count but not the name count, so both are
    // checked.
    EXPECT_EQ(exports.NumberOfFunctions, 1u);
    ASSERT_EQ(exports.NumberOfNames, 1u);
    size_t namesOffset = 0;
    ASSERT_TRUE(file_->OffsetOf(exports.AddressOfNames, namesOffset));
    // AddressOfNames leads to an array of 32-bit addresses, not to text, so the name takes a
    // second lookup.
    uint32_t nameRva = 0;
    ASSERT_TRUE(file_->Read(namesOffset, nameRva));
    EXPECT_EQ(file_->StringAt(nameRva), "winampGetGeneralPurposePlugin");
}

std::string Lower(std::string text) {
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST_F(ModuleFile, ImportsSystemDllsOnly) {
    const std::set<std::string> allowed = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll",
                                           "version.dll",  "winmm.dll",  "msvcrt.dll"};
    std::vector<std::string> imported;
    const IMAGE_DATA_DIRECTORY& entry = Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    ASSERT_NE(entry.VirtualAddress, 0u);
    size_t offset = 0;
    ASSERT_TRUE(file_->OffsetOf(entry.VirtualAddress, offset));
    // The import table carries no count here. It ends at a descriptor with a zero Name, and a read
    // past the end of the file fails the test instead of looping on.
    for (;; offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        IMAGE_IMPORT_DESCRIPTOR descriptor;
        ASSERT_TRUE(file_->Read(offset, descriptor));
        if (descriptor.Name == 0) break;
        imported.push_back(Lower(file_->StringAt(descriptor.Name)));
    }
    // Delay-loaded DLLs are listed in a separate directory that the loop above never visits, so it
    // has to be empty.
    EXPECT_EQ(Directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT).Size, 0u);

    for (const std::string& name : imported) EXPECT_EQ(allowed.count(name), 1u) << name;
    // The ones the plug-in cannot do without.
    for (const char* needed : {"kernel32.dll", "user32.dll", "winmm.dll", "comctl32.dll"})
        EXPECT_NE(std::find(imported.begin(), imported.end(), needed), imported.end()) << needed;
}

}  // namespace
