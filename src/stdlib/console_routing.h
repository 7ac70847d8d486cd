// The console routing: reading and writing a stream that belongs to the
// console reaches the console instead of a file; any other stream gets the
// C library's own operation. Shared by the stream functions, the printf
// and scanf families, the interpreter's messages and the console keys.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

struct Context;

// True when [stream] is attached to [context]'s console.
bool ConsoleIsAttached(Context* context, std::FILE* stream);

// The block write: elements written. Standard error shows one message box
// per write; a text refused by the console gives 0.
size_t ConsoleWrite(Context* context, const void* data, size_t size,
                    size_t count, std::FILE* stream);

// A formatted write of the interpreter's own text (echo, messages); no
// length limit. Characters written, or -1.
int ConsoleFormat(Context* context, std::FILE* stream, const char* format, ...);

// The next character (0..255, or a key code above it), or -1. The Enter
// key reads as 13 and then 10; Ctrl-Z is the end of input.
int ConsoleGetChar(Context* context, std::FILE* stream);
// Returns [c]; a carriage return (and -1) changes nothing on the console.
int ConsoleUngetChar(Context* context, int c, std::FILE* stream);

// The console form of fgets: echo and backspace editing; the line feed
// that ends a line is kept. [buffer] holds [size] bytes; null at the end of
// input with nothing read.
char* ConsoleGetLine(Context* context, char* buffer, int size,
                     std::FILE* stream);

// Elements read.
size_t ConsoleRead(Context* context, void* buffer, size_t size, size_t count,
                   std::FILE* stream);

// Waits for a key (running the message loop); -1 on quit, break, a pending
// error or exit, or when no input can come any more.
int ConsoleReadKey(Context* context);
// ConsoleReadKey, echoing the key to standard output.
int ConsoleReadKeyEcho(Context* context);
// The key at the front of the queue, left there; 0 when none is waiting.
int ConsoleKeyWaiting(Context* context);

// Appends one typed line to [text] the way ConsoleGetLine reads it (the
// scanning functions read the console this way). False at the end of
// input with nothing read.
bool ConsoleGetTypedLine(Context* context, std::string* text);
// Gives back typed text a scan did not use: the next console reads get it
// first, without echoing it again.
void ConsoleKeepTyped(const char* text, size_t length);

// The console's end-of-input indicator for feof on an attached stream:
// set when a console read met the end of input, cleared by the next
// character delivered and by ConsoleClearEnd.
bool ConsoleAtEnd();
void ConsoleClearEnd();
