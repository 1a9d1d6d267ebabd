#include "input_controls.h"

#include <commctrl.h>
#include <oleacc.h>

#include "playback.h"
#include "resource.h"
#include "text.h"

namespace {

// --- Names for screen readers ---------------------------------------------------
//
// A screen reader asks a control for its accessible object with WM_GETOBJECT,
// and the platform's own object names an unlabelled control after the text
// before it in the dialog. Each named control answers with that object
// wrapped, its name replaced. The platform's annotation service would say
// the same without a wrapper, but Wine's does not implement it (E_NOTIMPL);
// an answer to WM_GETOBJECT is honoured by both.

// The entry that names each control, read from the dialog's string module.
struct TReaderName {
    int control;
    UINT entry;
};

const TReaderName kReaderNames[] = {
    {IDC_HOTKEY, IDS_NAME_HOTKEY},
    {IDC_TIMER_EDIT, IDS_NAME_TIMER},
    {IDC_TIMER_SPIN, IDS_NAME_TIMER},
    {IDC_POSITION_TRACK, IDS_NAME_POSITION},
    {IDC_POSITION_LABEL, IDS_NAME_POSITION},
    {IDC_SECOND_EDIT, IDS_NAME_SECOND},
    {IDC_SECOND_SPIN, IDS_NAME_SECOND},
};
constexpr int kReaderNameCount = sizeof(kReaderNames) / sizeof(kReaderNames[0]);

struct TNamedObject;

// What the dialog's input controls keep while it is open: one record on the
// dialog, made at WM_INITDIALOG and released at its WM_NCDESTROY, after the
// controls have gone.
struct TInputControls {
    HMODULE strings;  // the module of the dialog's string entries
    HMODULE oleacc;   // from the first request of a screen reader on
    bool comStarted, comOwned;
    struct {
        HWND window;
        WNDPROC previous;
        TNamedObject* named;  // made at the first request
    } controls[kReaderNameCount];
};

const wchar_t kInputControlsProp[] = L"QuindleInputControls";

TInputControls* InputControlsOf(HWND dialog) noexcept {
    return static_cast<TInputControls*>(GetPropW(dialog, kInputControlsProp));
}

using CreateStdAccessibleObjectProc = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using LresultFromObjectProc = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using SysAllocStringProc = BSTR(WINAPI*)(const OLECHAR*);
using CoInitializeExProc = HRESULT(WINAPI*)(void*, DWORD);
using CoUninitializeProc = void(WINAPI*)();
using CoDisconnectObjectProc = HRESULT(WINAPI*)(LPUNKNOWN, DWORD);

// From the system folder by its full path: a file of the same name in the
// player's folder is never taken for it.
HMODULE LoadSystemLibrary(const wchar_t* name) noexcept {
    wchar_t path[MAX_PATH + 16];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    path[length] = L'\\';
    lstrcpyW(path + length + 1, name);
    return LoadLibraryW(path);
}

template <typename Proc>
Proc Function(HMODULE module, const char* name) noexcept {
    return module ? reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The platform's accessible object for a control, with the control's name in
// the dialog's language: an IAccessible of its own, as COM lays one out (the
// table of methods first), whose every method but the name and the three of
// IUnknown is the platform's object's. It keeps oleacc loaded while it lives
// (and with it ole32 and oleaut32, which oleacc imports), since a screen
// reader may hold it after the dialog has gone.
struct TNamedObject {
    const void* const* methods;  // kNamedObjectMethods
    IAccessible* standard;       // the platform's object for the control
    LONG references;
    HMODULE oleacc;
    SysAllocStringProc allocString;
    wchar_t name[1];  // and the rest of the name, allocated with the object
};

HRESULT STDMETHODCALLTYPE NamedQueryInterface(TNamedObject* self, REFIID iid, void** out) noexcept {
    if (!out) return E_POINTER;
    // Whatever else the platform's object offers (its window, its children) comes from it.
    if (iid != __uuidof(IUnknown) && iid != __uuidof(IDispatch) && iid != __uuidof(IAccessible))
        return self->standard->QueryInterface(iid, out);
    *out = self;
    InterlockedIncrement(&self->references);
    return S_OK;
}

ULONG STDMETHODCALLTYPE NamedAddRef(TNamedObject* self) noexcept {
    return static_cast<ULONG>(InterlockedIncrement(&self->references));
}

ULONG STDMETHODCALLTYPE NamedRelease(TNamedObject* self) noexcept {
    const LONG left = InterlockedDecrement(&self->references);
    if (left == 0) {
        self->standard->Release();
        const HMODULE oleacc = self->oleacc;
        HeapFree(GetProcessHeap(), 0, self);
        FreeLibrary(oleacc);
    }
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE NamedGetName(TNamedObject* self, VARIANT child, BSTR* name) noexcept {
    if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) return self->standard->get_accName(child, name);
    if (!name) return E_POINTER;
    *name = self->allocString(self->name);
    return *name ? S_OK : E_OUTOFMEMORY;
}

// Method `Slot` of the platform's object, called with the same arguments,
// each a 32-bit word on the stack (a VARIANT is four): only the object is
// replaced, and the call ends in a jump there.
template <int Slot, typename... Words>
HRESULT STDMETHODCALLTYPE Forward(TNamedObject* self, Words... words) noexcept {
    IAccessible* const standard = self->standard;
    using Method = HRESULT(STDMETHODCALLTYPE*)(IAccessible*, Words...);
    const Method method = (*reinterpret_cast<const Method* const*>(standard))[Slot];
    return method(standard, words...);
}

using W = DWORD;

// The table's entries as addresses, the type they have in every COM object.
#define ENTRY(...) reinterpret_cast<const void*>(&__VA_ARGS__)

// In the order of the interface: IUnknown, IDispatch, IAccessible.
const void* const kNamedObjectMethods[] = {
    ENTRY(NamedQueryInterface), ENTRY(NamedAddRef), ENTRY(NamedRelease),
    ENTRY(Forward<3, W>),                          // GetTypeInfoCount(count)
    ENTRY(Forward<4, W, W, W>),                    // GetTypeInfo(index, locale, info)
    ENTRY(Forward<5, W, W, W, W, W>),              // GetIDsOfNames(iid, names, count, locale, ids)
    ENTRY(Forward<6, W, W, W, W, W, W, W, W>),     // Invoke(id, iid, locale, flags, params, result, exception, argument)
    ENTRY(Forward<7, W>),                          // get_accParent(parent)
    ENTRY(Forward<8, W>),                          // get_accChildCount(count)
    ENTRY(Forward<9, W, W, W, W, W>),              // get_accChild(child, object)
    ENTRY(NamedGetName),                           // get_accName(child, name)
    ENTRY(Forward<11, W, W, W, W, W>),             // get_accValue(child, value)
    ENTRY(Forward<12, W, W, W, W, W>),             // get_accDescription(child, text)
    ENTRY(Forward<13, W, W, W, W, W>),             // get_accRole(child, role)
    ENTRY(Forward<14, W, W, W, W, W>),             // get_accState(child, state)
    ENTRY(Forward<15, W, W, W, W, W>),             // get_accHelp(child, help)
    ENTRY(Forward<16, W, W, W, W, W, W>),          // get_accHelpTopic(file, child, topic)
    ENTRY(Forward<17, W, W, W, W, W>),             // get_accKeyboardShortcut(child, shortcut)
    ENTRY(Forward<18, W>),                         // get_accFocus(child)
    ENTRY(Forward<19, W>),                         // get_accSelection(children)
    ENTRY(Forward<20, W, W, W, W, W>),             // get_accDefaultAction(child, action)
    ENTRY(Forward<21, W, W, W, W, W>),             // accSelect(flags, child)
    ENTRY(Forward<22, W, W, W, W, W, W, W, W>),    // accLocation(left, top, width, height, child)
    ENTRY(Forward<23, W, W, W, W, W, W>),          // accNavigate(direction, start, end)
    ENTRY(Forward<24, W, W, W>),                   // accHitTest(x, y, child)
    ENTRY(Forward<25, W, W, W, W>),                // accDoDefaultAction(child)
    ENTRY(Forward<26, W, W, W, W, W>),             // put_accName(child, name)
    ENTRY(Forward<27, W, W, W, W, W>),             // put_accValue(child, value)
};
#undef ENTRY
static_assert(sizeof(kNamedObjectMethods) / sizeof(kNamedObjectMethods[0]) == 28, "IAccessible has 28 methods");

IAccessible* AsAccessible(TNamedObject* object) noexcept { return reinterpret_cast<IAccessible*>(object); }

// The platform's object for `control` with `name`; null when a part is missing.
TNamedObject* MakeNamedObject(HWND control, const TText& name) noexcept {
    const HMODULE oleacc = LoadSystemLibrary(L"oleacc.dll");
    const auto createStandard = Function<CreateStdAccessibleObjectProc>(oleacc, "CreateStdAccessibleObject");
    const auto allocString =
        Function<SysAllocStringProc>(oleacc ? GetModuleHandleW(L"oleaut32.dll") : nullptr, "SysAllocString");
    IAccessible* standard = nullptr;
    const size_t size = sizeof(TNamedObject) + sizeof(wchar_t) * static_cast<size_t>(name.Length());
    auto* named = static_cast<TNamedObject*>(HeapAlloc(GetProcessHeap(), 0, size));
    if (named && createStandard && allocString &&
        SUCCEEDED(createStandard(control, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard)))) {
        *named = TNamedObject{kNamedObjectMethods, standard, 1, oleacc, allocString, {}};
        CopyMemory(named->name, name.Chars(), sizeof(wchar_t) * static_cast<size_t>(name.Length() + 1));
        return named;
    }
    if (named) HeapFree(GetProcessHeap(), 0, named);
    if (oleacc) FreeLibrary(oleacc);
    return nullptr;
}

// oleacc and COM for the dialog's thread, once, when the first screen reader
// asks. The player may have COM already: single-threaded (this call only
// counts, and is undone as well) or multithreaded (RPC_E_CHANGED_MODE: it
// stays the player's, and the answers work in it).
bool StartReaderSupport(TInputControls& input) noexcept {
    if (input.comStarted) return input.oleacc != nullptr;
    input.comStarted = true;
    input.oleacc = LoadSystemLibrary(L"oleacc.dll");
    const auto initialise =
        Function<CoInitializeExProc>(input.oleacc ? GetModuleHandleW(L"ole32.dll") : nullptr, "CoInitializeEx");
    const HRESULT started = initialise ? initialise(nullptr, COINIT_APARTMENTTHREADED) : E_FAIL;
    input.comOwned = SUCCEEDED(started);
    if (input.comOwned || started == RPC_E_CHANGED_MODE) return true;
    if (input.oleacc) FreeLibrary(input.oleacc);
    input.oleacc = nullptr;
    return false;
}

// The named object of control `index`, made at the first request and kept;
// 0 when the control has no name or the platform's parts are missing.
LRESULT AnswerWithName(TInputControls& input, int index, WPARAM flags) noexcept {
    auto& control = input.controls[index];
    if (!control.named) {
        const TText name = LoadStringText(input.strings, kReaderNames[index].entry);
        if (name.IsEmpty() || !StartReaderSupport(input)) return 0;
        control.named = MakeNamedObject(control.window, name);
        if (!control.named) return 0;
    }
    const auto answer = Function<LresultFromObjectProc>(input.oleacc, "LresultFromObject");
    const LRESULT result = answer ? answer(__uuidof(IAccessible), flags, AsAccessible(control.named)) : 0;
    return result > 0 ? result : 0;
}

// The screen reader's copies are cut off, so that none outlives the plug-in.
void ReleaseNamedObject(TInputControls& input, int index) noexcept {
    TNamedObject*& named = input.controls[index].named;
    if (!named) return;
    const auto disconnect = Function<CoDisconnectObjectProc>(GetModuleHandleW(L"ole32.dll"), "CoDisconnectObject");
    if (disconnect) disconnect(AsAccessible(named), 0);
    NamedRelease(named);
    named = nullptr;
}

// --- The controls' procedure ---------------------------------------------------------

// The record of the control's dialog and the control's place in it; -1 for none.
int PlaceOf(HWND control, TInputControls*& input) noexcept {
    input = InputControlsOf(GetParent(control));
    for (int index = 0; input && index < kReaderNameCount; ++index)
        if (input->controls[index].window == control) return index;
    return -1;
}

LRESULT CallPrevious(HWND control, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    TInputControls* input;
    const int index = PlaceOf(control, input);
    return index >= 0 ? CallWindowProcW(input->controls[index].previous, control, msg, wParam, lParam)
                      : DefWindowProcW(control, msg, wParam, lParam);
}

bool IsHotKeyBox(HWND control) noexcept { return GetDlgCtrlID(control) == IDC_HOTKEY; }

// In the hot-key box the registered hot key would take the keys before the box sees them.
LRESULT OnSetFocus(HWND control, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    if (IsHotKeyBox(control)) SuspendToggleHotKey();
    return CallPrevious(control, msg, wParam, lParam);
}

LRESULT OnKillFocus(HWND control, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    if (IsHotKeyBox(control)) ResumeToggleHotKey();
    return CallPrevious(control, msg, wParam, lParam);
}

LRESULT OnGetObject(HWND control, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    TInputControls* input;
    const int index = PlaceOf(control, input);
    if (index >= 0 && static_cast<LONG>(lParam) == OBJID_CLIENT)
        if (const LRESULT answer = AnswerWithName(*input, index, wParam)) return answer;
    return CallPrevious(control, msg, wParam, lParam);
}

// A control goes with the dialog, whichever way it closes: the hot key comes
// back if the focus was still in its box, the named object goes, and the
// control gets its own procedure back.
LRESULT OnNcDestroy(HWND control, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    if (IsHotKeyBox(control)) ResumeToggleHotKey();
    TInputControls* input;
    const int index = PlaceOf(control, input);
    if (index < 0) return DefWindowProcW(control, msg, wParam, lParam);
    ReleaseNamedObject(*input, index);
    const WNDPROC previous = input->controls[index].previous;
    input->controls[index].window = nullptr;
    SetWindowLongW(control, GWL_WNDPROC, reinterpret_cast<LONG>(previous));
    return CallWindowProcW(previous, control, msg, wParam, lParam);
}

LRESULT CALLBACK InputControlProc(HWND control, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    switch (msg) {
    case WM_SETFOCUS: return OnSetFocus(control, msg, wParam, lParam);
    case WM_KILLFOCUS: return OnKillFocus(control, msg, wParam, lParam);
    case WM_GETOBJECT: return OnGetObject(control, msg, wParam, lParam);
    case WM_NCDESTROY: return OnNcDestroy(control, msg, wParam, lParam);
    default: return CallPrevious(control, msg, wParam, lParam);
    }
}

}  // namespace

