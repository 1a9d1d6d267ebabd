// quindle_player: a demo player. It loads gen_quindle.dll into the substitute
// player, plays a playlist on a sped-up clock and prints, as it happens, where
// the plug-in makes each track jump to and when it moves on or stops.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "player_host.h"

namespace {

// The defaults named in this text are repeated by hand from the initial values in Options, so a
// change to one needs the same change in the other.
const char kUsage[] =
    "Usage: quindle_player [options]\n"
    "Plays a playlist in a substitute player with gen_quindle.dll loaded and prints\n"
    "what the plug-in does: where each track jumps to, when it moves on or stops.\n"
    "\n"
    "Player:\n"
    "  --plugin FILE         the plug-in (default: gen_quindle.dll beside this program)\n"
    "  --tracks S,S,...      track lengths in seconds (default 180,240,8,200,95)\n"
    "  --speed X             the play position runs X times real time (default 10);\n"
    "                        the plug-in's timer still ticks once per real second,\n"
    "                        that is every X seconds of play (see --timer)\n"
    "  --limit S             give up after S real seconds (default 25)\n"
    "  --dir DIR             the player's settings directory (default: a temporary\n"
    "                        one, removed at the end); DIR\\Plugins is created\n"
    "  --keep-ini            use DIR\\Plugins\\gen_quindle.ini as it is, if it exists\n"
    "  --verbose             also list every message the player receives\n"
    "  --help                this text\n"
    "\n"
    "Plug-in settings, written to gen_quindle.ini before the plug-in starts:\n"
    "  --enable, --disable   skimming on (default) or off\n"
    "  --from-position P     start each track P percent into it (default 30)\n"
    "  --from-second S       start each track at second S\n"
    "  --from-random         start each track at a random point\n"
    "  --timer S             move on after S seconds of play (default 10); the move\n"
    "                        comes at the first tick that reaches S, so at --speed X\n"
    "                        after a whole number of X seconds of play: --speed 10\n"
    "                        --timer 2 moves on after 10 s (--speed 1 shows it exact)\n"
    "  --no-timer            let each track play to its end\n"
    "  --hotkey KEY          the on/off hot key, e.g. ctrl+alt+q or shift+f5 (default none)\n"
    "  --press-hotkey-at S,S press that hot key S real seconds after the start\n"
    "\n"
    "Examples:\n"
    "  quindle_player --tracks 60,90,45 --from-second 20 --timer 5\n"
    "  quindle_player --tracks 30,30,30 --hotkey ctrl+alt+q --press-hotkey-at 1.5\n";

// The initial values are what a run without arguments uses. ParseOptions overwrites them from the
// command line, and ReadIni replaces the settings among them when an existing file is kept.
struct Options {
    std::wstring plugin = LoadedPlugin::DefaultPath();
    std::vector<int> tracks = {180000, 240000, 8000, 200000, 95000};  // ms
    double speed = 10;
    double limitSeconds = 25;
    std::vector<double> pressAt;  // real seconds, ascending
    std::wstring directory;  // empty: a temporary one
    bool keepIni = false;
    bool verbose = false;
    bool help = false;
    // The settings, in file order.
    int enable = 1;
    // The hot-key control's value: the virtual key in the low byte, the HOTKEYF_ flags in the next
    // one, 0 for no hot key.
    int hotKey = 0;
    int timer = 1;
    int timerValue = 10;
    // 1 starts at playPos percent, 2 at second playSec, 3 at a random point. Both values go into
    // the file whichever rule is chosen.
    int playType = 1;
    int playPos = 30;
    int playSec = 0;
};

bool ParseInt(const std::wstring& text, int& value) {
    // Without this test an empty text would pass as 0, since wcstol stops at once on the
    // terminator.
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    const long parsed = wcstol(text.c_str(), &end, 10);
    // The whole text has to be used up: "12x" stops at the x and fails, leaving value as it was.
    if (*end != L'\0') return false;
    value = static_cast<int>(parsed);
    return true;
}

bool ParseNumber(const std::wstring& text, double& value) {
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    // Unlike ParseInt this stores the result before checking it, so value has changed even when
    // false is returned.
    value = wcstod(text.c_str(), &end);
    return *end == L'\0';
}

bool ParseSecondsList(const std::wstring& text, std::vector<double>& seconds) {
    seconds.clear();
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(L',', from);
        double value = 0;
        // After the last comma find returns npos; the count is then larger than what remains, and
        // substr cuts it to the rest. An empty piece fails in ParseNumber, so "2,,5" and "2," are
        // both refused. Zero is allowed, for a key press right at the start.
        if (!ParseNumber(text.substr(from, comma - from), value) || value < 0) return false;
        seconds.push_back(value);
        if (comma == std::wstring::npos) return true;
        from = comma + 1;
    }
}

