// Argument passing for the routines every statement and call runs through.
#pragma once

// The 32-bit calling convention passes arguments on the stack: a store and
// a load in the way of every call. There these routines take their first
// three in registers, as they do on 64 bits; routines called through
// pointers need it in the pointer's type too.
#if defined(__i386__)
#define REGISTER_ARGS __attribute__((regparm(3)))
#else
#define REGISTER_ARGS
#endif
