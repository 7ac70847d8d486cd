// The mouse wheel over the console window.
#pragma once

#include <windows.h>

struct ConsoleWindow;

// WM_MOUSEWHEEL: the view scrolls by the system's wheel setting (three
// lines a notch unless changed; a page when set to scroll pages).
void OnMouseWheel(ConsoleWindow* console, WPARAM wParam);
