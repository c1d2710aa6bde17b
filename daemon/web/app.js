// lotsentry's web page: signs in once with the access token, then keeps the watched
// auctions, the status and the logs of lotsentryd in view. It talks to the daemon's
// JSON interface on the same origin only.
'use strict';

(() => {
  const csrfKey = 'lotsentry-csrf';
  const pollMs = 1500;
  const statusPollMs = 5000;
  const $ = (id) => document.getElementById(id);

  let csrf = localStorage.getItem(csrfKey) || '';
  let signedIn = false;
  let polling = null;
  let ticking = null;
  let pollBusy = false;
  let status = null;
  let statusFetchedAt = 0;
  let lastStatusPoll = 0;
  // item number -> { data, element, fetchedAt }
  const cards = new Map();

  class ApiError extends Error {
    constructor(status, message) {
      super(message);
      this.status = status;
    }
  }

  async function call(method, path, body) {
    const headers = { Accept: 'application/json' };
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    if (method !== 'GET' && csrf) headers['X-Lotsentry-Csrf'] = csrf;
    let response;
    try {
      response = await fetch(path, {
        method,
        headers,
        body: body === undefined ? undefined : JSON.stringify(body),
        credentials: 'same-origin',
        cache: 'no-store',
      });
    } catch (error) {
      throw new ApiError(0, 'lotsentryd cannot be reached. Is it running?');
    }
    const text = await response.text();
    let data = null;
    if (text) {
      try {
        data = JSON.parse(text);
      } catch (error) {
        data = null;
      }
    }
    if (!response.ok) {
      const words = data && typeof data.error === 'string' && data.error
        ? data.error : `lotsentryd answered ${response.status} ${response.statusText}.`;
      if (response.status === 401 && signedIn) {
        showSignIn('Your session has ended. Sign in again.');
      }
      throw new ApiError(response.status, words);
    }
    return data;
  }

  // ---- time ----
  function pad(n) {
    return String(n).padStart(2, '0');
  }

  // "2h 14m", "4m 05s", "12s"; days above a day.
  function formatLeft(seconds) {
    const s = Math.max(0, Math.floor(seconds));
    const d = Math.floor(s / 86400);
    const h = Math.floor((s % 86400) / 3600);
    const m = Math.floor((s % 3600) / 60);
    const sec = s % 60;
    if (d > 0) return `${d}d ${h}h`;
    if (h > 0) return `${h}h ${m}m`;
    if (m > 0) return `${m}m ${pad(sec)}s`;
    return `${sec}s`;
  }

  function secondsLeftOf(card) {
    const left = Number(card.data.time_left_s);
    if (!Number.isFinite(left)) return NaN;
    return left - (Date.now() - card.fetchedAt) / 1000;
  }

  function siteNow() {
    if (!status || !status.clock || !Number.isFinite(Number(status.clock.site_time))) return null;
    return Number(status.clock.site_time) + (Date.now() - statusFetchedAt) / 1000;
  }

  // ---- views ----
  function showSignIn(reason) {
    signedIn = false;
    stopPolling();
    $('signed-in').hidden = true;
    $('sign-out').hidden = true;
    $('sign-in').hidden = false;
    $('sign-in-error').textContent = reason || '';
    $('status').textContent = 'Not signed in.';
    $('token').focus();
  }

  function showApp() {
    signedIn = true;
    $('sign-in').hidden = true;
    $('signed-in').hidden = false;
    $('sign-out').hidden = false;
    if (!$('log-month').value) {
      const now = new Date();
      $('log-month').value = `${now.getFullYear()}-${pad(now.getMonth() + 1)}`;
    }
    startPolling();
  }

  function drawStatus() {
    if (!status) return;
    const parts = [];
    const now = siteNow();
    if (now !== null) parts.push(`Site clock ${new Date(now * 1000).toLocaleTimeString()}`);
    const clock = status.clock || {};
    parts.push(clock.synced ? 'clock synced' : 'clock not synced');
    const armed = Number(status.armed) || 0;
    parts.push(armed === 1 ? '1 snipe armed' : `${armed} snipes armed`);
    const next = status.next_snipe;
    if (next && next.item) {
      const at = Number(next.at);
      let when = '';
      if (now !== null && Number.isFinite(at)) {
        when = ` in ${formatLeft(at - now)} (${new Date(at * 1000).toLocaleTimeString()})`;
      }
      parts.push(`next snipe: ${titleOf(next.item)}${when}`);
    }
    if (status.version) parts.push(`lotsentryd ${status.version}`);
    $('status').textContent = parts.join(' · ');
  }

  function titleOf(item) {
    const card = cards.get(item);
    return card && card.data.title ? `${card.data.title} (${item})` : item;
  }

  // The daemon's amounts, with the dollar sign whether or not they carry one.
  function money(amount) {
    const text = amount === undefined || amount === null ? '' : String(amount).trim();
    return /^[0-9]/.test(text) ? `$${text}` : text;
  }

  function snipeText(snipe) {
    if (!snipe) return '';
    const states = {
      armed: 'armed',
      held: 'held back by its group',
      sent: 'sent',
      settled: 'settled',
    };
    let text = `Snipe: ${money(snipe.amount)}`;
    if (Number(snipe.quantity) > 1) text += ` × ${snipe.quantity}`;
    if (snipe.lead_s !== undefined && snipe.lead_s !== null) {
      text += `, ${snipe.lead_s} s before the end`;
    }
    if (snipe.group) text += `, group ${snipe.group}`;
    if (snipe.state) text += ` (${states[snipe.state] || snipe.state})`;
    return text;
  }

  function outcomeText(outcome) {
    if (!outcome) return '';
    const labels = {
      won: 'Won',
      lost: 'Lost',
      'not-sent': 'Not sent',
      unknown: 'Outcome unknown',
      cancelled: 'Cancelled',
    };
    const label = labels[outcome.result] || outcome.result || '';
    const reason = outcome.reason || '';
    if (!reason) return label;
    if (reason.toLowerCase().startsWith(label.toLowerCase())) return reason;
    return `${label}: ${reason}`;
  }

  function makeCard(item) {
    const element = $('auction-template').content.firstElementChild.cloneNode(true);
    element.dataset.item = item;
    const card = { data: {}, element, fetchedAt: Date.now() };
    const message = element.querySelector('.action-message');
    const snipeForm = element.querySelector('.snipe-form');
    const bidForm = element.querySelector('.bid-form');

    const run = async (button, action, done) => {
      message.textContent = '';
      button.disabled = true;
      try {
        const answer = await action();
        if (done) message.textContent = typeof done === 'function' ? done(answer) : done;
        await refreshAfterCommand();
      } catch (error) {
        message.textContent = error.message;
        message.classList.add('error');
        return false;
      } finally {
        button.disabled = false;
      }
      message.classList.remove('error');
      return true;
    };

    const openForm = (form, opener) => {
      for (const other of [snipeForm, bidForm]) other.hidden = other !== form;
      form.hidden = false;
      form.querySelector('.form-error').textContent = '';
      form.opener = opener;
      form.querySelector('input[name="amount"]').focus();
    };
    const closeForm = (form) => {
      form.hidden = true;
      if (form.opener) form.opener.focus();
    };
    for (const form of [snipeForm, bidForm]) {
      form.querySelector('.close-form').addEventListener('click', () => closeForm(form));
      form.addEventListener('keydown', (event) => {
        if (event.key === 'Escape') {
          event.preventDefault();
          closeForm(form);
        }
      });
    }

    element.querySelector('.open-snipe').addEventListener('click', (event) => {
      const snipe = card.data.snipe;
      snipeForm.elements.amount.value = snipe ? String(snipe.amount).replace(/^\$/, '') : '';
      snipeForm.elements.quantity.value = snipe ? snipe.quantity : 1;
      snipeForm.elements.lead.value = snipe && snipe.lead_s ? snipe.lead_s : '';
      snipeForm.elements.group.value = snipe && snipe.group ? snipe.group : '';
      openForm(snipeForm, event.currentTarget);
    });
    element.querySelector('.open-bid').addEventListener('click', (event) => {
      openForm(bidForm, event.currentTarget);
    });

    snipeForm.addEventListener('submit', async (event) => {
      event.preventDefault();
      const error = snipeForm.querySelector('.form-error');
      const button = snipeForm.querySelector('button[type="submit"]');
      const body = {
        amount: snipeForm.elements.amount.value.trim(),
        quantity: Number(snipeForm.elements.quantity.value || 1),
      };
      const lead = snipeForm.elements.lead.value.trim();
      if (lead !== '') body.lead_s = Number(lead);
      const group = snipeForm.elements.group.value.trim();
      if (group !== '') body.group = group;
      error.textContent = '';
      button.disabled = true;
      try {
        await call('PUT', `/api/auctions/${encodeURIComponent(item)}/snipe`, body);
        snipeForm.hidden = true;
        message.classList.remove('error');
        message.textContent = 'Snipe set.';
        element.querySelector('.open-snipe').focus();
        await refreshAfterCommand();
      } catch (failure) {
        error.textContent = failure.message;
      } finally {
        button.disabled = false;
      }
    });

    bidForm.addEventListener('submit', async (event) => {
      event.preventDefault();
      const error = bidForm.querySelector('.form-error');
      const button = bidForm.querySelector('button[type="submit"]');
      const body = {
        amount: bidForm.elements.amount.value.trim(),
        quantity: Number(bidForm.elements.quantity.value || 1),
      };
      error.textContent = '';
      button.disabled = true;
      try {
        const answer = await call('POST', `/api/auctions/${encodeURIComponent(item)}/bid`, body);
        bidForm.hidden = true;
        message.classList.remove('error');
        message.textContent = (answer && (answer.message || answer.outcome)) || 'Bid sent.';
        element.querySelector('.open-bid').focus();
        await refreshAfterCommand();
      } catch (failure) {
        error.textContent = failure.message;
      } finally {
        button.disabled = false;
      }
    });

    element.querySelector('.cancel-snipe').addEventListener('click', (event) => {
      run(event.currentTarget,
          () => call('DELETE', `/api/auctions/${encodeURIComponent(item)}/snipe`),
          'Snipe cancelled.');
    });
    element.querySelector('.update-one').addEventListener('click', (event) => {
      run(event.currentTarget,
          () => call('POST', `/api/auctions/${encodeURIComponent(item)}/update`),
          'Reading the item page.');
    });
    element.querySelector('.remove').addEventListener('click', async (event) => {
      const removed = await run(event.currentTarget,
          () => call('DELETE', `/api/auctions/${encodeURIComponent(item)}`));
      if (removed) forget(item);
    });
    cards.set(item, card);
    return card;
  }

  function forget(item) {
    const card = cards.get(item);
    if (!card) return;
    card.element.remove();
    cards.delete(item);
    drawCount();
  }

  function setText(element, selector, text) {
    const target = element.querySelector(selector);
    const value = text === undefined || text === null ? '' : String(text);
    if (target.textContent !== value) target.textContent = value;
  }

  function fillCard(card, data, fetchedAt) {
    card.data = data;
    card.fetchedAt = fetchedAt;
    const { element } = card;
    const title = element.querySelector('.title');
    const name = data.title || `Item ${data.item}`;
    if (title.textContent !== name) title.textContent = name;
    if (data.url && title.getAttribute('href') !== data.url) title.setAttribute('href', data.url);
    setText(element, '.item', `#${data.item}`);
    setText(element, '.price', money(data.price));
    setText(element, '.bids', data.bids);
    setText(element, '.high-bidder', data.high_bidder || '—');
    setText(element, '.user-part', data.user_part || '—');
    setText(element, '.snipe', snipeText(data.snipe));
    const outcome = element.querySelector('.outcome');
    const words = outcomeText(data.outcome);
    if (outcome.textContent !== words) {
      outcome.textContent = words;
      // "Snipe set." and the like are history once the outcome is known.
      if (words) element.querySelector('.action-message').textContent = '';
    }
    outcome.className = `outcome ${data.outcome ? data.outcome.result || '' : ''}`;
    const hasSnipe = Boolean(data.snipe) && data.snipe.state !== 'settled';
    element.querySelector('.cancel-snipe').hidden = !hasSnipe;
    element.querySelector('.open-snipe').textContent = hasSnipe ? 'Change snipe…' : 'Snipe…';
    element.querySelector('.open-snipe').hidden = Boolean(data.ended);
    element.querySelector('.open-bid').hidden = Boolean(data.ended);
    const legend = `${name} (#${data.item})`;
    element.querySelector('.snipe-form legend').textContent = `Snipe on ${legend}`;
    element.querySelector('.bid-form legend').textContent = `Bid now on ${legend}`;
    drawTimeLeft(card);
  }

  function drawTimeLeft(card) {
    const left = secondsLeftOf(card);
    let text;
    if (card.data.ended) text = 'Ended';
    else if (!Number.isFinite(left)) text = '—';
    else if (left <= 0) text = 'Ending…';
    else text = formatLeft(left);
    setText(card.element, '.time-left', text);
    card.element.classList.toggle('ending', !card.data.ended && left > 0 && left < 300);
  }

  function drawCount() {
    const n = cards.size;
    $('count').textContent = n ? `(${n})` : '';
    $('list-empty').hidden = n !== 0;
  }

  function drawAuctions(list, fetchedAt) {
    const seen = new Set();
    const container = $('auctions');
    let previous = null;
    for (const data of list) {
      if (!data || !data.item) continue;
      const item = String(data.item);
      seen.add(item);
      const card = cards.get(item) || makeCard(item);
      fillCard(card, data, fetchedAt);
      // End order, as the daemon gives it; move a card only when it is out of place.
      const wanted = previous ? previous.nextSibling : container.firstChild;
      if (wanted !== card.element) container.insertBefore(card.element, wanted);
      previous = card.element;
    }
    for (const item of [...cards.keys()]) {
      if (!seen.has(item)) forget(item);
    }
    drawCount();
  }

  // ---- polling ----
  // After a command: the list and the status line (armed snipes, the next one) at once.
  async function refreshAfterCommand() {
    await refreshAuctions();
    await refreshStatus();
  }

  async function refreshAuctions() {
    const fetchedAt = Date.now();
    const answer = await call('GET', '/api/auctions');
    drawAuctions((answer && answer.auctions) || [], fetchedAt);
  }

  async function refreshStatus() {
    const fetchedAt = Date.now();
    const answer = await call('GET', '/api/status');
    status = answer || {};
    statusFetchedAt = fetchedAt;
    lastStatusPoll = fetchedAt;
    drawStatus();
  }

  async function poll() {
    if (pollBusy || !signedIn) return;
    pollBusy = true;
    try {
      await refreshAuctions();
      if (Date.now() - lastStatusPoll >= statusPollMs) await refreshStatus();
    } catch (error) {
      if (signedIn) $('status').textContent = error.message;
    } finally {
      pollBusy = false;
    }
  }

  function tick() {
    for (const card of cards.values()) drawTimeLeft(card);
    drawStatus();
  }

  function startPolling() {
    stopPolling();
    poll();
    polling = setInterval(poll, pollMs);
    ticking = setInterval(tick, 1000);
  }

  function stopPolling() {
    if (polling) clearInterval(polling);
    if (ticking) clearInterval(ticking);
    polling = null;
    ticking = null;
  }

  // ---- signing in and out ----
  async function signIn(credentials) {
    const answer = await call('POST', '/api/session', credentials);
    csrf = (answer && answer.csrf) || '';
    localStorage.setItem(csrfKey, csrf);
    await refreshStatus();
    showApp();
  }

  $('sign-in-form').addEventListener('submit', async (event) => {
    event.preventDefault();
    const field = $('token');
    const token = field.value.trim();
    const button = event.currentTarget.querySelector('button[type="submit"]');
    $('sign-in-error').textContent = '';
    if (!token) {
      $('sign-in-error').textContent = 'Paste the access token first.';
      return;
    }
    button.disabled = true;
    try {
      await signIn({ token });
      field.value = '';
    } catch (error) {
      $('sign-in-error').textContent = error.status === 401
        ? 'That token is not the one lotsentryd keeps. Check the file api-token.'
        : error.message;
    } finally {
      button.disabled = false;
    }
  });

  $('sign-out').addEventListener('click', async () => {
    try {
      await call('DELETE', '/api/session');
    } catch (error) {
      // Signed out on this side either way.
    }
    csrf = '';
    localStorage.removeItem(csrfKey);
    cards.clear();
    $('auctions').textContent = '';
    showSignIn('You have signed out.');
  });

  // ---- commands of the whole list ----
  $('add-form').addEventListener('submit', async (event) => {
    event.preventDefault();
    const text = $('add-text').value;
    const message = $('add-message');
    const button = event.currentTarget.querySelector('button[type="submit"]');
    message.classList.remove('error');
    if (!text.trim()) {
      message.textContent = 'Paste item numbers or links first.';
      message.classList.add('error');
      return;
    }
    button.disabled = true;
    message.textContent = 'Adding…';
    try {
      const answer = (await call('POST', '/api/auctions', { text })) || {};
      const lines = [];
      const added = answer.added || [];
      if (answer.message) lines.push(answer.message);
      else lines.push(added.length === 1 ? 'Added 1 auction.' : `Added ${added.length} auctions.`);
      // One line per reason, naming what it refused, so pasted prose stays short.
      const byReason = new Map();
      for (const refused of answer.refused || []) {
        const items = byReason.get(refused.why) || [];
        items.push(refused.item);
        byReason.set(refused.why, items);
      }
      for (const [why, items] of byReason) {
        const shown = items.length > 6 ? `${items.slice(0, 6).join(', ')} and ${items.length - 6} more`
          : items.join(', ');
        lines.push(`Not added: ${shown}. ${why}`);
      }
      message.textContent = lines.join('\n');
      if (added.length && !(answer.refused || []).length) $('add-text').value = '';
      await refreshAfterCommand();
    } catch (error) {
      message.textContent = error.message;
      message.classList.add('error');
    } finally {
      button.disabled = false;
    }
  });

  async function listCommand(button, path, done) {
    const message = $('tools-message');
    message.classList.remove('error');
    button.disabled = true;
    try {
      await call('POST', path);
      message.textContent = done;
      await refreshStatus();
    } catch (error) {
      message.textContent = error.message;
      message.classList.add('error');
    } finally {
      button.disabled = false;
    }
  }
  $('sync-clock').addEventListener('click', (event) => {
    listCommand(event.currentTarget, '/api/sync', 'The clock sync has started.');
  });
  $('update-all').addEventListener('click', (event) => {
    listCommand(event.currentTarget, '/api/update', 'Reading every item page now.');
  });

  // ---- logs ----
  $('log-form').addEventListener('submit', async (event) => {
    event.preventDefault();
    const kind = $('log-kind').value;
    const month = $('log-month').value;
    const list = $('log-entries');
    const message = $('log-message');
    message.classList.remove('error');
    try {
      const query = month ? `?month=${encodeURIComponent(month)}` : '';
      const answer = (await call('GET', `/api/logs/${kind}${query}`)) || {};
      const entries = answer.entries || [];
      list.textContent = '';
      for (const entry of entries) {
        const li = document.createElement('li');
        li.textContent = entry;
        list.appendChild(li);
      }
      const name = answer.file ? ` (${answer.file})` : '';
      message.textContent = entries.length
        ? `${entries.length} ${entries.length === 1 ? 'entry' : 'entries'}${name}, newest first.`
        : `The log${name} holds no entries for this month.`;
    } catch (error) {
      list.textContent = '';
      message.textContent = error.message;
      message.classList.add('error');
    }
  });

  // ---- start ----
  async function start() {
    const code = new URLSearchParams(location.hash.slice(1)).get('code');
    if (code) {
      // The one-time code from the desktop program: exchanged at once, never kept.
      history.replaceState(null, '', location.pathname);
      try {
        await signIn({ code });
      } catch (error) {
        showSignIn(error.status === 401
          ? 'That sign-in link has expired. Paste the access token instead.' : error.message);
      }
      return;
    }
    if (!csrf) {
      showSignIn('');
      return;
    }
    try {
      await refreshStatus();
      showApp();
    } catch (error) {
      showSignIn(error.status === 401 ? '' : error.message);
    }
  }
  start();
})();
