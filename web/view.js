// The page's View menu: the look (as L switches it) and the cadence's mode (as ?sync= starts it), with the mode
// and rate that run. The module reads firedemoView.sync at every input poll, so a choice takes effect at once.
(() => {
  'use strict';
  const SYNCS = ['auto', 'exact', 'every', 'blend'];
  const asked = new URLSearchParams(location.search).get('sync');
  const view = window.firedemoView = {
    sync: SYNCS.includes(asked) ? asked : 'auto',
    // What the module says runs ("every at 60 Hz: 86% speed"), from the page's viewer state.
    showCadence(text) {
      now.textContent = text ? `Runs: ${text}` : 'Runs: the display\'s refresh is being measured';
    },
    // Closes the menu; false when it was not open.
    close() {
      if (menu.hidden) return false;
      open(false);
      return true;
    },
  };

  const $ = (id) => document.getElementById(id);
  const button = $('view');
  const menu = $('view-menu');
  const now = $('view-now');
  const look = window.firedemoLook;

  function update() {
    for (const choice of menu.querySelectorAll('[data-look]')) choice.setAttribute('aria-pressed', String(choice.dataset.look === look.look));
    for (const choice of menu.querySelectorAll('[data-sync]')) choice.setAttribute('aria-pressed', String(choice.dataset.sync === view.sync));
  }
  function open(shown) {
    menu.hidden = !shown;
    button.setAttribute('aria-expanded', String(shown));
    if (shown) update();
  }
  button.addEventListener('click', () => open(menu.hidden));
  for (const choice of menu.querySelectorAll('[data-look]')) {
    choice.addEventListener('click', () => { if (look.look !== choice.dataset.look) look.toggle(); });
  }
  for (const choice of menu.querySelectorAll('[data-sync]')) {
    choice.addEventListener('click', () => {
      view.sync = choice.dataset.sync;
      update();
    });
  }
  document.addEventListener('firedemo-look', update);
  // A press anywhere else closes it.
  document.addEventListener('pointerdown', (event) => {
    if (!menu.hidden && !menu.contains(event.target) && !button.contains(event.target)) open(false);
  }, true);
  view.showCadence('');
  update();
})();
