// SPDX-License-Identifier: GPL-3.0-or-later
#include "gsettingsfiles.h"

#include <QFile>
#include <QList>
#include <QStringList>

#include <QtEndian>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

#ifndef DESKTOP_GIO_MODULE_DIR
#define DESKTOP_GIO_MODULE_DIR "/usr/lib/x86_64-linux-gnu/gio/modules"
#endif

// The layout of gvdb-format.h: a header, then tables of a bloom filter, buckets and items.
struct TGvdbTable::Item {
    quint32 hash;
    quint32 parent;
    quint32 keyStart;
    quint16 keySize;
    char type;
    char unused;
    quint32 valueStart;
    quint32 valueEnd;
};
static_assert(sizeof(TGvdbTable::Item) == 24);

namespace {

constexpr quint32 noParent = 0xffffffff;

// A little-endian 32-bit word of the data at a byte offset; 0 beyond its end.
quint32 le32(const QByteArray& data, quint64 at)
{
    if (at + 4 > quint64(data.size()))
        return 0;
    quint32 v;
    std::memcpy(&v, data.constData() + at, 4);
    return qFromLittleEndian(v);
}

// gvdb's hash: djb's, over signed chars.
quint32 djbHash(QByteArrayView key)
{
    quint32 h = 5381;
    for (char c : key)
        h = h * 33 + quint32(qint32(static_cast<signed char>(c)));
    return h;
}

QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

QString homeDir(const char* variable, const QString& underHome)
{
    const QString set = env(variable);
    return set.isEmpty() ? env("HOME") + u'/' + underHome : set;
}

QStringList systemDataDirs()
{
    QString dirs = env("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = u"/usr/local/share/:/usr/share/"_s;
    return dirs.split(u':', Qt::SkipEmptyParts);
}

enum class FileRead { Missing, Read, Unreadable };

FileRead readFile(const QString& path, QByteArray& data)
{
    QFile f(path);
    if (!f.exists())
        return FileRead::Missing;
    if (!f.open(QIODevice::ReadOnly))
        return FileRead::Unreadable;
    data = f.readAll();
    return FileRead::Read;
}

// A file that GLib's reader would read in the other byte order, which this one does not.
bool byteSwapped(const QByteArray& data)
{
    return data.startsWith("raVGtnai");
}

// One database of a dconf profile: its values and the keys it locks.
struct Database {
    TGvdbTable values;
    TGvdbTable locks;
};

} // namespace

TGvdbTable TGvdbTable::FromFile(QByteArray data)
{
    // "GVariant", version 0, then the root table's pointer.
    if (data.size() < 24 || !data.startsWith("GVariant") || le32(data, 8) != 0)
        return {};
    const quint32 start = le32(data, 16);
    const quint32 end = le32(data, 20);
    return tableAt(std::move(data), start, end);
}

TGvdbTable TGvdbTable::tableAt(QByteArray data, quint32 start, quint32 end)
{
    TGvdbTable t;
    if (start > end || end > quint32(data.size()) || start % 4 != 0 || end - start < 8)
        return t;
    // The bloom filter's size in the low 27 bits, the buckets, then the items to the end.
    const quint32 bloomWords = le32(data, start) & ((1u << 27) - 1);
    const quint32 buckets = le32(data, quint64(start) + 4);
    const quint64 itemsAt = quint64(start) + 8 + 4 * quint64(bloomWords) + 4 * quint64(buckets);
    if (itemsAt > end || (end - itemsAt) % sizeof(Item) != 0)
        return t;
    t.data_ = std::move(data);
    t.buckets_ = quint32(start + 8 + 4 * bloomWords);
    t.bucketCount_ = buckets;
    t.items_ = quint32(itemsAt);
    t.itemCount_ = quint32((end - itemsAt) / sizeof(Item));
    t.valid_ = true;
    return t;
}

std::optional<QByteArrayView> TGvdbTable::pointed(quint32 start, quint32 end) const
{
    if (start > end || end > quint32(data_.size()))
        return std::nullopt;
    return QByteArrayView(data_.constData() + start, end - start);
}

TGvdbTable::Item TGvdbTable::itemAt(quint32 index) const
{
    Item item;
    std::memcpy(&item, data_.constData() + items_ + index * sizeof(Item), sizeof item);
    item.hash = qFromLittleEndian(item.hash);
    item.parent = qFromLittleEndian(item.parent);
    item.keyStart = qFromLittleEndian(item.keyStart);
    item.keySize = qFromLittleEndian(item.keySize);
    item.valueStart = qFromLittleEndian(item.valueStart);
    item.valueEnd = qFromLittleEndian(item.valueEnd);
    return item;
}

bool TGvdbTable::keyIs(const Item& item, QByteArrayView key, quint32 depth) const
{
    // A key is stored as the part after its parent's key; parents form a chain no longer than the items.
    const std::optional<QByteArrayView> part = pointed(item.keyStart, item.keyStart + item.keySize);
    if (!part || part->size() > key.size() || !key.endsWith(*part))
        return false;
    key.chop(part->size());
    if (item.parent == noParent)
        return key.isEmpty();
    if (item.parent >= itemCount_ || depth >= itemCount_)
        return false;
    return keyIs(itemAt(item.parent), key, depth + 1);
}

std::optional<TGvdbTable::Item> TGvdbTable::find(QByteArrayView key, char type) const
{
    if (!valid_ || bucketCount_ == 0 || itemCount_ == 0)
        return std::nullopt;
    const quint32 hash = djbHash(key);
    const quint32 bucket = hash % bucketCount_;
    const quint32 first = le32(data_, buckets_ + 4 * quint64(bucket));
    const quint32 last = bucket + 1 < bucketCount_ ? std::min(le32(data_, buckets_ + 4 * quint64(bucket + 1)), itemCount_) : itemCount_;
    for (quint32 i = first; i < last; ++i) {
        const Item item = itemAt(i);
        if (item.hash == hash && item.type == type && keyIs(item, key, 0))
            return item;
    }
    return std::nullopt;
}

TGvdbTable TGvdbTable::Table(QByteArrayView key) const
{
    const std::optional<Item> item = find(key, 'H');
    // The table within shares the file; its pointers are the file's.
    return item ? tableAt(data_, item->valueStart, item->valueEnd) : TGvdbTable();
}

std::optional<QByteArrayView> TGvdbTable::Value(QByteArrayView key) const
{
    const std::optional<Item> item = find(key, 'v');
    return item ? pointed(item->valueStart, item->valueEnd) : std::nullopt;
}

std::optional<QString> VariantString(QByteArrayView variant)
{
    // A variant is its value's bytes, a zero byte and the value's type.
    const qsizetype zero = variant.lastIndexOf('\0');
    if (zero < 0)
        return std::nullopt;
    const QByteArrayView type = variant.sliced(zero + 1);
    const QByteArrayView value = variant.first(zero);
    // A string is its bytes and a zero; a tuple of one string has no framing offsets.
    if ((type != "s" && type != "(s)") || value.isEmpty() || value.back() != '\0' || value.first(value.size() - 1).contains('\0'))
        return std::nullopt;
    return QString::fromUtf8(value.first(value.size() - 1));
}

TGnomeInterface ReadGnomeInterface()
{
    TGnomeInterface result;
    const auto unknown = [&](const QString& why) {
        result.From = TGnomeInterface::Source::Unknown;
        result.Why = why;
        return result;
    };
    // GSettings' own choice of backend, the dconf module it would load, and GTK's use of the portal.
    const QString backend = env("GSETTINGS_BACKEND");
    if (!backend.isEmpty() && backend != u"dconf")
        return unknown(u"GSETTINGS_BACKEND names another backend"_s);
    if (qEnvironmentVariableIsSet("GIO_MODULE_DIR") || qEnvironmentVariableIsSet("GIO_EXTRA_MODULES"))
        return unknown(u"GIO's modules are chosen by the environment"_s);
    if (!QFile::exists(QStringLiteral(DESKTOP_GIO_MODULE_DIR "/libdconfsettings.so")))
        return unknown(u"no dconf backend for GSettings"_s);
    if (env("GTK_USE_PORTAL").startsWith(u'1') || QFile::exists(u"/.flatpak-info"_s))
        return unknown(u"GTK would ask the desktop portal"_s);

    // The schema: the first compiled schemas holding it, GSETTINGS_SCHEMA_DIR's first.
    QStringList schemaDirs = env("GSETTINGS_SCHEMA_DIR").split(u':', Qt::SkipEmptyParts);
    schemaDirs << homeDir("XDG_DATA_HOME", u".local/share"_s) + u"/glib-2.0/schemas"_s;
    for (const QString& dir : systemDataDirs())
        schemaDirs << dir + u"/glib-2.0/schemas"_s;
    TGvdbTable schema;
    for (const QString& dir : schemaDirs) {
        QByteArray data;
        const FileRead read = readFile(dir + u"/gschemas.compiled"_s, data);
        if (read == FileRead::Missing)
            continue;
        if (read == FileRead::Unreadable || byteSwapped(data))
            return unknown(dir + u": compiled schemas not read here"_s);
        // GLib passes over a file that is not a GVDB file.
        schema = TGvdbTable::FromFile(std::move(data)).Table("org.gnome.desktop.interface");
        if (schema.IsValid())
            break;
    }
    if (!schema.IsValid()) {
        result.From = TGnomeInterface::Source::NoSchema;
        return result;
    }
    const std::optional<QByteArrayView> pathValue = schema.Value(".path");
    const std::optional<QString> path = pathValue ? VariantString(*pathValue) : std::nullopt;
    const std::optional<QByteArrayView> themeDefault = schema.Value("gtk-theme");
    const std::optional<QByteArrayView> fontDefault = schema.Value("font-name");
    const std::optional<QString> theme = themeDefault ? VariantString(*themeDefault) : std::nullopt;
    const std::optional<QString> font = fontDefault ? VariantString(*fontDefault) : std::nullopt;
    if (!path || !theme || !font)
        return unknown(u"the schema's defaults are not plain strings"_s);

    // The profile: DCONF_PROFILE (a name or a path), else the runtime one, else "user", else the default.
    QString profileText;
    const QString named = env("DCONF_PROFILE");
    const auto openProfile = [&](const QString& name) {
        QStringList places{u"/etc"_s};
        places << systemDataDirs();
        for (const QString& place : places) {
            QByteArray data;
            switch (readFile(place + u"/dconf/profile/"_s + name, data)) {
            case FileRead::Missing: continue;
            case FileRead::Read: profileText = QString::fromUtf8(data); return FileRead::Read;
            case FileRead::Unreadable: return FileRead::Unreadable;
            }
        }
        return FileRead::Missing;
    };
    FileRead profile = FileRead::Missing;
    if (named.isEmpty()) {
        const QString runtimeDir = env("XDG_RUNTIME_DIR").isEmpty() ? homeDir("XDG_CACHE_HOME", u".cache"_s) : env("XDG_RUNTIME_DIR");
        QByteArray data;
        profile = readFile(runtimeDir + u"/dconf/profile"_s, data);
        if (profile == FileRead::Read)
            profileText = QString::fromUtf8(data);
        else if (profile == FileRead::Missing)
            profile = openProfile(u"user"_s);
        if (profile == FileRead::Missing) {
            profileText = u"user-db:user\n"_s;
            profile = FileRead::Read;
        }
    } else if (named.startsWith(u'/')) {
        QByteArray data;
        profile = readFile(named, data);
        profileText = QString::fromUtf8(data);
    } else {
        profile = openProfile(named);
    }
    if (profile == FileRead::Unreadable)
        return unknown(u"the dconf profile could not be read"_s);
    // A named profile that is missing is dconf's null configuration: no databases, the defaults alone.

    QList<Database> databases;
    const QString configHome = homeDir("XDG_CONFIG_HOME", u".config"_s);
    for (QString line : profileText.split(u'\n')) {
        line = line.section(u'#', 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(u':');
        const QString kind = line.left(colon);
        const QString name = line.mid(colon + 1);
        if (colon < 0 || name.isEmpty())
            continue; // dconf warns and passes over it
        QString file;
        if (kind == u"user-db")
            file = configHome + u"/dconf/"_s + name;
        else if (kind == u"system-db")
            file = u"/etc/dconf/db/"_s + name;
        else if (kind == u"file-db")
            file = name;
        else if (kind == u"service-db")
            return unknown(u"the profile names a database only dconf's service reads"_s);
        else
            continue;
        QByteArray data;
        const FileRead read = readFile(file, data);
        if (read == FileRead::Unreadable || byteSwapped(data))
            return unknown(file + u": a dconf database not read here"_s);
        Database db;
        if (read == FileRead::Read) {
            db.values = TGvdbTable::FromFile(std::move(data));
            if (!db.values.IsValid())
                return unknown(file + u": not a dconf database"_s);
            db.locks = db.values.Table(".locks");
        }
        databases << db;
    }

    // dconf: the value of the highest database, or of the highest from the first below the top one (the
    // writable) that locks the key down; a lock in the top one locks nothing.
    // GSettings: a value of another type than the schema's is passed over for the default.
    const auto resolve = [&](const char* key, const QString& fallback) -> std::optional<QString> {
        const QByteArray full = path->toUtf8() + key;
        qsizetype from = 0;
        for (qsizetype i = 1; i < databases.size(); ++i)
            if (databases[i].locks.IsValid() && databases[i].locks.HasValue(full)) {
                from = i;
                break;
            }
        for (qsizetype i = from; i < databases.size(); ++i)
            if (const std::optional<QByteArrayView> v = databases[i].values.Value(full)) {
                const QByteArrayView type = v->sliced(v->lastIndexOf('\0') + 1);
                if (type != "s")
                    return fallback;
                return VariantString(*v);
            }
        return fallback;
    };
    const std::optional<QString> themeRead = resolve("gtk-theme", *theme);
    const std::optional<QString> fontRead = resolve("font-name", *font);
    if (!themeRead || !fontRead)
        return unknown(u"a dconf value not read here"_s);
    result.From = TGnomeInterface::Source::Read;
    result.GtkTheme = *themeRead;
    result.FontName = *fontRead;
    return result;
}
