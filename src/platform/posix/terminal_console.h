// The host's terminal as the console: keys read in raw mode and decoded to
// the console's key codes, the terminal's size, cursor and clearing by
// standard escape sequences, and the signals that stand for Ctrl+Break and
// closing the console window.
#pragma once

#include <cstddef>

struct ConsoleWindow;

namespace posix {

// Installs the signal handlers (SIGINT sets the break flag; SIGHUP, the
// terminal going away, sets the break and quit flags as closing the window
// does; SIGTERM and SIGQUIT restore the terminal and then end the process),
// restores the terminal at exit, and lets kbhit poll the terminal. Call
// once at start.
void InstallTerminalConsole();

// Puts the terminal back into the mode it had before keys were read. Safe
// to call at any time and more than once.
void RestoreTerminal();

// Reads keys from [input] and writes escape sequences to [output] instead
// of standard input and output; forgets keys and input read so far.
void TerminalUseDescriptors(int input, int output);

// The next key: a character 1-255 (Enter 13, Backspace 8), or 0x100 +
// virtual key for the arrows, navigation and function keys, 0x109 for
// Shift+Tab. With [wait] false, -1 when no key has been typed. With [wait]
// true, -1 at end of input, when the quit flag is set, or when Ctrl+C or a
// hang-up arrives during the wait.
int TerminalReadKey(bool wait);

// Moves the keys typed so far into [console]'s key queue without waiting
// (what kbhit needs where no message pump fills the queue).
void PollTerminalKeys(ConsoleWindow* console);

// The code of the next key without taking it; 0 when none is waiting.
int TerminalKeyWaiting();

// True once the input has ended (closed pipe, end of file, hang-up).
bool TerminalInputEnded();

// Shows typed characters on the terminal the keys come from: standard
// output when that is the terminal, else the input's terminal itself, so
// that nothing typed lands in redirected output. Nothing when the input is
// not a terminal (a pipe or file is data, not typing). A backspace also
// blanks the character it goes back over.
void TerminalEcho(const char* text, size_t length);

// The output terminal's size; 80 x 25 when output is not a terminal.
void TerminalSize(int* columns, int* rows);

// Moves the output terminal's cursor; nothing when output is not a
// terminal. Columns and rows count from 0.
void TerminalSetCursor(int column, int row);

// Clears the output terminal and homes its cursor.
void TerminalClear();

// Asks the terminal where its cursor is; false when input or output is not
// a terminal or no answer came in time (a terminal that did not answer
// once is not asked again).
bool TerminalGetCursor(int* column, int* row);

}  // namespace posix
