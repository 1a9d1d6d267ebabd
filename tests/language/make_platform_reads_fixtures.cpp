// make_platform_reads_fixtures GERMAN DIRECTORY NAME...: modules whose damage
// lies in what the platform reads after the reader's check, each as
// DIRECTORY\<name>\gen_quindle.lng, made at build time (platform_reads.cmake
// names them; a name this program does not make, or one it makes that is not
// named, fails the build). Before the reader checked these, each passed it:
// - picture controls that make the platform load a picture from the module
//   as it builds dialog 1: an empty title and a bitmap, an icon group or
//   another resource named by a name of no characters, or a title that is a
//   resource number. The pictures claim 2048 x 2048 pixels of 32 bits and
//   hold none: the platform read 16 MiB past the file for the bitmap;
// - a dialog of 32,000 controls, which froze the player for minutes, dialogs
//   of a text too long and of texts too long together, and the largest
//   dialog the reader passes now (the German one, filled up with multi-line
//   edits and their texts to the bounds), which must open quickly;
// - a string block 2 cut short at the end of the file, which nothing of the
//   plug-in reads and which made the translators' checker fault.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "module_builder.h"
#include "module_mutator.h"
#include "module_reader.h"
#include "named_fixtures.h"
#include "player_host.h"
#include "template_reader.h"

