// Fuzzes the data-description conversions through the script functions
// that use them. The input's pieces (split at 0xFF) are statements that
// make the description d, statements that make the value v, the bytes of
// the blob b and an offset; the first byte chooses which of BLObGet,
// BLObPut, BLObSize, fwrite and fread run on them, in the byte order its
// top bit selects.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.h"

namespace {

// The bytes as a string literal of hex escapes.
std::string Escaped(const std::string& bytes) {
  std::string literal = "\"";
  char hex[8];
  for (unsigned char c : bytes) {
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    literal += hex;
  }
  return literal + "\"";
}

struct Step {
  uint8_t bit;
  const char* code;
};

const Step kSteps[] = {
    {0x01, "w = BLObGet(b, o, d);\n"},
    {0x02, "n = BLObPut(b, o, v, d);\n"},
    {0x04, "n = BLObPut(c, v, d); n = BLObSize(c); n = BLObSize(d);\n"},
    {0x08,
     "f = tmpfile(); n = fwrite(v, d, f); n = fwrite(b, d, f); rewind(f);\n"
     "r = 0; n = fread(r, d, f); n = fread(w, d, f); fclose(f);\n"},
    {0x10, "w = BLObGet(b, o, d); n = BLObPut(c, w, d);\n"},
    {0x20, "_BigEndianMode = 1;\n"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietProcess();
  if (size == 0) return 0;
  std::string pieces[4];
  fuzz::SplitInput(data + 1, size - 1, pieces, 4);
  for (int k = 0; k < 2; k++)
    for (const char* word : {"/proc", "/sys", "/dev", "#"})
      if (pieces[k].find(word) != std::string::npos) return 0;
  std::string offset;
  for (char c : pieces[3])
    if ((c >= '0' && c <= '9') || (c == '-' && offset.empty())) offset += c;
  if (offset.empty() || offset == "-") offset = "0";
  std::string program =
      "main() {\n_BigEndianMode = " + std::to_string(data[0] >> 7) + ";\n" +
      pieces[0] + ";\n" + pieces[1] + ";\nb = " + Escaped(pieces[2]) +
      ";\nc = \"\";\nw = 0;\no = " + offset + ";\n";
  for (const Step& step : kSteps)
    if (data[0] & step.bit) program += step.code;
  program += "}\n";
  fuzz::RunFenced(program);
  return 0;
}
