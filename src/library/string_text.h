// Byte ranges and texts seen from an array handle's view, and the copies
// into destinations that grow first, shared by the string, utility and
// time functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct Context;
struct Var;

// Elements from the view to the end of the array (0 for a scalar or a
// null array).
int32_t ElementsFromView(Var* var);

// The elements of a byte array from its view. The address is valid until
// the array grows.
struct ByteRange {
  uint8_t* data;
  int32_t size;
};
ByteRange ViewBytes(Var* var);

// The bytes from the view of a string that passes its check without any
// change: a marked one-dimensional byte array that ends with its zero byte,
// seen from inside its buffer, or such a row of a two-dimensional one (as
// GetStructureMembers gives). False for any other; such an argument takes
// the general call.
bool StringBytesAsTheyLie(const Var* var, ByteRange* out);

// The text of a byte array: its bytes from the view up to the first zero
// byte (or the end of the array). Valid until the array grows. For a
// checked string the byte after the text is a zero byte.
std::string_view TextOf(Var* var);

inline uint8_t* MutableBytes(std::string_view text) {
  return reinterpret_cast<uint8_t*>(const_cast<char*>(text.data()));
}

// Writes [count] bytes of [src] (from its view + [srcOffset], which must
// exist) to [dest]'s view + [destOffset]. [dest] grows first and the
// source's address is taken afterwards, so ranges of one array may overlap
// (the copy behaves as memmove). A string destination stays terminated.
void CopyBytes(Var* dest, int32_t destOffset, Var* src, int32_t srcOffset,
               int32_t count);

// [count] (at least 0) bytes of [src]'s view and a zero byte after them
// at [dest]'s view + [destOffset], growing dest once. The bytes are copied
// before the zero byte is written, so a source that lies in dest past the
// place is read as it was.
void CopyTerminated(Var* dest, int32_t destOffset, Var* src, int32_t count);

// [text] and a zero byte after it at [dest]'s view, growing dest once.
// [text] must not lie in dest's storage.
void PutTerminated(Var* dest, std::string_view text);

// Sets [count] bytes from [dest]'s view + [offset] to [value], growing it.
void FillBytes(Var* dest, int32_t offset, uint8_t value, int32_t count);

// A new one-dimensional byte array marked a string holding [text].
Var* NewString(std::string_view text);
void ReturnNewString(Context* vekcontext, std::string_view text);

// A new two-dimensional byte array whose rows 0 .. [count] - 1 hold exactly
// the bytes of [texts] (an empty text gives an empty row).
Var* NewTextRows(const std::string_view* texts, uint32_t count);
