// SPDX-License-Identifier: GPL-3.0-or-later
#include "layoutdata.h"

#include <QtEndian>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Turns a layout's tree of objects into one block of bytes and back. After the eight magic bytes
// comes the root object, with its properties and then its children nested inside it, numbers in
// little-endian order and strings with their length in front. Nothing in the data names a field,
// so Writer and Reader must go through the same fields in the same order, and a change to one
// needs the same change in the other. The reader checks each length against the data left and
// throws ELayoutError at the first that does not fit.
constexpr QByteArrayView magic("TLAYOUT\x01", 8);

class Writer {
public:
    QByteArray out;

    void object(const TLayoutObject& o)
    {
        string(o.name);
        string(o.className);
        number(quint32(o.line));
        number(quint32(o.properties.size()));
        for (const TLayoutProperty& p : o.properties) {
            string(p.name);
            number(quint32(p.line));
            // The enumerator's number is stored, so renumbering TValue::Kind changes the meaning
            // of data already written.
            out += char(p.value.kind);
            switch (p.value.kind) {
            case TValue::Integer: {
                char bytes[8];
                qToLittleEndian(p.value.integer, bytes);
                out.append(bytes, 8);
                break;
            }
            case TValue::String:
            case TValue::Ident: string(p.value.text); break;
            case TValue::Set:
                number(quint32(p.value.items.size()));
                for (const QString& item : p.value.items)
                    string(item);
                break;
            case TValue::Binary:
                number(quint32(p.value.data.size()));
                out += p.value.data;
                break;
            }
        }
        number(quint32(o.children.size()));
        for (const TLayoutObject& child : o.children)
            object(child);
    }

private:
    void number(quint32 v)
    {
        char bytes[4];
        qToLittleEndian(v, bytes);
        out.append(bytes, 4);
    }
    // The length counts UTF-16 units, not bytes: "clRed" takes 4 + 10 = 14 bytes.
    void string(const QString& s)
    {
        number(quint32(s.size()));
        for (QChar c : s) {
            char bytes[2];
            qToLittleEndian(c.unicode(), bytes);
            out.append(bytes, 2);
        }
    }
};

class Reader {
public:
    // Reading starts behind the magic bytes, which the caller must have checked.
    Reader(const QString& resource, QByteArrayView data) : resource_(resource), data_(data), at_(magic.size()) {}

    TLayoutObject object(int depth)
    {
        // As deep as a layout's text could nest them, and no deeper than a stack holds.
        if (depth > 64)
            damaged();
        TLayoutObject o;
        o.name = string();
        o.className = string();
        o.line = int(number());
        // The smallest property has 9 bytes before its value: 4 for an empty name, 4 for the line
        // and 1 for the kind.
        const quint32 properties = count(9);
        o.properties.reserve(properties);
        for (quint32 i = 0; i < properties; ++i) {
            TLayoutProperty& p = o.properties.emplace_back();
            p.name = string();
            p.line = int(number());
            // Kept as a raw byte until the switch has accepted it; only then is it made a
            // TValue::Kind.
            const quint8 kind = quint8(bytes(1)[0]);
            switch (kind) {
            case TValue::Integer: p.value.integer = qFromLittleEndian<qint64>(bytes(8)); break;
            case TValue::String:
            case TValue::Ident: p.value.text = string(); break;
            case TValue::Set: {
                // An empty string still takes the 4 bytes of its length.
                const quint32 n = count(4);
                p.value.items.reserve(n);
                for (quint32 k = 0; k < n; ++k)
                    p.value.items << string();
                break;
            }
            case TValue::Binary: {
                const quint32 n = count(1);
                p.value.data = QByteArray(bytes(n), n);
                break;
            }
            default: damaged();
            }
            p.value.kind = TValue::Kind(kind);
        }
        // The smallest child is 20 bytes: two empty strings, the line and two zero counts, 4 bytes
        // each.
        const quint32 children = count(20);
        o.children.reserve(children);
        for (quint32 i = 0; i < children; ++i)
            o.children.push_back(object(depth + 1));
        return o;
    }

    void end() const
    {
        // Bytes left over mean that the lengths and the data disagree, even if every field could
        // be read.
        if (at_ != data_.size())
            damaged();
    }

private:
    [[noreturn]] void damaged() const { throw ELayoutError(u"%1: the layout data is damaged"_s.arg(resource_)); }

    // The one place that moves at_. The pointer returned is into the data itself, so callers copy
    // what they keep.
    const char* bytes(qsizetype n)
    {
        // Compared with what is left rather than added to at_, so a huge length cannot overflow.
        if (n > data_.size() - at_)
            damaged();
        const char* p = data_.data() + at_;
        at_ += n;
        return p;
    }
    quint32 number() { return qFromLittleEndian<quint32>(bytes(4)); }
    // A count of things each at least atLeast bytes long: never more than the data left could hold.
    quint32 count(qsizetype atLeast)
    {
        const quint32 n = number();
        // Tested before the callers reserve memory for n items: with 90 bytes left and 9 for each,
        // 10 pass and 11 are damaged data.
        if (qsizetype(n) > (data_.size() - at_) / atLeast)
            damaged();
        return n;
    }
    QString string()
    {
        const quint32 n = count(2);
        const char* p = bytes(qsizetype(n) * 2);
        QString s(n, Qt::Uninitialized);
        // Where the machine's byte order is that of the data, the units are copied in one go; p
        // need not be aligned.
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
            std::memcpy(s.data(), p, std::size_t(n) * 2);
        else
            for (quint32 i = 0; i < n; ++i)
                s[i] = QChar(qFromLittleEndian<quint16>(p + 2 * i));
        return s;
    }

    // A reference, so the name must outlive the reader; it is used only in the error text.
    const QString& resource_;
    QByteArrayView data_;
    qsizetype at_;
};

} // namespace

QByteArray WriteLayoutData(const TLayoutObject& root)
{
    Writer w;
    // The magic goes in first, as object() only appends.
    w.out = magic.toByteArray();
    w.object(root);
    return w.out;
}

bool IsLayoutData(QByteArrayView data)
{
    // Data shorter than the eight bytes fails here too.
    return data.startsWith(magic);
}

TLayoutObject ReadLayoutData(const QString& resource, QByteArrayView data)
{
    if (!IsLayoutData(data))
        throw ELayoutError(u"%1: the layout data is damaged"_s.arg(resource));
    Reader r(resource, data);
    TLayoutObject root = r.object(0);
    // Has to follow the root object, since only then should nothing be left.
    r.end();
    return root;
}
