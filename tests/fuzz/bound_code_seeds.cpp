// Writes the seeds of the bound-code fuzzer: for each script named after
// the output folder, the code a bind would append, as NAME.bin.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "base/context.h"
#include "frontend/code_stream.h"
#include "frontend/function_record.h"
#include "frontend/tokenizer.h"
#include "fuzz_support.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bound_code_seeds FOLDER SCRIPT...\n");
    return 2;
  }
  int written = 0;
  for (int k = 2; k < argc; k++) {
    std::ifstream in(argv[k], std::ios::binary);
    std::string script(std::istreambuf_iterator<char>(in), {});
    Context* top = fuzz::NewFencedContext();
    std::string stream;
    bool whole = Tokenize(top, &script, false);
    for (FunctionListEntry* e = whole ? top->functions : nullptr; e;
         e = e->next)
      whole = whole && WriteFunctionCode(e->function, top, &stream);
    fuzz::DestroyFencedContext(top);
    if (!whole) continue;
    std::string name = argv[k];
    name = name.substr(name.find_last_of('/') + 1);
    std::ofstream(std::string(argv[1]) + "/" + name + ".bin", std::ios::binary)
        << stream;
    written++;
  }
  std::printf("%d streams\n", written);
  return 0;
}
