// The scanf family's scanning. The C library scans each piece of the
// format (literal text and one conversion, then %n) on its own, so that
// the pieces can be stored in the script's own types and the console can
// be asked for another typed line when a piece runs out of text.
#include "stdlib/scan.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "library/vek_library.h"
#include "stdlib/console_routing.h"
#include "stdlib/value_source.h"
#include "values/var.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

bool IsNumericScalar(Var* var) {
  return VekIsNumeric(var) && VekDimension(var) == 0;
}

// Gives [destination] the shape its conversion stores into.
bool PrepareDestination(Context* context, ScanKind kind, Var* destination) {
  switch (kind) {
    case ScanKind::kInt:
    case ScanKind::kFloat:
    case ScanKind::kChar: {
      if (IsNumericScalar(destination)) return true;
      const int type = kind == ScanKind::kInt     ? kTypeInt
                       : kind == ScanKind::kFloat ? kTypeFloat
                                                  : kTypeByte;
      return VekSetType(context, destination, type, 0);
    }
    case ScanKind::kChars:
      return VekSetType(context, destination, kTypeByte, 1);
    case ScanKind::kString:
      if (!VekSetType(context, destination, kTypeByte, 1)) return false;
      VekMarkString(destination);
      return true;
    case ScanKind::kNone:
      break;
  }
  return true;
}

// Where the scanset starting at the '[' at [open] ends (its ']'), or 0. A
// ']' first in the set, after an optional '^', belongs to it.
size_t ScansetEnd(const char* format, size_t length, size_t open) {
  size_t k = open + 1;
  if (k < length && format[k] == '^') ++k;
  if (k < length && format[k] == ']') ++k;
  for (; k < length; ++k) {
    if (format[k] == ']') return k;
  }
  return 0;
}

void AppendNumber(std::string* text, uint32_t n) {
  char digits[16];
  snprintf(digits, sizeof digits, "%u", n);
  text->append(digits);
}

// Widths beyond this are measured against the input that is left.
constexpr size_t kLargeWidth = size_t{1} << 20;

// Whether the piece also counts what its literal text took: a character
// run may stop short, and only the count tells how much it read.
bool CountsLiteral(const ScanSegment& segment) {
  return segment.kind == ScanKind::kChars && !segment.suppressed;
}

// One piece's C format: the literal text, the conversion, and %n (with a
// %n before the conversion too where CountsLiteral). A large width is left
// out; the offset where it belongs is returned.
uint32_t AppendSegmentFormat(std::string* formats, const char* literal,
                             size_t literalLength, const ScanSegment& segment,
                             char letter, const char* scanset,
                             size_t scansetLength) {
  formats->append(literal, literalLength);
  if (CountsLiteral(segment)) formats->append("%n");
  uint32_t widthOffset = 0;
  if (segment.kind != ScanKind::kNone) {
    formats->push_back('%');
    if (segment.suppressed) formats->push_back('*');
    widthOffset = static_cast<uint32_t>(formats->size());
    if (segment.width && segment.width <= kLargeWidth)
      AppendNumber(formats, segment.width);
    switch (segment.kind) {
      case ScanKind::kInt:
        formats->append("ll");
        formats->push_back(letter);
        break;
      case ScanKind::kFloat:
        formats->push_back('l');
        formats->push_back(letter);
        break;
      case ScanKind::kChar:
      case ScanKind::kChars:
        formats->push_back('c');
        break;
      default:
        if (scanset) {
          formats->append(scanset, scansetLength);
        } else {
          formats->push_back('s');
        }
        break;
    }
  }
  formats->append("%n");
  formats->push_back('\0');
  return widthOffset;
}

