// The DLL's banner and icon group, read from the built module loaded as a
// data file, and loaded the way the preferences dialog loads them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "data_module.h"
#include "player_host.h"
#include "resource.h"

namespace {

// Callback for EnumResourceNamesW. The list arrives as a LONG_PTR and is cast back to the caller's
// vector. A name with IS_INTRESOURCE true is a number in the pointer's low word. Any other name is
// a string and is recorded as 0xFFFF, so an unexpected named resource still lengthens the list and
// fails the comparison. Returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) noexcept {
    reinterpret_cast<std::vector<WORD>*>(list)->push_back(
        IS_INTRESOURCE(name) ? LOWORD(reinterpret_cast<ULONG_PTR>(name)) : 0xFFFF);
    return TRUE;
}

// The result of the enumeration is not checked: a type with no resources leaves the list empty,
// which then differs from the expected names. Names stay in enumeration order, and the callers
// compare that order too.
std::vector<WORD> NamesOf(HMODULE module, LPCWSTR type) {
    std::vector<WORD> names;
    EnumResourceNamesW(module, type, CollectName, reinterpret_cast<LONG_PTR>(&names));
    return names;
}

// An image shorter than the header gives an all-zero header, so the field checks fail instead of
// reading past the end. Copying also avoids any demand on the alignment of the string's bytes.
BITMAPINFOHEADER HeaderOf(const std::string& image) {
    BITMAPINFOHEADER header{};
    if (image.size() >= sizeof header) std::memcpy(&header, image.data(), sizeof header);
    return header;
}

// The colour table follows the 40-byte header with four bytes per entry, stored blue, green, red,
// reserved; entry 2 starts at byte 48. RGB takes red first, hence the reversed indexes. Nothing is
// bounds-checked here, so callers check the image's size first.
COLORREF TableColour(const std::string& image, size_t index) {
    const auto* quad = reinterpret_cast<const BYTE*>(image.data()) + 40 + 4 * index;
    return RGB(quad[2], quad[1], quad[0]);
}

// --- Banner ---------------------------------------------------------------

const int kBannerWidth = 278, kBannerHeight = 52, kBannerStride = 280;

TEST(Banner, HeaderAndColourTable) {
    DataModule dll;
    EXPECT_EQ(NamesOf(dll.Handle(), RT_BITMAP), std::vector<WORD>{IDB_BANNER});
    EXPECT_EQ(LanguagesOf(dll.Handle(), RT_BITMAP, IDB_BANNER), std::vector<WORD>{kEnglishUs});
    const std::string banner = dll.Resource(RT_BITMAP, IDB_BANNER);
    // Rows of a DIB are padded to a multiple of four bytes, so 278 one-byte pixels take 280. The
    // whole is 40 + 1024 + 14560 = 15624 bytes.
    ASSERT_EQ(banner.size(), 40u + 256 * 4 + kBannerStride * kBannerHeight);
    BITMAPINFOHEADER h = HeaderOf(banner);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, kBannerWidth);
    EXPECT_EQ(h.biHeight, kBannerHeight);  // positive: rows bottom-up
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(h.biClrUsed, 256u);
    EXPECT_EQ(h.biClrImportant, 0u);
    // LR_LOADMAP3DCOLORS would replace these with the system's 3-D colours.
    for (size_t i = 0; i < 256; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        COLORREF c = TableColour(banner, i);
        EXPECT_NE(c, RGB(128, 128, 128));
        EXPECT_NE(c, RGB(192, 192, 192));
        EXPECT_NE(c, RGB(223, 223, 223));
    }
}