bool ParseTracks(const std::wstring& text, std::vector<int>& tracks) {
    std::vector<double> seconds;
    // The seconds are parsed into a list of their own, so a malformed text leaves the default
    // tracks untouched.
    if (!ParseSecondsList(text, seconds)) return false;
    tracks.clear();
    for (double s : seconds) {
        // The upper limit keeps the milliseconds within an int: 2000000 s gives 2000000000, below
        // the largest value of 2147483647.
        if (s <= 0 || s > 2000000) return false;
        // Adding 0.5 before the cast rounds to the nearest millisecond: 1.0006 s becomes 1001.
        tracks.push_back(static_cast<int>(s * 1000 + 0.5));
    }
    return true;
}

// "ctrl+alt+q", "shift+f5", "f9" or the hot-key control's value as a number.
bool ParseHotKey(std::wstring text, int& value) {
    // A text that is wholly a number is taken as the control's value before any key name is tried.
    // So "5" means the value 5, while "ctrl+5" means the digit key.
    if (ParseInt(text, value)) return value >= 0 && value <= 0xFFFF;
    // Lower case throughout, so that "Ctrl+Alt+Q" matches the names below.
    for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
    int flags = 0;
    size_t plus;
    // Modifiers are peeled off from the left until no plus sign remains; what is left is the key.
    // A repeated modifier sets the same bit again, and "ctrl+" leaves an empty key, which is
    // refused below.
    while ((plus = text.find(L'+')) != std::wstring::npos) {
        const std::wstring modifier = text.substr(0, plus);
        if (modifier == L"shift") flags |= HOTKEYF_SHIFT;
        else if (modifier == L"ctrl" || modifier == L"control") flags |= HOTKEYF_CONTROL;
        else if (modifier == L"alt") flags |= HOTKEYF_ALT;
        else return false;
        text.erase(0, plus + 1);
    }
    int key = 0;
    int function = 0;
    // Virtual key codes of letters and digits equal their upper-case ASCII characters, hence
    // towupper. A lone "f" is the letter, since a function key needs at least two characters.
    if (text.size() == 1 && iswalnum(text[0]))
        key = towupper(text[0]);
    else if (text.size() >= 2 && text[0] == L'f' && ParseInt(text.substr(1), function) &&
             function >= 1 && function <= 24)
        key = VK_F1 + function - 1;
    else
        return false;
    // For ctrl+alt+q the flags are 2 and 4, together 6, and Q is 0x51, which gives 0x0651. For
    // shift+f5 the result is 0x0174.
    value = (flags << 8) | key;
    return true;
}

std::string HotKeyName(int value) {
    // Tested first, since 0 stands for no hot key and would otherwise print as "key 0x00".
    if (value == 0) return "none";
    const int flags = (value >> 8) & 0xFF;
    const int key = value & 0xFF;
    std::string name;
    if (flags & HOTKEYF_CONTROL) name += "Ctrl+";
    if (flags & HOTKEYF_ALT) name += "Alt+";
    if (flags & HOTKEYF_SHIFT) name += "Shift+";
    char keyName[16];
    // The reverse of ParseHotKey: 0x74 less VK_F1 (0x70) plus 1 gives F5. A key outside the
    // function keys, digits and letters is shown by its code, as can happen with a value given as
    // a number.
    if (key >= VK_F1 && key <= VK_F24)
        snprintf(keyName, sizeof(keyName), "F%d", key - VK_F1 + 1);
    else if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        snprintf(keyName, sizeof(keyName), "%c", key);
    else
        snprintf(keyName, sizeof(keyName), "key 0x%02X", key);
    return name + keyName;
}

