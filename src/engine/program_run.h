// Creating and destroying contexts and running a program.
#pragma once

struct Context;
struct ConsoleWindow;

Context* NewTopContext(ConsoleWindow* window);
void DestroyContext(Context* context);

// Loads [source] (a file with arguments or program text, by [mode]) and runs
// it; [result] receives the program's result. False after an error.
bool RunCode(Context* context, const char* source, bool callMain, int mode,
             Context* callerContext, int* result);
