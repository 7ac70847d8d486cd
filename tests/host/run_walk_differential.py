#!/usr/bin/env python3
"""Prepared code against walked code: random programs (fixed seeds) run by
the host program twice, once as usual and once with TAVRO_WALK=1, which
walks the tokens for every evaluation. Output, messages and exit code must
agree. The programs run each expression and statement several times (so
the prepared forms are used, not only made) and mix the value kinds,
operators, by-reference calls, loops with break and continue, gotos and
errors; the dictionary programs hold library calls the prepared code makes
through their quick routines and the walker through the general ones.

Usage: run_walk_differential.py [--exe PATH] [--count N]"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

BINARY = ["+", "-", "*", "/", "%", "<", "<=", ">", ">=", "==", "!=", "&", "|", "^", "<<", ">>",
          "&&", "||"]
ASSIGN = ["=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="]
TARGETS = ["a", "b", "c", "g", "arr[2]", "st.y", "ps[2].v"]


def leaf(r):
    c = r.random()
    if c < 0.3:
        return r.choice(["a", "b", "c", "f", "g", "bb", "s"])
    if c < 0.45:
        return r.choice(["arr[1]", "arr[k]", "arr[2]", "st.x", "st.y", "ps[1].v", "m[1][2]", "s[1]"])
    if c < 0.6:
        return str(r.randint(-5, 40))
    if c < 0.7:
        return r.choice(["1.5", "0.25", "-2.0", "3.0"])
    if c < 0.75:
        return r.choice(["'a'", '"xy"'])
    if c < 0.8:
        return r.choice(["twice(a)", "minus(b, 3)", "seven()", "bump(c)", "strlen(s)"])
    return r.choice(["a", "b", "k"])


def expression(r, depth):
    if depth <= 0 or r.random() < 0.25:
        return leaf(r)
    c = r.random()
    if c < 0.5:
        return "(%s %s %s)" % (expression(r, depth - 1), r.choice(BINARY), expression(r, depth - 1))
    if c < 0.6:
        return "%s(%s)" % (r.choice(["-", "!", "~", "+"]), expression(r, depth - 1))
    if c < 0.67:
        return r.choice(["a", "b", "c", "arr[1]", "st.x"]) + r.choice(["++", "--"])
    if c < 0.72:
        return r.choice(["++", "--"]) + r.choice(["a", "b", "c"])
    if c < 0.85:
        return "(%s %s %s)" % (r.choice(TARGETS), r.choice(ASSIGN), expression(r, depth - 1))
    if c < 0.92:
        return "minus(%s, %s)" % (expression(r, depth - 1), expression(r, depth - 1))
    # A conditional without brackets: its second branch takes the rest.
    form = "(%s ? %s : %s)" if r.random() < 0.5 else "%s ? %s : %s"
    return form % (expression(r, depth - 1), expression(r, depth - 1), expression(r, depth - 1))


def expression_program(seed):
    r = random.Random(seed)
    lines = [
        "twice(x) { return x * 2 + 1; }",
        "minus(x, y) { if (y == 0) return x; return x - y; }",
        "seven() { return 7; }",
        "bump(v) { v++; return v; }",
        "main()",
        "{",
        "   for ( it = 0; it < 3; it++ ) {",
        "      a = 3; b = 5; c = -2; f = 2.5; g = 1; k = 1; bb = 'z'; s = \"text\";",
        "      arr[0] = 1; arr[1] = 4; arr[2] = 9; st.x = 6; st.y = 7;",
        "      ps[1].v = 2; ps[2].v = 3; m[1][2] = 8;",
    ]
    for i in range(6):
        lines.append("      x%d = %s;" % (i, expression(r, 4)))
        lines.append('      printf("%%d:%%d %%g\\n", it, %d, x%d + 0.0);' % (i, i))
    lines += ["   }", "}"]
    return "\n".join(lines) + "\n"


def statement(r, depth, in_loop):
    c = r.random()
    if depth <= 0 or c < 0.3:
        if in_loop and r.random() < 0.3:
            return r.choice(["break;", "continue;"])
        if r.random() < 0.1:
            return r.choice(["return a + b;", "return a++, b + n;", "return n;",
                             "return total / (a - 1);", "return c < b;"])
        return r.choice(["a = a + 1;", "b += a;", "c = c * 2 - b;", "n++;", "arr[n % 3] += 1;",
                         "st.x -= 1;", ";", "total += n;", "total += twice(n) % 5;",
                         # calls whose values are dropped
                         "bump(n);", "twice(a);", "pick(st);", "none(b);", 'strcat(w, "ab");',
                         "strcpy(w, w);", "total += n % 2 ? n : a;", "a++, total += a;",
                         "total += n % 2 ? a++, b : c;",
                         "c = a > b ? c + 1 : n > 2 ? b : 7;"])
    if c < 0.5:
        text = "if ( %s ) %s" % (r.choice(["a > b", "n % 2", "!c", "arr[1] < 6", "st.x == 3",
                                           "(a & 1)", "a > 1 && b < 4", "n ? a < b : c",
                                           "st.x < 0 || arr[n % 3] > 4",
                                           "(a > 1 || c) && n % 2",
                                           "!(b < 2 || st.x) && twice(n) > 3",
                                           "arr[1] && w || a < 1.5",
                                           "c * 0.5 > 1.0 || n == 2"]),
                                 statement(r, depth - 1, in_loop))
        if r.random() < 0.4:
            text += " else " + statement(r, depth - 1, in_loop)
        return text
    if c < 0.65:
        if r.random() < 0.3:
            # commas in the first and last parts
            return "for ( q%d = 0, z = 1; q%d < %d; q%d++, z += 2 ) { total += z; %s }" % (
                depth, depth, r.randint(0, 4), depth, statement(r, depth - 1, True))
        return "for ( q%d = 0; q%d < %d; q%d++ ) %s" % (depth, depth, r.randint(0, 4), depth,
                                                       statement(r, depth - 1, True))
    if c < 0.7 and r.random() < 0.5:
        # a switch: cases that fall through or break, a default anywhere
        # or none, case values that are expressions
        parts = []
        if r.random() < 0.5:
            # int literals only, now and then one twice (the first counts)
            values = [r.choice(["0", "1", "2", "3", "'x'"]) for _ in range(r.randint(1, 4))]
        else:
            values = r.sample(["0", "1", "2", "a - 1", "b % 4", "'x'", "1.0", "0.5"],
                              r.randint(1, 3))
        for value in values:
            parts.append("case %s: %s%s" % (value, statement(r, depth - 1, in_loop),
                                           r.choice([" break;", ""])))
        if r.random() < 0.6:
            parts.insert(r.randint(0, len(parts)),
                         "default: %s" % statement(r, depth - 1, in_loop))
        # int, float and string values, and a value a case compares as a Var
        return "switch ( %s ) { %s }" % (r.choice(["n % 3", "a", "c + n", "arr[1] - 3",
                                                   "n * 0.5", "w", "st.x"]),
                                         " ".join(parts))
    if c < 0.75:
        if r.random() < 0.5:
            return "while ( n < %d ) { n++; %s }" % (r.randint(0, 8), statement(r, depth - 1, True))
        # do ... while, with or without its ";"
        return "do { n++; %s } while ( n < %d )%s" % (statement(r, depth - 1, True),
                                                     r.randint(0, 8), r.choice([";", ""]))
    return "{ " + " ".join(statement(r, depth - 1, in_loop) for _ in range(r.randint(1, 3))) + " }"


def statement_program(seed):
    r = random.Random(seed)
    body = "\n   ".join(statement(r, 3, False) for _ in range(5))
    return """twice(x) { return x * 2 + 1; }
