"use strict";
// Shows the daemon's state line once signed in; the page's full list comes later.
fetch("/api/status", { credentials: "same-origin" })
  .then((reply) => (reply.ok ? reply.json() : null))
  .then((status) => {
    if (status) {
      document.getElementById("status").textContent = status.status_text;
    }
  });
