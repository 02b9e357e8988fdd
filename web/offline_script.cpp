#include "web/offline_script.h"

namespace skenvara {

namespace {
// The web engine runs it in each document of the page, frames included, as soon as the document is made
// and before any script of the page. Whatever it uses later is taken while the page has not run yet, so
// that nothing the page changes in its prototypes reaches it. The page cannot get the removed constructors
// back from another document: an embedded page is shown in a sandboxed frame (web_browser2.cpp), where
// each document is an origin of its own that only its own scripts reach, after this one; its workers are
// no secure context and have no WebTransport. A movie's page runs no script but Ruffle's.
//
// A frame given a javascript: address runs it in its first, empty document and then in the document the
// address makes, both before this script runs there. The engine runs such an address in a task of its own,
// after the observers of the task that inserted the frame: the observer takes the address off before.
constexpr char kSource[] = R"js(
(() => {
  'use strict';
  for (const name of ['RTCPeerConnection', 'webkitRTCPeerConnection', 'WebTransport'])
    Reflect.defineProperty(window, name, {value: undefined, writable: false, configurable: false});

  const call = Function.prototype.call.bind(Function.prototype.call);
  const describe = Reflect.getOwnPropertyDescriptor;
  const getAttribute = Element.prototype.getAttribute, removeAttribute = Element.prototype.removeAttribute;
  const matches = Element.prototype.matches, querySelectorAll = Element.prototype.querySelectorAll;
  const shadowOf = Element.prototype.attachShadow, observe = MutationObserver.prototype.observe;
  const nodeType = describe(Node.prototype, 'nodeType').get;
  const addedNodes = describe(MutationRecord.prototype, 'addedNodes').get;
  const count = describe(NodeList.prototype, 'length').get;
  const Url = URL, protocol = describe(URL.prototype, 'protocol').get;
  const frames = 'iframe,frame';

  const clear = frame => {
    const address = call(getAttribute, frame, 'src');
    if (address === null) return;
    let scheme;
    try { scheme = call(protocol, new Url(address)); } catch (e) { return; }  // relative: not javascript:
    if (scheme === 'javascript:') call(removeAttribute, frame, 'src');
  };
  const check = node => {
    if (call(nodeType, node) !== 1) return;
    if (call(matches, node, frames)) clear(node);
    const inner = call(querySelectorAll, node, frames);
    for (let i = 0, n = call(count, inner); i < n; ++i) clear(inner[i]);
  };
  const observer = new MutationObserver(records => {
    for (let i = 0; i < records.length; ++i) {
      const nodes = call(addedNodes, records[i]);
      for (let j = 0, n = call(count, nodes); j < n; ++j) check(nodes[j]);
    }
  });
  // Without a prototype: nothing the page adds to Object.prototype changes what is observed.
  const options = Object.create(null);
  options.childList = options.subtree = true;
  const watch = root => call(observe, observer, root, options);
  watch(document);
  // Replaceable: a page that replaces it has no way left to make a shadow root at all.
  Reflect.defineProperty(Element.prototype, 'attachShadow', {
    value: function attachShadow(init) {
      const root = call(shadowOf, this, init);
      watch(root);
      return root;
    },
    writable: true, configurable: true, enumerable: true});
})();
)js";
}  // namespace

QWebEngineScript OfflineScript() {
    QWebEngineScript script;
    script.setName(QStringLiteral("skenvara-offline"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QString::fromUtf8(kSource));
    return script;
}

}  // namespace skenvara
