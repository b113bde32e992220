'use strict';
// The standings in the page's own storage: one IndexedDB record, so a write
// gives either the old or the new bytes, never a mix. A storage that
// refuses them (none in a private window, or full) does not stop the game:
// the page keeps them and says once that they can be downloaded.
var LexumoStorage = (() => {
  const STORE = 'files';
  const notice = document.getElementById('not-kept');
  let told = false;

  function openStore() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open('lexumo91', 1);
      request.onupgradeneeded = () => request.result.createObjectStore(STORE);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  async function storeFile(name, bytes) {
    const db = await openStore();
    try {
      await new Promise((resolve, reject) => {
        const transaction = db.transaction(STORE, 'readwrite', {durability: 'strict'});
        transaction.objectStore(STORE).put(bytes, name);
        transaction.oncomplete = resolve;
        transaction.onerror = () => reject(transaction.error);
        transaction.onabort = () => reject(transaction.error);
      });
    } finally {
      db.close();
    }
  }

  function notKept() {
    if (told) return;
    told = true;
    notice.hidden = false;
  }

  return {
    // Settles once the bytes are stored or known not to be.
    write(name, bytes) {
      return storeFile(name, bytes).catch(notKept);
    },
    async read(name) {
      const db = await openStore();
      try {
        return await new Promise((resolve, reject) => {
          const request = db.transaction(STORE).objectStore(STORE).get(name);
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
        });
      } finally {
        db.close();
      }
    },
  };
})();
