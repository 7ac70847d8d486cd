// malloc, calloc, realloc and free for the Windows program. The C
// runtime's go to the process heap, which under Wine takes a lock and walks
// its lists on every call: a script reading a text line by line makes
// several blocks per line, and the heap was a tenth of its time. Small
// blocks come from spans of one size each here, kept on a free list per
// size; larger ones, and every block once the spans run out, are the
// runtime's. A block of the runtime's (one it made itself or one made here
// as a fallback) goes back to the runtime, so the two never mix.
// Built without builtins (see CMakeLists.txt), so calloc's clear does not
// become a call of calloc.
#include <windows.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using MallocFn = void*(__cdecl*)(size_t);
using CallocFn = void*(__cdecl*)(size_t, size_t);
using ReallocFn = void*(__cdecl*)(void*, size_t);
using FreeFn = void(__cdecl*)(void*);

// Address room reserved for spans at the first call and committed a span
// at a time, so it costs no memory until used. Most of a 32-bit process's
// room stays for the runtime's large blocks.
constexpr size_t kRegionBytes = 64u << 20;
constexpr unsigned kSpanShift = 16;
constexpr size_t kSpanBytes = size_t{1} << kSpanShift;
constexpr size_t kSpans = kRegionBytes / kSpanBytes;

// Block sizes, multiples of 8 (the runtime's alignment), 8 apart up to 64
// and four to each doubling after: a block past 64 wastes under a fifth.
constexpr uint16_t kSizes[] = {8,   16,  24,  32,  40,  48,  56,  64,
                               80,  96,  112, 128, 160, 192, 224, 256,
                               320, 384, 448, 512, 640, 768, 896, 1024};
constexpr size_t kClasses = sizeof kSizes / sizeof kSizes[0];
constexpr size_t kLargestSmall = kSizes[kClasses - 1];

struct ClassTable {
  uint8_t of[kLargestSmall / 8 + 1];  // by (size + 7) / 8
};

constexpr ClassTable MakeClassTable() {
  ClassTable table{};
  size_t c = 0;
  for (size_t eighths = 0; eighths <= kLargestSmall / 8; ++eighths) {
    while (kSizes[c] < eighths * 8) ++c;
    table.of[eighths] = static_cast<uint8_t>(c);
  }
  return table;
}

constexpr ClassTable kClassOf = MakeClassTable();

struct FreeBlock {
  FreeBlock* next;
};

struct SizeClass {
  FreeBlock* free;
  char* next;  // the untouched rest of the class's newest span
  char* end;
};

struct Runtime {
  MallocFn malloc;
  CallocFn calloc;
  ReallocFn realloc;
  FreeFn free;
};

char* g_region = nullptr;  // null until reserved, or when it could not be
char* g_nextSpan = nullptr;
bool g_started = false;
Runtime g_runtime{};
SizeClass g_classes[kClasses];
uint8_t g_spanClass[kSpans];
// Window procedures and callbacks from other modules may run on other
// threads; the lock is a single exchange when it is free, as it always
// is in practice. It holds the id of the thread holding it, 0 when free.
DWORD g_owner = 0;

DWORD ThisThread() {
  DWORD id;
  asm("movl %%fs:0x24, %0" : "=r"(id));  // the thread block's thread id
  return id;
}

