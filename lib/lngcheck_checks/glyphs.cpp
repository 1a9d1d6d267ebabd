// The characters of a text that the font it is drawn in cannot show: neither
// that font nor a font the platform links to it (FontLink\SystemLink) has a
// glyph for them, and the platform draws an empty box in their place.
#include "check_parts.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <type_traits>

namespace {

struct KeyCloser {
    void operator()(HKEY key) const noexcept { RegCloseKey(key); }
};
using ScopedKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

const wchar_t kSystemLinks[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink";

// The faces linked to the font named `name`: the FACE of each entry
// "FILE,FACE" (a scaling may follow) of its value, in their order.
std::vector<std::wstring> LinkedFaces(const std::wstring& name) {
    std::vector<std::wstring> faces;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSystemLinks, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return faces;
    const ScopedKey key(opened);
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_MULTI_SZ)
        return faces;
    std::wstring entries(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&entries[0]), &size) !=
        ERROR_SUCCESS)
        return faces;
    entries.resize(size / sizeof(wchar_t));
    for (size_t at = 0; at < entries.size();) {
        const size_t end = std::min(entries.find(L'\0', at), entries.size());
        const std::wstring entry = entries.substr(at, end - at);
        const size_t comma = entry.find(L',');
        if (comma != std::wstring::npos) {
            const size_t start = entry.find_first_not_of(L' ', comma + 1);
            if (start != std::wstring::npos) faces.push_back(entry.substr(start, entry.find(L',', start) - start));
        }
        at = end + 1;
    }
    return faces;
}

std::wstring FaceOf(HDC dc) {
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    return face;
}

// The names that links are kept under for the font selected into `dc`: its
// face ("DejaVu Sans"), and its full name when that differs ("DejaVu Sans
// Bold"), which Wine takes.
std::vector<std::wstring> LinkNames(HDC dc) {
    std::vector<std::wstring> names = {FaceOf(dc)};
    const UINT size = GetOutlineTextMetricsW(dc, 0, nullptr);
    if (size == 0) return names;
    std::vector<BYTE> buffer(size);
    auto* metrics = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    if (!GetOutlineTextMetricsW(dc, size, metrics)) return names;
    const size_t at = reinterpret_cast<size_t>(metrics->otmpFullName);
    if (at >= size) return names;
    const std::wstring full(reinterpret_cast<const wchar_t*>(buffer.data() + at));
    if (!full.empty() && lstrcmpiW(full.c_str(), names[0].c_str()) != 0) names.push_back(full);
    return names;
}

// Marks each unit of `text` that the font selected into `dc` has a glyph
// for; false when the font cannot say (a raster font).
bool MarkShown(HDC dc, const std::wstring& text, std::vector<bool>& shown) {
    std::vector<WORD> glyphs(text.size());
    if (GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (glyphs[i] != 0xFFFF) shown[i] = true;
    return true;
}

// "U+3042 "あ"": a character as the Unicode charts name it, and itself.
std::wstring CharacterName(const std::wstring& character) {
    const DWORD code = character.size() == 2 ? 0x10000 + ((character[0] - 0xD800u) << 10) + (character[1] - 0xDC00u)
                                             : character[0];
    wchar_t number[16];
    swprintf(number, 16, L"U+%04lX", code);
    return number + (L" " + Quoted(character));
}

std::wstring Listed(const std::vector<std::wstring>& items) {
    std::wstring list;
    for (size_t i = 0; i < items.size(); ++i)
        list += (i == 0 ? L"" : i + 1 == items.size() ? L" and " : L", ") + items[i];
    return list;
}

}  // namespace

void CheckGlyphs(HDC dc, const std::wstring& text, const std::wstring& where, const std::wstring& what,
                 std::vector<Finding>& findings) {
    // Line breaks and tabs are laid out, not drawn.
    std::vector<bool> shown(text.size());
    for (size_t i = 0; i < text.size(); ++i) shown[i] = text[i] < L' ';
    if (!MarkShown(dc, text, shown)) return;
    const std::wstring face = FaceOf(dc);
    std::vector<std::wstring> linked;
    if (std::find(shown.begin(), shown.end(), false) != shown.end()) {
        LOGFONTW font = {};
        GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font);
        std::vector<std::wstring> tried;
        for (const std::wstring& name : LinkNames(dc)) {
            for (const std::wstring& linkedFace : LinkedFaces(name)) {
                if (linkedFace.size() >= LF_FACESIZE || std::find(tried.begin(), tried.end(), linkedFace) != tried.end())
                    continue;
                tried.push_back(linkedFace);
                LOGFONTW link = font;
                lstrcpynW(link.lfFaceName, linkedFace.c_str(), LF_FACESIZE);
                const ScopedFont linkedFont(CreateFontIndirectW(&link));
                if (!linkedFont) continue;
                const HGDIOBJ previous = SelectObject(dc, linkedFont.get());
                // A face the machine lacks is replaced by another: it is no link.
                if (lstrcmpiW(FaceOf(dc).c_str(), linkedFace.c_str()) == 0 && MarkShown(dc, text, shown))
                    linked.push_back(linkedFace);
                SelectObject(dc, previous);
            }
        }
    }
    std::vector<std::wstring> missing;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool pair = IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1]);
        const std::wstring character = text.substr(i, pair ? 2 : 1);
        // The platform looks up one UTF-16 unit at a time: a character past
        // U+FFFF has no glyph of its own here.
        const bool drawn = shown[i] && (!pair || shown[i + 1]);
        if (pair) ++i;
        const std::wstring name = CharacterName(character);
        if (!drawn && std::find(missing.begin(), missing.end(), name) == missing.end()) missing.push_back(name);
    }
    if (missing.empty()) return;
    const std::wstring fonts = linked.empty() ? L"its font, " + face + L", has no glyph (no font is linked to it)"
                                              : L"neither its font, " + face + L", nor the " +
                                                    (linked.size() == 1 ? L"font" : L"fonts") + L" linked to it (" +
                                                    Listed(linked) + L") has a glyph";
    Warning(findings, where, what + L" holds " + Listed(missing) + L", for which " + fonts,
            missing.size() == 1 ? L"it shows as an empty box" : L"they show as empty boxes");
}
