// Reads a language module's bytes, the file as read from disk, along the
// paths the platform takes when it looks up a resource in the module, builds
// dialog 1 from it and loads string entries 0 to 2, and tells whether every
// read of the platform's stays inside those bytes and means what our own
// resources mean. It never reads outside the bytes itself. The plug-in uses
// a module only when nothing is found; the tests and the translators'
// checker compile the same source and print one line per finding. No sum of
// an offset and a size in it can wrap past 2^32, in a 32-bit or a 64-bit
// build (module_bytes.h names the fields and bounds every read).
#pragma once
#include <cstdint>

#include "module_bytes.h"

// Larger files are not read: a translation is a few kilobytes.
constexpr uint32_t kMaxLanguageModuleSize = 1024 * 1024;

// What dialog 1 may ask the platform to build. Our own dialog has 26
// controls and 141 characters in their texts; a translation needs little
// more. The time the platform takes grows with the controls and far faster
// with a control's text: 64 multi-line edits of 1024 characters each opened
// in 8 s, one of 16384 characters in 23 s (Wine), and 32,000 controls froze
// the player for minutes. Within these bounds dialog 1 opens in a few times
// the time of our own.
constexpr uint32_t kMaxDialogControls = 64;
constexpr uint32_t kMaxControlText = 256;   // UTF-16 units in one control's text
constexpr uint32_t kMaxDialogText = 1024;   // in the texts of all its controls

// Why a module is refused, in the order the check meets them.
enum TModuleFault : uint8_t {
    mfNone,
    // The file and its headers.
    mfFileTooLarge,          // more than kMaxLanguageModuleSize bytes
    mfNoDosHeader,           // shorter than the DOS header, or no "MZ"
    mfNtHeadersOutside,      // e_lfanew or the optional header's size reach past the end
    mfNoPeSignature,         // no "PE\0\0" where e_lfanew points
    mfUnknownOptionalHeader, // neither PE32 nor PE32+, or too short for the resource entry
    mfNoResources,           // fewer than 3 data directories, or no resource directory
    mfSectionTableOutside,   // more than 96 sections, or the section table reaches past the end
    mfSectionOutsideFile,    // item: a section whose raw data reaches past the end
    mfSectionsOverlap,       // item: a section whose addresses overlap an earlier one's
    mfResourcesOutsideSection, // the resource directory not wholly in one section's raw data, or in the headers
    // The resource directory tree.
    mfDirectoryOutside,      // a directory or its entries reach outside the resource directory
    mfTooManyResources,      // more directories or entries than a module needs
    mfDirectoryReachedTwice, // an entry leads into a directory already walked
    mfEntryKind,             // a data entry among types or names, or a directory among languages
    mfEntryOrder,            // named entries not first, an id above 0xFFFF, ids not rising
    mfNameOutside,           // an entry's name text reaches outside the resource directory
    mfDataEntryOutside,      // a data entry reaches outside the resource directory
    mfDataOutside,           // the bytes a data entry names reach outside the resource directory
    // The resources the plug-in uses.
    mfNoDialog,              // no dialog 1
    mfSeveralLanguages,      // id 5: dialog 1, id 6: string block 1, in more than one language
    // Dialog 1; item: the control from 1, 0 for the dialog's own fields; id: the control's id.
    mfDialogMisaligned,      // the template does not start on a 32-bit boundary
    mfDialogEndsEarly,       // detail: the TTemplateField that does not fit
    mfDialogVersion,         // signature 0xFFFF with a version other than 1
    mfDialogMenu,            // the dialog names a menu
    mfDialogClass,           // the dialog names a window class of its own
    mfDialogFont,            // a point size above 72 (the platforms read 0x7FFF's font fields differently)
    mfDialogTooManyControls, // more than kMaxDialogControls controls
    mfControlClass,          // a class the plug-in's own dialog does not use
    mfControlTitleOrdinal,   // a title given as a resource number
    mfControlImageTitle,     // a picture static whose title names a picture to load
    mfControlImageFound,     // a picture static whose empty title names a resource of the module
    mfControlTextTooLong,    // a text of more than kMaxControlText units
    mfControlCreationData,   // creation data: the platforms disagree on its length
    mfDialogTextTooLong,     // item 0: more than kMaxDialogText units in the controls' texts together
    // String block 1; item: the counted string, 0 to 15.
    mfStringOutside,         // a counted string reaches past the block's end
};

// What was found and where.
struct TModuleFinding {
    TModuleFault fault;
    uint8_t detail;   // see the fault
    uint32_t offset;  // in the file: the field or record at fault
    uint32_t item;    // section from 1, directory level (1 type, 2 name, 3 language), control or string
    uint32_t id;      // the entry's or the control's id
};

// A caller's list: room for `capacity` findings (none is fine); `count`
// counts all, also those without room. With no list the check stops at the
// first finding, which is all the plug-in needs to know.
struct TModuleFindings {
    TModuleFinding* items;
    uint32_t capacity;
    uint32_t count;
};

// Where the resources the plug-in uses lie in the file. No string block 1:
// both of its fields are 0. The resource directory, from its root, with
// the address that the data entries' addresses count from.
struct TModuleResources {
    uint32_t dialogOffset;
    uint32_t dialogSize;
    uint32_t stringsOffset;
    uint32_t stringsSize;
    uint32_t directoryOffset;
    uint32_t directorySize;
    uint32_t directoryAddress;
};

// True when nothing was found: the plug-in uses the module. No bytes (null)
// with the size of a file too large to be read give mfFileTooLarge.
bool CheckLanguageModule(const uint8_t* bytes, uint32_t size, TModuleFindings* findings,
                         TModuleResources* resources) noexcept;

// The entries of a string block (module_strings.cpp: the plug-in itself
// reads its entries through the platform, from a block this check passed).
// Counted string `index` (0 to 15) of the block's bytes: where its units lie
// in the block, and how many there are. False when it, or one before it,
// reaches past the block's end.
bool StringBlockEntry(const TByteView& block, uint32_t index, uint32_t& offset, uint32_t& length) noexcept;
// The same in string block 1 of a module that passed, `offset` in the file.
bool StringBlockEntry(const uint8_t* bytes, const TModuleResources& resources, uint32_t index,
                      uint32_t& offset, uint32_t& length) noexcept;