bump(v) { v++; return v; }
pick(s) { s.x++; return s; }
none(x) { x; }
work(a, b)
{
   c = 1;
   n = 0;
   total = 0;
   arr[0] = 1; arr[1] = 5; arr[2] = 2;
   st.x = 4;
   w = "";
   %s
   return total * 1000 + a * 100 + b * 10 + c + n + arr[0] + st.x + strlen(w);
}
main()
{
   for ( i = 0; i < 4; i++ )
      printf("%%d\\n", work(i, 3 - i));
}
""" % body


def goto_statement(r, depth, labels):
    """A statement that may jump to one of [labels] from inside loops, ifs,
    switches and blocks."""
    c = r.random()
    jump = "goto %s;" % r.choice(labels)
    if depth <= 0 or c < 0.35:
        return r.choice([jump, "goto %s;" % r.choice(labels).swapcase(), "n++;", "total += n;", "total = total * 3 % 1000;"])
    if c < 0.55:
        return "if ( %s ) %s else %s" % (r.choice(["n % 2", "a > n", "total & 4"]),
                                         goto_statement(r, depth - 1, labels),
                                         goto_statement(r, depth - 1, labels))
    if c < 0.7:
        return "for ( q%d = 0; q%d < 3; q%d++ ) { total += q%d; %s }" % (
            depth, depth, depth, depth, goto_statement(r, depth - 1, labels))
    if c < 0.8:
        return "switch ( n %% 3 ) { case 0: %s break; case 1: %s default: total++; }" % (
            goto_statement(r, depth - 1, labels), goto_statement(r, depth - 1, labels))
    if c < 0.9:
        # its own counter: the loop ends within four rounds
        return "do { n++; d%d++; %s } while ( d%d %% 4 );" % (
            depth, goto_statement(r, depth - 1, labels), depth)
    return "{ %s %s }" % (goto_statement(r, depth - 1, labels), goto_statement(r, depth - 1, labels))


def goto_program(seed):
    """Labels among a body's statements and gotos to them from anywhere; a
    step count bounds the loops they make. Now and then a label is missing,
    doubled (the first one counts) or nested, which leaves the body to the
    walker."""
    r = random.Random(seed)
    labels = ["L%d" % i for i in range(4)] + ["out"]
    targets = labels + (["nowhere"] if r.random() < 0.15 else [])
    parts = []
    for label in labels[:-1]:
        parts.append("%s:\n   steps++;\n   if ( steps > 25 ) goto out;" % label)
        for _ in range(r.randint(1, 3)):
            parts.append(goto_statement(r, 2, targets))
    if r.random() < 0.2:
        parts.insert(r.randint(0, len(parts)), "l1:\n   total += 100;")
    if r.random() < 0.1:
        parts.insert(r.randint(0, len(parts)), "{ nested: total += 1000; }")
    body = "\n   ".join(parts)
    return """work(a, b)
{
   n = 0;
   total = 0;
   steps = 0;
   d1 = d2 = 0;
   %s
out:
   return total * 1000 + a * 100 + b * 10 + n + steps;
}
main()
{
   for ( i = 0; i < 3; i++ )
      printf("%%d\\n", work(i, 3 - i));
}
""" % body


STORE_TARGETS = ["arr[k]", "arr[-k]", "arr[k * 2 - 5]", "v[k - 3]", "m[k][j]", "m[j][-k]",
                 "s[k]", "s[k + 3]", "fl[j]", "un[k]", "rows[k][j]", "ps[k].x", "ps[j].y",
                 "ps[k - 2].f", "ps[k].X", "st.x"]
STORE_VALUES = ["k", "j", "k * 3 - j", "2.5", "-1", "300", "'q'", "arr[j]", "m[j][k]", "s[j]",
                "fl[k] * 2", "ps[j].x + 1", "ps[k].x", "ps[k - 2].f", "k > j", "twice(k)",
                "ps[j].x < k", "ps[k].X >= 1", "ps[j].y * ps[k].x", "k - ps[j].f",
                # members of the target's own element and of another, of
                # every type, beside a literal or a variable
                "ps[k].x + ps[k].f", "ps[k].y - ps[k].x", "ps[j].y * ps[j].f", "ps[k].X + k",
                "2.5 - ps[k].y", "ps[k].x / ps[k].y", "ps[k].t + 1", "ps[k].x % 3",
                "ps[k].f < ps[k].x"]


def store_program(seed):
    """Stores into elements, rows' elements and members of every kind of
    array, with and without the statement's value in use, in loops so
    that each store runs prepared; what they left is printed after."""
    r = random.Random(seed)
    stores = []
    # Each target is given a value first (its type with it), so that an
    # op= finds one.
    for target in r.sample(STORE_TARGETS, len(STORE_TARGETS)):
        stores.append("%s = %s;" % (target, r.choice(["0", "1", "0.5"])))
    for _ in range(6):
        target, value = r.choice(STORE_TARGETS), r.choice(STORE_VALUES)
        op = r.choice(["=", "=", "=", "+=", "-=", "*="])
        c = r.random()
        if c < 0.6:
            stores.append("%s %s %s;" % (target, op, value))
        elif c < 0.8:
            stores.append("total += (%s %s %s);" % (target, op, value))
        else:
            stores.append("%s = %s %s %s;" % (r.choice(STORE_TARGETS), target, op, value))
    return """twice(x) { return x * 2 + 1; }