// The conversion at format[*i] (just after the '%'); [*i] ends after it.
bool ReadScanConversion(Context* context, const char* format, size_t length,
                        size_t* i, ScanSegment* segment, char* letter,
                        const char** scanset, size_t* scansetLength) {
  size_t k = *i;
  segment->suppressed = k < length && format[k] == '*';
  if (segment->suppressed) ++k;
  bool hasWidth = false;
  uint64_t width = 0;
  while (k < length && format[k] >= '0' && format[k] <= '9') {
    hasWidth = true;
    width = width * 10 + static_cast<uint64_t>(format[k++] - '0');
    if (width > INT_MAX) width = INT_MAX;
  }
  if (hasWidth && width == 0) {
    VekLibErrorPrintf(context, MessageText(kMsgZeroWidth));
    return false;
  }
  segment->width = static_cast<uint32_t>(width);
  // A format that ends inside a conversion names the '%' it began with.
  const char written = k < length ? format[k] : '%';
  *letter = Lower(written);
  *scanset = nullptr;
  switch (*letter) {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
      segment->kind = ScanKind::kInt;
      break;
    case 'e':
    case 'f':
    case 'g':
      segment->kind = ScanKind::kFloat;
      break;
    case 'c':
      segment->kind = hasWidth ? ScanKind::kChars : ScanKind::kChar;
      break;
    case 's':
      segment->kind = ScanKind::kString;
      break;
    case '[': {
      const size_t close = ScansetEnd(format, length, k);
      if (!close) {
        VekLibErrorPrintf(context, MessageText(kMsgScanSetNotClosed));
        return false;
      }
      segment->kind = ScanKind::kString;
      *scanset = format + k;
      *scansetLength = close - k + 1;
      k = close;
      break;
    }
    default:
      VekLibErrorPrintf(context, MessageText(kMsgUnknownScanfType), written);
      return false;
  }
  if (segment->kind == ScanKind::kString && !hasWidth) {
    // Without a width a word could overflow any buffer: it is cut instead.
    segment->width = segment->suppressed ? 0 : kDefaultStringWidth;
  }
  *i = k + 1;
  return true;
}

// What one piece stores before it reaches its destination.
struct Scanned {
  long long integer;
  double real;
};

// Bytes a regular file holds after its position, or SIZE_MAX when that
// cannot be told (a pipe, a terminal).
size_t StreamRemaining(std::FILE* stream) {
  const long here = std::ftell(stream);
  if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return SIZE_MAX;
  const long end = std::ftell(stream);
  std::fseek(stream, here, SEEK_SET);
  return end >= here ? static_cast<size_t>(end - here) : SIZE_MAX;
}

// A piece's width: as written, but a large one never more than the input
// it can still read (at least 1, as C wants), so that neither the buffer
// nor the C library's own checks take the whole width at its word.
// [available] is what the text holds from the position, or SIZE_MAX for a
// stream.
size_t PieceWidth(const ScanSegment& segment, const ScanInput& input,
                  size_t available) {
  if (segment.width <= kLargeWidth) return segment.width;
  if (input.kind == ScanInput::Kind::kStream)
    available = StreamRemaining(input.stream);
  return std::max<size_t>(1, std::min<size_t>(segment.width, available));
}

// The piece's C format with its bounded [width] written in.
const char* PieceFormat(ScanWork* work, const ScanSegment& segment,
                        size_t width) {
  const char* format = work->formats.data() + segment.formatOffset;
  if (segment.width <= kLargeWidth) return format;
  const char* at = work->formats.data() + segment.widthOffset;
  work->piece.assign(format, at);
  AppendNumber(&work->piece, static_cast<uint32_t>(width));
  work->piece.append(at);
  return work->piece.c_str();
}

// Bytes a piece's conversion may write: its whole (bounded) width, as the
// C library is entitled to.
size_t BufferSize(const ScanSegment& segment, size_t width) {
  if (segment.kind == ScanKind::kChar) return 1;
  return segment.kind == ScanKind::kChars ? width : width + 1;
}

// [literal] is given exactly when the format counts its literal text.
int ScanPiece(const ScanInput& input, const char* text, const char* format,
              int* literal, void* target, int* consumed) {
  if (input.kind == ScanInput::Kind::kStream) {
    if (literal) return fscanf(input.stream, format, literal, target, consumed);
    return target ? fscanf(input.stream, format, target, consumed)
                  : fscanf(input.stream, format, consumed);
  }
  if (literal) return sscanf(text, format, literal, target, consumed);
  return target ? sscanf(text, format, target, consumed)
                : sscanf(text, format, consumed);
}

// [buffer] holds what a piece of [width] read.
void Store(const ScanSegment& segment, const Scanned& value, const char* buffer,
           size_t width) {
  Var* d = segment.destination;
  switch (segment.kind) {
    case ScanKind::kInt:
      // The 32-bit value a long of that size would have kept.
      VekPutLong(d, static_cast<int32_t>(static_cast<uint32_t>(
                        static_cast<unsigned long long>(value.integer))));
      break;
    case ScanKind::kFloat:
      VekPutFloat(d, value.real);
      break;
    case ScanKind::kChar:
      VekPutByte(d, static_cast<uint8_t>(buffer[0]));
      break;
    case ScanKind::kChars:
      VekPutBytes(d, buffer, 0, static_cast<uint32_t>(width));
      break;
    case ScanKind::kString:
      VekPutBytes(d, buffer, 0, static_cast<uint32_t>(strlen(buffer) + 1));
      break;
    case ScanKind::kNone:
      break;
  }
}

}  // namespace

