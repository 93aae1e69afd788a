// SPDX-License-Identifier: GPL-3.0-or-later
// What a layout resource can say about a control: the value of one property as it
// stands in the resource, and a handler found by name for one event.
#pragma once

#include "classes.h"
#include "tcolor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <variant>

struct TValue {
    enum Kind { Integer, String, Ident, Set, Binary } kind = Integer;
    qint64 integer = 0;
    QString text;      // String and Ident
    QStringList items; // Set
    QByteArray data;   // Binary

    // Each throws EValueError, which the reader turns into an error naming the line and word.
    int AsInt() const;
    QString AsString() const;
    bool AsBool() const;
    QString AsIdent() const;
    TColor AsColor() const;
    // One of a fixed list of identifiers, returned as its index.
    int AsEnum(std::initializer_list<const char*> names) const;
    // A set of identifiers out of a fixed list, returned as bits in list order.
    unsigned AsSet(std::initializer_list<const char*> names) const;
    QString Describe() const;
};

class EValueError : public Exception {
public:
    using Exception::Exception;
};

using THandler = std::variant<TNotifyEvent, TScrollEvent, TMouseEvent>;

// The handler of the kind an event needs; throws EValueError when the named handler has another kind.
template <class E> E HandlerAs(const THandler& h)
{
    if (const E* e = std::get_if<E>(&h))
        return *e;
    throw EValueError(QStringLiteral("handler has the wrong parameters for this event"));
}
