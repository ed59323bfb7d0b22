// Members that pages written for the original platform's browser, and the
// program itself, use but a standards engine lacks: an element's `all`,
// `document` and `fireEvent`, an image's `href`, a collection's `tags` and
// `item` without an argument, a document's `parentWindow`, `frames`, `url`,
// `selection` and `fireEvent`, a table's flat `cells`, and a window's
// `execScript`, `navigate` and `createPopup`.
//
// None of them is installed anywhere the page's own scripts could find it:
// the extension evaluates this once per main-frame window object, before
// any script of the page runs, and keeps the result, `supplied`, to itself.
// The bridge's lookup (bridge.js) asks `supplied(object, lowerCaseName)`
// before the object's own members, so a page that tests for the old engine
// (`if (document.selection)`) takes its standard path.
//
// Every built-in used here is taken now, so a page that later replaces or
// breaks prototypes, getters or Object.prototype members changes nothing.
// For the same reason the code uses no spread, for-of or destructuring (they
// go through the page's iterators), and every descriptor or options object
// has no prototype. Objects of frames (another realm) are told apart by
// calling one of this realm's built-in getters on them (`kindOf`), since
// their prototypes are not ours.
(function (global) {
  'use strict';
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
  function protoOf(name) {
    return global[name] && global[name].prototype;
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

  const NodeP = protoOf('Node');
  const ElementP = protoOf('Element');
  const DocumentP = protoOf('Document');
  const HTMLCollectionP = protoOf('HTMLCollection');
  const AllCollectionP = protoOf('HTMLAllCollection');
  const NodeListP = protoOf('NodeList');
  const SelectP = protoOf('HTMLSelectElement');
  const TableP = protoOf('HTMLTableElement');
  const ImageP = protoOf('HTMLImageElement');
  const StyleP = protoOf('CSSStyleDeclaration');

  const nodeTypeOf = getterOf(NodeP, 'nodeType');
  const elementTags = ownValue(ElementP, 'getElementsByTagName');
  const documentTags = ownValue(DocumentP, 'getElementsByTagName');
  const tagNameOf = getterOf(ElementP, 'tagName');
  const ownerDocumentOf = getterOf(NodeP, 'ownerDocument');
  const defaultViewOf = getterOf(DocumentP, 'defaultView');
  const urlOf = getterOf(DocumentP, 'URL');
  const documentElementOf = getterOf(DocumentP, 'documentElement');
  const createElement = ownValue(DocumentP, 'createElement');
  const getSelection = ownValue(DocumentP, 'getSelection');
  const appendChild = ownValue(NodeP, 'appendChild');
  const parentNodeOf = getterOf(NodeP, 'parentNode');
  const dispatchEvent = ownValue(protoOf('EventTarget'), 'dispatchEvent');
  const innerHtmlOf = getterOf(ElementP, 'innerHTML');
  const attachShadow = ownValue(ElementP, 'attachShadow');
  const hasAttribute = ownValue(ElementP, 'hasAttribute');
  const getAttribute = ownValue(ElementP, 'getAttribute');
  const setAttribute = ownValue(ElementP, 'setAttribute');
  const boundsOf = ownValue(ElementP, 'getBoundingClientRect');
  const styleOf = getterOf(protoOf('HTMLElement'), 'style');
  const setStyle = ownValue(StyleP, 'setProperty');
  const styleText = getterOf(StyleP, 'cssText');
  const rectLeft = getterOf(protoOf('DOMRectReadOnly'), 'left');
  const rectTop = getterOf(protoOf('DOMRectReadOnly'), 'top');
  const RangeP = protoOf('Range');
  const SelectionP = protoOf('Selection');
  const rangeCount = getterOf(SelectionP, 'rangeCount');
  const rangeAt = ownValue(SelectionP, 'getRangeAt');
  const removeAllRanges = ownValue(SelectionP, 'removeAllRanges');
  const rangeText = ownValue(RangeP, 'toString');
  const cloneContents = ownValue(RangeP, 'cloneContents');
  const deleteContents = ownValue(RangeP, 'deleteContents');
  const insertNode = ownValue(RangeP, 'insertNode');
  const contextualFragment = ownValue(RangeP, 'createContextualFragment');
  const tableRows = getterOf(TableP, 'rows');
  const rowCells = getterOf(protoOf('HTMLTableRowElement'), 'cells');
  const imageSource = getterOf(ImageP, 'src');
  const selectedIndexOf = getterOf(SelectP, 'selectedIndex');
  const windowLength = getterOf(global, 'length') || getterOf(protoOf('Window'), 'length');
  const windowDocument = getterOf(global, 'document');
  const windowLocation = getterOf(global, 'location');
  const assignLocation = ownValue(global.location, 'assign');
  const allLength = getterOf(AllCollectionP, 'length');
  const allItem = ownValue(AllCollectionP, 'item');
  const listLength = getterOf(NodeListP, 'length');
  const listItem = ownValue(NodeListP, 'item');
  const collectionLength = getterOf(HTMLCollectionP, 'length');
  const collectionItem = ownValue(HTMLCollectionP, 'item');

  // --- what an object is ----------------------------------------------------
  // A set of kinds per object, found by our own built-in getters, which
  // accept the objects of every frame of the same origin and refuse the
  // rest. Objects that share their prototype share their kinds, so the
  // answer is kept per prototype.
  const KIND = {__proto__: null, node: 1, element: 2, document: 4, window: 8, image: 16, table: 32, select: 64,
                all: 128, nodeList: 256, collection: 512, style: 1024};
  const kindTests = [
    [KIND.node, nodeTypeOf], [KIND.element, tagNameOf], [KIND.document, urlOf], [KIND.window, windowDocument],
    [KIND.image, imageSource], [KIND.table, tableRows], [KIND.select, selectedIndexOf], [KIND.all, allLength],
    [KIND.nodeList, listLength], [KIND.collection, collectionLength], [KIND.style, styleText],
  ];
  const kindsByPrototype = new WeakMapCtor();
  function accepts(getter, object) {
    if (!getter) return false;
    try {
      read(getter, object);
      return true;
    } catch (e) {
      return false;
    }
  }
  function kindOf(object) {
    if (object === null || object === undefined || (typeof object !== 'object' && typeof object !== 'function' &&
                                                    typeof object !== 'undefined')) {
      return 0;
    }
    const proto = getPrototypeOf(object);
    const key = proto === null ? object : proto;
    const known = apply(weakGet, kindsByPrototype, [key]);
    if (known !== undefined) return known;
    let kinds = 0;
    for (let i = 0; i < kindTests.length; i++) {
      if (accepts(kindTests[i][1], object)) kinds |= kindTests[i][0];
    }
    apply(weakSet, kindsByPrototype, [key, kinds]);
    return kinds;
  }
  function is(object, kind) {
    return (kindOf(object) & kind) !== 0;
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
    return is(element, KIND.element) && lowerText(read(tagNameOf, element)) === tag;
  }

  // The length and entries of a collection, through the engine's own members.
  function entriesOf(collection) {
    const readers = [[KIND.all, allLength, allItem], [KIND.nodeList, listLength, listItem],
                     [KIND.collection, collectionLength, collectionItem]];
    const out = [];
    for (let k = 0; k < readers.length; k++) {
      if (!is(collection, readers[k][0])) continue;
      const count = read(readers[k][1], collection);
      for (let i = 0; i < count; i++) append(out, apply(readers[k][2], collection, [i]));
      return out;
    }
    return collection instanceof List ? collection.entries() : out;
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

  // The members, by lower-case name: for each, the kind of object that has
  // it and either a getter (`get`) or a method (`value`).
  const table = {__proto__: null};
  function supply(name, kind, member) {
    const key = lowerText(name);
    if (!table[key]) table[key] = [];
    append(table[key], {__proto__: null, kind: kind, member: member});
  }
  function getter(fn) {
    return {__proto__: null, get: fn};
  }
  function method(fn) {
    return {__proto__: null, value: fn};
  }

  // --- an element's `all`, a collection's `tags` --------------------------
  // A descendants collection remembers its element, so that `tags` on it is
  // the engine's own live, document-ordered lookup.
  const roots = new WeakMapCtor();
  supply('all', KIND.element, getter(function () {
    const collection = apply(elementTags, this, ['*']);
    apply(weakSet, roots, [collection, this]);
    return collection;
  }));
  function tags(name) {
    const tag = lowerText(name);
    const root = apply(weakGet, roots, [this]);
    if (root !== undefined) return apply(elementTags, root, [tag]);
    if (is(this, KIND.all)) {
      const first = apply(allItem, this, [0]);
      if (first) return apply(documentTags, read(ownerDocumentOf, first), [tag]);
    }
    return tagsOf(entriesOf(this), tag);
  }
  supply('tags', KIND.all | KIND.nodeList | KIND.collection, method(tags));

  // --- `item` with no argument: the first entry -----------------------------
  function itemOf(proto) {
    const original = ownValue(proto, 'item');
    const named = ownValue(proto, 'namedItem');
    return function item(index) {
      if (arguments.length === 0 || index === undefined) return apply(original, this, [0]);
      if (named && typeof index === 'string' && positionOf(index) < 0) return apply(named, this, [index]);
      return apply(original, this, [index]);
    };
  }
  supply('item', KIND.all, method(itemOf(AllCollectionP)));
  supply('item', KIND.select, method(itemOf(SelectP)));
  supply('item', KIND.nodeList, method(itemOf(NodeListP)));
  supply('item', KIND.collection, method(itemOf(HTMLCollectionP)));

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
  supply('parentWindow', KIND.document, getter(function () {
    return read(defaultViewOf, this);
  }));
  supply('frames', KIND.document, getter(function () {
    return new FrameList(read(defaultViewOf, this));
  }));
  supply('url', KIND.document, getter(function () {
    return read(urlOf, this);
  }));

  // --- an element's document, a table's flat cells, an image's address --------
  supply('document', KIND.element, getter(function () {
    return read(ownerDocumentOf, this);
  }));
  supply('cells', KIND.table, getter(function () {
    const rows = entriesOf(read(tableRows, this));
    const out = [];
    for (let r = 0; r < rows.length; r++) {
      const cells = entriesOf(read(rowCells, rows[r]));
      for (let c = 0; c < cells.length; c++) append(out, cells[c]);
    }
    return new List(out);
  }));
  supply('href', KIND.image, getter(function () {
    return read(imageSource, this);
  }));

  // --- events --------------------------------------------------------------
  supply('fireEvent', KIND.element | KIND.document, method(function fireEvent(type) {
    let name = lowerText(type);
    if (apply(startsWith, name, ['on'])) name = apply(slice, name, [2]);
    const event = construct(EventCtor, [name, {__proto__: null, bubbles: true, cancelable: true}]);
    return apply(dispatchEvent, this, [event]);
  }));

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
  supply('selection', KIND.document, getter(function () {
    return new SelectionObject(this);
  }));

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
      if (is(owner, KIND.element)) {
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
  // Each frame's own eval, taken before its scripts ran (see `adoptFrame`),
  // so that a script given to a frame's window runs in that frame, and a page
  // that replaces `eval` changes nothing.
  const evals = new WeakMapCtor();
  apply(weakSet, evals, [global, globalEval]);
  supply('execScript', KIND.window, method(function execScript(code, language) {
    const name = language === undefined ? '' : lowerText(language);
    if (apply(startsWith, name, ['vbs'])) throw 'VBScript is not available';
    const run = apply(weakGet, evals, [this]);
    if (run === undefined) throw 'this window has no script engine of ours';
    run(toText(code));
    return null;
  }));
  supply('navigate', KIND.window, method(function navigate(address) {
    apply(assignLocation, read(windowLocation, this), [toText(address)]);
  }));
  supply('createPopup', KIND.window, method(function createPopup() {
    return new Popup(this);
  }));

  // The member we supply for `object` under a lower-case name, or undefined.
  function supplied(object, name) {
    const candidates = table[name];
    if (!candidates) return undefined;
    const kinds = kindOf(object);
    for (let i = 0; i < candidates.length; i++) {
      if ((kinds & candidates[i].kind) !== 0) return candidates[i].member;
    }
    return undefined;
  }
  // A frame's window object is new: keep its eval, taken before its scripts run.
  function adoptFrame(window, frameEval) {
    apply(weakSet, evals, [window, frameEval]);
  }
  const attribute = {__proto__: null, has: hasAttribute, get: getAttribute, set: setAttribute};
  return [supplied, kindOf, KIND, attribute, adoptFrame];
})(this)
