// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the class library: how a control kind gives screen readers an accessible interface of its own.
#pragma once

#include <QAccessible>

// Makes Qt build an Interface for every Widget (and subclass) from now on; the first call installs the
// factory, later calls do nothing. Controls call it from their constructors, so that only the kinds a
// program uses add a factory.
template <class Widget, class Interface> void InstallAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
            auto* widget = dynamic_cast<Widget*>(object);
            return widget ? new Interface(widget) : nullptr;
        });
        return true;
    }();
    (void)installed;
}
