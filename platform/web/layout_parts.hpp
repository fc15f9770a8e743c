// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pieces the page's layouts are made of (page_layout.hpp puts them to
// work): where the table's elements go, where a side window's go, and how an
// element changed for the tall layout gets back what it had.

#include "platform/web/page_layout.hpp"

#include <QVariant>

class QObject;
class QWidget;

namespace platform::web {

// Puts the table's elements (the children of its client area) where `layout`
// has them for the client area's size now.
void layOutTableElements(QWidget *client, Layout layout);

// Lays out a side window or the out-of-money box for `layout`, its client
// area no wider than `width` (in the table's pixels) in the tall layout.
void layOutSideWindow(QWidget *window, Layout layout, int width);

// Sets a property of an element for the tall layout, keeping what it had
// before the first such change.
void setForTall(QObject *element, const char *property, const QVariant &value);

// Gives `widget` and its children back every property setForTall changed.
void putBackUsual(QWidget *widget);

// What the property has on the usual layout, whichever layout is in use.
QVariant usualValue(const QObject *element, const char *property);

} // namespace platform::web