bool PrepareScan(const char* format, size_t length, ValueSource* source,
                 ScanWork* work) {
  Context* context = source->context;
  work->formats.clear();
  work->segments.clear();
  size_t literal = 0;
  size_t i = 0;
  while (i < length) {
    if (format[i] != '%') {
      ++i;
      continue;
    }
    if (i + 1 < length && format[i + 1] == '%') {
      i += 2;  // stays in the literal text, where the C library matches it
      continue;
    }
    const size_t literalLength = i - literal;
    ++i;
    ScanSegment segment{};
    char letter = 0;
    const char* scanset = nullptr;
    size_t scansetLength = 0;
    if (!ReadScanConversion(context, format, length, &i, &segment, &letter,
                            &scanset, &scansetLength)) {
      return false;
    }
    if (!segment.suppressed) {
      segment.destination = TakeValue(source, 0);
      if (!segment.destination ||
          !PrepareDestination(context, segment.kind, segment.destination)) {
        return false;
      }
    }
    segment.formatOffset = static_cast<uint32_t>(work->formats.size());
    segment.widthOffset =
        AppendSegmentFormat(&work->formats, format + literal, literalLength,
                            segment, letter, scanset, scansetLength);
    work->segments.push_back(segment);
    literal = i;
  }
  if (literal < length) {
    ScanSegment segment{};
    segment.formatOffset = static_cast<uint32_t>(work->formats.size());
    AppendSegmentFormat(&work->formats, format + literal, length - literal,
                        segment, 0, nullptr, 0);
    work->segments.push_back(segment);
  }
  return true;
}

int RunScan(Context* context, ScanWork* work, const ScanInput& input) {
  const bool console = input.kind == ScanInput::Kind::kConsole;
  const bool fromText = input.kind != ScanInput::Kind::kStream;
  if (console) work->text.clear();
  int stored = 0;
  bool converted = false;
  bool inputFailure = false;
  size_t position = 0;
  for (const ScanSegment& segment : work->segments) {
    Scanned value{};
    int consumed = -1;
    int literal = 0;
    size_t width = 0;
    for (;;) {
      width = PieceWidth(segment, input,
                         fromText ? work->text.size() - position : SIZE_MAX);
      const char* format = PieceFormat(work, segment, width);
      void* target = nullptr;
      if (!segment.suppressed) {
        switch (segment.kind) {
          case ScanKind::kInt:
            target = &value.integer;
            break;
          case ScanKind::kFloat:
            target = &value.real;
            break;
          case ScanKind::kNone:
            break;
          default: {
            const size_t size = BufferSize(segment, width);
            if (work->buffer.size() < size) work->buffer.resize(size);
            target = work->buffer.data();
            break;
          }
        }
      }
      consumed = -1;
      literal = 0;
      const int r = ScanPiece(input, work->text.c_str() + position, format,
                              CountsLiteral(segment) ? &literal : nullptr,
                              target, &consumed);
      if (consumed >= 0) break;
      inputFailure = r == EOF;
      // At the console a conversion that ran out of text waits for the
      // next typed line, as a scan of the keyboard would; the literal text
      // after the last conversion can change nothing and waits for none.
      if (!inputFailure || !console || segment.kind == ScanKind::kNone ||
          !ConsoleGetTypedLine(context, &work->text)) {
        break;
      }
      inputFailure = false;
    }
    if (consumed < 0) break;
    if (fromText) position += static_cast<size_t>(consumed);
    if (segment.kind == ScanKind::kNone) continue;
    converted = true;
    if (segment.suppressed) continue;
    // A run that met the end early counts as done in some C libraries:
    // only the characters it read are stored.
    if (CountsLiteral(segment) && consumed - literal >= 0)
      width = std::min(width, static_cast<size_t>(consumed - literal));
    Store(segment, value, work->buffer.data(), width);
    ++stored;
  }
  if (console) {
    ConsoleKeepTyped(work->text.data() + position,
                     work->text.size() - position);
    work->text.clear();
  }
  return inputFailure && !converted ? -1 : stored;
}
