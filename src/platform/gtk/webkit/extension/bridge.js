// The bridge's member lookup, made in the main frame's own world when its
// window object is new, from built-ins that no script of the page has
// touched yet, and given what compat.js returned. The extension calls the
// helpers it returns with values, never with script text:
//   get(object, name), put(object, name, value), call(object, name, ...args)
// each answer MISSING when the object has no member of that name, and call
// NOT_A_METHOD when the member is no function: two objects of the bridge's
// own, handed back among the helpers, never to the page. (A throw would do,
// but the engine's API records a backtrace with every exception, and a find
// among a thousand elements misses on every one of them.)
//
// The rules of the original engine that the page object relies on live
// here, once, for every route to the page:
// - names match without regard to case; an exact spelling wins;
// - our supplied members come first, then the built-in ones: on a document
//   or an element the prototypes' members answer before the object's own,
//   so that an element named "title", "all", "body" or "submit" cannot hide
//   the document's or the form's member of that name (the page's named
//   elements stay where the original had them: document.forms, all, by-name
//   look-ups, and members that no built-in has); on a window its own members
//   answer before the elements its frames and names put on its prototype;
// - an attribute written in the HTML reads (and writes) as a member when the
//   element has no member of that name (a div's or a table's "name");
// - in a style, a colour written as hexadecimal digits without "#" is a
//   colour, as the original engine took it ("FFFFFF", "solid C0C0C0 1px").
(function (compat) {
  'use strict';
  const apply = Reflect.apply;
  const ownKeys = Reflect.ownKeys;
  const ownDescriptor = Reflect.getOwnPropertyDescriptor;
  const getPrototypeOf = Reflect.getPrototypeOf;
  const set = Reflect.set;
  const lower = String.prototype.toLowerCase;
  const charCodeAt = String.prototype.charCodeAt;
  const substring = String.prototype.substring;
  const toWellFormed = String.prototype.toWellFormed;
  const WeakMapCtor = WeakMap;
  const weakGet = WeakMap.prototype.get;
  const weakSet = WeakMap.prototype.set;
  const createObject = Object.create;
  const hasOwn = Object.hasOwn;
  const NO_ARGS = Object.freeze([]);
  const toStringTag = Symbol.toStringTag;
  const supplied = compat[0];
  const kindOf = compat[1];
  const KIND = compat[2];
  const attribute = compat[3];
  const MISSING = createObject(null);
  const NOT_A_METHOD = createObject(null);

  // A field of a property descriptor, read as its own property only.
  function field(descriptor, name) {
    const d = ownDescriptor(descriptor, name);
    return d === undefined ? undefined : d.value;
  }

  // A window's named-properties object: the frames and named elements that
  // sit on its prototype chain. Only a window's chain has one.
  function isNamedProperties(holder) {
    const tag = ownDescriptor(holder, toStringTag);
    return tag !== undefined && field(tag, 'value') === 'WindowProperties';
  }
  // The descriptor of `name` (exactly, or in any case when `wanted` is its
  // lower case) on the first holder that has it among `object` and its
  // prototypes, in the order they answer: on a node the prototypes before
  // the object itself; on anything else the object first; named-properties
  // objects always last. It makes nothing on the way, as a read may be one
  // of thousands in a walk. `found` tells the key and whether the holder was
  // one of the prototypes.
  function ownIn(holder, name, wanted, found) {
    const key = wanted === undefined ? name : keyInAnyCase(holder, wanted);
    found.key = key;
    return key === undefined ? undefined : ownDescriptor(holder, key);
  }
  function descriptorIn(object, kinds, name, wanted, found) {
    const prototypesFirst = (kinds & KIND.node) !== 0;
    const window = (kinds & KIND.window) !== 0;
    let d;
    found.onPrototype = false;
    if (!prototypesFirst && (d = ownIn(object, name, wanted, found)) !== undefined) return d;
    let named = null;
    for (let p = getPrototypeOf(object); p !== null; p = getPrototypeOf(p)) {
      if (window && isNamedProperties(p)) {
        if (named === null) named = p;
      } else if ((d = ownIn(p, name, wanted, found)) !== undefined) {
        found.onPrototype = true;
        found.holder = p;
        return d;
      }
    }
    if (prototypesFirst && (d = ownIn(object, name, wanted, found)) !== undefined) return d;
    if (named !== null && (d = ownIn(named, name, wanted, found)) !== undefined) return d;
    return undefined;
  }

  function lowerText(text) {
    return apply(lower, text, []);
  }

  // The first of the holder's own string keys (in their own order) that is
  // `wanted` in lower case, or undefined. Each holder's keys are lowered once
  // and kept while its keys stay the same, checked key by key: a miss on an
  // element walks five or six prototypes of some hundred keys each, and a
  // find among a thousand elements misses on every one of them.
  const keysByHolder = new WeakMapCtor();
  function keyInAnyCase(holder, wanted) {
    const keys = ownKeys(holder);
    let known = apply(weakGet, keysByHolder, [holder]);
    if (known === undefined || !sameKeys(known.keys, keys)) {
      const byLower = createObject(null);
      for (let k = 0; k < keys.length; k++) {
        if (typeof keys[k] !== 'string') continue;
        const lowered = lowerText(keys[k]);
        if (!(lowered in byLower)) byLower[lowered] = keys[k];
      }
      known = createObject(null);
      known.keys = keys;
      known.byLower = byLower;
      apply(weakSet, keysByHolder, [holder, known]);
    }
    return wanted in known.byLower ? known.byLower[wanted] : undefined;
  }
  function sameKeys(a, b) {
    if (a.length !== b.length) return false;
    for (let k = 0; k < a.length; k++) {
      if (a[k] !== b[k]) return false;
    }
    return true;
  }

  // A member: a descriptor (ours, or the holder's own with `found.key`),
  // ATTRIBUTE for an attribute written in the HTML, or undefined. `wanted`
  // is the name in lower case.
  const ATTRIBUTE = createObject(null);
  // `found.shared` tells whether the answer holds for every object of the
  // same prototype: a member we supply (it goes by the prototype's kinds),
  // or, on a node, a member of its exact name on a prototype (they answer
  // before the node's own). A walk keeps those for its later reads.
  const scratch = createObject(null);
  function readable(object, name, wanted, found) {
    const mine = supplied(object, wanted);
    found.shared = true;
    found.ours = mine !== undefined;
    if (mine !== undefined) return mine;
    const kinds = kindOf(object);
    let d = descriptorIn(object, kinds, name, undefined, found);
    found.shared = found.onPrototype && (kinds & KIND.node) !== 0;
    if (d === undefined) {
      d = descriptorIn(object, kinds, name, wanted, found);
      found.shared = false;
    }
    if (d !== undefined) return d;
    if ((kinds & KIND.element) !== 0 && apply(attribute.has, object, [name])) return ATTRIBUTE;
    return undefined;
  }
  // The value a read of what `readable` found gives.
  function readFound(object, name, d) {
    if (d === undefined) return MISSING;
    if (d === ATTRIBUTE) return apply(attribute.get, object, [name]);
    // A descriptor has its own "get" or its own "value": nothing is read
    // from a prototype the page may have changed.
    if (hasOwn(d, 'get')) {
      const getter = d.get;
      return getter !== undefined ? apply(getter, object, NO_ARGS) : undefined;
    }
    return hasOwn(d, 'value') ? d.value : undefined;
  }
  function get(object, name) {
    return readFound(object, name, readable(object, name, lowerText(name), scratch));
  }

  // Hexadecimal digits alone, 3 or 6 of them: a colour without its "#".
  function isBareHex(text) {
    if (text.length !== 3 && text.length !== 6) return false;
    for (let i = 0; i < text.length; i++) {
      const c = apply(charCodeAt, text, [i]);
      if (!((c >= 48 && c <= 57) || (c >= 65 && c <= 70) || (c >= 97 && c <= 102))) return false;
    }
    return true;
  }
  // The value with "#" before every word that is a bare colour; undefined when there is none.
  function withHashes(value) {
    let out = '';
    let changed = false;
    let start = 0;
    for (let i = 0; i <= value.length; i++) {
      if (i < value.length && apply(charCodeAt, value, [i]) !== 32) continue;
      const word = apply(substring, value, [start, i]);
      if (isBareHex(word)) {
        out += '#';
        changed = true;
      }
      out += word;
      if (i < value.length) out += ' ';
      start = i + 1;
    }
    return changed ? out : undefined;
  }
  // A write through what `readable` found (never one of ours: read-only).
  function write(object, d, found, value) {
    if (found.ours) return false;
    if (hasOwn(d, 'get') && d.get !== undefined) {
      const setter = hasOwn(d, 'set') ? d.set : undefined;
      if (setter === undefined) return false;
      apply(setter, object, [value]);
      return true;
    }
    return set(object, found.key, value);
  }
  const writing = createObject(null);
  function put(object, name, value) {
    const d = readable(object, name, lowerText(name), writing);
    if (d === undefined) return MISSING;
    if (d === ATTRIBUTE) {
      apply(attribute.set, object, [name, value]);
      return true;
    }
    if (typeof value === 'string' && (kindOf(object) & KIND.style) !== 0) {
      // A style drops what it cannot parse: then the bare colours get their "#".
      const before = get(object, name);
      const accepted = write(object, d, writing, value);
      const fixed = withHashes(value);
      if (!accepted || fixed === undefined || get(object, name) !== before) return accepted;
      return write(object, d, writing, fixed);
    }
    return write(object, d, writing, value);
  }

  function call(object, name, ...args) {
    const method = get(object, name);
    if (method === MISSING) return MISSING;
    if (typeof method !== 'function') return NOT_A_METHOD;
    return apply(method, object, args);
  }

  // The page's table of handles: the objects the program holds, by number.
  // The extension numbers them, never twice in its life, so the table is a
  // run of blocks in the order of their numbers: a walk's objects are one
  // block, kept in one step however many they are, and a handle is found by
  // a search of the blocks. A block goes once all its handles are released.
  const GONE = createObject(null);
  const blocks = createObject(null);  // blocks[0] to blocks[blockCount - 1]
  let blockCount = 0;
  let emptyBlocks = 0;
  let lastBlock = null;  // reads and releases tend to follow each other through one block
  // `objects[0]` to `objects[count - 1]` as handles `first` onwards.
  function keepBlock(objects, count, first) {
    if (count === 0) return;
    const block = createObject(null);
    block.first = first;
    block.end = first + count;
    block.live = count;
    block.objects = objects;
    blocks[blockCount++] = block;
  }
  function keep(object, id) {
    const objects = createObject(null);
    objects[0] = object;
    keepBlock(objects, 1, id);
  }
  function blockOf(id) {
    if (lastBlock !== null && id >= lastBlock.first && id < lastBlock.end) return lastBlock;
    let low = 0;
    let high = blockCount - 1;
    while (low <= high) {
      const middle = (low + high) >>> 1;
      const block = blocks[middle];
      if (id < block.first) {
        high = middle - 1;
      } else if (id >= block.end) {
        low = middle + 1;
      } else {
        if (block.live === 0) return undefined;
        lastBlock = block;
        return block;
      }
    }
    return undefined;
  }
  function held(id) {
    const block = blockOf(id);
    if (block === undefined) return undefined;
    const object = block.objects[id - block.first];
    return object === GONE ? undefined : object;
  }
  // `ids`: a Float64Array of `count` (its own length is a getter the page can change).
  function release(ids, count) {
    for (let i = 0; i < count; i++) {
      const id = ids[i];
      const block = blockOf(id);
      if (block === undefined || block.objects[id - block.first] === GONE) continue;
      block.objects[id - block.first] = GONE;
      if (--block.live > 0) continue;
      block.objects = null;
      if (lastBlock === block) lastBlock = null;
      if (++emptyBlocks * 2 > blockCount) dropEmptyBlocks();
    }
  }
  function dropEmptyBlocks() {
    let kept = 0;
    for (let i = 0; i < blockCount; i++) {
      if (blocks[i].live > 0) blocks[kept++] = blocks[i];
    }
    for (let i = kept; i < blockCount; i++) delete blocks[i];
    blockCount = kept;
    emptyBlocks = 0;
  }

  // What a get or call hands out: a string in its well-formed form (a lone
  // surrogate as U+FFFD, which is what it becomes in UTF-8 in any case), so
  // the engine's own UTF-8 conversion carries it whole.
  function wellFormed(value) {
    return typeof value === 'string' ? apply(toWellFormed, value, []) : value;
  }
  return [
    function (object, name) {
      return wellFormed(get(object, name));
    },
    put,
    function () {
      return wellFormed(apply(call, null, arguments));  // a spread would take the page's iterator
    },
    compat[4],
    MISSING,
    NOT_A_METHOD,
    // For walk.js: the lookup, strings as they are.
    [MISSING, keepBlock, held, readable, readFound],
    keep,
    held,
    release,
  ];
})