main()
{
   total = 0;
   arr[0] = 1; arr[1] = 4; v = arr + 2; m[1][2] = 8; s = "text"; fl[0] = 0.5;
   rows[0] = "ab"; ps[1].x = 2; ps[2].x = 3.5; ps[0].f = 1.25; st.x = 1;
   ps[1].t = 4; ps[2].t = "ab"; ps[3].t = 0.5;
   for ( k = 0; k < 4; k++ )
      for ( j = 2; j >= 0; j-- ) {
         %s
      }
   hi = GetArraySpan(arr, lo);
   printf("%%d %%d %%d %%g %%g %%g\\n", total, lo, hi, arr[0] + 0.0, arr[-2] + 0.0, arr[3] + 0.0);
   hi = GetArraySpan(m[1], lo);
   printf("%%d %%d %%g %%g\\n", lo, hi, m[1][2] + 0.0, m[3][0] + 0.0);
   printf("%%s %%d %%d %%g %%d\\n", s, strlen(s), GetArraySpan(s), fl[2] + 0.0, GetArraySpan(un));
   printf("%%s %%g %%d\\n", rows[0], rows[3][1] + 0.0, GetArraySpan(rows));
   for ( k = 0; k <= GetArraySpan(ps); k++ ) {
      names = GetStructureMembers(ps[k], 1);
      for ( j = 0; j < GetArraySpan(names); j++ )
         printf("%%d %%s %%g\\n", k, names[j], StructureMember(ps[k], names[j]) + 0.0);
   }
   printf("%%g\\n", st.x + 0.0);
}
""" % "\n         ".join(stores)


INT_LEAVES = ["p", "q", "r", "u", "w", "G", "LIMIT", "3", "-7", "2147483647", "'c'"]
FLOAT_LEAVES = INT_LEAVES + ["1.5", "0.25", "-2.0"]
# Operators that take floats; the rest raise on one.
FLOAT_OPERATORS = ["+", "-", "*", "/", "<", "<=", ">", ">=", "==", "!=", "&&", "||"]


def number_expression(r, depth, floats, leaves=None):
    """An expression whose leaves are parameters, locals, a global, a
    constant and literals (or those of [leaves]), of the operators told on
    numbers in one pass, ?: among them: with [floats], float leaves and the
    operators that take them."""
    if leaves is None:
        leaves = FLOAT_LEAVES if floats else INT_LEAVES
    if depth <= 0 or r.random() < 0.2:
        return r.choice(leaves)
    c = r.random()
    if c < 0.15:
        return "%s(%s)" % (r.choice(["-", "!", "+"]),
                           number_expression(r, depth - 1, floats, leaves))
    if c < 0.27:
        return "(%s ? %s : %s)" % tuple(number_expression(r, depth - 1, floats, leaves)
                                        for _ in range(3))
    op = r.choice(FLOAT_OPERATORS if floats else BINARY[:-2] + FLOAT_OPERATORS[-2:])
    return "(%s %s %s)" % (number_expression(r, depth - 1, floats, leaves), op,
                           number_expression(r, depth - 1, floats, leaves))


# The leaves a function of three parameters can read without making one.
PARAMETER_LEAVES = ["p", "q", "r", "G", "LIMIT", "3", "-7", "0", "'c'"]


def choice_return(r, floats):
    """A return of ?: over numbers, its branches unbracketed as a user
    writes them (the second takes the rest)."""
    leaves = PARAMETER_LEAVES + (["1.5", "-2.0"] if floats else [])
    return "return %s ? %s : %s;" % tuple(number_expression(r, r.randint(0, 1), floats, leaves)
                                         for _ in range(3))


def number_program(seed):
    """Expressions on numbers and their assignments to locals, in a function
    called in turn with int, float and char arguments and, last, with a
    zero, a string and arguments left out, so that the prepared forms meet
    every kind of operand; the locals change type between rounds. Half the
    programs keep to ints and every operator, half mix in floats."""
    r = random.Random(seed)
    floats = seed % 2 == 0
    values = ["1", "-3", "'a'"] + (["2.5", "0.5"] if floats else [])
    lines = ["#define LIMIT 5", "G = 4;",
             "choose(p, q, r) { %s }" % choice_return(r, floats),
             "chooseMore(p, q, r) { if ( p == q ) return p; %s }" % choice_return(r, floats),
             "work(p, q, r)", "{",
             "   for ( it = 0; it < 3; it++ ) {",
             "      u = %s; w = %s;" % (r.choice(values), r.choice(values)),
             "      if ( it == 1 ) { u = %s; w = w + 1; }" % r.choice(values + ["u * 2"])]
    for i in range(5):
        target = r.choice(["u", "w", "y%d" % i])
        ops = ["=", "=", "+=", "-=", "*="] + ([] if floats else ["%=", "&=", "<<="])
        op = "=" if target[0] == "y" else r.choice(ops)
        lines.append("      %s %s %s;" % (target, op, number_expression(r, 3, floats)))
        lines.append('      printf("%%d %%g %%g\\n", %d, %s + 0.0, %s + 0.0);' % (
            i, target, number_expression(r, 2, floats)))
    lines.append('      printf("c %%g %%g\\n", choose(p, q, r) + 0.0, chooseMore(u, w, %s) + 0.0);'
                 % r.choice(["p", "q", "r", "u"]))
    lines += ["   }", "   return u;", "}", "main()", "{"]
    calls = ["work(2, 3, 5)", "work('x', 7, 1)", "work(2147483647, 1, -1)", "work(-4, 9, 2)"]
    if floats:
        calls += ["work(1.5, -2, 0.25)", "work(0.5, 2.0, 3)"]
    # Calls that raise in most programs come last.
    failing = ["work(0, 0, 0)", "work(4, 2)", 'work(1, "ab", 2)', "work()"]
    for call in r.sample(calls, len(calls)) + r.sample(failing, len(failing)):
        lines.append('   printf("= %%g\\n", %s + 0.0);' % call)
    lines.append("}")
    return "\n".join(lines) + "\n"


ELEMENT_LEAVES = ["arr[i]", "arr[i + 1]", "arr[i - 1]", "arr[k]", "arr[i * 2]", "fl[i]",
                  "m[i][j]", "m[i - 1][j + 1]", "m[j][i]", "m[i][j] * m[i - 1][j - 1]",
                  "s[i]", "v[i]", "a[i]", "G[i]", "G[i + j]", "rows[i][j]",
                  "ps[i].x", "ps[i + 1].y", "ps[i].f", "ps[j - i].x", "qs[i].x", "arr[f]",
                  "fl[j] + ps[i].f", "i", "j", "3", "1.5", "f"]
# Reads that raise: a row as a number, a member not there, an index that
# is no number, a division by zero.
RAISING_LEAVES = ["rows[i]", "ps[i].z", "qs[i].y", "arr[s]", "ps[i].x / (i - 2)", "arr[i] % (j - 1)",
                  "(ps[i].z || ps[i].x)", "(qs[i].x + qs[i].y)"]
RAISING_STORES = ["qs[i].x = qs[i].x + qs[i].y;", "ps[i].x = ps[i].x / ps[i].y;",
                  "ps[i].x += ps[i].z;"]
ELEMENT_OPERATORS = ["+", "-", "*", "<", "<=", ">", ">=", "==", "!=", "&&", "||"]
# Members of one element read more than once, some of them in a right side
# of && or || that may be skipped.
MEMBER_TESTS = ["ps[i].x < 0 || ps[i].x > 4", "ps[i].f < -1 || ps[i].f > 1.5",
                "ps[i].x > 1 && ps[i].y < 3", "(i > 1 || ps[i].x) + ps[i].x",
                "(ps[i].y && ps[i].x > 2) || ps[i].f", "ps[j].x + ps[i].x * ps[j].y",
                "ps[i].x - ps[i + 1].x + ps[i].y", "ps[1].x < ps[1].y || ps[1].f",
                "(ps[i].x || ps[j].x) < ps[i].y", "ps[i].x + (j > 1 || ps[j].y) * ps[j].y",
                "ps[i].x < ps[j].x || ps[j].y > 2", "ps[j].x > 1 && ps[i].y < ps[j].f",
                "ps[i].y || ps[j].y", "i >= 0 && ps[i].f", "qs[i].x != j || ps[i].x"]
# Stores into a member of an element whose right side reads members of the
# same element or of another.
MEMBER_STORES = ["ps[i].x += ps[i].y;", "ps[i].y = ps[i].y - ps[j].x;", "ps[i].f = ps[i].f * ps[i].x;",
                 "ps[i].x = ps[i].f - i;", "ps[j].f += 0.5;", "ps[i].y = ps[i].x % 4;",
                 "ps[i].x = ps[i].f * 0.5 + ps[i].x;"]


def element_expression(r, depth, raising):
    """An expression on numbers whose leaves are elements, rows' elements
    and elements' members of every kind of array, at indexes that are
    locals or computed, below, inside and past each array's ends."""
    if depth <= 0 or r.random() < 0.25:
        if raising and r.random() < 0.05:
            return r.choice(RAISING_LEAVES)
        if r.random() < 0.1:
            return "(%s)" % r.choice(MEMBER_TESTS)
        if r.random() < 0.1:
            return "arr[%s %s %s]" % (r.choice(["i", "j", "k"]), r.choice(["+", "-", "*"]),
                                      r.choice(["1", "2", "j", "arr[1]"]))
        return r.choice(ELEMENT_LEAVES)
    if r.random() < 0.1:
        return "%s(%s)" % (r.choice(["-", "!", "+"]), element_expression(r, depth - 1, raising))
    return "(%s %s %s)" % (element_expression(r, depth - 1, raising), r.choice(ELEMENT_OPERATORS),
                           element_expression(r, depth - 1, raising))


