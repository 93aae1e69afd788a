// SPDX-License-Identifier: GPL-3.0-or-later
// The layouts the program reads at start are the data the build made of their text: the tree in the
// program's resources is the one the parser reads from the text in the source tree, its pictures the same
// pixels (the build decodes them), and the windows built
// from either are the same (the main and About windows, and the colour-vision window made later), control by
// control, pixel for pixel, and in how they answer (the language switch).
#include "Unit3.h"
#include "layoutdata.h"
#include "picturedata.h"
#include "programfixture.h"
#include "reader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QResource>
#include <QtTest>

#include <typeinfo>

using namespace Qt::StringLiterals;

namespace {

// The build hands this in as a string literal. The folder serves twice: the tree test opens the
// layout texts in it directly, and the second call of built() has the reader load from it.
const QString sourceFolder = QStringLiteral(TINTARO_LAYOUTS_SOURCE);

// Writes the tree depth first, an object's properties before its children. Order and source line
// numbers are part of the output, so a tree with equal values but another order, or other line
// numbers, does not compare equal.
void describeTree(const TLayoutObject& o, const QString& indent, QStringList& out)
{
    out << u"%1object %2: %3 (line %4)"_s.arg(indent, o.name, o.className).arg(o.line);
    for (const TLayoutProperty& p : o.properties) {
        const TValue& v = p.value;
        // Any kind besides these three is described by its text. The kind's number is printed
        // beside the value, so the integer 5 and a text "5" still give different lines.
        QString value = v.kind == TValue::Integer  ? QString::number(v.integer)
                        : v.kind == TValue::Set    ? u"["_s + v.items.join(u',') + u']'
                        : v.kind == TValue::Binary ? QString::fromLatin1(v.data.toHex())
                                                   : v.text;
        // The build gives the pictures as their pixels: the same pixels, in 32-bit ARGB.
        if (p.name == u"Picture.Data" && v.kind == TValue::Binary) {
            // One pixel format for both sides, because the hash below runs over raw bytes. ARGB32
            // takes four bytes a pixel and so has no padding at the row ends: 32 x 32 pixels are
            // 4096 bytes. The size is printed too, as 2 x 8 and 4 x 4 pixels hash the same number
            // of bytes.
            const QImage picture = ReadPictureImage(v.data).convertToFormat(QImage::Format_ARGB32);
            value = u"picture %1 x %2, %3"_s.arg(picture.width())
                        .arg(picture.height())
                        .arg(QString::fromLatin1(
                            QCryptographicHash::hash(QByteArrayView(picture.constBits(), picture.sizeInBytes()), QCryptographicHash::Sha256)
                                .toHex()));
        }
        out << u"%1  %2 = %3 %4 (line %5)"_s.arg(indent, p.name).arg(int(v.kind)).arg(value).arg(p.line);
    }
    for (const TLayoutObject& c : o.children)
        describeTree(c, indent + u"  "_s, out);
}

// Everything a window's controls show and keep, in the order they were made.
void describeControl(const TControl* c, const QString& indent, QStringList& out)
{
    const QWidget* w = c->Widget();
    const TFont& f = c->Font();
    // The control's own bounds and its widget's geometry are both written, so a change in just one
    // of them shows. The type name is that of the object's real class; its spelling depends on the
    // compiler, which does no harm as both descriptions come from one process.
    out << u"%1%2 %3 bounds (%4,%5 %6x%7) geometry (%8,%9 %10x%11) %12 %13"_s.arg(indent, QString::fromLatin1(typeid(*c).name()), c->Name())
               .arg(c->Left())
               .arg(c->Top())
               .arg(c->Width())
               .arg(c->Height())
               .arg(w->x())
               .arg(w->y())
               .arg(w->width())
               .arg(w->height())
               .arg(c->Visible() ? u"visible"_s : u"hidden"_s, c->Enabled() ? u"enabled"_s : u"disabled"_s);
    out << u"%1  caption [%2] colour %3%4 font %5 %6 %7 %8%9 qfont %10"_s.arg(indent, c->Caption())
               .arg(quint32(c->Color()), 0, 16)
               .arg(c->ParentColor() ? u" (parent's)"_s : QString())
               .arg(f.Name)
               .arg(f.Height)
               .arg(f.Style)
               .arg(quint32(f.Color), 0, 16)
               .arg(c->ParentFont() ? u" (parent's)"_s : QString(), w->font().toString());
    QStringList colours;
    // All roles in all three groups, with alpha, so a colour that shows only when the window is
    // inactive or disabled is compared as well.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int r = 0; r < QPalette::NColorRoles; ++r)
            colours << w->palette().color(g, QPalette::ColorRole(r)).name(QColor::HexArgb);
    out << indent + u"  palette "_s + colours.join(u' ') + u" fills "_s + QString::number(w->autoFillBackground());
    out << u"%1  tab %2 stop %3 focus %4 accessible [%5] [%6] tip [%7] menu %8"_s.arg(indent)
               .arg(c->TabOrder())
               .arg(c->TabStop())
               .arg(int(w->focusPolicy()))
               .arg(w->accessibleName(), w->accessibleDescription(), w->toolTip())
               .arg(int(w->contextMenuPolicy()));
    QStringList tabs;
    for (const TControl* t : c->TabList())
        tabs << t->Name();
    out << indent + u"  tab list "_s + tabs.join(u' ');
    for (const TControl* child : c->Controls())
        describeControl(child, indent + u"  "_s, out);
}

// What one start of the program leaves behind, as plain strings and images, so that it outlasts
// the windows it was taken from.
struct Windows {
    QStringList described;
    QImage mainItalian, mainEnglish, about, vision;
};

// Starts the program afresh from whichever layout folder is set at the time of the call; the
// fixture ends with the function. If the start fails, the messages are logged and the result stays
// empty, which the caller must check.
Windows built()
{
    Windows out;
    ProgramFixture program;
    if (!program.Start()) {
        qWarning("%s", qPrintable(program.Messages.join(u'\n')));
        return out;
    }
    describeControl(Form1, QString(), out.described);
    describeControl(AboutBox, QString(), out.described);
    out.mainItalian = Form1->grab().toImage();
    out.about = AboutBox->grab().toImage();
    // Everything Italian has to be described and grabbed before this line, since it switches the
    // main window's language. The colour-vision window below is made after the switch in both
    // runs.
    Form1->RadioButton7->SetChecked(true);
    out.mainEnglish = Form1->grab().toImage();
    // The colour-vision window, made at its first showing.
    auto* vision = new TVisionBox(Application);
    describeControl(vision, QString(), out.described);
    out.vision = vision->grab().toImage();
    return out;
}

} // namespace

