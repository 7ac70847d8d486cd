// Data descriptions: how many bytes a field has and how values convert to
// and from them. Used by the BLOb functions, peek and poke, and the
// stream functions that read and write binary records.
#pragma once

#include <cstdint>

struct Context;
struct Var;

// ORDER DESCRIPTION: the numeric descriptions (the core's constants).
enum DescriptionCode : int32_t {
  kUWord8 = -1,
  kSWord8 = -2,
  kUWord16 = -3,
  kSWord16 = -4,
  kUWord24 = -5,
  kSWord24 = -6,
  kUWord32 = -7,
  kSWord32 = -8,
  kFloat32 = -9,
  kFloat64 = -10,
  kFloat80 = -11,
};

// The size in bytes of [description]; false after reporting 5116.
bool DescriptionSize(Context* context, Var* description, uint32_t* size);

// Converts [value] into the [size] bytes at [bytes] ([size] is
// DescriptionSize of [description]). False after an error (5002, 5116).
bool PutField(Context* context, void* bytes, uint32_t size, Var* description,
              Var* value, bool bigEndian);

// Converts the bytes at [bytes] into [destination] (an existing numeric
// destination keeps its type). False after an error.
bool GetField(Context* context, Var* destination, const void* bytes,
              Var* description, bool bigEndian);

// The truth value of the script's _BigEndianMode (false when there is
// none); false after an error reading it.
bool BigEndianMode(Context* context, bool* bigEndian);
