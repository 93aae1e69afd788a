// SPDX-License-Identifier: GPL-3.0-or-later
#include "values.h"

#include "graphics.h"

using namespace Qt::StringLiterals;

namespace {

QString kindName(TValue::Kind k)
{
    switch (k) {
    case TValue::Integer: return u"a number"_s;
    case TValue::String: return u"a string"_s;
    case TValue::Ident: return u"a name"_s;
    case TValue::Set: return u"a set"_s;
    case TValue::Binary: return u"binary data"_s;
    }
    return {};
}

// Never returns, so the accessors below can end with a call to it and need no return value after
// it.
[[noreturn]] void expected(const TValue& v, const QString& what)
{
    throw EValueError(u"expected %1, found %2"_s.arg(what, v.Describe()));
}

} // namespace

QString TValue::Describe() const
{
    switch (kind) {
    case Integer: return QString::number(integer);
    case String: return u"'"_s + text + u"'"_s;
    case Ident: return text;
    case Set: return u"["_s + items.join(u", "_s) + u"]"_s;
    // Names only the kind, which keeps the bytes out of error messages.
    case Binary: return kindName(kind);
    }
    return {};
}

int TValue::AsInt() const
{
    if (kind != Integer)
        expected(*this, kindName(Integer));
    // Checked while still 64 bits wide, since the cast would change the value: 2147483648 throws
    // here.
    if (integer < INT_MIN || integer > INT_MAX)
        throw EValueError(u"number out of range: %1"_s.arg(integer));
    return int(integer);
}

QString TValue::AsString() const
{
    if (kind != String)
        expected(*this, kindName(String));
    return text;
}

bool TValue::AsBool() const
{
    // The match is case-sensitive: an identifier spelt true throws.
    if (kind == Ident && text == u"True")
        return true;
    if (kind == Ident && text == u"False")
        return false;
    expected(*this, u"True or False"_s);
}

QString TValue::AsIdent() const
{
    if (kind != Ident)
        expected(*this, kindName(Ident));
    return text;
}

TColor TValue::AsColor() const
{
    // The cast keeps the low 32 bits, so -1 becomes 0xFFFFFFFF.
    if (kind == Integer)
        return TColor(static_cast<std::uint32_t>(integer));
    if (kind == Ident)
        if (const auto c = ColorFromIdent(text))
            return *c;
    expected(*this, u"a colour"_s);
}

// The position in names is the result, so the list's order must match the meaning the caller gives
// each index. The full list is joined only for the error, once nothing has matched.
int TValue::AsEnum(std::initializer_list<const char*> names) const
{
    if (kind == Ident) {
        int i = 0;
        for (const char* n : names) {
            if (text == QLatin1StringView(n))
                return i;
            ++i;
        }
    }
    QStringList all;
    for (const char* n : names)
        all << QString::fromLatin1(n);
    expected(*this, u"one of "_s + all.join(u", "_s));
}

// Each item is wrapped as an Ident so that AsEnum finds its bit and throws on an unknown name.
// With names A, B, C, the set [A, C] gives 1 | 4 = 5; an empty set gives 0, and a repeated item
// changes nothing.
unsigned TValue::AsSet(std::initializer_list<const char*> names) const
{
    if (kind != Set)
        expected(*this, kindName(Set));
    unsigned bits = 0;
    for (const QString& item : items) {
        TValue one;
        one.kind = Ident;
        one.text = item;
        bits |= 1u << one.AsEnum(names);
    }
    return bits;
}
