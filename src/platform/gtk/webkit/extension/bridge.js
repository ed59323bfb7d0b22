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
  // The holder of `key` among `object` and its prototypes, in the order they
  // answer, or null: on a node the prototypes before the object itself; on
  // anything else the object first; named-properties objects always last.
  // `matches(holder)` gives the key a holder has, or undefined.
  function holderOf(object, kinds, matches) {
    const prototypesFirst = (kinds & KIND.node) !== 0;
    const window = (kinds & KIND.window) !== 0;
    let found;
    if (!prototypesFirst && (found = matches(object)) !== undefined) return [object, found];
    let named = null;
    for (let p = getPrototypeOf(object); p !== null; p = getPrototypeOf(p)) {
      if (window && isNamedProperties(p)) {
        if (named === null) named = p;
      } else if ((found = matches(p)) !== undefined) {
        return [p, found];
      }
    }
    if (prototypesFirst && (found = matches(object)) !== undefined) return [object, found];
    if (named !== null && (found = matches(named)) !== undefined) return [named, found];
    return null;
  }
  // The same order for a read: the descriptor of the first holder that has
  // `name` (exactly, or in any case when `wanted` is its lower case), or
  // undefined; it makes nothing on the way, as a read may be one of
  // thousands in a walk.
  function ownIn(holder, name, wanted) {
    if (wanted === undefined) return ownDescriptor(holder, name);
    const key = keyInAnyCase(holder, wanted);
    return key === undefined ? undefined : ownDescriptor(holder, key);
  }
  // `found.onPrototype` tells whether the holder was one of the prototypes.
  function descriptorIn(object, kinds, name, wanted, found) {
    const prototypesFirst = (kinds & KIND.node) !== 0;
    const window = (kinds & KIND.window) !== 0;
    let d;
    found.onPrototype = false;
    if (!prototypesFirst && (d = ownIn(object, name, wanted)) !== undefined) return d;
    let named = null;
    for (let p = getPrototypeOf(object); p !== null; p = getPrototypeOf(p)) {
      if (window && isNamedProperties(p)) {
        if (named === null) named = p;
      } else if ((d = ownIn(p, name, wanted)) !== undefined) {
        found.onPrototype = true;
        found.holder = p;
        return d;
      }
    }
    if (prototypesFirst && (d = ownIn(object, name, wanted)) !== undefined) return d;
    if (named !== null && (d = ownIn(named, name, wanted)) !== undefined) return d;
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

  // A member: [holder, key] found on the object or its prototypes, or
  // [null, member] for one we supply, or [null, null, name] for an
  // attribute, or undefined.
  function find(object, name) {
    const wanted = lowerText(name);
    const mine = supplied(object, wanted);
    if (mine !== undefined) return [null, mine];
    const kinds = kindOf(object);
    const exact = holderOf(object, kinds, function (holder) {
      return ownDescriptor(holder, name) !== undefined ? name : undefined;
    });
    if (exact !== null) return exact;
    const anyCase = holderOf(object, kinds, function (holder) {
      return keyInAnyCase(holder, wanted);
    });
    if (anyCase !== null) return anyCase;
    if ((kinds & KIND.element) !== 0 && apply(attribute.has, object, [name])) return [null, null, name];
    return undefined;
  }
  function descriptorOf(found) {
    return found[0] === null ? found[1] : ownDescriptor(found[0], found[1]);
  }

  // What `find` and `descriptorOf` come to for a read, without the holder:
  // a descriptor, ATTRIBUTE, or undefined. `wanted` is the name in lower case.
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
  // `wanted` may be left out: the name in lower case.
  function get(object, name, wanted) {
    return readFound(object, name, readable(object, name, wanted === undefined ? lowerText(name) : wanted, scratch));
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
  function write(object, found, value) {
    if (found[0] === null) return false;  // what we supply is read-only
    const d = descriptorOf(found);
    if (d !== undefined && field(d, 'get') !== undefined) {
      const setter = field(d, 'set');
      if (setter === undefined) return false;
      apply(setter, object, [value]);
      return true;
    }
    return set(object, found[1], value);
  }
  function put(object, name, value) {
    const found = find(object, name);
    if (found === undefined) return MISSING;
    if (found.length === 3) {
      apply(attribute.set, object, [found[2], value]);
      return true;
    }
    if (typeof value === 'string' && (kindOf(object) & KIND.style) !== 0) {
      // A style drops what it cannot parse: then the bare colours get their "#".
      const before = get(object, name);
      const accepted = write(object, found, value);
      const fixed = withHashes(value);
      if (!accepted || fixed === undefined || get(object, name) !== before) return accepted;
      return write(object, found, fixed);
    }
    return write(object, found, value);
  }

  // `args` is any array-like: the walk (walk.js) passes one of no prototype.
  function invoke(object, name, args, wanted) {
    const method = get(object, name, wanted);
    if (method === MISSING) return MISSING;
    if (typeof method !== 'function') return NOT_A_METHOD;
    return apply(method, object, args);
  }
  function call(object, name, ...args) {
    return invoke(object, name, args);
  }

  // The page's table of handles: the objects the program holds, by number.
  // The extension numbers them (never twice in its life); a walk keeps its
  // objects here itself, so a thousand of them cost no call each.
  const MapCtor = Map;
  const mapGet = Map.prototype.get;
  const mapSet = Map.prototype.set;
  const mapDelete = Map.prototype.delete;
  const handles = new MapCtor();
  function keep(object, id) {
    apply(mapSet, handles, [id, object]);
  }
  function held(id) {
    return apply(mapGet, handles, [id]);
  }
  // `ids`: a Float64Array of `count` (its own length is a getter the page can change).
  function release(ids, count) {
    for (let i = 0; i < count; i++) apply(mapDelete, handles, [ids[i]]);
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
    [get, invoke, MISSING, NOT_A_METHOD, keep, held, readable, readFound],
    keep,
    held,
    release,
  ];
})