def element_program(seed):
    """Expressions on numbers over elements and members read in place, run
    with indexes from below each array's start to past its end: a read
    that grows an array or makes a member, a view, a string, a float, a
    missing member or an index that is no int must leave everything as the
    walker leaves it. The arrays' spans and members are printed after."""
    r = random.Random(seed)
    raising = seed % 5 == 0
    lines = ["G[0] = 1; G[1] = 2; G[2] = 3;", "twice(x) { return x * 2 + 1; }",
             "bump(x) { x++; return x; }", "work(a)", "{",
             "   arr[0] = 1; arr[1] = 4; arr[2] = 9; v = arr + 1; fl[0] = 0.5; fl[1] = 2.25;",
             '   m[0][0] = 1; m[1][1] = 5; m[1][2] = 8; m[2][0] = 3; s = "text";',
             '   rows[0] = "ab"; rows[1][1] = 7; f = 1.5; k = 1; total = 0;',
             # members in two orders, so that a member is not always where
             # it was found last
             "   for ( e = -4; e < 5; e++ ) {",
             "      if ( e & 1 ) { ps[e].y = e; ps[e].x = e * 2; ps[e].f = e - 0.25; }",
             "      else { ps[e].x = e; ps[e].f = 0.5 * e; ps[e].y = 3; }",
             "      if ( e == 2 ) ps[e].f = 'c';",
             "      if ( e == 1 ) ps[e].f = 2.5;",
             "      qs[e].x = e;",
             "   }",
             "   qs[0].y = 1;",
             "   for ( it = 0; it < 2; it++ )",
             "      for ( i = -1; i < 4; i++ )",
             "         for ( j = %d; j < 3; j++ ) {" % r.choice([-1, 0, 1])]
    for n in range(4):
        e = element_expression(r, 3, raising)
        c = r.random()
        if c < 0.4:
            lines.append("            x%d = %s;" % (n, e))
        elif c < 0.55:
            lines.append("            total += %s;" % e)
        elif c < 0.7:
            lines.append("            if ( %s ) total++;" % e)
        elif c < 0.8:
            lines.append("            total += twice(%s);" % e)
        elif c < 0.85:
            lines.append("            if ( %s ) total--;" % r.choice(ELEMENT_LEAVES[:-5]))
        elif c < 0.9:
            lines.append("            if ( %s ) total -= 3;" % r.choice(MEMBER_TESTS))
        else:
            lines.append("            total += bump(%s);" % r.choice(ELEMENT_LEAVES[:-5]))
        lines.append('            printf("%d %%d %%d %%g\\n", i, j, total + 0.0);' % n
                     if c >= 0.4 else
                     '            printf("%d %%d %%d %%g\\n", i, j, x%d + 0.0);' % (n, n))
    # conditions that read members of one or two elements more than once
    for n in range(2):
        lines.append("            if ( %s ) total -= %d;" % (r.choice(MEMBER_TESTS), n + 3))
    lines.append('            printf("c %d %d %g\\n", i, j, total + 0.0);')
    if r.random() < 0.5:
        lines.append("            " + r.choice(MEMBER_STORES + (RAISING_STORES if raising else [])))
        lines.append('            printf("s %d %g %g\\n", i, ps[i].x + 0.0, ps[i].f + 0.0);')
    lines += ["         }",
              "   hi = GetArraySpan(arr, lo);",
              '   printf("%d %d %g %g %g\\n", lo, hi, arr[0] + 0.0, arr[1] + 0.0, fl[2] + 0.0);',
              "   hi = GetArraySpan(m, lo);",
              '   printf("%d %d %d %d\\n", lo, hi, GetArraySpan(m[1]), GetArraySpan(m[2]));',
              '   printf("%s %d %d %d\\n", s, GetArraySpan(s), GetArraySpan(rows), '
              "GetArraySpan(a));",
              "   for ( k = 0; k <= GetArraySpan(ps); k++ ) {",
              "      names = GetStructureMembers(ps[k], 1);",
              "      for ( j = 0; j < GetArraySpan(names); j++ )",
              '         printf("%d %s %g\\n", k, names[j], StructureMember(ps[k], names[j]) + 0.0);',
              "   }",
              '   printf("%d %d\\n", GetArraySpan(qs), GetArraySpan(G));',
              "   return total;", "}", "main()", "{",
              "   b[0] = 7; b[1] = 1.5;",
              '   printf("= %g\\n", work(b) + 0.0);', "}"]
    return "\n".join(lines) + "\n"


