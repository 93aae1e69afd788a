// SPDX-License-Identifier: GPL-3.0-or-later
// The windows as they look at start, pixel for pixel against pictures taken of them: the main
// window in Italian and in English, the About window as grabbed while still hidden and once shown.
// One scale per run (QT_SCALE_FACTOR); the runs with TINTARO_SYSTEM_FONTS=1 draw with the system's
// font configuration and must give the same pixels as those with the program's own.
// A deliberate change of the look is taken over by copying the pictures that a failing run saves
// (its message says where) over those in tests/app/startpictures.
#include "programfixture.h"

#include <QDir>
#include <QtTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

QImage grabbed(QWidget* w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QString scaleName()
{
    const QString s = qEnvironmentVariable("QT_SCALE_FACTOR");
    return s.isEmpty() ? u"1"_s : s;
}

} // namespace

class TestStartPictures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void windowLooksAsBefore_data();
    void windowLooksAsBefore();

private:
    ProgramFixture program_;
    std::map<QString, QImage> seen_;
};

void TestStartPictures::initTestCase()
{
    QVERIFY2(program_.Start(), qPrintable(program_.Messages.join(u'\n')));
    // In the order a user could see them: nothing is shown before the first pictures.
    seen_[u"main-it"_s] = grabbed(Form1);
    seen_[u"about-hidden"_s] = grabbed(AboutBox);
    Form1->RadioButton7->SetChecked(true);
    seen_[u"main-en"_s] = grabbed(Form1);
    AboutBox->Show();
    QVERIFY(QTest::qWaitForWindowExposed(AboutBox));
    seen_[u"about-shown"_s] = grabbed(AboutBox);
}

void TestStartPictures::cleanupTestCase()
{
    program_.Finish();
    QVERIFY2(program_.Messages.isEmpty(), qPrintable(program_.Messages.join(u'\n')));
}

void TestStartPictures::windowLooksAsBefore_data()
{
    QTest::addColumn<QString>("picture");
    QTest::newRow("main window, Italian") << u"main-it"_s;
    QTest::newRow("main window, English") << u"main-en"_s;
    QTest::newRow("About window, grabbed while hidden") << u"about-hidden"_s;
    QTest::newRow("About window, shown") << u"about-shown"_s;
}

void TestStartPictures::windowLooksAsBefore()
{
    QFETCH(QString, picture);
    const QString name = u"%1@%2.png"_s.arg(picture, scaleName());
    const QImage& seen = seen_.at(picture);
    const QImage expected = QImage(QStringLiteral(TINTARO_START_PICTURES) + u'/' + name).convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    if (seen.size() == expected.size())
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x)
                differing += (seen.pixel(x, y) & RGB_MASK) != (expected.pixel(x, y) & RGB_MASK);
    if (!expected.isNull() && seen.size() == expected.size() && differing == 0)
        return;
    const QString kept = QDir::current().absoluteFilePath(u"startpictures-seen"_s);
    QDir().mkpath(kept);
    const QString saved = kept + u'/' + name;
    seen.save(saved);
    if (expected.isNull())
        QFAIL(qPrintable(u"no picture %1 in tests/app/startpictures; the picture seen is %2"_s.arg(name, saved)));
    QFAIL(qPrintable(u"%1: %2 x %3 seen, %4 x %5 expected, %6 pixels differ; the picture seen is %7"_s.arg(name)
                         .arg(seen.width())
                         .arg(seen.height())
                         .arg(expected.width())
                         .arg(expected.height())
                         .arg(differing)
                         .arg(saved)));
}

QTEST_MAIN(TestStartPictures)
#include "tst_startpictures.moc"
