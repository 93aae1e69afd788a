// SPDX-License-Identifier: GPL-3.0-or-later
// Which font configuration the program draws with: its own, listing only the Liberation folder,
// unless the environment asks for the system's. Each run has its own environment (see
// CMakeLists.txt) and says in TST_FONTS which configuration it expects: "own" or "system".
#include "fontsetup.h"
#include "graphics.h"
#include "mainblock.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

#include <fontconfig/fontconfig.h>

using namespace Qt::StringLiterals;

namespace {

QStringList strings(FcStrList* list)
{
    QStringList out;
    while (FcChar8* s = FcStrListNext(list))
        out << QString::fromUtf8(reinterpret_cast<const char*>(s));
    FcStrListDone(list);
    return out;
}

} // namespace

class tst_FontSetup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void configurationAsTheEnvironmentAsks();
    void theLayoutsFacesAreFound_data();
    void theLayoutsFacesAreFound();
    // Last: it changes the configuration for the rest of the run.
    void theSystemsConfigurationFromTheSwitchOn();

private:
    bool ownExpected_ = false;
    bool own_ = false;
};

void tst_FontSetup::initTestCase()
{
    const QString expected = qEnvironmentVariable("TST_FONTS");
    QVERIFY2(expected == u"own" || expected == u"system", "run with TST_FONTS=own or TST_FONTS=system");
    ownExpected_ = expected == u"own";
    // As the program starts: what it tells the class library, then the set-up, before any font is looked up.
    PrepareProgram();
    own_ = SetUpFontConfiguration();
    // Asked again, it keeps the first answer.
    QCOMPARE(SetUpFontConfiguration(), own_);
}

void tst_FontSetup::configurationAsTheEnvironmentAsks()
{
    QCOMPARE(own_, ownExpected_);
    const QStringList files = strings(FcConfigGetConfigFiles(nullptr));
    const QStringList dirs = strings(FcConfigGetFontDirs(nullptr));
    const QStringList families = QFontDatabase::families();
    if (ownExpected_) {
        // Nothing read from /etc/fonts, one folder, and the fonts Qt knows are the ones in it.
        QCOMPARE(files, QStringList());
        QCOMPARE(dirs, QStringList{QStringLiteral(TINTARO_FACES_DIR)});
        QVERIFY2(families.contains(u"Liberation Serif"_s), qPrintable(families.join(u", "_s)));
        QVERIFY2(!families.contains(u"DejaVu Sans"_s), qPrintable(families.join(u", "_s)));
    } else {
        QVERIFY2(!files.isEmpty(), "no configuration file was read");
        QVERIFY2(families.contains(u"DejaVu Sans"_s), qPrintable(families.join(u", "_s)));
    }
}

void tst_FontSetup::theLayoutsFacesAreFound_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("height");
    QTest::addColumn<unsigned>("style");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    const auto bold = unsigned(TFontStyle::fsBold), italic = unsigned(TFontStyle::fsItalic);
    QTest::newRow("System, 13") << u"System"_s << -13 << 0u << u"Liberation Sans"_s << 14;
    QTest::newRow("System, 13, bold") << u"System"_s << -13 << bold << u"Liberation Sans"_s << 14;
    QTest::newRow("Times New Roman, 16") << u"Times New Roman"_s << -16 << 0u << u"Liberation Serif"_s << 16;
    QTest::newRow("MS Sans Serif, 11, bold") << u"MS Sans Serif"_s << -11 << bold << u"Liberation Sans"_s << 11;
    QTest::newRow("Arial, 13, italic") << u"Arial"_s << -13 << italic << u"Liberation Sans"_s << 13;
}

// Whichever configuration is in use, the layouts' faces are the Liberation ones, in their styles.
void tst_FontSetup::theLayoutsFacesAreFound()
{
    QFETCH(QString, face);
    QFETCH(int, height);
    QFETCH(unsigned, style);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    TFont f;
    f.Name = face;
    f.Height = height;
    f.Style = style;
    const QFontInfo info(MapFont(f));
    QCOMPARE(info.family(), family);
    QCOMPARE(info.pixelSize(), pixelSize);
    QCOMPARE(info.bold(), bool(style & unsigned(TFontStyle::fsBold)));
    QCOMPARE(info.italic(), bool(style & unsigned(TFontStyle::fsItalic)));
}

// The switch for the desktop's face: the program's own configuration gives way to the system's, which
// finds the application font's family as the system does and still draws the layouts' faces; where the
// system's was in use from the start, it stays as it was.
void tst_FontSetup::theSystemsConfigurationFromTheSwitchOn()
{
    FcConfig* before = FcConfigGetCurrent();
    const QString desktopFace = QFontInfo(QApplication::font()).family();
    SwitchToSystemFontConfiguration();
    SwitchToSystemFontConfiguration();
    QVERIFY2(!strings(FcConfigGetConfigFiles(nullptr)).isEmpty(), "no configuration file was read");
    QVERIFY(QFontDatabase::families().contains(u"DejaVu Sans"_s));
    // Qt's default font, "Sans Serif", as the system's rules name it.
    const QString nowFace = QFontInfo(QApplication::font()).family();
    QCOMPARE(nowFace, u"DejaVu Sans"_s);
    if (ownExpected_)
        QCOMPARE_NE(desktopFace, nowFace);
    else
        QCOMPARE(FcConfigGetCurrent(), before);
    TFont f;
    f.Name = u"Times New Roman"_s;
    f.Height = -16;
    QCOMPARE(QFontInfo(MapFont(f)).family(), u"Liberation Serif"_s);
}

QTEST_MAIN(tst_FontSetup)
#include "tst_fontsetup.moc"