// Each pixel is looked up through the colour table, so the test holds for what is seen, not for
// particular palette indexes. Rows are visited as stored, bottom-up, which makes no difference to
// the counts.
TEST(Banner, RightPartIsPlainUnderTheHeaderLines) {
    DataModule dll;
    const std::string banner = dll.Resource(RT_BITMAP, IDB_BANNER);
    ASSERT_EQ(banner.size(), 40u + 256 * 4 + kBannerStride * kBannerHeight);
    const auto* pixels = reinterpret_cast<const BYTE*>(banner.data()) + 40 + 256 * 4;
    int plain = 0, emblem = 0;
    for (int row = 0; row < kBannerHeight; ++row) {
        for (int column = 0; column < kBannerWidth; ++column) {
            COLORREF c = TableColour(banner, pixels[row * kBannerStride + column]);
            if (column >= 106) {
                plain += c == RGB(244, 244, 244);
            } else {
                // A gray has equal red, green and blue, so a pixel counts as coloured as soon as
                // two neighbouring channels differ.
                emblem += GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c);
            }
        }
    }
    // Every pixel from column 106 on must match: 172 columns by 52 rows, 8944 pixels.
    EXPECT_EQ(plain, (kBannerWidth - 106) * kBannerHeight);
    EXPECT_GT(emblem, 0);  // the left part has colour, not only the gray texture
}

