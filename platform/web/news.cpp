// SPDX-License-Identifier: GPL-3.0-or-later
// The table's news on the page: a live region that readers speak by
// themselves, out of sight.
#include "platform/web/news.hpp"
#include "platform/platform.hpp"
#include "platform/web/dom.hpp"
#include "platform/web/reader_table.hpp"

#include <emscripten.h>

using emscripten::EM_VAL;
using emscripten::val;

namespace {

// How many pieces of news the page keeps for a reader to go back over.
constexpr int newsKept = 30;

// A browser tells readers what changed on the page in batches, and within
// one batch Chromium gives a live region's new text before a move of the
// focus: a reader would speak the news of a move before the element the move
// went to. So news that closely follows a move of the page's focus is added
// only once the browser has told readers of the move: after the next frame,
// and no sooner than readerTellingTime after the move. A reader is still
// speaking the element by then. The news keeps its order.
//
// Adds `text` to the log, or queues it behind the news still waiting, no
// sooner than `notBefore` (the page's clock). (A macro argument: written
// without arrow functions, whose "=>" would not come through, and kept from
// clang-format, which splits it.)
// clang-format off
EM_JS(void, blackjack_add_news, (EM_VAL log_handle, EM_VAL text_handle, double notBefore, int kept), {
    const log = Emval.toValue(log_handle);
    const waiting = log.blackjackWaiting || (log.blackjackWaiting = []);
    waiting.push(Emval.toValue(text_handle));
    log.blackjackNotBefore = Math.max(log.blackjackNotBefore || 0, notBefore);
    function add() {
        const left = log.blackjackNotBefore - performance.now();
        if (left > 0) {
            setTimeout(add, left);
            return;
        }
        for (const text of waiting.splice(0)) {
            const piece = document.createElement('p');
            piece.textContent = text;
            log.appendChild(piece);
        }
        while (log.childElementCount > kept)
            log.firstElementChild.remove();
    }
    if (waiting.length > 1)
        return;
    if (notBefore <= performance.now())
        add();
    else
        requestAnimationFrame(function () { setTimeout(add, 0); });
});
// clang-format on

} // namespace

namespace platform {

namespace web {

val newsLog()
{
    val log = byId("bj-news");
    if (!log.isNull())
        return log;
    // The log is named by the region around it: a reader that names the
    // log each time it speaks its news (Orca in Firefox) says the news alone.
    val region = newElement("section");
    setAttribute(region, "aria-label", QStringLiteral("Noticias de la mesa"));
    setAttribute(region, "style", QString::fromLatin1(readerOnly));
    log = newElement("div");
    log.set("id", val("bj-news"));
    setAttribute(log, "role", QStringLiteral("log"));
    setAttribute(log, "aria-live", QStringLiteral("polite"));
    region.call<void>("appendChild", log);
    document()["body"].call<void>("appendChild", region);
    return log;
}

} // namespace web

void tellNews(QWidget *, const QString &text)
{
    if (text.isEmpty())
        return;
    // The element the move put the focus on is told first, as on the desktop.
    web::updateReaderTableNow();
    const double moved = web::readerFocusMoved();
    const double notBefore = moved < 0 ? 0 : moved + web::readerTellingTime;
    val log = web::newsLog();
    blackjack_add_news(log.as_handle(), val(text.toStdString()).as_handle(), notBefore, newsKept);
}

} // namespace platform
