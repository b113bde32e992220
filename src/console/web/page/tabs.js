'use strict';
// One game at a time on these standings: the tab that plays holds a lock,
// a second tab says that the game is open elsewhere and offers to take it
// over, and the tab it is taken from stops and says so. A game under way
// (from the first initials to Q) asks before the page is left.
var LexumoTabs = (() => {
  const LOCK = 'lexumo91-game';
  const notice = document.getElementById('elsewhere');
  const text = document.getElementById('elsewhere-text');
  const takeOver = document.getElementById('take-over');
  let letGo = null;  // ends this tab's hold on the lock
  let underway = false;

  // `play` once the lock is held; the hold lasts until `letGo`.
  function hold(play) {
    play();
    return new Promise((resolve) => { letGo = resolve; });
  }

  function holdOrWait(options, play, stopped) {
    navigator.locks.request(LOCK, options, (lock) => {
      if (!lock) {
        offerTakeOver(play, stopped);
        return null;
      }
      return hold(play);
    }).catch((error) => {
      if (error.name !== 'AbortError') throw error;
      underway = false;
      text.textContent = 'The game went on in another tab.';
      notice.hidden = false;
      stopped();
    });
  }

  function offerTakeOver(play, stopped) {
    text.textContent = 'LEXUMO 91 is open in another tab.';
    takeOver.hidden = false;
    notice.hidden = false;
    takeOver.onclick = () => {
      notice.hidden = true;
      takeOver.hidden = true;
      holdOrWait({steal: true}, play, stopped);
    };
  }

  window.addEventListener('beforeunload', (event) => {
    if (!underway) return;
    event.preventDefault();
    event.returnValue = '';
  });

  return {
    // Runs `play` when this tab may play; `stopped` when another tab has
    // taken the game. Without Web Locks (a page not served over HTTPS)
    // every tab plays.
    claim(play, stopped) {
      if (!navigator.locks) {
        play();
        return;
      }
      holdOrWait({ifAvailable: true}, play, stopped);
    },
    underway(on) {
      underway = on;
    },
    // The game is over: another tab may play.
    release() {
      underway = false;
      if (letGo) letGo();
      letGo = null;
    },
  };
})();
