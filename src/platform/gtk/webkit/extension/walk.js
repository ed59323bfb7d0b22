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
// The operation codes (GET, CALL, ...), the compiled program's layout
// (HEADER, STEP, OP, ...) and the values' kinds (EMPTY, FALSE, ...) are
// declared around this function at build time from the tables the C++ side
// uses (browser/walk_ops.h, walk_format.h): none is written here.
//
// Made once per main-frame window object, before the page's scripts, from
// built-ins taken then; lists and registers are objects without a
// prototype, so a page's setters on Array.prototype see nothing.
(function (lookup, numberOf, sameTextAs, throughProgram) {
  'use strict';
  const MISSING = lookup[0];
  const keepBlock = lookup[1];
  const held = lookup[2];
  const readable = lookup[3];
  const readFound = lookup[4];
  const apply = Reflect.apply;
  const createObject = Object.create;
  const getPrototypeOf = Reflect.getPrototypeOf;
  const reflectGet = Reflect.get;
  const hasOwn = Object.hasOwn;
  const functionText = Function.prototype.toString;
  const includes = String.prototype.includes;
  const MapCtor = Map;
  const mapGet = Map.prototype.get;
  const mapSet = Map.prototype.set;
  const WeakMapCtor = WeakMap;
  const weakGet = WeakMap.prototype.get;
  const weakSet = WeakMap.prototype.set;
  const charCodeAt = String.prototype.charCodeAt;
  const Int32ArrayCtor = Int32Array;
  const Uint8ArrayCtor = Uint8Array;
  const Float64ArrayCtor = Float64Array;
  const lower = String.prototype.toLowerCase;
  const toWellFormed = String.prototype.toWellFormed;
  const isWellFormed = String.prototype.isWellFormed;
  const NO_ARGS = Object.freeze([]);
  const exec = RegExp.prototype.exec;
  const isInteger = Number.isInteger;
  const trunc = Math.trunc;
  const abs = Math.abs;
  const PLAIN_INTEGER = /^-?[0-9]{1,15}$/;
  const ASCII = /^[\x00-\x7f]*$/;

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
      case 'string': return apply(isWellFormed, value, NO_ARGS) ? value : apply(toWellFormed, value, NO_ARGS);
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

  // What the lookup found for a member of the objects of one prototype,
  // kept while a walk runs as long as nothing it calls can run the page's
  // script (which could change the prototypes): a catalogue reads "type"
  // thousands of times and finds it on the same prototype each time.
  // Only answers that hold for every object of the prototype are kept (see
  // `readable`). By prototype, then by the step's member.
  let kept = new MapCtor();
  const found = createObject(null);
  // The engine's own functions, by their text, which the page cannot change.
  const builtIn = new WeakMapCtor();
  function isBuiltIn(fn) {
    let known = apply(weakGet, builtIn, [fn]);
    if (known === undefined) {
      let text = '';
      try {
        text = apply(functionText, fn, []);
      } catch (e) {}
      known = apply(includes, text, ['[native code]']);
      apply(weakSet, builtIn, [fn, known]);
    }
    return known;
  }
  // A read through `d` runs no script of the page: a value, our own member,
  // or a getter of the engine's.
  function readRunsNoScript(d, ours) {
    if (ours || !hasOwnGet(d)) return true;
    const getter = d.get;
    return getter === undefined || isBuiltIn(getter);
  }
  function hasOwnGet(d) {
    return typeof d === 'object' && d !== null && hasOwn(d, 'get');
  }
  // Methods that only look things up, whether the engine's or ours.
  const LOOKUPS = createObject(null);
  LOOKUPS.item = LOOKUPS.tags = LOOKUPS.nameditem = LOOKUPS.getelementsbytagname = true;
  LOOKUPS.getelementbyid = LOOKUPS.getattribute = LOOKUPS.hasattribute = true;

  // The member's record: {d, ours} as `readable` found it, kept or not.
  // Reads follow each other on one element, so the last prototype's members
  // are at hand.
  let lastProto = null;
  let lastByMember;
  function resolve(object, name, wanted, index) {
    const proto = getPrototypeOf(object);
    let byMember;
    if (proto !== null) {
      if (proto === lastProto) {
        byMember = lastByMember;
      } else {
        byMember = apply(mapGet, kept, [proto]);
        lastProto = proto;
        lastByMember = byMember;
      }
      if (byMember !== undefined && byMember[index] !== undefined) return byMember[index];
    }
    const record = createObject(null);
    record.d = readable(object, name, wanted, found);
    record.ours = found.ours;
    // A member of the prototype itself is read from it for the object, as
    // the engine reads a member it finds there.
    record.holder = found.shared && !found.ours ? found.holder : null;
    record.repeatable = false;  // a member of the prototype the engine answers: see `read`
    if (!readRunsNoScript(record.d, record.ours)) {
      forget();
    } else if (found.shared && proto !== null && record.d !== undefined) {
      record.repeatable = !record.ours;
      if (byMember === undefined) {
        byMember = createObject(null);
        apply(mapSet, kept, [proto, byMember]);
        lastProto = proto;
        lastByMember = byMember;
      }
      byMember[index] = record;
    }
    return record;
  }
  function forget() {
    lastObject = null;
    kept = new MapCtor();
    lastProto = null;
    lastByMember = undefined;
  }

  // The last read, when it ran none of the page's script and no such script
  // has run since: the same member of the same object reads the same again
  // (a catalogue compares an input's "type" with ten names in turn), so the
  // page cannot tell a second read from the first.
  let lastObject = null;
  let lastMember = null;
  let lastValue;

  // A read or call may throw (the page's own getter or method): `interpret`
  // catches it outside its loop, which keeps these two plain for the engine.
  function read(object, name, wanted, index) {
    if (name === null || !isObject(object)) return undefined;
    if (object === lastObject && wanted === lastMember) return lastValue;
    const record = resolve(object, name, wanted, index);
    const raw = record.holder !== null ? reflectGet(record.holder, name, object) : readFound(object, name, record.d);
    const value = raw === MISSING ? undefined : plain(raw);
    if (record.repeatable) {
      lastObject = object;
      lastMember = wanted;
      lastValue = value;
    }
    return value;
  }
  function callOn(object, name, wanted, index, code, at, r) {
    if (name === null || !isObject(object)) return undefined;
    const count = code[at];
    // Array literals are made without the page's Array.prototype; longer
    // lists go in an array-like of no prototype.
    let args;
    if (count === 0) {
      args = NO_ARGS;
    } else if (count === 1) {
      args = [toPage(r[code[at + 1]])];
    } else if (count === 2) {
      args = [toPage(r[code[at + 1]]), toPage(r[code[at + 2]])];
    } else {
      args = createObject(null);
      for (let i = 0; i < count; i++) args[i] = toPage(r[code[at + 1 + i]]);
      args.length = count;
    }
    const record = resolve(object, name, wanted, index);
    const method = readFound(object, name, record.d);
    if (method === MISSING || typeof method !== 'function') return undefined;
    if (!(LOOKUPS[wanted] === true && (record.ours || isBuiltIn(method)))) forget();
    return plain(apply(method, object, args));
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

  // `code`: the header (REGISTERS, LISTS, STEP_COUNT), then each step's STEP
  // numbers (OP, A, ...), then the calls' argument registers (a count and the
  // registers, where a call's ARGS points), as decimal numbers after commas. `names`: each step's member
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

  // Values as they cross to the extension and back, in one piece: a kind
  // (EMPTY, FALSE, ...) and a number each (a string's place among `strings`,
  // an object's handle).
  function decode(count, kinds, numbers, strings, document) {
    const values = newList();
    for (let i = 0; i < count; i++) {
      let value;
      switch (kinds[i]) {
        case FALSE: value = false; break;
        case TRUE: value = true; break;
        case NUMBER_VALUE: value = numbers[i]; break;
        case STRING: value = strings[numbers[i]]; break;
        case OBJECT: value = held(numbers[i]); break;  // a stale one is empty
        case DOCUMENT: value = document; break;
        default: value = undefined;
      }
      values[values.n++] = value;
    }
    return values;
  }
  // The output lists in that form, their objects kept as handles from `firstId` on.
  function encode(lists, listCount, firstId) {
    let total = 0;
    for (let k = 0; k < listCount; k++) total += lists[k].n;
    const kinds = new Uint8ArrayCtor(total);
    const numbers = new Float64ArrayCtor(total);
    const counts = new Float64ArrayCtor(listCount);
    const strings = newList();
    let at = 0;
    let id = firstId;
    const objects = createObject(null);
    for (let k = 0; k < listCount; k++) {
      const list = lists[k];
      counts[k] = list.n;
      for (let i = 0; i < list.n; i++, at++) {
        const value = list[i];
        switch (typeof value) {
          case 'number':
            kinds[at] = NUMBER_VALUE;
            numbers[at] = value;
            break;
          case 'boolean': kinds[at] = value ? TRUE : FALSE; break;
          case 'string':
            kinds[at] = STRING;
            numbers[at] = strings.n;
            strings[strings.n++] = value;
            break;
          default:
            if (isObject(value)) {
              kinds[at] = OBJECT;
              numbers[at] = id;
              objects[id++ - firstId] = value;
            }
        }
      }
    }
    keepBlock(objects, id - firstId, firstId);
    const answer = createObject(null);
    answer.kinds = kinds;
    answer.numbers = numbers;
    answer.counts = counts;
    answer.strings = strings;
    answer.handles = id - firstId;
    return answer;
  }

  // Runs `program` from `root` over the inputs (decoded as above); the
  // output lists, encoded, their objects kept from handle `firstId` on.
  function run(program, root, inputCount, kinds, numbers, strings, document, firstId) {
    const inputs = decode(inputCount, kinds, numbers, strings, document);
    return encode(interpret(program, root, inputs), program.code[LISTS], firstId);
  }

  // The output lists: objects of no prototype, `n` entries each.
  function interpret(program, root, inputs) {
    forget();
    const code = program.code;
    const names = program.names;
    const lowered = program.lowered;
    const registers = code[REGISTERS];
    const listCount = code[LISTS];
    const stepCount = code[STEP_COUNT];
    const r = createObject(null);
    for (let i = 0; i < registers; i++) r[i] = undefined;
    r[0] = root;
    const lists = createObject(null);
    for (let k = 0; k < listCount; k++) {
      const list = createObject(null);
      list.n = 0;
      lists[k] = list;
    }
    let step = 0;
    for (;;) {
      try {
        steps(program, code, names, lowered, stepCount, step, r, inputs, lists);
        return lists;
      } catch (e) {
        // The page's own getter or method threw: its step reads as empty, and
        // the walk goes on after it.
        forget();
        step = position;
        r[code[HEADER + STEP * (step - 1) + A]] = undefined;
      }
    }
  }
  // Runs the steps from `first` until the program stops; the next step is
  // kept in `position` as it goes, for a throw to be resumed after.
  let position = 0;
  function steps(program, code, names, lowered, stepCount, first, r, inputs, lists) {
    for (let step = first; step < stepCount;) {
      const at = HEADER + STEP * step++;
      position = step;
      const a = code[at + A];
      const b = code[at + B];
      const k = code[at + K];
      switch (code[at + OP]) {
        case GET: r[a] = read(r[b], names[step - 1], lowered[step - 1], step - 1); break;
        case CALL: r[a] = callOn(r[b], names[step - 1], lowered[step - 1], step - 1, code, code[at + ARGS], r); break;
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
        case EMIT:
        case EMIT_OBJECT: {
          const list = lists[k];
          const value = r[a];
          list[list.n++] = code[at + OP] === EMIT || isObject(value) ? value : undefined;
          break;
        }
        case STOP:
        default: return;  // CheckWalk lets no other code through
      }
    }
  }
  return [newList, collect, compile, run];
})
