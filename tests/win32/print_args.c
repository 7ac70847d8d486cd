/* Started by the process tests: writes its arguments to its standard
   output, separated by blanks, and answers how many it got. */
#include <stdio.h>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; i++) printf(i > 1 ? " %s" : "%s", argv[i]);
  printf("\n");
  return argc - 1;
}
