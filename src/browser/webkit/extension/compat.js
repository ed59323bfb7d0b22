// Members that pages written for the original platform's browser, and the
// program itself, use but a standards engine lacks: an element's `all` and a
// collection's `tags`, `item` without an argument, a document's
// `parentWindow`, `frames`, `url` and `selection`, a window's `execScript`,
// `navigate` and `createPopup`, `fireEvent`, a table's flat `cells` and an
// element's `document`.
//
// The extension evaluates this in every frame's own world when its window
// object is new, before any script of the page runs. Every built-in it uses
// is taken now, so a page that later replaces or breaks prototypes, getters
// or Object.prototype members changes nothing here. For the same reason it
// uses no spread, for-of or destructuring (they go through the page's
// iterators), and every descriptor or options object has no prototype.
(function (global) {
  'use strict';
  if (Reflect.getOwnPropertyDescriptor(global, 'execScript')) return;  // this world has it already

  const R = Reflect;
  const apply = R.apply;
  const construct = R.construct;
  const define = R.defineProperty;
  const ownDescriptor = R.getOwnPropertyDescriptor;
  const getPrototypeOf = R.getPrototypeOf;
  const toText = String;
  const lower = String.prototype.toLowerCase;
  const startsWith = String.prototype.startsWith;
  const slice = String.prototype.slice;
  const WeakMapCtor = WeakMap;
  const weakGet = WeakMap.prototype.get;
  const weakSet = WeakMap.prototype.set;
  const EventCtor = Event;
  const globalEval = global.eval;  // called by another name, it runs code as global code

  function getterOf(object, name) {
    const d = object && ownDescriptor(object, name);
    return d ? d.get : undefined;
  }
  function ownValue(object, name) {
    const d = object && ownDescriptor(object, name);
    return d ? d.value : undefined;
  }
  // Whether `proto` is on the prototype chain of `value`; unlike instanceof it
  // asks no constructor of the page.
  function isA(value, proto) {
    if (!proto || value === null || (typeof value !== 'object' && typeof value !== 'function')) return false;
    for (let p = getPrototypeOf(value); p !== null; p = getPrototypeOf(p)) {
      if (p === proto) return true;
    }
    return false;
  }
  function read(getter, object) {
    return apply(getter, object, []);
  }
  function lowerText(value) {
    return apply(lower, toText(value), []);
  }
  function append(list, value) {
    define(list, list.length, {__proto__: null, value: value, writable: true, enumerable: true, configurable: true});
  }
  // A member the engine lacks: an engine that has it keeps its own.
  function addAccessor(proto, name, get) {
    if (!proto || ownDescriptor(proto, name)) return;
    define(proto, name, {__proto__: null, get: get, enumerable: false, configurable: true});
  }
  function addMethod(object, name, fn, replace) {
    if (!object || (!replace && ownDescriptor(object, name))) return;
    define(object, name, {__proto__: null, value: fn, writable: true, enumerable: false, configurable: true});
  }
  // Inline event handlers see the element and the document as scopes; these
  // names must not hide the page's own globals there.
  function addUnscopables(proto, names) {
    const table = proto && ownValue(proto, Symbol.unscopables);
    if (!table) return;
    for (let i = 0; i < names.length; i++) {
      define(table, names[i], {__proto__: null, value: true, writable: true, enumerable: true, configurable: true});
    }
  }

  const ElementP = global.Element && global.Element.prototype;
  const DocumentP = global.Document && global.Document.prototype;
  const HTMLCollectionP = global.HTMLCollection && global.HTMLCollection.prototype;
  const AllCollectionP = global.HTMLAllCollection && global.HTMLAllCollection.prototype;
  const NodeListP = global.NodeList && global.NodeList.prototype;

  const elementTags = ownValue(ElementP, 'getElementsByTagName');
  const documentTags = ownValue(DocumentP, 'getElementsByTagName');
  const tagNameOf = getterOf(ElementP, 'tagName');
  const ownerDocumentOf = getterOf(global.Node && global.Node.prototype, 'ownerDocument');
  const defaultViewOf = getterOf(DocumentP, 'defaultView');
  const urlOf = getterOf(DocumentP, 'URL');
  const documentElementOf = getterOf(DocumentP, 'documentElement');
  const createElement = ownValue(DocumentP, 'createElement');
  const getSelection = ownValue(DocumentP, 'getSelection');
  const appendChild = ownValue(global.Node && global.Node.prototype, 'appendChild');
  const parentNodeOf = getterOf(global.Node && global.Node.prototype, 'parentNode');
  const dispatchEvent = ownValue(global.EventTarget && global.EventTarget.prototype, 'dispatchEvent');
  const innerHtmlOf = getterOf(ElementP, 'innerHTML');
  const attachShadow = ownValue(ElementP, 'attachShadow');
  const boundsOf = ownValue(ElementP, 'getBoundingClientRect');
  const styleOf = getterOf(global.HTMLElement && global.HTMLElement.prototype, 'style');
  const setStyle = ownValue(global.CSSStyleDeclaration && global.CSSStyleDeclaration.prototype, 'setProperty');
  const rectLeft = getterOf(global.DOMRectReadOnly && global.DOMRectReadOnly.prototype, 'left');
  const rectTop = getterOf(global.DOMRectReadOnly && global.DOMRectReadOnly.prototype, 'top');
  const RangeP = global.Range && global.Range.prototype;
  const SelectionP = global.Selection && global.Selection.prototype;
  const rangeCount = getterOf(SelectionP, 'rangeCount');
  const rangeAt = ownValue(SelectionP, 'getRangeAt');
  const removeAllRanges = ownValue(SelectionP, 'removeAllRanges');
  const rangeText = ownValue(RangeP, 'toString');
  const cloneContents = ownValue(RangeP, 'cloneContents');
  const deleteContents = ownValue(RangeP, 'deleteContents');
  const insertNode = ownValue(RangeP, 'insertNode');
  const contextualFragment = ownValue(RangeP, 'createContextualFragment');
  const tableRows = getterOf(global.HTMLTableElement && global.HTMLTableElement.prototype, 'rows');
  const rowCells = getterOf(global.HTMLTableRowElement && global.HTMLTableRowElement.prototype, 'cells');
  const windowLength = getterOf(global, 'length') || getterOf(global.Window && global.Window.prototype, 'length');
  const windowDocument = getterOf(global, 'document');
  const windowLocation = getterOf(global, 'location');
  const assignLocation = ownValue(global.location, 'assign');

  // The length and entries of a collection, through the engine's own members.
  const collectionReaders = [
    [AllCollectionP, getterOf(AllCollectionP, 'length'), ownValue(AllCollectionP, 'item')],
    [NodeListP, getterOf(NodeListP, 'length'), ownValue(NodeListP, 'item')],
    [HTMLCollectionP, getterOf(HTMLCollectionP, 'length'), ownValue(HTMLCollectionP, 'item')],
  ];
  function entriesOf(collection) {
    const out = [];
    for (let k = 0; k < collectionReaders.length; k++) {
      const reader = collectionReaders[k];
      if (!isA(collection, reader[0])) continue;
      const count = read(reader[1], collection);
      for (let i = 0; i < count; i++) append(out, apply(reader[2], collection, [i]));
      return out;
    }
    if (isA(collection, List.prototype)) return collection.entries();
    return out;
  }

  // An index as the original's collections took it: nothing for the first
  // entry, a number, or text holding a number; -1 for anything else.
  function positionOf(value) {
    if (value === undefined) return 0;
    const n = typeof value === 'number' ? value : typeof value === 'string' && value !== '' ? +value : NaN;
    if (n !== n || n < 0) return -1;
    return n - (n % 1);
  }
  function sameTag(element, tag) {
    return isA(element, ElementP) && lowerText(read(tagNameOf, element)) === tag;
  }

  // A fixed list of entries with the members of a collection.
  class List {
    #items;
    constructor(items) {
      this.#items = items;
    }
    get length() {
      return this.#items.length;
    }
    item(index) {
      const i = positionOf(index);
      return i >= 0 && i < this.#items.length ? this.#items[i] : null;
    }
    tags(name) {
      return tagsOf(this.#items, lowerText(name));
    }
    entries() {
      const out = [];
      for (let i = 0; i < this.#items.length; i++) append(out, this.#items[i]);
      return out;
    }
  }
  function tagsOf(items, tag) {
    const out = [];
    for (let i = 0; i < items.length; i++) {
      if (sameTag(items[i], tag)) append(out, items[i]);
    }
    return new List(out);
  }

  // --- an element's `all`, a collection's `tags` --------------------------
  // A descendants collection remembers its element, so that `tags` on it is
  // the engine's own live, document-ordered lookup.
  const roots = new WeakMapCtor();
  addAccessor(ElementP, 'all', function () {
    const collection = apply(elementTags, this, ['*']);
    apply(weakSet, roots, [collection, this]);
    return collection;
  });
  function tags(name) {
    const tag = lowerText(name);
    const root = apply(weakGet, roots, [this]);
    if (root !== undefined) return apply(elementTags, root, [tag]);
    if (isA(this, AllCollectionP)) {
      const first = apply(collectionReaders[0][2], this, [0]);
      if (first) return apply(documentTags, read(ownerDocumentOf, first), [tag]);
    }
    return tagsOf(entriesOf(this), tag);
  }
  addMethod(HTMLCollectionP, 'tags', tags, false);
  addMethod(AllCollectionP, 'tags', tags, false);
  addMethod(NodeListP, 'tags', tags, false);

  // --- `item` with no argument: the first entry -----------------------------
  function wrapItem(proto) {
    const original = ownValue(proto, 'item');
    const named = ownValue(proto, 'namedItem');
    if (!original) return;
    addMethod(proto, 'item', function item(index) {
      if (arguments.length === 0 || index === undefined) return apply(original, this, [0]);
      if (named && typeof index === 'string' && positionOf(index) < 0) return apply(named, this, [index]);
      return apply(original, this, [index]);
    }, true);
  }
  wrapItem(HTMLCollectionP);
  wrapItem(AllCollectionP);
  wrapItem(NodeListP);
  wrapItem(global.HTMLSelectElement && global.HTMLSelectElement.prototype);

  // --- a document's window, frames and address ------------------------------
  class FrameList {
    #window;
    constructor(window) {
      this.#window = window;
    }
    get length() {
      return this.#window ? read(windowLength, this.#window) : 0;
    }
    item(index) {
      const i = positionOf(index);
      if (i < 0 || i >= this.length) return null;
      const frame = this.#window[i];
      return frame === undefined ? null : frame;
    }
  }
  addAccessor(DocumentP, 'parentWindow', function () {
    return read(defaultViewOf, this);
  });
  addAccessor(DocumentP, 'frames', function () {
    return new FrameList(read(defaultViewOf, this));
  });
  addAccessor(DocumentP, 'url', function () {
    return read(urlOf, this);
  });

  // --- an element's document, a table's flat cells ----------------------------
  addAccessor(ElementP, 'document', function () {
    return read(ownerDocumentOf, this);
  });
  addAccessor(global.HTMLTableElement && global.HTMLTableElement.prototype, 'cells', function () {
    const rows = entriesOf(read(tableRows, this));
    const out = [];
    for (let r = 0; r < rows.length; r++) {
      const cells = entriesOf(read(rowCells, rows[r]));
      for (let c = 0; c < cells.length; c++) append(out, cells[c]);
    }
    return new List(out);
  });

  // --- events --------------------------------------------------------------
  function fireEvent(type) {
    let name = lowerText(type);
    if (apply(startsWith, name, ['on'])) name = apply(slice, name, [2]);
    const event = construct(EventCtor, [name, {__proto__: null, bubbles: true, cancelable: true}]);
    return apply(dispatchEvent, this, [event]);
  }
  addMethod(ElementP, 'fireEvent', fireEvent, false);
  addMethod(DocumentP, 'fireEvent', fireEvent, false);

  // --- the selection as a text range ---------------------------------------
  class TextRange {
    #document;
    #range;
    constructor(document, range) {
      this.#document = document;
      this.#range = range;
    }
    get htmlText() {
      if (!this.#range) return '';
      const box = apply(createElement, this.#document, ['div']);
      apply(appendChild, box, [apply(cloneContents, this.#range, [])]);
      return read(innerHtmlOf, box);
    }
    get text() {
      return this.#range ? apply(rangeText, this.#range, []) : '';
    }
    pasteHTML(html) {
      if (!this.#range) return;
      apply(deleteContents, this.#range, []);
      apply(insertNode, this.#range, [apply(contextualFragment, this.#range, [toText(html)])]);
    }
  }
  class SelectionObject {
    #document;
    constructor(document) {
      this.#document = document;
    }
    #current() {
      const selection = apply(getSelection, this.#document, []);
      return selection && read(rangeCount, selection) > 0 ? selection : null;
    }
    get type() {
      const selection = this.#current();
      return selection && apply(rangeText, apply(rangeAt, selection, [0]), []) !== '' ? 'Text' : 'None';
    }
    createRange() {
      const selection = this.#current();
      return new TextRange(this.#document, selection ? apply(rangeAt, selection, [0]) : null);
    }
    empty() {
      const selection = this.#current();
      if (selection) apply(removeAllRanges, selection, []);
    }
  }
  addAccessor(DocumentP, 'selection', function () {
    return new SelectionObject(this);
  });

  // --- a pop-up: a box over the page, kept in a closed shadow root so that it
  // is in none of the page's collections --------------------------------------
  function styleBox(element, properties) {
    const style = read(styleOf, element);
    for (let i = 0; i < properties.length; i += 2) apply(setStyle, style, [properties[i], properties[i + 1]]);
  }
  class PopupDocument {
    #body;
    #window;
    constructor(body, window) {
      this.#body = body;
      this.#window = window;
    }
    get body() {
      return this.#body;
    }
    get parentWindow() {
      return this.#window;
    }
  }
  class Popup {
    #document;
    #host;
    #open = false;
    constructor(window) {
      const document = read(windowDocument, window);
      this.#document = document;
      this.#host = apply(createElement, document, ['jlz-popup']);
      styleBox(this.#host, ['all', 'initial', 'position', 'fixed', 'z-index', '2147483647', 'display', 'none']);
      const root = apply(attachShadow, this.#host, [{__proto__: null, mode: 'closed'}]);
      const body = apply(createElement, document, ['div']);
      styleBox(body, ['width', '100%', 'height', '100%', 'margin', '0', 'box-sizing', 'border-box',
                      'overflow', 'hidden', 'background-color', 'white']);
      apply(appendChild, root, [body]);
      define(this, 'document', {__proto__: null, value: new PopupDocument(body, window), enumerable: true});
    }
    show(x, y, width, height, owner) {
      let left = +x;
      let top = +y;
      if (isA(owner, ElementP)) {
        const bounds = apply(boundsOf, owner, []);
        left += read(rectLeft, bounds);
        top += read(rectTop, bounds);
      }
      styleBox(this.#host, ['left', left + 'px', 'top', top + 'px', 'width', +width + 'px', 'height', +height + 'px']);
      if (!read(parentNodeOf, this.#host)) apply(appendChild, read(documentElementOf, this.#document), [this.#host]);
      styleBox(this.#host, ['display', 'block']);
      this.#open = true;
    }
    hide() {
      styleBox(this.#host, ['display', 'none']);
      this.#open = false;
    }
    get isOpen() {
      return this.#open;
    }
  }

  // --- the window's own members ----------------------------------------------
  addMethod(global, 'execScript', function execScript(code, language) {
    const name = language === undefined ? '' : lowerText(language);
    if (apply(startsWith, name, ['vbs'])) throw 'VBScript is not available';
    globalEval(toText(code));
    return null;
  }, true);
  addMethod(global, 'navigate', function navigate(address) {
    apply(assignLocation, read(windowLocation, global), [toText(address)]);
  }, false);
  addMethod(global, 'createPopup', function createPopup() {
    return new Popup(global);
  }, false);

  addUnscopables(ElementP, ['all', 'document']);
  addUnscopables(DocumentP, ['parentWindow', 'frames', 'url', 'selection']);
})(this);
