// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/dom.hpp"

using emscripten::val;

namespace platform::web {

val document()
{
    return val::global("document");
}

val byId(const char *id)
{
    return document().call<val>("getElementById", val(id));
}

val newElement(const char *tag)
{
    return document().call<val>("createElement", val(tag));
}

void setAttribute(val element, const char *name, const QString &value)
{
    element.call<void>("setAttribute", val(name), val(value.toStdString()));
}

val canvas()
{
    return document().call<val>("querySelector", val("canvas"));
}

bool exists(const val &element)
{
    return !element.isNull() && !element.isUndefined();
}

} // namespace platform::web
