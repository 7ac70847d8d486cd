// The shell's line editor over the console: insert, backspace, delete,
// the left and right arrows, break, resizing, and the character filter.
#include <cstdint>
#include <string>

#include "base/context.h"
#include "base/run_flags.h"
#include "console/console.h"
#include "console/key_queue.h"
#include "driver/shell_state.h"
#include "library/vek_library.h"
#include "stdlib/console_routing.h"

namespace {

constexpr uint32_t kExtendedKey = 0x100;
constexpr uint8_t kVkLeft = 37, kVkRight = 39, kVkDelete = 46;
constexpr uint8_t kBackspace = 8;

struct Editor {
  ShellState* state;
  Context* context;
  ConsoleWindow* console;
  std::string line;
  int32_t position = 0;
  uint8_t key = 0;
  bool extended = false;
  int columns = 0, rows = 0;
  int startColumn = 0, startRow = 0;
};

void Write(Editor* e, const std::string& text) {
  if (!text.empty())
    ConsoleWrite(e->context, text.data(), 1, text.size(), stdout);
}

void NoteStart(Editor* e) {
  ConsoleGetSize(e->console, &e->columns, &e->rows);
  ConsoleGetCursor(e->console, &e->startColumn, &e->startRow);
  if (e->columns < 1) e->columns = 1;
}

// The cursor at the edit position's cell, counted from the line's start
// and wrapping at the width; a line that ran past the last row scrolled
// the console, which moved its start up.
void PlaceCursor(Editor* e) {
  const int end = e->startColumn + static_cast<int>(e->line.size());
  const int lastRow = e->startRow + end / e->columns;
  if (lastRow > e->rows - 1) e->startRow -= lastRow - (e->rows - 1);
  if (e->startRow < 0) e->startRow = 0;
  const int cell = e->startColumn + e->position;
  int row = e->startRow + cell / e->columns;
  if (row > e->rows - 1) row = e->rows - 1;
  ConsoleSetCursor(e->console, cell % e->columns, row);
}

void FollowResize(Editor* e) {
  int columns = 0, rows = 0;
  ConsoleGetSize(e->console, &columns, &rows);
  if (columns == e->columns && rows == e->rows) return;
  Write(e, std::string(static_cast<size_t>(e->position), '\b'));
  NoteStart(e);
  Write(e, e->line);
}

// The character filter sees the line, the position, the key, the
// extended flag and the printable flag, and may change them all; a true
// answer has the line shown again.
void RunCharacterFilter(Editor* e) {
  FunctionRecord* filter = ShellFilterFunction(e->state, kCharacterFilter);
  if (!filter) return;
  const bool printable = !e->extended && e->key >= 32 && e->key <= 126;
  if (printable && !e->state->filters[kCharacterFilter].filterPrintable) return;
  const size_t shownLength = e->line.size();
  Var* vars[5] = {NewString(e->line), VekCreateLong(e->position),
                  VekCreateVar(VekTypeByte, 0), VekCreateVar(VekTypeByte, 0),
                  VekCreateVar(VekTypeByte, 0)};
  VekPutByte(vars[2], e->key);
  VekPutByte(vars[3], e->extended ? 1 : 0);
  VekPutByte(vars[4], printable ? 1 : 0);
  VekArgList* list = VekArgListNew();
  for (Var* v : vars) VekArgListAdd(list, v, true);
  Var* result = nullptr;
  bool redraw = false;
  if (VekCallFunction(e->context, filter, list, &result) && result &&
      !VekGetBool(e->context, result, &redraw)) {
    redraw = false;
  }
  if (e->context->state == kStateNone) {
    e->line = VekDimension(vars[0]) == 1 && VekDataType(vars[0]) == VekTypeByte
                  ? std::string(TextOf(vars[0]))
                  : std::string();
    e->position = VekIsNumeric(vars[1]) ? VekGetLong(vars[1]) : e->position;
    e->key = VekIsNumeric(vars[2]) ? VekGetByte(vars[2]) : 0;
    e->extended = VekIsNumeric(vars[3]) && VekGetByte(vars[3]) != 0;
  }
  VekArgListFree(list);
  if (!redraw) return;
  ConsoleSetCursor(e->console, e->startColumn, e->startRow);
  std::string shown = e->line;
  if (shown.size() < shownLength) shown.append(shownLength - shown.size(), ' ');
  Write(e, shown);
  if (e->position < 0) e->position = 0;
  if (e->position > static_cast<int32_t>(e->line.size()))
    e->position = static_cast<int32_t>(e->line.size());
  PlaceCursor(e);
}

// One key's edit; true when it ended the line.
bool Edit(Editor* e) {
  const int32_t length = static_cast<int32_t>(e->line.size());
  if (e->position < 0) e->position = 0;
  if (e->position > length) e->position = length;
  const size_t at = static_cast<size_t>(e->position);
  if (e->key == 0) return false;
  if (!e->extended) {
    if (e->key == '\r' || e->key == '\n') {
      PlaceCursor(e);
      Write(e, "\n");
      return true;
    }
    if (e->key >= 32 && e->key <= 126) {
      e->line.insert(at, 1, static_cast<char>(e->key));
      Write(e, e->line.substr(at));
      e->position++;
    } else if (e->key == kBackspace && e->position > 0) {
      e->line.erase(at - 1, 1);
      Write(e, "\b" + e->line.substr(at - 1) + " \b");
      e->position--;
    }
    return false;
  }
  if (e->key == kVkLeft && e->position > 0) {
    e->position--;
  } else if (e->key == kVkRight && e->position < length) {
    e->position++;
  } else if (e->key == kVkDelete && e->position < length) {
    e->line.erase(at, 1);
    Write(e, e->line.substr(at) + " ");
  }
  return false;
}

}  // namespace

bool EditLine(ShellState* state, std::string* line) {
  Editor e{state, state->context, state->context->window, {}, 0, 0, false};
  if (!e.console) return false;
  NoteStart(&e);
  for (;;) {
    const int key = ConsoleReadKey(e.context);
    if (key < 0) {
      if (!g_breakFlag.exchange(false) || g_quitFlag) return false;
      // The discarded line stays on screen; the next prompt starts below.
      Write(&e, "\n");
      line->clear();
      return true;
    }
    e.key = static_cast<uint8_t>(key & 0xFF);
    e.extended = (static_cast<uint32_t>(key) & kExtendedKey) != 0;
    FollowResize(&e);
    RunCharacterFilter(&e);
    if (e.context->state != kStateNone) return false;
    if (Edit(&e)) {
      *line = e.line;
      return true;
    }
    PlaceCursor(&e);
  }
}
