// The bridge's three helpers, made in the main frame's own world when its
// window object is new, from built-ins that no script of the page has
// touched yet. The extension calls them with values, never with script text.
(function () {
  'use strict';
  const apply = Reflect.apply;
  const ownKeys = Reflect.ownKeys;
  const getPrototypeOf = Reflect.getPrototypeOf;
  const set = Reflect.set;
  const lower = String.prototype.toLowerCase;

  // The member's own spelling for a name given in any case, or undefined:
  // the object's own keys first, then each prototype's.
  function resolve(object, name) {
    const wanted = apply(lower, name, []);
    for (let p = object; p !== null; p = getPrototypeOf(p)) {
      const keys = ownKeys(p);
      for (let i = 0; i < keys.length; i++) {
        const key = keys[i];
        if (typeof key === 'string' && apply(lower, key, []) === wanted) return key;
      }
    }
    return undefined;
  }
  // False when the member refuses the value (read-only, no setter).
  function put(object, key, value) {
    return set(object, key, value);
  }
  function invoke(method, self, ...args) {
    return apply(method, self, args);
  }
  return [resolve, put, invoke];
})()