void PrepareInputControls(HWND dialog, HMODULE strings) noexcept {
    // A key without Ctrl or Alt, Shift alone included, would be taken from
    // every program: typed so, it gets Ctrl+Alt, and the box shows what OK
    // will register. A stored key is shown and kept as it is: the rules apply
    // to typing only.
    SendDlgItemMessageW(dialog, IDC_HOTKEY, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S,
                        MAKELPARAM(HOTKEYF_CONTROL | HOTKEYF_ALT, 0));
    auto* input = static_cast<TInputControls*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(TInputControls)));
    if (!input) return;
    if (!SetPropW(dialog, kInputControlsProp, input)) {
        HeapFree(GetProcessHeap(), 0, input);
        return;
    }
    input->strings = strings;
    for (int index = 0; index < kReaderNameCount; ++index) {
        const HWND control = GetDlgItem(dialog, kReaderNames[index].control);
        const LONG previous = control ? SetWindowLongW(control, GWL_WNDPROC, reinterpret_cast<LONG>(InputControlProc)) : 0;
        if (!previous) continue;  // a control the template lacks, or one the platform keeps as it is
        input->controls[index].window = control;
        input->controls[index].previous = reinterpret_cast<WNDPROC>(previous);
    }
}

void EndInputControls(HWND dialog) noexcept {
    auto* input = static_cast<TInputControls*>(RemovePropW(dialog, kInputControlsProp));
    if (!input) return;
    if (input->comOwned) {
        const auto uninitialise = Function<CoUninitializeProc>(GetModuleHandleW(L"ole32.dll"), "CoUninitialize");
        if (uninitialise) uninitialise();
    }
    if (input->oleacc) FreeLibrary(input->oleacc);
    HeapFree(GetProcessHeap(), 0, input);
}
