// Prints the dots per inch of the screen, as a program started now sees it.
#include <windows.h>

#include <cstdio>

int wmain() {
    const HDC screen = GetDC(nullptr);
    if (!screen) return 1;
    std::printf("%d\n", GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    return 0;
}
