// SPDX-License-Identifier: GPL-3.0-or-later
// The data the build writes of a layout's tree, and reads back at start: every kind of value comes back as it
// was, and data that is cut short, runs on or holds what no tree holds is refused with one message naming
// the resource, never read past its end.
#include "layoutdata.h"

#include <QtTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The test's own account of a tree, a line for each object and property.
void describe(const TLayoutObject& o, const QString& indent, QStringList& out)
{
    out << u"%1object %2: %3 (line %4)"_s.arg(indent, o.name, o.className).arg(o.line);
    for (const TLayoutProperty& p : o.properties) {
        QString value;
        switch (p.value.kind) {
        case TValue::Integer: value = u"integer "_s + QString::number(p.value.integer); break;
        case TValue::String: value = u"string ["_s + p.value.text + u']'; break;
        case TValue::Ident: value = u"ident "_s + p.value.text; break;
        case TValue::Set: value = u"set ("_s + p.value.items.join(u'|') + u")"_s; break;
        case TValue::Binary: value = u"binary "_s + QString::fromLatin1(p.value.data.toHex()); break;
        }
        out << u"%1  %2 = %3 (line %4)"_s.arg(indent, p.name, value).arg(p.line);
    }
    for (const TLayoutObject& c : o.children)
        describe(c, indent + u"  "_s, out);
}

QStringList described(const TLayoutObject& o)
{
    QStringList out;
    describe(o, QString(), out);
    return out;
}

TLayoutProperty property(const QString& name, int line, TValue value)
{
    return {name, std::move(value), line};
}

TValue integer(qint64 v)
{
    TValue t;
    t.kind = TValue::Integer;
    t.integer = v;
    return t;
}

TValue text(TValue::Kind kind, const QString& s)
{
    TValue t;
    t.kind = kind;
    t.text = s;
    return t;
}

// A tree with every kind of value, the extremes of each, and objects three deep.
TLayoutObject everyKind()
{
    TLayoutObject root{u"Form1"_s, u"TForm1"_s, 1, {}, {}};
    root.properties.push_back(property(u"Left"_s, 2, integer(std::numeric_limits<qint64>::min())));
    root.properties.push_back(property(u"Top"_s, 3, integer(std::numeric_limits<qint64>::max())));
    root.properties.push_back(property(u"Width"_s, 4, integer(0)));
    root.properties.push_back(property(u"Caption"_s, 5, text(TValue::String, u"Già 'visto' \U0001F308 \t\n"_s)));
    root.properties.push_back(property(u"Hint"_s, 6, text(TValue::String, QString())));
    root.properties.push_back(property(u"Color"_s, 7, text(TValue::Ident, u"clBtnFace"_s)));
    TValue set;
    set.kind = TValue::Set;
    set.items = {u"fsBold"_s, u"fsItalic"_s};
    root.properties.push_back(property(u"Font.Style"_s, 8, set));
    set.items.clear();
    root.properties.push_back(property(u"BorderIcons"_s, 9, set));
    TValue binary;
    binary.kind = TValue::Binary;
    binary.data = QByteArray("BM\0\0\xff\x01", 6);
    root.properties.push_back(property(u"Picture.Data"_s, 10, binary));
    binary.data.clear();
    root.properties.push_back(property(u"Glyph.Data"_s, 11, binary));
    TLayoutObject leaf{u"Label1"_s, u"TLabel"_s, 14, {property(u"OnClick"_s, 15, text(TValue::Ident, u"Label1Click"_s))}, {}};
    TLayoutObject box{u"GroupBox1"_s, u"TGroupBox"_s, 12, {}, {leaf}};
    root.children.push_back(box);
    root.children.push_back(TLayoutObject{u"Button1"_s, u"TButton"_s, 20, {}, {}});
    return root;
}

} // namespace

class tst_LayoutData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyKindComesBack();
    void aLayoutsTextIsNotData();
    void refusedWhenCutShortAnywhere();
    void refusedWhenSpoiled_data();
    void refusedWhenSpoiled();
};

void tst_LayoutData::everyKindComesBack()
{
    const TLayoutObject tree = everyKind();
    const QByteArray data = WriteLayoutData(tree);
    QVERIFY(IsLayoutData(data));
    QCOMPARE(described(ReadLayoutData(u"TFORM1"_s, data)), described(tree));
    // A string's code units, little-endian, after its length: the rainbow as its surrogate pair.
    QVERIFY(data.contains(QByteArray("\x3c\xd8\x08\xdf", 4)));
}

void tst_LayoutData::aLayoutsTextIsNotData()
{
    QVERIFY(!IsLayoutData("object Form1: TForm1\nend\n"));
    QVERIFY(!IsLayoutData("TLAYOUT\x02"));
    QVERIFY(!IsLayoutData(""));
}

void tst_LayoutData::refusedWhenCutShortAnywhere()
{
    const QByteArray data = WriteLayoutData(everyKind());
    for (qsizetype n = 0; n < data.size(); ++n) {
        // Each cut in a block of its own, so that a read past its end is a read out of bounds (the sanitizers').
        const QByteArray cut(data.constData(), n);
        try {
            (void)ReadLayoutData(u"TFORM1"_s, cut);
            QFAIL(qPrintable(u"read %1 bytes of %2 as a whole tree"_s.arg(n).arg(data.size())));
        } catch (const ELayoutError& e) {
            QCOMPARE(e.Message(), u"TFORM1: the layout data is damaged"_s);
        }
    }
}

void tst_LayoutData::refusedWhenSpoiled_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray good = WriteLayoutData(everyKind());
    QTest::newRow("a byte more") << good + '\0';
    // After the magic: the root's name is 5 code units long ("Form1").
    QByteArray longName = good;
    longName[8] = char(0xff);
    longName[11] = char(0x7f);
    QTest::newRow("a name longer than the data") << longName;
    // The first property's kind, after the magic, the two names, the line, the count, its name and line.
    const qsizetype kindAt = 8 + (4 + 10) + (4 + 12) + 4 + 4 + (4 + 8) + 4;
    QCOMPARE(good[kindAt], char(TValue::Integer));
    for (char kind : {char(5), char(0x7f), char(0xff)}) {
        QByteArray spoiled = good;
        spoiled[kindAt] = kind;
        QTest::addRow("a value of kind %d", int(quint8(kind))) << spoiled;
    }
    QByteArray manyProperties = good;
    manyProperties[kindAt - 4 - 8 - 4 - 4] = char(0xff);
    QTest::newRow("more properties than the data holds") << manyProperties;
}

void tst_LayoutData::refusedWhenSpoiled()
{
    QFETCH(QByteArray, data);
    QVERIFY_THROWS_EXCEPTION(ELayoutError, (void)ReadLayoutData(u"TFORM1"_s, data));
}

QTEST_APPLESS_MAIN(tst_LayoutData)
#include "tst_layoutdata.moc"