def dictionary_program(seed):
    """A structure as a dictionary of the words of random lines: words of
    every length in any letter case, split by strtok (the delimiters
    changed in place now and then), counted by defined(), ++, += and =,
    small and indexed member lists, then looked up again through the rows
    GetStructureMembers gives, some of them changed first."""
    r = random.Random(seed)
    words = ["".join(r.choice("aAbBcCxyZ_9") for _ in range(r.randint(1, 20))) for _ in range(30)]
    count = r.choice([5, 12, 60])
    lines = ["main()", "{", '   d = " ,";']
    for n in range(count):
        line = "".join(r.choice(words) + r.choice([" ", ",", "  ", ", "]) for _ in range(r.randint(1, 6)))
        lines.append('   line = "%s";' % line)
        if r.random() < 0.2:
            lines.append("   d[0] = '%s';" % r.choice([" ", ",", ";"]))
        form = r.choice(["defined", "plus", "assign"])
        lines.append("   for ( w = strtok(line, d); w; w = strtok(0, d) ) {")
        if form == "defined":
            lines += ["      if ( defined(StructureMember(t, w)) ) StructureMember(t, w)++;",
                      "      else StructureMember(t, w) = 1;"]
        elif form == "plus":
            lines += ["      if ( defined(StructureMember(t, w)) ) StructureMember(t, w) += %d;"
                      % r.randint(1, 3),
                      "      else StructureMember(t, w) = -1;"]
        else:
            lines.append("      StructureMember(t, w) = strlen(w);")
        lines.append("   }")
    lines += ["   names = GetStructureMembers(t, 1);",
              "   n = GetArraySpan(names);",
              "   for ( i = 0; i < n; i++ ) {",
              "      if ( i %% %d == 1 ) strcat(names[i], \"x\");" % r.randint(2, 5),
              "      if ( i %% %d == 2 ) names[i][1] = 0;" % r.randint(3, 7),
              '      printf("%s %d\\n", names[i], defined(StructureMember(t, names[i])) ?'
              " StructureMember(t, names[i]) : -1);",
              "   }",
              '   printf("%d %d\\n", n, GetArraySpan(GetStructureMembers(t, 1)));', "}"]
    return "\n".join(lines) + "\n"


