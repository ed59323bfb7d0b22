#pragma once
// The walk's operation codes, written once. Both interpreters take them from
// this table: RunWalk in C++ through the enum WalkOp (walk.h), and the Linux
// host's walk.js through constants generated from it at build time
// (platform/gtk/webkit/extension/scripts.cpp.in), so neither side can hold a
// code of its own. A code is also the byte a program travels with
// (EncodeWalk), so the codes run from 0 in order and Stop stays last.
//
// Each row: the name in C++, the name in walk.js, the code, what it does.
#define JLZ_WALK_OPS(ROW)                                                                                        \
  ROW(Get, GET, 0)                              /* r[a] = r[b].name */                                           \
  ROW(Call, CALL, 1)                            /* r[a] = r[b].name(r[args]...) */                               \
  ROW(Load, LOAD, 2)                            /* r[a] = constants[k] */                                        \
  ROW(Input, INPUT, 3)                          /* r[a] = inputs[r[b]] (empty beyond the inputs) */              \
  ROW(InputCount, INPUT_COUNT, 4)               /* r[a] = the number of inputs */                                \
  ROW(Whole, WHOLE, 5)                          /* r[a] = r[b] cut toward zero into 32 bits (0: not a number) */ \
  ROW(Number, NUMBER, 6)                        /* r[a] = r[b] as a number (0 when not a number) */              \
  ROW(Add, ADD, 7)                              /* r[a] = r[b] as a number + constants[k] as a number */         \
  ROW(JumpUnlessLess, JUMP_UNLESS_LESS, 8)      /* unless r[a] < r[b] as numbers, go to step `target` */         \
  ROW(JumpIfTextEquals, JUMP_IF_TEXT_EQUALS, 9) /* if r[a] as text is constants[k] as text, go to `target` */    \
  ROW(Jump, JUMP, 10)                           /* go to step `target` */                                        \
  ROW(Emit, EMIT, 11)                           /* append r[a] to output list k */                               \
  ROW(EmitObject, EMIT_OBJECT, 12)              /* append r[a] as an object (empty when it is none) to list k */ \
  ROW(Stop, STOP, 13)
