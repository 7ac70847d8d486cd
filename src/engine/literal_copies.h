// Copies of string literals for calls. A literal is passed as a copy of
// its own; when the callee leaves the copy as it was and nobody else holds
// its storage, the copy is kept for the literal's next call rather than
// made again (printf("%d\n", x) in a loop copies its format once).
#pragma once

struct Context;
struct Var;

// A copy of the string [literal] with the literal's bytes, nobody else's:
// one kept from an earlier call, or a new one. Null after an error.
Var* LiteralCopy(Context* context, Var* literal);

// Keeps [copy], made by LiteralCopy for [literal] and back from its call,
// when nothing else refers to its storage (its text is checked when it is
// taken again); false when it was not kept (the caller releases it).
bool KeepLiteralCopy(Var* literal, Var* copy);

// True when [copy], back from a call, still is what LiteralCopy would make
// of [literal], and nothing else refers to its storage: it can serve the
// literal's next call as it is.
bool IsUntouchedCopy(Var* literal, const Var* copy);

// Releases the copies kept, when no evaluation runs any more.
void FlushLiteralCopies();
