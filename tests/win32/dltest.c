/* The module the DynamicLink tests call: procedures of each calling
   convention whose results show the order of their arguments, an out-int,
   a record in either byte order, (double, int) and a call counter. The
   Windows program's tests load it as dltest.dll, the host program's as
   dltest.so. */
#include <stdint.h>

#ifdef _WIN32
#define EXPORT __declspec(dllexport)
#define STDCALL_ __attribute__((stdcall))
#else
#define EXPORT __attribute__((visibility("default")))
#endif

/* 100 a + 10 b + c: a wrong order or a lost word shows in the digits. */
EXPORT int Digits3Cdecl(int a, int b, int c) { return 100 * a + 10 * b + c; }

#ifdef _WIN32
EXPORT int STDCALL_ Digits3Stdcall(int a, int b, int c) {
  return 100 * a + 10 * b + c;
}

/* PASCAL pushes the first argument first, so it lies highest on the stack:
   as a stdcall function it is the last parameter. */
EXPORT int STDCALL_ Digits3Pascal(int c, int b, int a) {
  return 100 * a + 10 * b + c;
}
#endif

EXPORT void StoreAnswer(int32_t* out) { *out = 42; }

/* Stores a pointer-sized value: an out-block must be big enough for it. */
EXPORT void StorePointer(void** out) { *out = (void*)(intptr_t)-2; }

EXPORT int DoubleAndInt(double x, int n) { return (int)(x * 100) + 1000 * n; }

static uint32_t Read(const unsigned char* p, int size, int bigEndian) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) {
    v |= (uint32_t)p[bigEndian ? size - 1 - i : i] << (8 * i);
  }
  return v;
}

static void Write(unsigned char* p, int size, uint32_t v, int bigEndian) {
  for (int i = 0; i < size; ++i) {
    p[bigEndian ? size - 1 - i : i] = (unsigned char)(v >> (8 * i));
  }
}

/* A packed record {a: 16 bits, b: signed 32 bits, c: 32 bits} in the byte
   order [bigEndian] names: a is doubled, b grows by 1000, c becomes
   0x01020304; the result is a + b as they came in. */
EXPORT int FillRecord(unsigned char* record, int bigEndian) {
  uint32_t a = Read(record, 2, bigEndian);
  int32_t b = (int32_t)Read(record + 2, 4, bigEndian);
  Write(record, 2, 2 * a, bigEndian);
  Write(record + 2, 4, (uint32_t)(b + 1000), bigEndian);
  Write(record + 6, 4, 0x01020304u, bigEndian);
  return (int)a + b;
}

/* 1, 2, 3, ... over the life of the loaded module. */
EXPORT int CountCalls(void) {
  static int calls;
  return ++calls;
}
