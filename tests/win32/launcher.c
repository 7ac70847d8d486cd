/* Starts programs with an exact command line and reports their exit codes.
 *
 *   launcher.exe APP CMDLINE TIMEOUT_MS [KEYS]   runs one program
 *   launcher.exe serve                           runs one per request line
 *
 * A request line is "run APP CMDLINE CWD ENV TIMEOUT_MS KEYS". APP,
 * CMDLINE, CWD, ENV and KEYS are hex-encoded bytes ("-" for none): wine
 * rebuilds a program's command line from argv with C runtime quoting, so
 * plain text would not arrive unchanged. ENV holds "NAME=VALUE" entries,
 * each ending with a zero byte, that are added to (or replace entries of)
 * the launcher's own environment. KEYS are posted as WM_CHAR messages to
 * the child's console window (class "Tavro..."), a line feed as Enter.
 *
 * Each run answers with lines: "child-pid N" once started, "keys-posted N",
 * then "exit-code N" with the full 32-bit value, "timed-out" after the
 * child was terminated, or "launch-failed N"; a served run ends with
 * "done". Serving, the launcher stays up: starting a wine process costs as
 * much as the run itself. Run once, it exits with the child's code. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* Decodes hex into a new zero-terminated buffer ("-" gives an empty one);
 * *length gets its size. NULL on bad input. */
static char* DecodeHex(const char* hex, size_t* length) {
  if (strcmp(hex, "-") == 0) hex = "";
  size_t n = strlen(hex) / 2;
  if (strlen(hex) % 2 != 0) return NULL;
  char* out = malloc(n + 2);
  if (!out) return NULL;
  for (size_t i = 0; i < n; i++) {
    int high = HexValue(hex[2 * i]), low = HexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) {
      free(out);
      return NULL;
    }
    out[i] = (char)(high * 16 + low);
  }
  out[n] = out[n + 1] = '\0';
  if (length) *length = n;
  return out;
}

static void Say(const char* format, unsigned long value) {
  printf(format, value);
  fflush(stdout);
}

/* Length of the name part of "NAME=VALUE" (a leading '=' belongs to it). */
static size_t NameLength(const char* entry) {
  const char* equals = strchr(entry + 1, '=');
  return equals ? (size_t)(equals - entry) : strlen(entry);
}

static int Overridden(const char* entry, const char* overrides,
                      size_t overridesLength) {
  size_t n = NameLength(entry);
  for (const char* o = overrides; o < overrides + overridesLength;
       o += strlen(o) + 1) {
    if (NameLength(o) == n && _strnicmp(o, entry, n) == 0) return 1;
  }
  return 0;
}

/* The launcher's environment with the overrides applied, as a block. */
static char* MakeEnvironment(const char* overrides, size_t overridesLength) {
  char* own = GetEnvironmentStringsA();
  size_t ownLength = 0;
  while (own[ownLength]) ownLength += strlen(own + ownLength) + 1;
  char* block = malloc(ownLength + overridesLength + 2);
  if (!block) return NULL;
  size_t at = 0;
  for (const char* e = own; *e; e += strlen(e) + 1) {
    if (Overridden(e, overrides, overridesLength)) continue;
    size_t n = strlen(e) + 1;
    memcpy(block + at, e, n);
    at += n;
  }
  memcpy(block + at, overrides, overridesLength);
  at += overridesLength;
  block[at] = block[at + 1] = '\0';
  FreeEnvironmentStringsA(own);
  return block;
}

struct WindowSearch {
  DWORD processId;
  HWND found;
};

static BOOL CALLBACK FindConsole(HWND window, LPARAM param) {
  struct WindowSearch* search = (struct WindowSearch*)param;
  DWORD pid = 0;
  char name[64];
  GetWindowThreadProcessId(window, &pid);
  if (pid != search->processId) return TRUE;
  if (GetClassNameA(window, name, sizeof name) == 0) return TRUE;
  if (strncmp(name, "Tavro", 5) != 0) return TRUE;
  search->found = window;
  return FALSE;
}