NUMBER_ARGUMENTS = ["1", "-4", "2.5", "'c'", "a", "b", "f", "arr[1]", "arr[i]", "st.x", "a + 1",
                    "b * 0.5", "inc(a)", "i"]
ARRAY_ARGUMENTS = ['"lit"', '"lit"', "s", "arr", "s + 1"]
# Each callee with its parameter count and the arguments it takes; now and
# then it is given any argument, which may raise inside it.
CALLEES = [("inc", 1, NUMBER_ARGUMENTS), ("half", 1, NUMBER_ARGUMENTS),
           ("same", 1, NUMBER_ARGUMENTS + ARRAY_ARGUMENTS), ("poke", 1, ARRAY_ARGUMENTS),
           ("grow", 1, ARRAY_ARGUMENTS[2:]), ("bump", 1, NUMBER_ARGUMENTS),
           ("none", 1, NUMBER_ARGUMENTS + ARRAY_ARGUMENTS), ("many", 4, NUMBER_ARGUMENTS),
           ("pair", 2, NUMBER_ARGUMENTS), ("opt", 2, NUMBER_ARGUMENTS),
           ("sum", 1, NUMBER_ARGUMENTS), ("depth", 1, ["3", "i", "a", "20"]),
           ("risky", 1, NUMBER_ARGUMENTS), ("seven", 0, [])]