namespace {

constexpr uint32_t kGerman = 0x0407;
constexpr uint32_t kBitmapType = 2, kIconType = 3, kIconGroupType = 14, kDataType = 10;
constexpr uint32_t kBannerId = 11;  // IDC_BANNER

// A BITMAPINFOHEADER for `width` x `height` pixels of 32 bits, and no pixels.
std::string PictureHeader(uint32_t width, uint32_t height) {
    std::string header;
    Put32(header, 0, 40);
    Put32(header, 4, width);
    Put32(header, 8, height);
    Put16(header, 12, 1);   // planes
    Put16(header, 14, 32);  // bits per pixel
    Put32(header, 36, 0);   // BI_RGB, no sizes, no colour table
    return header;
}

// An icon group of one 16 x 16 image of 32 bits, icon `id`.
std::string IconGroup(uint32_t id) {
    std::string group;
    Put16(group, 0, 0);
    Put16(group, 2, 1);  // icons
    Put16(group, 4, 1);  // one image
    Put16(group, 6, 16 | 16 << 8);
    Put16(group, 8, 0);
    Put16(group, 10, 1);
    Put16(group, 12, 32);
    Put32(group, 14, 40 + 16 * 16 * 4 + 16 * 4);
    Put16(group, 18, id);
    return group;
}

// Dialog 1 a picture static of `style` with `title`, and `pictures`.
std::string PictureModule(uint32_t style, const std::u16string& title, const std::vector<TResource>& pictures) {
    std::vector<TResource> resources = SoundTranslation();
    resources[0].data = MakeDialog({{kBannerId, 0x0082, title, style}});
    resources.insert(resources.end(), pictures.begin(), pictures.end());
    return BuildModule(resources).bytes;
}

// Dialog 1 of `count` statics with texts of `length` units each.
std::string StaticsModule(uint32_t count, uint32_t length) {
    std::vector<TResource> resources = SoundTranslation();
    resources[0].data = MakeDialog(
        std::vector<TControl>(count, TControl{0xFFFF, 0x0082, std::u16string(length, u'x'), SS_LEFT}));
    return BuildModule(resources).bytes;
}

// The German dialog with multi-line edits after its controls, up to the
// bounds of controls and of text, in texts of the longest length allowed.
std::string LargestDialog(const std::string& german, const TModuleLayout& layout) {
    std::string dialog = german.substr(layout.dialogOffset, layout.dialogSize);
    TTemplateReader in;
    BeginTemplate(in, dialog.data(), static_cast<uint32_t>(dialog.size()));
    TTemplateHeader header;
    if (!ReadTemplateHeader(in, header)) return std::string();
    uint32_t text = 0;
    for (uint32_t i = 0; i < header.count; ++i) {
        TTemplateItem item;
        if (!ReadTemplateItem(in, header, item)) return std::string();
        if (!item.title.isOrdinal) text += item.title.length;
    }
    dialog.resize(in.offset);
    for (uint32_t count = header.count; count < kMaxDialogControls; ++count) {
        const uint32_t length = std::min(kMaxControlText, kMaxDialogText - text);
        text += length;
        dialog.resize((dialog.size() + 3) / 4 * 4, '\0');
        const uint32_t at = static_cast<uint32_t>(dialog.size());
        Put32(dialog, at, 0);       // help id
        Put32(dialog, at + 4, 0);   // extended style
        Put32(dialog, at + 8, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE);
        Put16(dialog, at + 12, 5);  // x, y, cx, cy
        Put16(dialog, at + 14, 35);
        Put16(dialog, at + 16, 50);
        Put16(dialog, at + 18, 50);
        Put32(dialog, at + 20, 0xFFFF);  // IDC_STATIC
        Put16(dialog, at + 24, 0xFFFF);  // an edit
        Put16(dialog, at + 26, 0x0081);
        const uint32_t title = at + 28;
        for (uint32_t unit = 0; unit < length; ++unit) Put16(dialog, title + 2 * unit, unit % 6 == 5 ? ' ' : 'x');
        Put16(dialog, title + 2 * length, 0);      // the title's zero
        Put16(dialog, title + 2 * length + 2, 0);  // no creation data
    }
    Put16(dialog, header.countOffset, kMaxDialogControls);
    return BuildModule({{5, 1, u"", kGerman, dialog},
                        {6, 1, u"", kGerman, german.substr(layout.stringsOffset, layout.stringsSize)}})
        .bytes;
}

// The German dialog and strings, then a block 2 of one count, 65,535, whose
// units would start at the end of the file; the file ends 2 bytes before a
// page's end, so that the page after it is not the file's.
std::string CutStringBlock2(const std::string& german, const TModuleLayout& layout) {
    const std::string dialog = german.substr(layout.dialogOffset, layout.dialogSize);
    const std::string strings = german.substr(layout.stringsOffset, layout.stringsSize);
    for (uint32_t padding = 0; padding < 0x2000; padding += 4) {
        const std::string bytes = BuildModule({{5, 1, u"", kGerman, dialog},
                                               {6, 1, u"", kGerman, strings},
                                               {kDataType, 1, u"", kGerman, std::string(padding, '\0')},
                                               {6, 2, u"", kGerman, std::string("\xFF\xFF", 2)}})
                                      .bytes;
        if (bytes.size() % 0x1000 == 0x1000 - 2) return bytes;
    }
    return std::string();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_platform_reads_fixtures GERMAN DIRECTORY NAME...\n");
        return 2;
    }
    std::string german;
    TModuleLayout layout;
    if (!ReadFileBytes(argv[1], german) || !FindLayout(german, layout) || layout.dialogSize == 0) {
        std::fprintf(stderr, "make_platform_reads_fixtures: %ls is not a translation with a dialog\n", argv[1]);
        return 1;
    }
    const std::string picture = PictureHeader(2048, 2048);
    const TResource emptyNamed = {kBitmapType, 0, u"", 1033, picture, true};
    TResource iconGroup = {kIconGroupType, 0, u"", 1033, IconGroup(1), true};
    TResource metafileData = {kDataType, 0, u"", 1033, picture, true};
    const TMadeFixtures made = {
        {L"picture_bitmap_empty_name", PictureModule(SS_BITMAP, u"", {emptyNamed})},
        {L"picture_bitmap_ordinal",
         PictureModule(SS_BITMAP, std::u16string{0xFFFF, 1}, {{kBitmapType, 1, u"", 1033, picture}})},
        {L"picture_icon_empty_name",
         PictureModule(SS_ICON, u"", {iconGroup, {kIconType, 1, u"", 1033, PictureHeader(2048, 4096)}})},
        {L"picture_metafile_empty_name", PictureModule(SS_ENHMETAFILE, u"", {metafileData})},
        {L"controls_32000", StaticsModule(32000, 0)},
        {L"control_text_too_long", StaticsModule(1, kMaxControlText + 1)},
        {L"dialog_texts_too_long", StaticsModule(kMaxDialogText / kMaxControlText + 1, kMaxControlText)},
        {L"largest_dialog", LargestDialog(german, layout)},
        {L"string_block_2_cut", CutStringBlock2(german, layout)},
    };

    return WriteNamedFixtures("make_platform_reads_fixtures", argv[2],
                              std::vector<std::wstring>(argv + 3, argv + argc), made);
}