/* Waits for the child's console window, then posts the keys. */
static void PostKeys(PROCESS_INFORMATION* child, const char* keys, size_t count,
                     DWORD start, DWORD timeout) {
  struct WindowSearch search = {child->dwProcessId, NULL};
  WaitForInputIdle(child->hProcess, timeout);
  for (;;) {
    EnumWindows(FindConsole, (LPARAM)&search);
    if (search.found) break;
    if (WaitForSingleObject(child->hProcess, 10) != WAIT_TIMEOUT) return;
    if (GetTickCount() - start >= timeout) return;
  }
  for (size_t i = 0; i < count; i++) {
    unsigned char c = (unsigned char)keys[i];
    PostMessageA(search.found, WM_CHAR, c == '\n' ? '\r' : c, 1);
  }
  Say("keys-posted %lu\n", (unsigned long)count);
}

/* Runs one program; returns its exit code (or 2 and 3 for failures). */
static DWORD RunOne(char* app, char* commandLine, const char* directory,
                    char* environment, DWORD timeout, const char* keys,
                    size_t keyCount) {
  STARTUPINFOA startup;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child;
  DWORD start = GetTickCount();
  if (!CreateProcessA(app, commandLine, NULL, NULL, FALSE, 0, environment,
                      directory && *directory ? directory : NULL, &startup,
                      &child)) {
    Say("launch-failed %lu\n", (unsigned long)GetLastError());
    return 2;
  }
  Say("child-pid %lu\n", (unsigned long)child.dwProcessId);
  if (keyCount) PostKeys(&child, keys, keyCount, start, timeout);
  DWORD elapsed = GetTickCount() - start;
  DWORD left = elapsed < timeout ? timeout - elapsed : 0;
  DWORD code = 3;
  if (WaitForSingleObject(child.hProcess, left) != WAIT_OBJECT_0) {
    TerminateProcess(child.hProcess, 0xDEAD);
    WaitForSingleObject(child.hProcess, 5000);
    Say("timed-out\n", 0);
  } else {
    GetExitCodeProcess(child.hProcess, &code);
    Say("exit-code %lu\n", (unsigned long)code);
  }
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return code;
}

/* Reads one line of any length; NULL at the end of input. */
static char* ReadLine(void) {
  size_t size = 4096, used = 0;
  char* line = malloc(size);
  while (line && fgets(line + used, (int)(size - used), stdin)) {
    used += strlen(line + used);
    if (used > 0 && line[used - 1] == '\n') {
      line[--used] = '\0';
      if (used > 0 && line[used - 1] == '\r') line[--used] = '\0';
      return line;
    }
    char* bigger = realloc(line, size * 2);
    if (!bigger) break;
    line = bigger;
    size *= 2;
  }
  if (line && used > 0) return line;
  free(line);
  return NULL;
}

static void Serve(void) {
  char* line;
  while ((line = ReadLine()) != NULL) {
    char* field[7];
    int n = 0;
    for (char* t = strtok(line, " "); t && n < 7; t = strtok(NULL, " "))
      field[n++] = t;
    char *app = NULL, *commandLine = NULL, *directory = NULL, *env = NULL,
         *keys = NULL;
    size_t envLength = 0, keyCount = 0;
    if (n == 7 && strcmp(field[0], "run") == 0) {
      app = DecodeHex(field[1], NULL);
      commandLine = DecodeHex(field[2], NULL);
      directory = DecodeHex(field[3], NULL);
      env = DecodeHex(field[4], &envLength);
      keys = DecodeHex(field[6], &keyCount);
    }
    if (app && commandLine && directory && env && keys) {
      char* environment = MakeEnvironment(env, envLength);
      RunOne(app, commandLine, directory, environment,
             (DWORD)strtoul(field[5], NULL, 10), keys, keyCount);
      free(environment);
    } else {
      Say("launch-failed %lu\n", 0);
    }
    Say("done\n", 0);
    free(app);
    free(commandLine);
    free(directory);
    free(env);
    free(keys);
    free(line);
  }
}

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "serve") == 0) {
    Serve();
    return 0;
  }
  if (argc < 4) {
    fprintf(stderr,
            "usage: launcher APP CMDLINE TIMEOUT_MS [KEYS] | launcher serve\n");
    return 2;
  }
  size_t keyCount = 0;
  char* app = DecodeHex(argv[1], NULL);
  char* commandLine = DecodeHex(argv[2], NULL);
  char* keys = DecodeHex(argc > 4 ? argv[4] : "-", &keyCount);
  if (!app || !commandLine || !keys) {
    fprintf(stderr, "launcher: bad hex argument\n");
    return 2;
  }
  return (int)RunOne(app, commandLine, NULL, NULL,
                     (DWORD)strtoul(argv[3], NULL, 10), keys, keyCount);
}