// Returns an error text, empty when the command line is sound.
std::string ParseOptions(const std::vector<std::wstring>& args, Options& o) {
    // Options are applied from left to right, so the later of two that set the same field wins, as
    // with --enable and --disable.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it again as an
        // option. It takes that argument even if it begins with two dashes, and fails at the end
        // of the line.
        auto value = [&](std::wstring& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::wstring v;
        int n = 0;
        if (arg == L"--help" || arg == L"-h" || arg == L"/?") o.help = true;
        else if (arg == L"--verbose") o.verbose = true;
        else if (arg == L"--keep-ini") o.keepIni = true;
        else if (arg == L"--enable") o.enable = 1;
        else if (arg == L"--disable") o.enable = 0;
        else if (arg == L"--from-random") o.playType = 3;
        else if (arg == L"--no-timer") o.timer = 0;
        else if (arg == L"--plugin") {
            if (!value(o.plugin)) return "--plugin needs a file";
        } else if (arg == L"--dir") {
            if (!value(o.directory)) return "--dir needs a directory";
        } else if (arg == L"--tracks") {
            if (!value(v) || !ParseTracks(v, o.tracks))
                return "--tracks needs lengths in seconds, e.g. 180,240,95";
        } else if (arg == L"--speed") {
            if (!value(v) || !ParseNumber(v, o.speed) || o.speed <= 0)
                return "--speed needs a number above 0";
        } else if (arg == L"--limit") {
            if (!value(v) || !ParseNumber(v, o.limitSeconds) || o.limitSeconds <= 0)
                return "--limit needs seconds above 0";
        } else if (arg == L"--from-position") {
            if (!value(v) || !ParseInt(v, n)) return "--from-position needs a percentage";
            // The three --from options all set playType, so the last one given decides the start
            // rule. The number itself is not held to a range here and goes into the settings file
            // as given.
            o.playType = 1;
            o.playPos = n;
        } else if (arg == L"--from-second") {
            if (!value(v) || !ParseInt(v, n)) return "--from-second needs seconds";
            o.playType = 2;
            o.playSec = n;
        } else if (arg == L"--timer") {
            if (!value(v) || !ParseInt(v, n)) return "--timer needs seconds";
            o.timer = 1;
            o.timerValue = n;
        } else if (arg == L"--hotkey") {
            if (!value(v) || !ParseHotKey(v, o.hotKey))
                return "--hotkey needs a key such as ctrl+alt+q, shift+f5 or f9";
        } else if (arg == L"--press-hotkey-at") {
            if (!value(v) || !ParseSecondsList(v, o.pressAt))
                return "--press-hotkey-at needs real seconds, e.g. 2.5,6";
            // Play walks through the list once from the front, so an earlier time placed after a
            // later one would be pressed late.
            std::sort(o.pressAt.begin(), o.pressAt.end());
        } else {
            // The program takes no arguments besides its options, so a stray word ends here as
            // well.
            return "unknown option " + WideToAnsi(arg) + " (try --help)";
        }
    }
    // Tested after the loop, so the two options may come in either order. "--hotkey 0" counts as
    // no hot key.
    if (!o.pressAt.empty() && o.hotKey == 0) return "--press-hotkey-at needs --hotkey";
    return std::string();
}

// Modifier keys of the hot-key control's flags, as virtual keys.
std::vector<WORD> HotKeyKeys(int hotKey) {
    const int flags = (hotKey >> 8) & 0xFF;
    std::vector<WORD> keys;
    if (flags & HOTKEYF_CONTROL) keys.push_back(VK_CONTROL);
    if (flags & HOTKEYF_ALT) keys.push_back(VK_MENU);
    if (flags & HOTKEYF_SHIFT) keys.push_back(VK_SHIFT);
    // The key comes last, after its modifiers: PressHotKey relies on this order.
    keys.push_back(static_cast<WORD>(hotKey & 0xFF));
    return keys;
}

