// The walk interpreter (browser/walk.h) in the page's engine, so that a walk
// over a thousand elements runs as the engine's compiled code rather than a
// call through the engine's C interface per member. It reads and calls
// through the bridge's own lookup (bridge.js), in the order the program
// gives, so the page sees what it would see from the interpreter in C++.
//
// The values are the ones the program would hold: a failed read is
// undefined (the empty value), a string is handed out well formed, null and
// anything that is neither an object, a string, a number nor a boolean is
// empty. The conversions of walk.h (a value as a number, as text) are done
// here where they are exact, and asked of the extension (`natives`) where
// the program's own rules decide: text that is not a plain integer as a
// number, a comparison whose constant is not plain ASCII or whose value is
// a number written with a fraction or an exponent, and non-ASCII text
// passed back to the page, which goes through the program's GBK as a value
// read by the interpreter would.
//
// Made once per main-frame window object, before the page's scripts, from
// built-ins taken then; lists and registers are objects without a
// prototype, so a page's setters on Array.prototype see nothing.
(function (lookup, numberOf, sameTextAs, throughProgram) {
  'use strict';
  const get = lookup[0];
  const invoke = lookup[1];
  const MISSING = lookup[2];
  const NOT_A_METHOD = lookup[3];
  const apply = Reflect.apply;
  const createObject = Object.create;
  const charCodeAt = String.prototype.charCodeAt;
  const Int32ArrayCtor = Int32Array;
  const lower = String.prototype.toLowerCase;
  const toWellFormed = String.prototype.toWellFormed;
  const exec = RegExp.prototype.exec;
  const isInteger = Number.isInteger;
  const trunc = Math.trunc;
  const abs = Math.abs;
  const PLAIN_INTEGER = /^-?[0-9]{1,15}$/;
  const ASCII = /^[\x00-\x7f]*$/;

  // The step layout of `compile`'s code, six numbers a step.
  const STEP = 6;
  const OP = 0, A = 1, B = 2, K = 3, TARGET = 4, X = 5;
  const GET = 0, CALL = 1, LOAD = 2, INPUT = 3, INPUT_COUNT = 4, WHOLE = 5, NUMBER = 6, ADD = 7,
      JUMP_UNLESS_LESS = 8, JUMP_IF_TEXT_EQUALS = 9, JUMP = 10, EMIT = 11, EMIT_OBJECT = 12, STOP = 13;

  function matches(pattern, text) {
    pattern.lastIndex = 0;
    return apply(exec, pattern, [text]) !== null;
  }
  // An object as the engine's C interface tells one, document.all included.
  function isObject(value) {
    if (value === undefined || value === null) return false;
    const type = typeof value;
    return type === 'object' || type === 'function' || type === 'undefined';
  }
  function plain(value) {
    switch (typeof value) {
      case 'string': return apply(toWellFormed, value, []);
      case 'number':
      case 'boolean':
      case 'function': return value;
      case 'object': return value === null ? undefined : value;
      default: return isObject(value) ? value : undefined;
    }
  }

  function asNumber(value) {
    switch (typeof value) {
      case 'number': return value;
      case 'boolean': return value ? -1 : 0;
      case 'string': return matches(PLAIN_INTEGER, value) ? +value : numberOf(value);
      default: return 0;  // empty, or an object
    }
  }
  function sameText(value, text, k) {
    if (text === null) return sameTextAs(value, k);
    switch (typeof value) {
      case 'string': return value === text;
      case 'number': return isInteger(value) && abs(value) < 1e13 ? '' + value === text : sameTextAs(value, k);
      case 'boolean': return (value ? 'True' : 'False') === text;
      default: return text === '';
    }
  }
  function toPage(value) {
    return typeof value === 'string' && !matches(ASCII, value) ? throughProgram(value) : value;
  }

  function read(object, name, wanted) {
    if (name === null || !isObject(object)) return undefined;
    let value;
    try {
      value = get(object, name, wanted);
    } catch (e) {
      return undefined;  // the page's own getter threw
    }
    return value === MISSING ? undefined : plain(value);
  }
  function callOn(object, name, wanted, code, at, r) {
    if (name === null || !isObject(object)) return undefined;
    const count = code[at];
    const args = createObject(null);
    for (let i = 0; i < count; i++) args[i] = toPage(r[code[at + 1 + i]]);
    args.length = count;
    let value;
    try {
      value = invoke(object, name, args, wanted);
    } catch (e) {
      return undefined;
    }
    return value === MISSING || value === NOT_A_METHOD ? undefined : plain(value);
  }

  // A list the extension fills, `n` entries, in calls of `collect`: the
  // engine's own arrays would go through Array.prototype, which is the page's.
  function newList() {
    const list = createObject(null);
    list.n = 0;
    return list;
  }
  function collect(list, ...values) {
    for (let i = 0; i < values.length; i++) list[list.n++] = values[i];
  }

  // `code`: registers, lists, steps, then each step's six numbers, then the
  // calls' argument registers (a count and the registers, where a call's X
  // points), as decimal numbers after commas. `names`: each step's member
  // (null for one no member can have).
  // `constants`: as the page takes them; `numbers`: each as a number;
  // `texts`: each as text where a comparison with it can be made here, else null.
  function compile(code, names, constants, numbers, texts) {
    let count = 1;
    for (let i = 0; i < code.length; i++) {
      if (apply(charCodeAt, code, [i]) === 44) count++;
    }
    const steps = new Int32ArrayCtor(count);
    for (let i = 0, at = 0, number = 0; i <= code.length; i++) {
      const c = i < code.length ? apply(charCodeAt, code, [i]) : 44;
      if (c === 44) {
        steps[at++] = number;
        number = 0;
      } else {
        number = number * 10 + (c - 48);
      }
    }
    const program = createObject(null);
    program.code = steps;
    program.names = names;
    // Each name in lower case, as the lookup wants it, made once.
    const lowered = createObject(null);
    for (let i = 0; i < names.n; i++) lowered[i] = names[i] === null ? null : apply(lower, names[i], []);
    program.lowered = lowered;
    program.constants = constants;
    program.numbers = numbers;
    program.texts = texts;
    return program;
  }

  // The output lists: objects of no prototype, `n` entries each.
  function run(program, root, inputs) {
    const code = program.code;
    const names = program.names;
    const lowered = program.lowered;
    const registers = code[0];
    const listCount = code[1];
    const stepCount = code[2];
    const r = createObject(null);
    for (let i = 0; i < registers; i++) r[i] = undefined;
    r[0] = root;
    const lists = createObject(null);
    for (let k = 0; k < listCount; k++) {
      const list = createObject(null);
      list.n = 0;
      lists[k] = list;
    }
    const emit = function (k, value) {
      const list = lists[k];
      list[list.n] = value;
      list.n = list.n + 1;
    };
    for (let step = 0; step < stepCount;) {
      const at = 3 + STEP * step++;
      const a = code[at + A];
      const b = code[at + B];
      const k = code[at + K];
      switch (code[at + OP]) {
        case GET: r[a] = read(r[b], names[step - 1], lowered[step - 1]); break;
        case CALL: r[a] = callOn(r[b], names[step - 1], lowered[step - 1], code, code[at + X], r); break;
        case LOAD: r[a] = program.constants[k]; break;
        case INPUT: {
          const index = asNumber(r[b]);
          r[a] = index >= 0 && index < inputs.n ? inputs[trunc(index)] : undefined;
          break;
        }
        case INPUT_COUNT: r[a] = inputs.n; break;
        case WHOLE: {
          const number = asNumber(r[b]);
          const whole = number === number ? trunc(number) : 0;  // NaN is 0
          r[a] = whole >= -2147483648 && whole <= 2147483647 ? whole | 0 : 0;
          break;
        }
        case NUMBER: r[a] = asNumber(r[b]); break;
        case ADD: r[a] = asNumber(r[b]) + program.numbers[k]; break;
        case JUMP_UNLESS_LESS:
          if (!(asNumber(r[a]) < asNumber(r[b]))) step = code[at + TARGET];
          break;
        case JUMP_IF_TEXT_EQUALS:
          if (sameText(r[a], program.texts[k], k)) step = code[at + TARGET];
          break;
        case JUMP: step = code[at + TARGET]; break;
        case EMIT: emit(k, r[a]); break;
        case EMIT_OBJECT: emit(k, isObject(r[a]) ? r[a] : undefined); break;
        default: return lists;  // STOP
      }
    }
    return lists;
  }
  return [newList, collect, compile, run];
})
