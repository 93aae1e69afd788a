// SPDX-License-Identifier: GPL-3.0-or-later
// GNOME's interface settings as GSettings would resolve them, read from the files alone: on Wayland there is
// no settings daemon's X property to read, and asking GSettings itself would load GIO and its dconf module,
// which may start or wait on dconf's service. dconf keeps its databases, and GLib its compiled schemas, in
// GVDB files (a hash table of serialized GVariants, memory-mapped by their readers), which are read here.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// One GVDB file, as GLib's gvdb reader reads it: a hash table of keys, each a value (a serialized GVariant)
// or a table of its own. Only files in the machine's own byte order are read; anything malformed reads as
// nothing found.
class TGvdbTable {
public:
    // The root table of a file's data; not valid where the data is not a GVDB file.
    static TGvdbTable FromFile(QByteArray data);

    bool IsValid() const { return valid_; }
    // The table stored under KEY, or an invalid table.
    TGvdbTable Table(QByteArrayView key) const;
    // The serialized variant (type "v") stored under KEY.
    std::optional<QByteArrayView> Value(QByteArrayView key) const;
    bool HasValue(QByteArrayView key) const { return Value(key).has_value(); }

    struct Item; // one entry of the table, as stored

private:
    static TGvdbTable tableAt(QByteArray data, quint32 start, quint32 end);
    Item itemAt(quint32 index) const;
    std::optional<Item> find(QByteArrayView key, char type) const;
    bool keyIs(const Item& item, QByteArrayView key, quint32 depth) const;
    std::optional<QByteArrayView> pointed(quint32 start, quint32 end) const;

    QByteArray data_; // shared with the tables within
    bool valid_ = false;
    quint32 buckets_ = 0; // offset of the bucket array
    quint32 bucketCount_ = 0;
    quint32 items_ = 0; // offset of the hash items
    quint32 itemCount_ = 0;
};

// The string of a serialized variant of type "s", or of a tuple "(s)" as compiled schemas store a default
// with no options; nothing for any other type.
std::optional<QString> VariantString(QByteArrayView variant);

// What GTK 3 would read from GSettings on Wayland for its theme's name and interface font.
struct TGnomeInterface {
    enum class Source {
        Unknown,  // another backend, a service-only database, the portal, or a file GSettings might read otherwise
        NoSchema, // no org.gnome.desktop.interface installed: GTK takes its settings.ini and defaults
        Read,
    };
    Source From = Source::Unknown;
    QString GtkTheme; // gtk-theme
    QString FontName; // font-name
    QString Why;      // for the log: what decided Unknown
};

// The keys gtk-theme and font-name of org.gnome.desktop.interface: the dconf databases the profile names
// (DCONF_PROFILE, the runtime profile, /etc/dconf/profile/user, XDG_DATA_DIRS), their locks honoured, else
// the schema's default with the vendor overrides compiled into it (GSETTINGS_SCHEMA_DIR, XDG_DATA_HOME,
// XDG_DATA_DIRS). The environment is this process's.
TGnomeInterface ReadGnomeInterface();