// Types the hot key as a user would: modifiers down, key down, all up again.
void PressHotKey(int hotKey) {
    const std::vector<WORD> keys = HotKeyKeys(hotKey);
    std::vector<INPUT> inputs;
    auto add = [&](WORD key, DWORD flags) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.dwFlags = flags;
        inputs.push_back(input);
    };
    // Going down forwards and up backwards gives, for ctrl+alt+q: Ctrl, Alt and Q down, then Q,
    // Alt and Ctrl up. The modifiers are thus held while the key goes down, and none stays pressed
    // afterwards.
    for (WORD key : keys) add(key, 0);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) add(*key, KEYEVENTF_KEYUP);
    // A single call inserts the events as one series, so the user's own typing cannot fall between
    // them.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// True when someone (the plug-in) already holds the combination: a second
// registration of it fails.
bool HotKeyTaken(int hotKey) {
    // The flags cannot be passed on as they are, because the bits differ: shift is 1 in HOTKEYF_
    // and 4 in MOD_, and alt the other way round.
    UINT modifiers = 0;
    const int flags = (hotKey >> 8) & 0xFF;
    if (flags & HOTKEYF_CONTROL) modifiers |= MOD_CONTROL;
    if (flags & HOTKEYF_ALT) modifiers |= MOD_ALT;
    if (flags & HOTKEYF_SHIFT) modifiers |= MOD_SHIFT;
    constexpr int kProbeId = 0x7A11;
    // Success means nobody held the combination. The probe is undone at once, or this program
    // would keep the hot key itself.
    if (RegisterHotKey(nullptr, kProbeId, modifiers, hotKey & 0xFF)) {
        UnregisterHotKey(nullptr, kProbeId);
        return false;
    }
    // A registration can fail for other reasons, and those do not count as taken.
    return GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED;
}

std::string IniText(const Options& o) {
    char text[512];
    // The section and key names have to match those in ReadIni. The buffer has ample room: about
    // 105 fixed characters and seven numbers of at most 11 characters.
    snprintf(text, sizeof(text),
             "[gen_quindle_config]\r\nEnableQuindle=%d\r\nHotKey=%d\r\nEnableTimer=%d\r\n"
             "TimerValue=%d\r\nPlayType=%d\r\nPlayPos=%d\r\nPlaySec=%d\r\n",
             o.enable, o.hotKey, o.timer, o.timerValue, o.playType, o.playPos, o.playSec);
    return text;
}

// What the plug-in will find: the options, or the kept file.
void ReadIni(const std::wstring& path, Options& o) {
    // A key absent from the file reads as 0 and not as the default in Options, so a kept file
    // without EnableTimer shows as "no timer". The cast turns the unsigned result back into a
    // signed number.
    auto read = [&](const wchar_t* key) {
        return static_cast<int>(GetPrivateProfileIntW(L"gen_quindle_config", key, 0, path.c_str()));
    };
    o.enable = read(L"EnableQuindle");
    o.hotKey = read(L"HotKey");
    o.timer = read(L"EnableTimer");
    o.timerValue = read(L"TimerValue");
    o.playType = read(L"PlayType");
    o.playPos = read(L"PlayPos");
    o.playSec = read(L"PlaySec");
}

// "1:04.1"; whole seconds as "3:00" when `tenths` is false.
std::string Clock(int ms, bool tenths = true) {
    std::string sign = ms < 0 ? "-" : "";
    // Widened before the sign is changed, since the smallest int has no positive counterpart in an
    // int.
    long long value = ms < 0 ? -static_cast<long long>(ms) : ms;
    char text[32];
    // Digits are cut off, not rounded: 64180 ms gives "1:04.1". Minutes are not carried into
    // hours, so two hours read "120:00".
    if (tenths)
        snprintf(text, sizeof(text), "%s%lld:%02lld.%lld", sign.c_str(), value / 60000,
                 value / 1000 % 60, value / 100 % 10);
    else
        snprintf(text, sizeof(text), "%s%lld:%02lld", sign.c_str(), value / 60000, value / 1000 % 60);
    return text;
}

std::string SettingsLine(const Options& o) {
    char text[256];
    std::string rule;
    // The default branch serves a kept file, whose rule can be any number; the command line sets
    // 1, 2 or 3.
    switch (o.playType) {
    case 1: snprintf(text, sizeof(text), "start %d %% into each track", o.playPos); break;
    case 2: snprintf(text, sizeof(text), "start at second %d", o.playSec); break;
    case 3: snprintf(text, sizeof(text), "start at a random point"); break;
    default: snprintf(text, sizeof(text), "start at 0 (rule %d)", o.playType); break;
    }
    // Copied out here because the timer's text below reuses the same buffer.
    rule = text;
    std::string timer = "no timer";
    if (o.timer) {
        snprintf(text, sizeof(text), "move on after %d s of play", o.timerValue);
        timer = text;
    }
    return std::string(o.enable ? "on" : "off") + ", " + rule + ", " + timer + ", hot key " +
           HotKeyName(o.hotKey);
}

