// SPDX-License-Identifier: GPL-3.0-or-later
// The table's news on the page: a live region that readers speak by
// themselves, out of sight.
#include "platform/web/news.hpp"
#include "platform/platform.hpp"
#include "platform/web/dom.hpp"
#include "platform/web/reader_table.hpp"

using emscripten::val;

namespace {

// How many pieces of news the page keeps for a reader to go back over.
constexpr int newsKept = 30;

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
    val log = web::newsLog();
    val piece = web::newElement("p");
    piece.set("textContent", val(text.toStdString()));
    log.call<void>("appendChild", piece);
    while (log["childElementCount"].as<int>() > newsKept)
        log["firstElementChild"].call<void>("remove");
}

} // namespace platform