def call_expression(r, depth):
    """A call of a script function with arguments of every kind, now and
    then one too few or too many."""
    name, count, pool = r.choice(CALLEES)
    if r.random() < 0.1:
        count = max(0, count + r.choice([-1, 1, 2]))
    arguments = []
    for _ in range(count):
        if depth > 0 and r.random() < 0.15:
            arguments.append(call_expression(r, depth - 1))
        elif r.random() < 0.05 or not pool:
            arguments.append(r.choice(NUMBER_ARGUMENTS + ARRAY_ARGUMENTS))
        else:
            arguments.append(r.choice(pool))
    return "%s(%s)" % (name, ", ".join(arguments))


def call_program(seed):
    """Script calls as the call protocol meets them: ints, floats, chars,
    string literals (whose copies a call site keeps), variables passed by
    reference and changed, arrays grown by the callee, values returned as
    numbers, strings, arrays or nothing, arguments missing or beyond the
    parameters (read with va_arg, more than a call names itself too),
    recursion and errors inside a callee. Each call runs in a loop, so
    its prepared form is used."""
    r = random.Random(seed)
    lines = ["inc(n) { return n + 1; }",
             "half(x) { return x * 0.5; }",
             "same(v) { return v; }",
             "poke(t) { t[0] = 'Z'; return t; }",
             "grow(g) { g[6] = 1; return GetArraySpan(g); }",
             "bump(v) { v++; return v; }",
             "none(x) { x = 3; }",
             "many(p, q, u, w) { return p * 1000 + q * 100 + u * 10 + w; }",
             "pair(p, q) { p = q; return p; }",
             "opt(p, q) { if ( p > 2 ) return q; return p; }",
             "sum(p) { n = va_start(ap, p); t = 0; for ( k = 0; k < n; k++ ) t += va_arg(ap); "
             "return t; }",
             "depth(n) { if ( n <= 0 ) return 0; return depth(n - 1) + 1; }",
             "risky(n) { return 12 / (n - 3); }",
             "seven() { return 7; }",
             'show(v) { if ( !defined(v) ) return "none"; if ( DataType(v) == 2 ) return v; '
             'if ( DataDimension(v) ) return "array"; sprintf(o, "%g", v + 0.0); return o; }',
             "main()",
             "{",
             # the loop's own counter: a callee may change i
             "   for ( it = 0; it < 3; it++ ) {",
             '      i = it; a = 2; b = 5; f = 1.5; s = "text"; arr[0] = 1; arr[1] = 4; '
             "st.x = 6;"]
    for n in range(6):
        c = r.random()
        call = call_expression(r, 2)
        if c < 0.5:
            lines.append("      x%d = %s;" % (n, call))
            lines.append('      printf("%d %%d %%s\\n", i, show(x%d));' % (n, n))
        elif c < 0.7:
            lines.append("      %s;" % call)
        elif c < 0.85:
            lines.append("      if ( %s ) a++;" % call)
        else:
            lines.append("      b = %s + %s;" % (call, call_expression(r, 1)))
        lines.append('      printf("%d %%s %%s %%s %%s %%s %%d %%s\\n", show(a), show(b), '
                     "show(f), show(s), show(arr[1]), GetArraySpan(arr), show(st.x));" % n)
    if r.random() < 0.3:
        many = ", ".join(str(k) for k in range(r.randint(31, 35)))
        lines.append('      printf("%%d\\n", sum(%s));' % many)
    if r.random() < 0.2:
        lines.append('      printf("%d\\n", depth(300));')
    lines += ["   }", "}"]
    return "\n".join(lines) + "\n"