// Prints the timeline as the player's messages arrive and counts what happened.
class Timeline {
public:
    Timeline(PlayerHost& host, bool verbose) : host_(host), verbose_(verbose) {
        QueryPerformanceFrequency(&frequency_);
        // Real time counts from construction, so the plug-in's start in main is included in the
        // times shown and in those at which the hot key is pressed.
        QueryPerformanceCounter(&start_);
    }

    void Header() const {
        // The widths match those in Line, where "%6.2f s" also fills 8 columns.
        printf("\n%8s  %-7s %9s  %s\n", "real", "track", "position", "what happened");
        // Flushed at once, as in Line, so that the output appears as it happens even when it goes
        // to a pipe or a file.
        fflush(stdout);
    }

    double RealSeconds() const {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return static_cast<double>(now.QuadPart - start_.QuadPart) / frequency_.QuadPart;
    }

    void OnTrackStart(int entry) {
        ++starts;
        // A new track counts its play from 0 until a jump moves that point.
        playStart_ = 0;
        Line("starts, " + Clock(host_.tracks[entry], false) + " long");
    }

    void OnMessage(const HostRecord& r) {
        // The raw message is printed first, so in the verbose list it stands above the event line
        // it leads to.
        if (verbose_) Verbose(r);
        if (r.msg == WM_WA_IPC && r.lParam == IPC_JUMPTOTIME) {
            ++jumps;
            // Play is counted from the jump's target from now on, so that the time before Next or
            // Stop leaves out the part skipped.
            playStart_ = static_cast<int>(r.wParam);
            // A jump to 54000 ms in a track of 180000 ms reads "0:54.0 (30.0 % of 3:00)".
            Line("plug-in jumps to " + Clock(playStart_) + Share(playStart_));
        } else if (r.msg == WM_WA_IPC && r.lParam == IPC_GETOUTPUTTIME &&
                   r.wParam == OUTPUT_TIME_POSITION && r.fromOtherThread) {
            // A position query from another thread is taken as one tick of the plug-in's timer. It
            // is counted without a line of its own.
            ++ticks;
        } else if (r.msg == WM_WA_MPEG_EOF) {
            ++endsOfFile;
            Line("end of file");
        } else if (r.msg == WM_COMMAND && (r.wParam == WINAMP_BUTTON4 || r.wParam == WINAMP_BUTTON5)) {
            const bool stop = r.wParam == WINAMP_BUTTON4;
            // The conditional picks the counter itself, so exactly one of the two goes up.
            ++(stop ? stops : nexts);
            char text[96];
            // With a jump to 54000 ms and a position of 64000 ms this shows 10.0 s of play. The
            // sending thread tells the plug-in's timer from a command sent on the player's own
            // thread.
            snprintf(text, sizeof(text), "%s sends %s after %.1f s of play%s",
                     r.fromOtherThread ? "plug-in's timer" : "player thread", stop ? "Stop" : "Next",
                     (host_.Position() - playStart_) / 1000.0, stop ? ": last entry" : "");
            Line(text);
        }
    }

    // The plug-in flips its on/off setting at each press; the demo follows along.
    void HotKeyPressed(int hotKey) {
        ++presses;
        // The state is followed by counting presses and is not asked from the plug-in, so it has
        // to start from the right value, which main sets.
        pluginOn = !pluginOn;
        Line("hot key " + HotKeyName(hotKey) + " pressed: plug-in switches " + (pluginOn ? "on" : "off"));
    }

    // One line of the timeline: real time, track, position in it, what happened.
    void Line(const std::string& what) const {
        char track[16];
        // The index counts from 0 and is shown from 1.
        snprintf(track, sizeof(track), "%d of %d", host_.index + 1, static_cast<int>(host_.tracks.size()));
        printf("%6.2f s  %-7s %9s  %s\n", RealSeconds(), track, Clock(host_.Position()).c_str(),
               what.c_str());
        fflush(stdout);
    }

