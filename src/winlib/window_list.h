// WindowList([parent]): the handles of the top-level windows, or of a
// window's children, as an int array from index 0; 0 when there are none.
// It sits in the dynamic-link library's table.
#pragma once

struct Context;

void Lib_WindowList(Context* vekcontext);