STRING_DESTINATIONS = ["d", "u", "s", "p", "w[1]"]
STRING_SOURCES = ["s", "t", "d", "u", "p", "w[0]", '"lit"', '""']
STRING_NUMBERS = ["k", "97 + k % 26", "2.5", "'q'", "-3", "300", "k * 7", "k - 1.75"]


def string_call(r):
    d, a, b = (r.choice(STRING_DESTINATIONS), r.choice(STRING_SOURCES),
               r.choice(STRING_SOURCES))
    n = r.choice(STRING_NUMBERS)
    return r.choice([
        'sprintf(%s, "%%c", %s);' % (d, n), 'sprintf(%s, "%%d,", %s);' % (d, n),
        'sprintf(%s, "[%%i]", %s);' % (d, n), 'sprintf(%s, "%%s.", %s);' % (d, a),
        'total += sprintf(%s, "%%%%%%x", %s);' % (d, n), "strcat(%s, %s);" % (d, a),
        "strcat(%s, %s, %s);" % (d, a, b), "strcpy(%s, %s);" % (d, a),
        "strncpy(%s, %s, %s);" % (d, a, n), "total += strlen(%s);" % a,
        "total += strcmp(%s, %s) < 0;" % (a, b), "total += strncmp(%s, %s, %s);" % (a, b, n),
        "total += stricmp(%s, %s);" % (a, b), "%s[0] = 0;" % d, "%s[k %% 5] = %s;" % (d, n),
        "total += strlen(strcat(%s, %s));" % (d, a)])


def string_program(seed):
    """The string functions in a loop, so that one call site meets numbers
    of each kind, literals, views, texts that end early and destinations
    that already hold the bytes or must grow, and sources that are the
    destination or lie in it; the texts are printed after each round."""
    r = random.Random(seed)
    calls = "\n      ".join(string_call(r) for _ in range(6))
    return """main()
{
   s = "abcdef"; t = "abd"; d = ""; u = "xy"; total = 0;
   p = strchr(s, 'c');
   w[0] = "row"; w[1] = "";
   for ( k = 0; k < 6; k++ ) {
      %s
      printf("%%s|%%s|%%s|%%s|%%s|%%s|%%s %%d\\n", s, t, d, u, p, w[0], w[1], total);
   }
}
""" % calls


def run(exe, path, walk):
    env = dict(os.environ)
    env.pop("TAVRO_WALK", None)
    if walk:
        env["TAVRO_WALK"] = "1"
    try:
        p = subprocess.run([exe, path], capture_output=True, env=env, timeout=20)
    except subprocess.TimeoutExpired:
        return ("timeout",)
    return (p.stdout, p.stderr, p.returncode)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", default=os.path.join(ROOT, "build", "host", "tavro"))
    ap.add_argument("--count", type=int, default=400)
    a = ap.parse_args()
    passed = failed = 0
    with tempfile.TemporaryDirectory() as folder:
        for kind, make in (("expressions", expression_program), ("statements", statement_program),
                           ("gotos", goto_program), ("stores", store_program),
                           ("numbers", number_program), ("elements", element_program),
                           ("dictionaries", dictionary_program),
                           ("calls", call_program), ("strings", string_program)):
            for seed in range(1, a.count + 1):
                path = os.path.join(folder, "%s_%d.vek" % (kind, seed))
                with open(path, "w") as f:
                    f.write(make(seed))
                prepared, walked = run(a.exe, path, False), run(a.exe, path, True)
                if prepared == walked and prepared[0] != "timeout":
                    passed += 1
                    continue
                failed += 1
                print("FAIL %s seed %d" % (kind, seed))
                print("  prepared: %r" % (prepared,))
                print("  walked:   %r" % (walked,))
        print("pass %d expression, statement, goto, store, number, element, dictionary,"
              " call and string programs each agree"
              % a.count
              if not failed else "")
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