    // Public because PrintSummary reads them after the run.
    int starts = 0, jumps = 0, nexts = 0, stops = 0, endsOfFile = 0, ticks = 0, presses = 0;
    bool pluginOn = true;

private:
    std::string Share(int position) const {
        const int length = Length();
        // Without a known length there is no share to show, and the division below needs one above
        // 0.
        if (length <= 0) return std::string();
        char text[48];
        snprintf(text, sizeof(text), " (%.1f %% of %s)", 100.0 * position / length,
                 Clock(length, false).c_str());
        return text;
    }

    int Length() const {
        const int index = host_.index;
        // -1 stands for an index outside the playlist, which Share turns into an empty text.
        return index >= 0 && index < static_cast<int>(host_.tracks.size()) ? host_.tracks[index] : -1;
    }

    static const char* MessageName(const HostRecord& r) {
        // All WM_WA_IPC messages share one number and are told apart by lParam, so they need a
        // switch of their own.
        if (r.msg == WM_WA_IPC) {
            switch (r.lParam) {
            case IPC_GETOUTPUTTIME: return r.wParam == OUTPUT_TIME_LENGTH ? "IPC_GETOUTPUTTIME (length)"
                                                                          : "IPC_GETOUTPUTTIME (position)";
            case IPC_JUMPTOTIME: return "IPC_JUMPTOTIME";
            case IPC_GETLISTLENGTH: return "IPC_GETLISTLENGTH";
            case IPC_GETLISTPOS: return "IPC_GETLISTPOS";
            case IPC_GETINIDIRECTORY: return "IPC_GETINIDIRECTORY";
            case IPC_GET_LANGUAGEPACKINSTANCE: return "IPC_GET_LANGUAGEPACKINSTANCE";
            case IPC_PLAYING_FILEW: return "IPC_PLAYING_FILEW";
            default: return "WM_WA_IPC";
            }
        }
        switch (r.msg) {
        case WM_COMMAND: return "WM_COMMAND";
        case WM_WA_MPEG_EOF: return "WM_WA_MPEG_EOF";
        case WM_TIMER: return "WM_TIMER";
        default: return nullptr;
        }
    }

    void Verbose(const HostRecord& r) const {
        const char* name = MessageName(r);
        // MessageName returns null for messages the demo has no name for, and these are left out
        // of the list.
        if (!name || r.msg == WM_TIMER) return;  // the player's own housekeeping
        printf("%6.2f s    . %s wParam %ld lParam %ld -> %ld%s\n", RealSeconds(), name,
               static_cast<long>(r.wParam), static_cast<long>(r.lParam), static_cast<long>(r.result),
               r.fromOtherThread ? "  [timer thread]" : "");
        fflush(stdout);
    }

    // Held by reference, so the host has to outlive the timeline; main declares it first for that.
    PlayerHost& host_;
    bool verbose_;
    LARGE_INTEGER frequency_, start_;
    // The position in ms from which the play of the current track is counted: 0 at its start, then
    // the target of the latest jump.
    int playStart_ = 0;
};

std::vector<std::wstring> Arguments() {
    int count = 0;
    // Taken from the platform because main receives narrow arguments, which may not hold every
    // file name.
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args;
    // Starts at 1 to leave out the program's own name. The texts are copied, so the list can be
    // freed right after.
    for (int i = 1; i < count; ++i) args.emplace_back(list[i]);
    LocalFree(list);
    return args;
}

std::string TrackList(const std::vector<int>& tracks) {
    std::string list;
    // Tenths appear only where the length is not a whole second: 8000 ms gives "0:08", 8500 ms
    // gives "0:08.5".
    for (int ms : tracks) list += (list.empty() ? "" : ", ") + Clock(ms, ms % 1000 != 0);
    return list;
}

