// The message table: every user-visible text that is not a library
// function's normal output, in the order of their numbers.
#include "base/messages.h"

namespace {

// A message's index is its position here; the numbers in the comments only help the reader, and
// the code printed inside a text is separate (index 21 prints 0003). New messages therefore go at
// the end, since inserting one would shift every later index. Neighbouring string pieces without a
// comma form one entry, so a lost comma joins two messages, moves the rest down and leaves a null
// pointer in the last slot, which still compiles. Too many entries for kMessageCount do not
// compile, but too few do, again with null slots.
const char* const kMessages[kMessageCount] = {
    /*   0 */ "Resource String Not Found.",
    /*   1 */ "TavroW32: Vek interpreter version %d.%02d.%s\n",
    /*   2 */ "\nWritten and maintained by the TavroW32 developers.\n",
    /*   3 */
    "Report problems and ideas through the project's issue tracker.\n",
    /*   4 */ "This program is free to use and to pass on.\n",
    /*   5 */
    "\n\nSYNTAX: TavroW32 [/BIND=<Exe>] <Code> | <<VekFileSpec | BatchSpec> "
    "arg1 arg2 ...>\nWhere:\n",
    /*   6 */
    "   /BIND=Exe     - Turn your Vek code into an executable named <Exe>\n",
    /*   7 */ "   Code          - Text code to be interpreted by TavroW32\n",
    /*   8 */
    "   VekFileSpec   - Executable text file ending with the extension "
    "\"%s\"\n",
    /*   9 */
    "   BatchSpec     - File ending with extension \"%s\" will be executed "
    "between\n                   \"%s\" and \"%s\".\n",
    /*  10 */
    "   arg1 ...      - arguments passed to main(argc,argv) in the Exec or "
    "Batch\n\n",
    /*  11 */ "Examples: TavroW32 hello.vek\n",
    /*  12 */ "          TavroW32 printf(\"Hello World!\\n\")\n",
    /*  13 */ "block",
    /*  14 */ "function call",
    /*  15 */ "grouping",
    /*  16 */ "array",
    /*  17 */ "conditional",
    /*  18 */ "Error near: File \"%s\", Line Number %u",
    /*  19 */ "0001: Unable to open source file \"%s\" for reading.",
    /*  20 */ "0002: Cannot evaluate code type %04X (\"%s\") here.",
    /*  21 */ "0003: Insufficient Memory to continue operation.",
    /*  22 */ "0100: Unable to open \"%s\" for reading.",
    /*  23 */ "0101: Bound file \"%s\" already exists; cannot overwrite.",
    /*  24 */ "0102: Unable to open \"%s\" for writing.",
    /*  25 */ "0103: Error in source file \"%s\".",
    /*  26 */ "0104: Error writing bound file \"%s\".",
    /*  27 */ "",
    /*  28 */ "1001: Unrecognized Preprocessor Directive \"%s\".",
    /*  29 */
    "1002: End comment (\"*/\") found, but no begin comment (\"/*\").",
    /*  30 */ "1003: End-comment (\"*/\") never found.",
    /*  31 */ "1004: Initial \"<\" not found for #INCLUDE directive.",
    /*  32 */ "1005: Terminating \"%c\" not found for #INCLUDE directive.",
    /*  33 */ "1006: Too many arguments to #include directive.",
    /*  34 */ "1101: Unmatched %s \"%c\" in function \"%s\"; \"%c\" expected.",
    /*  35 */ "1102: Mismatched \"}\" in function \"%s\".",
    /*  36 */ "1103: No matching \"(\" for \")\" in function \"%s\".",
    /*  37 */ "1104: No matching array \"[\" for \"]\" in function \"%s\".",
    /*  38 */ "1105: No terminating <%c> for string %s.",
    /*  39 */
    "1106: Comma (,) expected between elements of array initialization.",
    /*  40 */ "1201: CASE statement without value in function \"%s\".",
    /*  41 */
    "1202: No matching conditional \"?\" or CASE for \":\" in function \"%s\".",
    /*  42 */ "1203: Conditional missing \":\".",
    /*  43 */ "1204: \"while\" not found after \"do\" statement.",
    /*  44 */
    "1205: for statement must meet format "
    "\"for(initialization;test;inc/dec-crement) statement\".",
    /*  45 */ "1206: Need expression after switch statement.",
    /*  46 */ "1207: \"{\" must follow switch statement.",
    /*  47 */ "1208: Could not evaluate CASE expression.",
    /*  48 */ "1209: Need Goto Label.",
    /*  49 */ "1301: Could not interpret text as variable.",
    /*  50 */ "1401: Invalid parameter %d declaration for function: %s.",
    /*  51 */ "1402: Function %s is unfinished.",
    /*  52 */ "1403: Could not locate function \"%s\".",
    /*  53 */
    "1404: Expected parameter %d has not been passed to function \"%s\".",
    /*  54 */ "1405: Label \"%s\" not found to go to.",
    /*  55 */ "1501: Error evaluating call argument %d.",
    /*  56 */ "1502: Could not evaluate array index",
    /*  57 */ "1503: Could not evaluate conditional expression.",
    /*  58 */
    "1504: Could not evaluate expression. Check variables and function return "
    "values.",
    /*  59 */ "1505: Expression in parentheses did not evaluate.",
    /*  60 */ "1506: Code following unary operator (\"%s\") did not evaluate.",
    /*  61 */ "1507: Conditional expression did not evaluate.",
    /*  62 */ "1508: AND (&&) or OR (||) expression did not evaluate.",
    /*  63 */ "1509: Element in array initialization did not evaluate.",
    /*  64 */ "1510: Recursive structure assign (e.g. foo.x = foo)",
    /*  65 */ "1601: Variable is not an array.",
    /*  66 */ "1602: Structure member name not provided.",
    /*  67 */ "1603: Variable is not a structure.",
    /*  68 */ "1604: Operation not valid on an array.",
    /*  69 */ "1605: Operation not valid on a structure.",
    /*  70 */ "1606: Cannot evaluate Boolean value of a structure.",
    /*  71 */ "1607: Variable \"%s\" is undefined.",
    /*  72 */
    "1608: Function returned no value (void), or variable is undefined.",
    /*  73 */ "1609: Cannot set Array to lower dimension.",
    /*  74 */ "1610: Cannot change variable type if it is an element of array.",
    /*  75 */
    "1611: An element of an array has a different dimension than its first "
    "element.",
    /*  76 */ "1612: Operation not valid with floating-point number.",
    /*  77 */ "1701: Cannot add arrays.",
    /*  78 */ "1702: Cannot divide by zero.",
    /*  79 */
    "1703: Array differences only allowed for offsets into the same array.",
    /*  80 */ "1704: Variable must be an Lvalue.",
    /*  81 */ "1705: Binary Op needs first operand.",
    /*  82 */ "5001: Invalid parameter count %d passed to function \"%s\".",
    /*  83 */ "Must not be an array",
    /*  84 */ "Must be numeric",
    /*  85 */ "Must be LONG",
    /*  86 */ "Must be an array of characters",
    /*  87 */ "Must be an array",
    /*  88 */ "Must be a structure",
    /*  89 */ "5002: Error with parameter%s %sin function \"%s\": %s.",
    /*  90 */ "Must be a whole number",
    /*  91 */ "5100: Array span Maximum index must be 0 or positive.",
    /*  92 */ "5101: Array span Minimum index must be 0 or negative.",
    /*  93 */ "5102: File variable is not valid",
    /*  94 */ "5103: Unknown Format Type Specifier \"%c\" in ?printf string.",
    /*  95 */ "5104: Zero width is invalid.",
    /*  96 */ "5105: \"]\" character not found in scanf format string.",
    /*  97 */ "5106: Unrecognized Type character \"%c\" in ?scanf format.",
    /*  98 */ "5107: Assertion Failed:",
    /*  99 */ "5108: Invalid VA_LIST.",
    /* 100 */ "5109: variable not in va_xxx parameter list",
    /* 101 */ "5110: Invalid fpos_t structure to fsetpos().",
    /* 102 */ "5111: qsort compare function must return an integer.",
    /* 103 */ "5112: qsort element count is bigger than array.",
    /* 104 */ "5113: Unrecognized spawn() mode %d.",
    /* 105 */ "5114: Cannot convert the %d spawn parameter to a string.",
    /* 106 */
    "5115: Parameter to pointer() must be numeric or 1-dimensional numeric "
    "array.",
    /* 107 */ "5116: Data description variable is invalid for data conversion.",
    /* 108 */
    "5117: The BLOb is not big enough to contain data; offset too low or size "
    "too big.",
    /* 109 */ "6100: Error %d loading dll module \"%s\".",
    /* 110 */
    "6101: Invalid type for parameter %d; must be number, unknown, byte array "
    "or blob.",
    /* 111 */ "6102: Calling convention must be CDECL, PASCAL, or STDCALL.",
    /* 112 */ "6103: Error %d getting procedure address.",
    /* 113 */ "6150: Ole could not be initialized.",
    /* 114 */ "6151: Bad flag parameter passed to OleInvoke.",
    /* 115 */ "6152: Must provide the value to be put.",
    /* 116 */ "6153: Cannot pass arrays to OleInvoke.",
    /* 117 */ "6154: Cannot pass undefined variables to OleInvoke.",
    /* 118 */ "6155: Cannot pass structures to OleInvoke.",
    /* 119 */ "6156: That OLE object is no longer valid.",
    /* 120 */ "6001: Not enough timer resources available for Suspend().",
    /* 121 */ "6002: Unable to open environment-variable update file \"%s\"",
    /* 122 */ "6090: Error parsing Environment Variable \"%s\".",
    /* 123 */ "8000: Stack space is too low to continue.",
    /* 124 */
    "\nSYNTAX: %s [/BIND=<Exe>] <Code> | <<VekFileSpec | BatchSpec | -> "
    "arg1 arg2 ...>\nWhere:\n",
    /* 125 */ "   Code          - Text code to be interpreted by %s\n",
    /* 126 */ "   -             - Read the script from standard input\n",
    /* 127 */
    "Examples: %s hello.vek\n"
    "          %s 'printf(\"Hello World!\\n\")'\n"
    "          %s - < hello.vek\n\n"
    "Put code in single quotes, as above, so that the shell passes it "
    "unchanged.\n"
    "--version shows the version. A script may start with a \"#!\" line.\n",
    /* 128 */ "6104: Exception %s in dll procedure \"%s\".",
    /* 129 */
    "6105: Dll procedure \"%s\" removed %d bytes of arguments from the "
    "stack instead of %d; it fits the %s calling convention.",
    /* 130 */
    "The file is no module a 32-bit program can load (a DLL for another type "
    "of machine, such as a 64-bit DLL, or not a DLL at all).",
    /* 131 */ "1613: Cannot give an Array more than 255 dimensions.",
    /* 132 */
    "1007: #define \"%s\" refers back to itself; its substitution never "
    "ends.",
    /* 133 */ "1008: #define substitutions nested deeper than %d.",
    /* 134 */ "5118: Exception %s in %s at address 0x%08X.",
    /* 135 */ "1009: NUL byte (character 0) found in the source line.",
};

}  // namespace

// Returns the stored text itself, with its conversions not yet filled in. The pointer refers to a
// string literal, so it stays valid for the whole run and must be neither freed nor written to.
// Callers in errors.cpp use it as a printf format, so the arguments they pass must match the entry
// in number, order and type. Entry 18, for example, needs a string and then an unsigned number,
// which is what PrintPosition supplies as file and line; with "a.vek" and 7 it becomes: Error
// near: File "a.vek", Line Number 7. Changing a conversion in the table means changing each caller
// of that index too.
const char* MessageText(int index) {
  // The index is signed, so both ends need the check: -1 would otherwise read before the table and
  // kMessageCount just past it. Entry 0 serves as the substitute and must stay free of
  // conversions, because the caller still passes the arguments meant for the message it asked for;
  // printf-style formatting ignores surplus arguments, but a conversion without a matching one is
  // undefined. RaiseError and RaiseErrorIfNone take index 0 to mean no message and never look it
  // up, so through them this text appears only for an index out of range.
  if (index < 0 || index >= kMessageCount) return kMessages[0];
  // Any index from 0 to kMessageCount - 1 arrives here, and the entry is returned without a test
  // for null, so each slot of the table has to be filled.
  return kMessages[index];
}
