// The screen functions, which sit in the core library's table.
#pragma once

struct Context;

void Lib_ScreenClear(Context* vekcontext);
void Lib_ScreenCursor(Context* vekcontext);
void Lib_ScreenSize(Context* vekcontext);
