/*
 * Builds the HTML page that runs the embedded player and the address that opens it. The page text
 * carries no video id: html() fills in the player script and the player host, while address() puts
 * the id in the query, where the page's own script reads it back. Once loaded, the page reports
 * through posted messages, each an object whose type is ready, state, error or escape.
 */
#include "infrastructure/trailer/trailer_host_page.h"

#include "core/json/json.h"
#include "core/text/percent_codec.h"

namespace nimbral::trailer_host_page {

namespace {

// The two placeholders stand without quotes because the literals put in their place bring their
// own. stopTrailer and the Escape handler are set up before the id check, so they exist even when
// a bad id ends the script early; an id must be exactly 11 letters, digits, underscores or
// hyphens. The 14000 ms timer covers a player that never answers: ready, a state change or an
// error clears it. terminalReported keeps a timeout or a script load failure from being posted
// once an outcome has gone out.
const char kPageTemplate[] = R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1.0">
<meta name="referrer" content="strict-origin-when-cross-origin">
<title>DarezaZuruvo Trailer Player</title>
<style>
html, body { margin: 0; padding: 0; width: 100%; height: 100%; overflow: hidden; background: #070A0F;
  user-select: none; -webkit-user-select: none; }
#trailer-wrapper { position: fixed; inset: 0; background: #070A0F; }
#trailer-wrapper iframe { width: 100%; height: 100%; border: 0; display: block; }
</style>
</head>
<body>
<div id="trailer-wrapper"><div id="trailer-player"></div></div>
<script>
(function () {
  var player = null;
  var watchdog = null;
  var terminalReported = false;

  function post(message) {
    try {
      if (window.chrome && window.chrome.webview && window.chrome.webview.postMessage) {
        window.chrome.webview.postMessage(message);
      }
    } catch (_) {}
  }
  function clearWatchdog() {
    if (watchdog !== null) {
      clearTimeout(watchdog);
      watchdog = null;
    }
  }

  window.stopTrailer = function () {
    try { if (player && player.stopVideo) player.stopVideo(); } catch (_) {}
    try { if (player && player.destroy) player.destroy(); } catch (_) {}
    player = null;
    var wrapper = document.getElementById('trailer-wrapper');
    if (wrapper) wrapper.innerHTML = '';
  };

  window.addEventListener('keydown', function (event) {
    if (event.key === 'Escape' || event.keyCode === 27) {
      event.preventDefault();
      post({ type: 'escape' });
    }
  }, true);

  var videoId = (new URLSearchParams(window.location.search).get('v') || '').trim();
  if (!/^[A-Za-z0-9_-]{11}$/.test(videoId)) {
    post({ type: 'error', code: 2, reason: 'invalid_video_id' });
    return;
  }

  watchdog = setTimeout(function () {
    watchdog = null;
    if (terminalReported) return;
    terminalReported = true;
    post({ type: 'error', code: 'timeout', reason: 'iframe_api_timeout' });
  }, 14000);

  window.onYouTubeIframeAPIReady = function () {
    try {
      player = new YT.Player('trailer-player', {
        width: '100%',
        height: '100%',
        videoId: videoId,
        host: __PLAYER_HOST__,
        playerVars: {
          autoplay: 1, controls: 1, rel: 0, modestbranding: 1, playsinline: 1, iv_load_policy: 3, fs: 1,
          origin: window.location.origin
        },
        events: {
          onReady: function (event) {
            clearWatchdog();
            terminalReported = true;
            post({ type: 'ready', videoId: videoId });
            try { event.target.playVideo(); } catch (_) {}
          },
          onStateChange: function (event) {
            clearWatchdog();
            post({ type: 'state', state: event.data });
          },
          onError: function (event) {
            clearWatchdog();
            terminalReported = true;
            post({ type: 'error', code: event.data });
          }
        }
      });
    } catch (error) {
      clearWatchdog();
      terminalReported = true;
      post({ type: 'error', code: 'init_exception', reason: String(error) });
    }
  };

  var script = document.createElement('script');
  script.src = __PLAYER_SCRIPT__;
  script.onerror = function () {
    clearWatchdog();
    if (terminalReported) return;
    terminalReported = true;
    post({ type: 'error', code: 'network_error', reason: 'script_load_failed' });
  };
  document.head.appendChild(script);
})();
</script>
</body>
</html>
)HTML";

// A JavaScript string literal that cannot end the script element it sits in.
QString scriptStringLiteral(const QString &value) {
    // JSON text supplies the surrounding quotes and the escapes, so a"b becomes "a\"b".
    QString literal = QString::fromUtf8(json::dump(json::fromText(value)));
    // An HTML parser ends a script element at its closing tag even inside a string. With </script>
    // turned into <\/script> it reads on, and JavaScript still takes \/ as a plain slash.
    literal.replace(QStringLiteral("</"), QStringLiteral("<\\/"));
    return literal;
}

} // namespace

QString html(const QUrl &playerScriptAddress) {
    QString page = QString::fromUtf8(kPageTemplate);
    // The fully encoded form keeps the address in percent-encoded ASCII.
    page.replace(QStringLiteral("__PLAYER_SCRIPT__"),
                 scriptStringLiteral(playerScriptAddress.toString(QUrl::FullyEncoded)));
    page.replace(QStringLiteral("__PLAYER_HOST__"),
                 scriptStringLiteral(QStringLiteral("https://") + QString::fromUtf16(kPrivacyEnhancedDomain)));
    return page;
}

QUrl address(const QString &videoId) {
    // The page decodes v with URLSearchParams, so the encoding here must survive that round trip:
    // an id a&b goes out as a%26b and comes back whole, to be refused by the page's id pattern,
    // where a bare & would cut it to a. Strict mode gives an invalid QUrl for malformed text
    // instead of repairing it.
    return QUrl(QStringLiteral("https://") + QString::fromUtf16(kVirtualHostName) + QLatin1Char('/') +
                    QString::fromUtf16(kPageFileName) + QStringLiteral("?v=") + text::encodeQueryComponent(videoId),
                QUrl::StrictMode);
}

} // namespace nimbral::trailer_host_page
