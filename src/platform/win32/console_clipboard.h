// The console and the clipboard: the selection copied as text, and text
// pasted as typed keys.
#pragma once

struct ConsoleWindow;

// Puts the selected text on the clipboard (CF_TEXT); nothing without a
// selection or when the clipboard cannot be opened.
void CopySelection(ConsoleWindow* console);

// Queues the clipboard's text as keys.
void PasteClipboard(ConsoleWindow* console);
