// The console's entries of its window's system menu: Break, the font and
// background dialogs, and saving the settings.
#pragma once

#include <windows.h>

struct ConsoleWindow;

// The menu identifiers (WM_SYSCOMMAND).
constexpr UINT kMenuFont = 1638;
constexpr UINT kMenuBackground = 1639;
constexpr UINT kMenuSaveSettings = 1640;
constexpr UINT kMenuBreak = 1641;

// Appends a separator and the four items to [window]'s system menu.
void AddConsoleMenu(HWND window);

// WM_SYSCOMMAND: true when [command] was one of the console's items (and
// has been carried out); every other command goes to DefWindowProcA.
bool OnConsoleCommand(ConsoleWindow* console, WPARAM command);

// Writes the Font, Color and Position values: a font and a background
// only when chosen (otherwise their values are deleted), the position
// always.
void SaveConsoleSettings(ConsoleWindow* console);
