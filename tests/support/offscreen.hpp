// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Living with the offscreen platform the tests run on.

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QtGlobal>

namespace offscreen {

inline QtMessageHandler &passedOnTo()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// The offscreen platform cannot raise windows and says so each time a side
// window is brought forward; that notice is dropped, everything else is
// passed on.
inline void dropRaiseNotices()
{
    passedOnTo() = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (message == QLatin1String("This plugin does not support raise()"))
                return;
            passedOnTo()(type, context, message);
        });
}

// Closed windows delete themselves later; this makes it now.
inline void deletePendingWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace offscreen