// The dialog loads the banner with LR_LOADMAP3DCOLORS; it keeps its own colours.
TEST(Banner, LoadsInItsOwnColours) {
    DataModule dll;
    const std::string banner = dll.Resource(RT_BITMAP, IDB_BANNER);
    ASSERT_FALSE(banner.empty());
    // With width and height 0 and no LR_DEFAULTSIZE, the bitmap keeps the size stored in the
    // resource.
    HBITMAP loaded = static_cast<HBITMAP>(LoadImageW(dll.Handle(), MAKEINTRESOURCEW(IDB_BANNER),
                                                     IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
    ASSERT_NE(loaded, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectW(loaded, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, kBannerWidth);
    EXPECT_EQ(info.bmHeight, kBannerHeight);

    BITMAPINFO request{};
    // 32 bits per pixel gives the colours without a palette, whatever format the loaded bitmap
    // has. The positive height asks for bottom-up rows, the same order as the resource, so one row
    // number serves both buffers below.
    request.bmiHeader = {sizeof(BITMAPINFOHEADER), kBannerWidth, kBannerHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<DWORD> shown(kBannerWidth * kBannerHeight);
    HDC screen = GetDC(nullptr);
    ASSERT_EQ(GetDIBits(screen, loaded, 0, kBannerHeight, shown.data(), &request, DIB_RGB_COLORS),
              kBannerHeight);
    ReleaseDC(nullptr, screen);
    DeleteObject(loaded);

    const auto* pixels = reinterpret_cast<const BYTE*>(banner.data()) + 40 + 256 * 4;
    int different = 0;
    for (int row = 0; row < kBannerHeight; ++row) {
        for (int column = 0; column < kBannerWidth; ++column) {
            COLORREF own = TableColour(banner, pixels[row * kBannerStride + column]);
            // Rows of 32-bit pixels need no padding, so this buffer steps by the width, 278, while
            // the resource steps by 280.
            DWORD got = shown[row * kBannerWidth + column];
            // GetDIBits gives each pixel as 0x00RRGGBB, while a COLORREF keeps red in the lowest
            // byte; the channels are taken apart and put together again before comparing.
            different += RGB((got >> 16) & 0xFF, (got >> 8) & 0xFF, got & 0xFF) != own;
        }
    }
    EXPECT_EQ(different, 0);
}

// --- Icon group -------------------------------------------------------------

#pragma pack(push, 2)
struct GroupIconHeader {
    WORD reserved, type, count;
};
// The resource stores these entries in 14 bytes each. With default alignment the DWORD would round
// the struct up to 16, and every entry after the first would be read from the wrong offset.
struct GroupIconEntry {
    BYTE width, height, colourCount, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)
static_assert(sizeof(GroupIconEntry) == 14, "packed group entry");

struct ExpectedIcon {
    WORD id;
    int size;
    int bits;
};
// The order matters twice: it is the order of the entries in the group, and entries i and i + 2
// are the same size in 8 and 32 bits, which the picture comparison relies on.
const ExpectedIcon kIcons[4] = {{1, 32, 8}, {2, 16, 8}, {3, 32, 32}, {4, 16, 32}};

// Bytes per DIB row, rounded up to whole 32-bit units by the integer division. A 16-pixel mask row
// has 16 bits: (16 + 31) / 32 = 1 unit, 4 bytes.
size_t Stride(int width, int bits) { return (width * bits + 31) / 32 * 4; }

TEST(PluginIcon, GroupOfFourImages) {
    DataModule dll;
    EXPECT_EQ(NamesOf(dll.Handle(), RT_GROUP_ICON), std::vector<WORD>{IDI_PLUGIN});
    EXPECT_EQ(LanguagesOf(dll.Handle(), RT_GROUP_ICON, IDI_PLUGIN), std::vector<WORD>{kEnglishUs});
    EXPECT_EQ(NamesOf(dll.Handle(), RT_ICON), (std::vector<WORD>{1, 2, 3, 4}));
    const std::string group = dll.Resource(RT_GROUP_ICON, IDI_PLUGIN);
    ASSERT_EQ(group.size(), sizeof(GroupIconHeader) + 4 * sizeof(GroupIconEntry));
    GroupIconHeader header;
    std::memcpy(&header, group.data(), sizeof header);
    EXPECT_EQ(header.reserved, 0);
    EXPECT_EQ(header.type, 1);
    EXPECT_EQ(header.count, 4);
    for (size_t i = 0; i < 4; ++i) {
        const ExpectedIcon& want = kIcons[i];
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        GroupIconEntry entry;
        // Entries follow the 6-byte header without gaps, so the third (i = 2) starts at byte 6 + 2
        // * 14 = 34.
        std::memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
        EXPECT_EQ(entry.width, want.size);
        EXPECT_EQ(entry.height, want.size);
        EXPECT_EQ(entry.colourCount, 0);  // 0 for 256 colours and more
        EXPECT_EQ(entry.planes, 1);
        EXPECT_EQ(entry.bitCount, want.bits);
        EXPECT_EQ(entry.id, want.id);
        EXPECT_EQ(LanguagesOf(dll.Handle(), RT_ICON, want.id), std::vector<WORD>{kEnglishUs});

        const std::string image = dll.Resource(RT_ICON, want.id);
        // Only the 8-bit images carry a colour table; 32-bit pixels hold their colours themselves.
        const size_t table = want.bits == 8 ? 256 * 4 : 0;
        const size_t colour = Stride(want.size, want.bits) * want.size;
        const size_t mask = Stride(want.size, 1) * want.size;
        // For the 32-pixel 8-bit icon this is 40 + 1024 + 1024 + 128 = 2216 bytes; for its 32-bit
        // partner 40 + 0 + 4096 + 128 = 4264.
        EXPECT_EQ(image.size(), 40 + table + colour + mask);
        EXPECT_EQ(entry.bytes, image.size());
        BITMAPINFOHEADER h = HeaderOf(image);
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, want.size);
        EXPECT_EQ(h.biHeight, 2 * want.size);  // colour rows, then mask rows
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, want.bits);
        EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
        EXPECT_EQ(h.biClrUsed, want.bits == 8 ? 256u : 0u);
    }
}

// One icon image decoded: colour and transparency per pixel, top row first.
struct Picture {
    int size = 0;
    std::vector<COLORREF> colour;
    std::vector<bool> transparent;  // from the 1-bit mask
    std::vector<BYTE> alpha;        // 32-bit images only
};

// Walks the colour rows and the mask rows side by side and appends pixels from the top left, so
// pixel (x, y) ends up at index y * size + x. The offsets come from the expected icon, not from
// the image's header, and are not checked against the image's length; the caller must do that
// first.
Picture Decode(const std::string& image, const ExpectedIcon& icon) {
    Picture p;
    p.size = icon.size;
    const auto* bytes = reinterpret_cast<const BYTE*>(image.data());
    const size_t table = icon.bits == 8 ? 256 * 4 : 0;
    const BYTE* colours = bytes + 40 + table;
    const BYTE* mask = colours + Stride(icon.size, icon.bits) * icon.size;
    for (int y = 0; y < icon.size; ++y) {
        const int row = icon.size - 1 - y;  // stored bottom-up
        for (int x = 0; x < icon.size; ++x) {
            const BYTE* m = mask + row * Stride(icon.size, 1);
            // The leftmost pixel is the highest bit of its byte: x = 10 is bit 0x20 of byte 1. A
            // set bit means transparent.
            p.transparent.push_back((m[x / 8] & (0x80 >> (x % 8))) != 0);
            if (icon.bits == 8) {
                const BYTE index = colours[row * Stride(icon.size, 8) + x];
                p.colour.push_back(TableColour(image, index));
            } else {
                const BYTE* q = colours + row * Stride(icon.size, 32) + 4 * x;
                p.colour.push_back(RGB(q[2], q[1], q[0]));
                p.alpha.push_back(q[3]);
            }
        }
    }
    return p;
}

TEST(PluginIcon, SamePictureInBothDepthsOnATransparentGround) {
    DataModule dll;
    for (int pair = 0; pair < 2; ++pair) {
        const ExpectedIcon& paletted = kIcons[pair];
        const ExpectedIcon& full = kIcons[pair + 2];
        SCOPED_TRACE("size " + std::to_string(paletted.size));
        const std::string a = dll.Resource(RT_ICON, paletted.id), b = dll.Resource(RT_ICON, full.id);
        // Decode reads without bounds checks, so a wrong size must end the test here.
        ASSERT_EQ(a.size(), 40 + 1024 + (Stride(paletted.size, 8) + Stride(paletted.size, 1)) * paletted.size);
        ASSERT_EQ(b.size(), 40 + (Stride(full.size, 32) + Stride(full.size, 1)) * full.size);
        Picture p8 = Decode(a, paletted), p32 = Decode(b, full);
        const int n = paletted.size;
        int opaque = 0, mismatched = 0, badAlpha = 0;
        for (int i = 0; i < n * n; ++i) {
            mismatched += p8.transparent[i] != p32.transparent[i];
            // Alpha has to agree with the mask exactly, 0 or 255, so a half-transparent edge pixel
            // counts as bad.
            badAlpha += p32.alpha[i] != (p32.transparent[i] ? 0 : 255);
            if (!p32.transparent[i]) {
                ++opaque;
                mismatched += p8.colour[i] != p32.colour[i];
            } else {
                // Transparent pixels add nothing when the mask is applied.
                mismatched += p8.colour[i] != 0 || p32.colour[i] != 0;
            }
        }
        EXPECT_EQ(mismatched, 0);
        EXPECT_EQ(badAlpha, 0);
        EXPECT_GT(opaque, n * n / 2);
        // Corners are background; the middle of each quarter is a square.
        EXPECT_TRUE(p32.transparent[0]);
        EXPECT_TRUE(p32.transparent[n * n - 1]);
        // Row and column of the quarter centres: 8 and 24 at size 32, 4 and 12 at size 16. The top
        // right one at size 32 is index 8 * 32 + 24 = 280.
        const int q = n / 4, r = 3 * n / 4;
        const COLORREF quarters[4] = {p32.colour[q * n + q], p32.colour[q * n + r],
                                      p32.colour[r * n + q], p32.colour[r * n + r]};
        for (int i = 0; i < 4; ++i) {
            for (int j = i + 1; j < 4; ++j) EXPECT_NE(quarters[i], quarters[j]) << i << " " << j;
        }
    }
}

TEST(PluginIcon, LoadsAtTheDialogsSize) {
    DataModule dll;
    HICON icon = static_cast<HICON>(LoadImageW(dll.Handle(), MAKEINTRESOURCEW(IDI_PLUGIN), IMAGE_ICON,
                                               16, 16, LR_DEFAULTCOLOR));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour{};
    // A black-and-white icon has no colour bitmap, so null here would mean the colour image was
    // not used.
    ASSERT_NE(info.hbmColor, nullptr);
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, 16);
    EXPECT_EQ(colour.bmHeight, 16);
    // GetIconInfo makes new bitmaps that belong to the caller; destroying the icon does not free
    // them.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_TRUE(DestroyIcon(icon));
}

// --- The module as a whole ----------------------------------------------------

TEST(ModuleSize, UnderSixtyFourKilobytes) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(LoadedPlugin::DefaultPath().c_str(), GetFileExInfoStandard, &data));
    // The size comes in two halves. Without this check a file of 4 GB or more could pass on its
    // low half alone.
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_LT(data.nFileSizeLow, 65536u);
}

}  // namespace