class tst_BuiltLayouts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theDataIsTheTextsTree_data();
    void theDataIsTheTextsTree();
    void theSameWindowsFromEither();
};

void tst_BuiltLayouts::theDataIsTheTextsTree_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("TFORM1") << u"TFORM1"_s;
    QTest::newRow("TABOUTBOX") << u"TABOUTBOX"_s;
    QTest::newRow("TVISIONBOX") << u"TVISIONBOX"_s;
}

void tst_BuiltLayouts::theDataIsTheTextsTree()
{
    QFETCH(QString, layout);
    QFile text(sourceFolder + u'/' + layout);
    QVERIFY2(text.open(QIODevice::ReadOnly), qPrintable(text.fileName()));
    const QResource resource(u":/layouts/"_s + layout);
    QVERIFY(resource.isValid());
    // Gives the plain bytes whether or not the resource compiler compressed the file.
    const QByteArray data = resource.uncompressedData();
    QVERIFY2(IsLayoutData(data), "the program's resource holds the layout's text, not its data");
    QStringList fromText, fromData;
    describeTree(ParseLayout(layout, QString::fromUtf8(text.readAll())), QString(), fromText);
    describeTree(ReadLayoutData(layout, data), QString(), fromData);
    QCOMPARE(fromData, fromText);
}

void tst_BuiltLayouts::theSameWindowsFromEither()
{
    const Windows fromData = built();
    TLayoutReader::SetLayoutFolder(sourceFolder);
    const Windows fromText = built();
    // Put back before the first check: the folder is shared by the whole process, and a failing
    // QVERIFY or QCOMPARE leaves the function at once.
    TLayoutReader::SetLayoutFolder(u":/layouts"_s);
    // Two failed starts would give two empty lists, which compare equal. The isNull checks below
    // do the same for the pictures.
    QVERIFY(!fromData.described.isEmpty() && !fromText.described.isEmpty());
    QCOMPARE(fromData.described, fromText.described);
    QVERIFY(!fromData.mainItalian.isNull());
    QCOMPARE(fromData.mainItalian, fromText.mainItalian);
    QCOMPARE(fromData.mainEnglish, fromText.mainEnglish);
    QCOMPARE(fromData.about, fromText.about);
    QVERIFY(!fromData.vision.isNull());
    QCOMPARE(fromData.vision, fromText.vision);
    // The switch answered: the English window is another picture.
    QVERIFY(fromData.mainEnglish != fromData.mainItalian);
}

QTEST_MAIN(tst_BuiltLayouts)
#include "tst_builtlayouts.moc"