// Makes DIR\Plugins and writes the settings file there, or reads the kept one.
// Returns the file's path, empty when it cannot be written.
std::wstring PrepareSettingsFile(const std::wstring& directory, Options& options) {
    const std::wstring plugins = directory + L"\\Plugins";
    const std::wstring ini = plugins + L"\\gen_quindle.ini";
    // The results are not looked at: a directory that already exists is fine, and a real failure
    // shows when the file is written. The outer one comes first, as each call makes a single
    // level.
    CreateDirectoryW(directory.c_str(), nullptr);
    CreateDirectoryW(plugins.c_str(), nullptr);
    if (options.keepIni && PathExists(ini)) {
        // The kept file replaces the settings from the command line in options, so the header, the
        // hot-key check and the presses follow what the file says. When there is no file to keep,
        // one is written below.
        ReadIni(ini, options);
        return ini;
    }
    return WriteFileBytes(ini, IniText(options)) ? ini : std::wstring();
}

// Seconds of play before the timer moves on at `speed`: the plug-in looks once
// per real second, which on the demo's clock is `speed` seconds of play, and
// moves on at the first look that finds the limit reached.
double TimerPlaySeconds(int timerValue, double speed) {
    // A negative limit counts as 0, and the first look then already finds it reached.
    const double limit = timerValue > 0 ? timerValue : 0;
    // At least one look is needed. At x10 a timer of 25 s takes 3 looks, so 30 s of play; one of 2
    // s takes 1 look, so 10 s. The tiny subtraction keeps a quotient just above a whole number
    // through rounding from costing an extra look.
    const double looks = std::max(1.0, std::ceil(limit / speed - 1e-9));
    return looks * speed;
}

void PrintHeader(const LoadedPlugin& plugin, const Options& options, const std::wstring& ini) {
    // Reads the plug-in's record, so this may be called only after Loaded has said yes.
    printf("Plug-in:   %s\n", plugin.record->description);
    printf("Playlist:  %d track%s (%s), clock x%g\n", static_cast<int>(options.tracks.size()),
           options.tracks.size() == 1 ? "" : "s", TrackList(options.tracks).c_str(), options.speed);
    printf("Settings:  %s\n", SettingsLine(options).c_str());
    printf("           from %s\n", WideToAnsi(ini).c_str());
    // Later than in a player, which plays at x1.
    const double played = TimerPlaySeconds(options.timerValue, options.speed);
    // The same sum at x1 is what a real player would give. The note appears when the demo's value
    // is later than that: with the default speed, --timer 2 compares 10 with 2, while --timer 10
    // compares equal and prints nothing.
    const double asked = TimerPlaySeconds(options.timerValue, 1);
    if (options.enable && options.timer && options.timerValue >= 0 && played > asked + 0.05)
        printf("Timer:     the plug-in looks once per real second, %g s of play at x%g: it moves on\n"
               "           after %g s of play, not %g (--speed 1 shows the timer as a player runs it)\n",
               options.speed, options.speed, played, asked);
    fflush(stdout);
}

// Starts the first track and pumps until playback stops; false at the time limit.
bool Play(PlayerHost& host, Timeline& timeline, const Options& options) {
    // The clock is set before the first track starts, so that this track too runs at the chosen
    // speed from its beginning.
    host.UseClock(options.speed);
    host.StartTrack(0);
    // Index of the next press still to come. It lives outside the check, which runs many times and
    // presses at most once per run; a second press already due waits for the next run.
    size_t nextPress = 0;
    return host.PumpUntil(
        [&] {
            // The host's 20 ms end-of-track timer wakes this check often enough.
            if (nextPress < options.pressAt.size() &&
                timeline.RealSeconds() >= options.pressAt[nextPress]) {
                ++nextPress;
                // Printed before the keys are sent, so the line stands above whatever the plug-in
                // does in response.
                timeline.HotKeyPressed(options.hotKey);
                PressHotKey(options.hotKey);
            }
            return !host.playing;
        },
        static_cast<DWORD>(options.limitSeconds * 1000));
}

void PrintSummary(const Timeline& timeline, const Options& options, bool stopped, double realSeconds) {
    printf("\nSummary:   %d of %d tracks started, %d jumps, %d Next, %d Stop, %d end of file, "
           "%d timer ticks",
           timeline.starts, static_cast<int>(options.tracks.size()), timeline.jumps, timeline.nexts,
           timeline.stops, timeline.endsOfFile, timeline.ticks);
    if (timeline.presses > 0) printf(", %d hot-key presses", timeline.presses);
    // Play time is the real time multiplied by the speed: 12 s at x10 gives "2:00". The time limit
    // is tested first, as a run it cut short did not end by a stop of the plug-in.
    printf("\n           %.1f s real, %s of play at x%g; %s\n", realSeconds,
           Clock(static_cast<int>(realSeconds * options.speed * 1000), false).c_str(), options.speed,
           !stopped               ? "stopped at the time limit"
           : timeline.stops > 0   ? "stopped by the plug-in"
                                  : "played to the end of the playlist");
}

}  // namespace

