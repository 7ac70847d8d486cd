// The console's font and background-colour dialogs.
#pragma once

struct ConsoleWindow;

// ChooseFontA; on OK the console takes the font and its colour and
// resizes to keep its columns and rows.
void ChooseConsoleFont(ConsoleWindow* console);

// ChooseColorA; on OK the colour becomes the background.
void ChooseConsoleBackground(ConsoleWindow* console);
