// The standard input and output library: its registration, its function
// table and the handlers the table lists.
#pragma once

#include <cstdint>

// Script calls reach these handlers through the function table; the stream handlers take their
// arguments from the context and leave any result there, hence the void returns.
struct Context;
struct LibraryFunction;
struct Var;
struct VekQuickResult;

// Defines EOF and the SEEK_ constants, then adds the library.
void RegisterStdioLibrary(Context* vekcontext);

// Ends with a row of null pointers; getc and putc have their own rows but share the handlers of
// fgetc and fputc.
extern const LibraryFunction kStdioFunctions[];

// The printf and scanf families (formatted_io.cpp).
void Lib_printf(Context* vekcontext);
void Lib_fprintf(Context* vekcontext);
void Lib_sprintf(Context* vekcontext);
bool Quick_sprintf(void* data, Var* const* args, uint32_t argc,
                   VekQuickResult* result);
void Lib_vprintf(Context* vekcontext);
void Lib_vfprintf(Context* vekcontext);
void Lib_vsprintf(Context* vekcontext);
void Lib_scanf(Context* vekcontext);
void Lib_fscanf(Context* vekcontext);
void Lib_sscanf(Context* vekcontext);
void Lib_vscanf(Context* vekcontext);
void Lib_vfscanf(Context* vekcontext);
void Lib_vsscanf(Context* vekcontext);

// Streams and files (stream_functions.cpp).
void Lib_fopen(Context* vekcontext);
void Lib_freopen(Context* vekcontext);
void Lib_fclose(Context* vekcontext);
void Lib_fflush(Context* vekcontext);
void Lib_fgetc(Context* vekcontext);
void Lib_getchar(Context* vekcontext);
void Lib_ungetc(Context* vekcontext);
// The stream is the last argument whatever the count; size 10 takes at most 9 characters.
void Lib_fgets(Context* vekcontext);
void Lib_gets(Context* vekcontext);
void Lib_fputc(Context* vekcontext);
void Lib_putchar(Context* vekcontext);
void Lib_fputs(Context* vekcontext);
void Lib_puts(Context* vekcontext);
// A byte count returns the bytes read, even if fewer; other descriptions return 1, or 0 with the
// destination untouched when the record is short.
void Lib_fread(Context* vekcontext);
void Lib_fwrite(Context* vekcontext);
void Lib_fseek(Context* vekcontext);
void Lib_ftell(Context* vekcontext);
// Position 258 is stored as bytes 2, 1, 0, 0.
void Lib_fgetpos(Context* vekcontext);
void Lib_fsetpos(Context* vekcontext);
void Lib_rewind(Context* vekcontext);
void Lib_clearerr(Context* vekcontext);
void Lib_feof(Context* vekcontext);
void Lib_ferror(Context* vekcontext);
// Copies errno first, before argument handling can change it.
void Lib_perror(Context* vekcontext);
void Lib_remove(Context* vekcontext);
void Lib_rename(Context* vekcontext);
void Lib_tmpnam(Context* vekcontext);
void Lib_tmpfile(Context* vekcontext);