// Returns 2 for a wrong command line, 1 when the setup fails or the plug-in did not replace and
// restore the window procedure, and 0 otherwise. Reaching the time limit does not change the code.
int main() {
    Options options;
    const std::string error = ParseOptions(Arguments(), options);
    // Errors come before the help text, so --help beside an unknown option still ends with 2.
    if (!error.empty()) {
        fprintf(stderr, "quindle_player: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        fputs(kUsage, stdout);
        return 0;
    }

    // Declared out here so the directory lasts for the whole run. As it comes before the host and
    // the plug-in, it is also destroyed after them.
    std::unique_ptr<TempDirectory> temporary;
    std::wstring directory = options.directory;
    if (directory.empty()) {
        temporary = std::make_unique<TempDirectory>();
        directory = temporary->Path();
    }
    // The file has to be in place before the plug-in starts, because Init comes later and the
    // plug-in is to find these settings.
    const std::wstring ini = PrepareSettingsFile(directory, options);
    if (ini.empty()) {
        fprintf(stderr, "quindle_player: cannot write the settings file in %s\n",
                WideToAnsi(directory).c_str());
        return 1;
    }

    PlayerHost host;
    host.tracks = options.tracks;
    host.iniDirectory = WideToAnsi(directory);
    LoadedPlugin plugin(options.plugin);
    if (!plugin.Loaded()) {
        fprintf(stderr, "quindle_player: cannot load %s (error %lu)\n",
                WideToAnsi(options.plugin).c_str(), GetLastError());
        return 1;
    }
    PrintHeader(plugin, options, ini);

    Timeline timeline(host, options.verbose);
    // Taken after the settings file was prepared, so a kept file with skimming off is followed as
    // well.
    timeline.pluginOn = options.enable != 0;
    // Set before Init, so the messages the plug-in sends while starting are seen too.
    host.onMessage = [&](const HostRecord& r) { timeline.OnMessage(r); };
    host.onTrackStart = [&](int entry) { timeline.OnTrackStart(entry); };
    // Remembered before Init, to tell afterwards whether the plug-in put its own procedure in
    // place and later whether it put this one back.
    const LONG_PTR playerProc = GetWindowLongPtrW(host.Window(), GWLP_WNDPROC);
    if (options.verbose) printf("\ninit:\n");
    plugin.Init(host.Window());
    const bool subclassed = GetWindowLongPtrW(host.Window(), GWLP_WNDPROC) != playerProc;
    // Asked after Init, since the probe can find the combination held only once the plug-in has
    // had its chance to register it.
    if (options.hotKey != 0)
        printf("Hot key:   %s %s\n", HotKeyName(options.hotKey).c_str(),
               HotKeyTaken(options.hotKey) ? "held by the plug-in" : "NOT registered by the plug-in");

    timeline.Header();
    const bool stopped = Play(host, timeline, options);
    // Taken before Quit, so the time for shutting down is not counted as play in the summary.
    const double realSeconds = timeline.RealSeconds();
    if (!stopped) timeline.Line("time limit reached");

    plugin.Quit();
    // Read after Quit and before Unload, while the window still exists and the plug-in has
    // finished its own cleaning up.
    const bool restored = GetWindowLongPtrW(host.Window(), GWLP_WNDPROC) == playerProc;
    // Both callbacks refer to the timeline, which is destroyed before the host because it was
    // declared later. Clearing them keeps a late message from reaching it.
    host.onMessage = nullptr;
    host.onTrackStart = nullptr;
    plugin.Unload();

    PrintSummary(timeline, options, stopped, realSeconds);
    printf("           window procedure %s at init, %s at quit\n",
           subclassed ? "replaced" : "NOT replaced", restored ? "put back" : "NOT put back");
    return subclassed && restored ? 0 : 1;
}