// Holds the lock while it lives. A thread that already holds it does not
// wait for itself: a call here that faulted (a script's raw write broke a
// free list) and was broken off by a fault guard never let it go. Such a
// lock is not Held(), and the thread's blocks come from the runtime.
class Locked {
 public:
  Locked() : held_(false) {
    const DWORD me = ThisThread();
    if (__atomic_load_n(&g_owner, __ATOMIC_RELAXED) == me) return;
    DWORD unowned = 0;
    while (!__atomic_compare_exchange_n(&g_owner, &unowned, me, false,
                                        __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) {
      unowned = 0;
      Sleep(0);
    }
    held_ = true;
  }
  ~Locked() {
    if (held_) __atomic_store_n(&g_owner, 0, __ATOMIC_RELEASE);
  }
  bool Held() const { return held_; }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  bool held_;
};

template <typename Function>
Function Procedure(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool Started() { return __atomic_load_n(&g_started, __ATOMIC_ACQUIRE); }

// Under the lock. Marks the start done last: a thread that sees it sees
// the runtime's functions too.
void Start() {
  HMODULE crt = GetModuleHandleA("msvcrt.dll");
  g_runtime.malloc = Procedure<MallocFn>(crt, "malloc");
  g_runtime.calloc = Procedure<CallocFn>(crt, "calloc");
  g_runtime.realloc = Procedure<ReallocFn>(crt, "realloc");
  g_runtime.free = Procedure<FreeFn>(crt, "free");
  // Without the runtime's own (the program imports them, so never in
  // practice) no block is made here and the rest go to the process heap.
  if (g_runtime.malloc && g_runtime.calloc && g_runtime.realloc &&
      g_runtime.free) {
    g_region = static_cast<char*>(
        VirtualAlloc(nullptr, kRegionBytes, MEM_RESERVE, PAGE_NOACCESS));
    g_nextSpan = g_region;
  }
  __atomic_store_n(&g_started, true, __ATOMIC_RELEASE);
}

bool Ours(const void* block) {
  return g_region && static_cast<size_t>(static_cast<const char*>(block) -
                                         g_region) < kRegionBytes;
}

size_t SizeOf(const void* block) {
  return kSizes[g_spanClass[static_cast<size_t>(
                                static_cast<const char*>(block) - g_region) >>
                            kSpanShift]];
}

// A block of class [c], or null when the spans are used up. Under the lock.
void* Take(size_t c) {
  SizeClass& k = g_classes[c];
  if (FreeBlock* block = k.free) {
    k.free = block->next;
    return block;
  }
  const size_t size = kSizes[c];
  if (static_cast<size_t>(k.end - k.next) < size) {
    if (!g_region || g_nextSpan == g_region + kRegionBytes) return nullptr;
    if (!VirtualAlloc(g_nextSpan, kSpanBytes, MEM_COMMIT, PAGE_READWRITE)) {
      return nullptr;
    }
    g_spanClass[static_cast<size_t>(g_nextSpan - g_region) >> kSpanShift] =
        static_cast<uint8_t>(c);
    k.next = g_nextSpan;
    k.end = g_nextSpan + kSpanBytes;
    g_nextSpan += kSpanBytes;
  }
  void* block = k.next;
  k.next += size;
  return block;
}

// Under the lock.
void Give(void* block) {
  SizeClass& k =
      g_classes[g_spanClass[static_cast<size_t>(static_cast<char*>(block) -
                                                g_region) >>
                            kSpanShift]];
  FreeBlock* freed = static_cast<FreeBlock*>(block);
  freed->next = k.free;
  k.free = freed;
}

// A small block of [size] bytes (at least 1), or null to ask the runtime.
void* TakeSmall(size_t size) {
  if (size > kLargestSmall) return nullptr;
  Locked lock;
  if (!lock.Held()) return nullptr;
  if (!Started()) Start();
  return Take(kClassOf.of[(size + 7) / 8]);
}

Runtime& TheRuntime() {
  if (!Started()) {
    Locked lock;
    if (lock.Held() && !Started()) Start();
  }
  return g_runtime;
}

void* RuntimeMalloc(size_t size) {
  Runtime& runtime = TheRuntime();
  return runtime.malloc ? runtime.malloc(size)
                        : HeapAlloc(GetProcessHeap(), 0, size ? size : 1);
}

}  // namespace

extern "C" void* malloc(size_t size) {
  if (void* block = TakeSmall(size ? size : 1)) return block;
  return RuntimeMalloc(size);
}

extern "C" void* calloc(size_t count, size_t size) {
  if (size && count > SIZE_MAX / size) {
    errno = ENOMEM;
    return nullptr;
  }
  const size_t bytes = count * size;
  if (void* block = TakeSmall(bytes ? bytes : 1)) {
    memset(block, 0, bytes);
    return block;
  }
  Runtime& runtime = TheRuntime();
  return runtime.calloc
             ? runtime.calloc(count, size)
             : HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes ? bytes : 1);
}

extern "C" void free(void* block) {
  if (!block) return;
  if (Ours(block)) {
    Locked lock;
    if (lock.Held()) Give(block);  // else kept (see Locked)
    return;
  }
  Runtime& runtime = TheRuntime();
  if (runtime.free) {
    runtime.free(block);
  } else {
    HeapFree(GetProcessHeap(), 0, block);
  }
}

extern "C" void* realloc(void* block, size_t size) {
  if (!block) return malloc(size);
  if (!Ours(block)) {
    Runtime& runtime = TheRuntime();
    return runtime.realloc ? runtime.realloc(block, size)
                           : HeapReAlloc(GetProcessHeap(), 0, block, size);
  }
  // As the runtime's: a size of 0 frees the block.
  if (size == 0) {
    free(block);
    return nullptr;
  }
  const size_t old = SizeOf(block);
  // A block shrunk to half or less moves to a smaller size.
  if (size <= old && (size > old / 2 || old == kSizes[0])) return block;
  void* moved = malloc(size);
  if (!moved) return nullptr;
  memcpy(moved, block, size < old ? size : old);
  free(block);
  return moved;
}
