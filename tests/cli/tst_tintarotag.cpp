// tintaro-tag as a user runs it: arguments in; standard output, standard error and exit status out.
#include "bodytag.h"
#include "colornames.h"
#include "colorstate.h"
#include "expectedtexts.h"

#include <QtTest>

#include <random>

namespace {

struct Run {
    QString out;
    QString err;
    int status = -1;
};

// Fills run, or fails the current test when the program does not start or does not exit by itself.
void runTag(const QStringList& args, Run& run, const QString& stdoutFile = {})
{
    QProcess p;
    if (!stdoutFile.isEmpty())
        p.setStandardOutputFile(stdoutFile);
    p.start(QStringLiteral(TINTARO_TAG_PATH), args);
    QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
    p.closeWriteChannel();
    QVERIFY2(p.waitForFinished(20000), "tintaro-tag did not finish");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    run.status = p.exitCode();
}

QString tag(const char* bg, const char* text, const char* link, const char* vlink, const char* alink)
{
    return u"<BODY BGCOLOR=#%1 TEXT=#%2 LINK=#%3 VLINK=#%4 ALINK=#%5>\n"_qs.arg(
        QLatin1String(bg), QLatin1String(text), QLatin1String(link), QLatin1String(vlink), QLatin1String(alink));
}

QString css(const char* bg, const char* text, const char* link, const char* vlink, const char* alink)
{
    return u"body { background-color: #%1; color: #%2; }\n"
           "a:link { color: #%3; }\n"
           "a:visited { color: #%4; }\n"
           "a:active { color: #%5; }\n"_qs.arg(QLatin1String(bg), QLatin1String(text), QLatin1String(link),
                                              QLatin1String(vlink), QLatin1String(alink));
}

QString lines(std::initializer_list<const char*> ls)
{
    QString s;
    for (const char* l : ls)
        s += QLatin1String(l) + u'\n';
    return s;
}

QString error(const char* message) { return u"tintaro-tag: "_qs + QLatin1String(message) + u'\n'; }

// The default tag as the command prints it, one line.
const QString DefaultTagLine = DefaultTag + u'\n';
const QString Usage = u"Usage: tintaro-tag [OPTION]...\n"_qs;

// How much of the expected standard output must match: all of it, or its beginning (for --help).
enum class Match { Whole, Start };

QString tagOf(const TColorState& s)
{
    std::string t;
    return QString::fromStdString(BuildBodyTag(s.SlotColors, t)) + u'\n';
}

} // namespace

Q_DECLARE_METATYPE(Match)

class tst_TintaroTag : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void run_data();
    void run();
    void everyName_data();
    void everyName();
    void writeFailureIsReported_data();
    void writeFailureIsReported();
    void workedSequenceAgreesWithTheModel();
    void randomColoursAgreeWithTheModel();
    void documentation_data();
    void documentation();
};

void tst_TintaroTag::run_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    QTest::addColumn<Match>("match");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("status");
    const auto ok = [](const char* name, const QStringList& args, const QString& out, int status = 0) {
        QTest::newRow(name) << args << out << Match::Whole << QString() << status;
    };
    const auto bad = [](const char* name, const QStringList& args, const char* message) {
        QTest::newRow(name) << args << QString() << Match::Whole << error(message) << 2;
    };

    // The tag.
    ok("no arguments give the default tag", {}, DefaultTagLine);
    ok("-- alone changes nothing", {u"--"_qs}, DefaultTagLine);
    ok("#RRGGBB for --bgcolor", {u"--bgcolor"_qs, u"#1A2B3C"_qs}, tag("1A2B3C", "000000", "0000FF", "800080", "FF0000"));
    ok("RRGGBB in lower case for --text", {u"--text"_qs, u"1a2b3c"_qs}, tag("C0C0C0", "1A2B3C", "0000FF", "800080", "FF0000"));
    ok("#RGB doubles each digit for --link", {u"--link"_qs, u"#1aF"_qs}, tag("C0C0C0", "000000", "11AAFF", "800080", "FF0000"));
    ok("a name for --vlink", {u"--vlink"_qs, u"teal"_qs}, tag("C0C0C0", "000000", "0000FF", "008080", "FF0000"));
    ok("a name in mixed case for --alink", {u"--alink"_qs, u"fUcHsIa"_qs}, tag("C0C0C0", "000000", "0000FF", "800080", "FF00FF"));
    ok("names in upper case", {u"--bgcolor"_qs, u"NAVY"_qs, u"--text"_qs, u"WHITE"_qs},
       tag("000080", "FFFFFF", "0000FF", "800080", "FF0000"));
    ok("all five, last first", {u"--alink"_qs, u"#010203"_qs, u"--vlink"_qs, u"#040506"_qs, u"--link"_qs, u"#070809"_qs,
                                u"--text"_qs, u"#0A0B0C"_qs, u"--bgcolor"_qs, u"#0D0E0F"_qs},
       tag("0D0E0F", "0A0B0C", "070809", "040506", "010203"));
    ok("--opt=C", {u"--text=#ABCDEF"_qs, u"--link=red"_qs, u"--bgcolor=#fff"_qs},
       tag("FFFFFF", "ABCDEF", "FF0000", "800080", "FF0000"));
    ok("a default colour given explicitly", {u"--bgcolor"_qs, u"silver"_qs}, DefaultTagLine);
    ok("the last of a repeated option counts", {u"--text"_qs, u"red"_qs, u"--text=blue"_qs},
       tag("C0C0C0", "0000FF", "0000FF", "800080", "FF0000"));

    // CSS.
    ok("--css with the defaults", {u"--css"_qs}, css("C0C0C0", "000000", "0000FF", "800080", "FF0000"));
    ok("--css after colours in every form",
       {u"--bgcolor"_qs, u"#FFC"_qs, u"--text=navy"_qs, u"--link"_qs, u"00ff00"_qs, u"--vlink"_qs, u"#800000"_qs,
        u"--alink"_qs, u"Yellow"_qs, u"--css"_qs},
       css("FFFFCC", "000080", "00FF00", "800000", "FFFF00"));

    // An existing tag.
    ok("--from in the usual form", {u"--from"_qs, u"<BODY BGCOLOR=#FFFFFF TEXT=#000000 LINK=#0000EE VLINK=#551A8B ALINK=#EE0000>"_qs},
       tag("FFFFFF", "000000", "0000EE", "551A8B", "EE0000"));
    ok("--from in odd order, case and quotes",
       {u"--from"_qs, u"<body alink='#e00' Text=\"navy\" bgColor=FFFFEE vlink=\"#551a8b\" LINK='Blue'>"_qs},
       tag("FFFFEE", "000080", "0000FF", "551A8B", "EE0000"));
    ok("--from=TAG with spaces around = and line breaks",
       {u"--from=  <BODY\n  text = \"red\"\tlink =blue >  "_qs}, tag("C0C0C0", "FF0000", "0000FF", "800080", "FF0000"));
    ok("--from ignores other attributes, even with > inside quotes",
       {u"--from"_qs, u"<body class=\"main\" onload=\"go(1 > 0)\" text=lime hidden lang=en>"_qs},
       tag("C0C0C0", "00FF00", "0000FF", "800080", "FF0000"));
    ok("--from leaves missing colours at their defaults", {u"--from"_qs, u"<body vlink=white>"_qs},
       tag("C0C0C0", "000000", "0000FF", "FFFFFF", "FF0000"));
    ok("--from an empty BODY tag", {u"--from"_qs, u"<body>"_qs}, DefaultTagLine);
    ok("--from given twice, the last counts", {u"--from=<body text=red>"_qs, u"--from=<body link=red>"_qs},
       tag("C0C0C0", "000000", "FF0000", "800080", "FF0000"));
    ok("an option after --from wins over the tag", {u"--from"_qs, u"<body text=red link=lime>"_qs, u"--link"_qs, u"#00f"_qs},
       tag("C0C0C0", "FF0000", "0000FF", "800080", "FF0000"));
    ok("an option before --from wins over the tag", {u"--link"_qs, u"#00f"_qs, u"--from"_qs, u"<body text=red link=lime>"_qs},
       tag("C0C0C0", "FF0000", "0000FF", "800080", "FF0000"));
    ok("--from with --css", {u"--css"_qs, u"--from"_qs, u"<body bgcolor=black text=#ccc>"_qs},
       css("000000", "CCCCCC", "0000FF", "800080", "FF0000"));

    // Contrast.
    ok("--check with the defaults fails",
       {u"--check"_qs},
       lines({"text/background 11.54:1 AAA", "link/background 4.72:1 AA", "visited/background 5.18:1 AA",
              "active/background 2.20:1 fail", "link/text 2.44:1 fail", "visited/text 2.23:1 fail", "active/text 5.25:1 pass"}),
       1);
    ok("--check passes on black with white text",
       {u"--check"_qs, u"--bgcolor=black"_qs, u"--text=white"_qs, u"--link=red"_qs, u"--vlink=gray"_qs, u"--alink=fuchsia"_qs},
       lines({"text/background 21.00:1 AAA", "link/background 5.25:1 AA", "visited/background 5.32:1 AA",
              "active/background 6.70:1 AA", "link/text 4.00:1 pass", "visited/text 3.95:1 pass", "active/text 3.14:1 pass"}));
    ok("--check fails on one link against the text alone",
       {u"--check"_qs, u"--bgcolor=white"_qs, u"--text=black"_qs, u"--link=#767676"_qs, u"--vlink=#767676"_qs, u"--alink=navy"_qs},
       lines({"text/background 21.00:1 AAA", "link/background 4.54:1 AA", "visited/background 4.54:1 AA",
              "active/background 16.01:1 AAA", "link/text 4.62:1 pass", "visited/text 4.62:1 pass", "active/text 1.31:1 fail"}),
       1);
    ok("--check fails on #777777 text on white alone",
       {u"--check"_qs, u"--bgcolor=white"_qs, u"--text=#777777"_qs, u"--link=navy"_qs, u"--vlink=black"_qs, u"--alink=navy"_qs},
       lines({"text/background 4.48:1 fail", "link/background 16.01:1 AAA", "visited/background 21.00:1 AAA",
              "active/background 16.01:1 AAA", "link/text 3.58:1 pass", "visited/text 4.69:1 pass", "active/text 3.58:1 pass"}),
       1);
    ok("--check fails a ratio shown as 4.50 that is below 4.5",
       {u"--check"_qs, u"--bgcolor=white"_qs, u"--text=#008675"_qs, u"--link=navy"_qs, u"--vlink=black"_qs, u"--alink=navy"_qs},
       lines({"text/background 4.50:1 fail", "link/background 16.01:1 AAA", "visited/background 21.00:1 AAA",
              "active/background 16.01:1 AAA", "link/text 3.56:1 pass", "visited/text 4.67:1 pass", "active/text 3.56:1 pass"}),
       1);
    ok("--check passes a ratio shown as 4.50 that is above 4.5",
       {u"--check"_qs, u"--bgcolor=white"_qs, u"--text=#0172F0"_qs, u"--link=navy"_qs, u"--vlink=black"_qs, u"--alink=navy"_qs},
       lines({"text/background 4.50:1 AA", "link/background 16.01:1 AAA", "visited/background 21.00:1 AAA",
              "active/background 16.01:1 AAA", "link/text 3.56:1 pass", "visited/text 4.67:1 pass", "active/text 3.56:1 pass"}));
    ok("--check: 7.00 above 7 is AAA, 3.00 below 3 fails",
       {u"--check"_qs, u"--bgcolor=white"_qs, u"--text=black"_qs, u"--link=#013DF6"_qs, u"--vlink=#767676"_qs, u"--alink=#767676"_qs},
       lines({"text/background 21.00:1 AAA", "link/background 7.00:1 AAA", "visited/background 4.54:1 AA",
              "active/background 4.54:1 AA", "link/text 3.00:1 fail", "visited/text 4.62:1 pass", "active/text 4.62:1 pass"}),
       1);
    ok("--check: 7.00 below 7 is AA, 3.00 above 3 passes",
       {u"--check"_qs, u"--bgcolor=white"_qs, u"--text=black"_qs, u"--link=#01681E"_qs, u"--vlink=#767676"_qs, u"--alink=#767676"_qs},
       lines({"text/background 21.00:1 AAA", "link/background 7.00:1 AA", "visited/background 4.54:1 AA",
              "active/background 4.54:1 AA", "link/text 3.00:1 pass", "visited/text 4.62:1 pass", "active/text 4.62:1 pass"}));
    ok("--check on the colours of --from",
       {u"--check"_qs, u"--from"_qs, u"<BODY BGCOLOR=#001280 TEXT=#FFFF80 LINK=#FF00FF VLINK=#800080 ALINK=#FF0000>"_qs},
       lines({"text/background 14.21:1 AAA", "link/background 4.79:1 AA", "visited/background 1.59:1 fail",
              "active/background 3.76:1 fail", "link/text 2.97:1 fail", "visited/text 8.91:1 pass", "active/text 3.78:1 pass"}),
       1);

    // Help and version.
    QTest::newRow("--help") << QStringList{u"--help"_qs} << Usage << Match::Start << QString() << 0;
    QTest::newRow("--help wins over what follows it") << QStringList{u"--help"_qs, u"--nosuch"_qs} << Usage << Match::Start
                                                      << QString() << 0;
    ok("--version", {u"--version"_qs},
       u"tintaro-tag (Tintaro) " TINTARO_EXPECTED_VERSION "\n" TINTARO_EXPECTED_DESCRIPTION ".\n"_qs);

    // Bad colours.
    bad("an unknown colour name", {u"--text"_qs, u"purpel"_qs},
        "unknown colour 'purpel' for --text (use #RRGGBB, RRGGBB, #RGB or a colour name)");
    bad("five hex digits", {u"--bgcolor=#12345"_qs},
        "unknown colour '#12345' for --bgcolor (use #RRGGBB, RRGGBB, #RGB or a colour name)");
    bad("seven hex digits", {u"--link=1234567"_qs},
        "unknown colour '1234567' for --link (use #RRGGBB, RRGGBB, #RGB or a colour name)");
    bad("three digits need the #", {u"--vlink"_qs, u"abc"_qs},
        "unknown colour 'abc' for --vlink (use #RRGGBB, RRGGBB, #RGB or a colour name)");
    bad("a letter that is not hex", {u"--alink"_qs, u"#12345G"_qs},
        "unknown colour '#12345G' for --alink (use #RRGGBB, RRGGBB, #RGB or a colour name)");
    bad("a name after #", {u"--text"_qs, u"#red"_qs},
        "unknown colour '#red' for --text (use #RRGGBB, RRGGBB, #RGB or a colour name)");
    bad("spaces around a name", {u"--text"_qs, u" red"_qs},
        "unknown colour ' red' for --text (use #RRGGBB, RRGGBB, #RGB or a colour name)");
    bad("a line break in a colour stays on one line", {u"--text"_qs, u"re\nd"_qs},
        "unknown colour 're\\x0Ad' for --text (use #RRGGBB, RRGGBB, #RGB or a colour name)");
    bad("nothing is printed when a later colour is bad", {u"--text"_qs, u"red"_qs, u"--link"_qs, u"nosuch"_qs},
        "unknown colour 'nosuch' for --link (use #RRGGBB, RRGGBB, #RGB or a colour name)");
    bad("bad input under --check is status 2, not 1", {u"--check"_qs, u"--alink=nosuch"_qs},
        "unknown colour 'nosuch' for --alink (use #RRGGBB, RRGGBB, #RGB or a colour name)");

    // Bad options and arguments.
    bad("a missing colour at the end", {u"--link"_qs}, "option '--link' needs a colour");
    bad("a missing colour before the next option", {u"--link"_qs, u"--css"_qs}, "option '--link' needs a colour");
    bad("an empty colour after =", {u"--text="_qs}, "option '--text' needs a colour");
    bad("an empty colour argument", {u"--text"_qs, QString()}, "option '--text' needs a colour");
    bad("a missing tag", {u"--from"_qs}, "option '--from' needs a BODY tag");
    bad("an unknown option", {u"--colour"_qs, u"red"_qs}, "unknown option '--colour'; see 'tintaro-tag --help'");
    bad("no abbreviations", {u"--bg=red"_qs}, "unknown option '--bg'; see 'tintaro-tag --help'");
    bad("options are not case-blind", {u"--TEXT=red"_qs}, "unknown option '--TEXT'; see 'tintaro-tag --help'");
    bad("a short option", {u"-h"_qs}, "unknown option '-h'; see 'tintaro-tag --help'");
    bad("bad input before --help wins", {u"--nosuch"_qs, u"--help"_qs}, "unknown option '--nosuch'; see 'tintaro-tag --help'");
    bad("a value for a switch", {u"--css=yes"_qs}, "option '--css' takes no value");
    bad("a value for --version", {u"--version=2"_qs}, "option '--version' takes no value");
    bad("a stray argument", {u"red"_qs}, "unexpected argument 'red'; see 'tintaro-tag --help'");
    bad("a stray argument after a colour", {u"--text"_qs, u"red"_qs, u"blue"_qs}, "unexpected argument 'blue'; see 'tintaro-tag --help'");
    bad("a lone dash", {u"-"_qs}, "unexpected argument '-'; see 'tintaro-tag --help'");
    bad("an option after -- is an argument", {u"--"_qs, u"--css"_qs}, "unexpected argument '--css'; see 'tintaro-tag --help'");
    bad("--css with --check", {u"--css"_qs, u"--check"_qs}, "--css and --check cannot be used together");

    // Bad tags.
    bad("--from without <BODY", {u"--from"_qs, u"BODY text=red>"_qs}, "--from: not a BODY tag: it must begin with '<BODY'");
    bad("--from another element", {u"--from"_qs, u"<bodyx text=red>"_qs}, "--from: not a BODY tag: it must begin with '<BODY'");
    bad("--from without >", {u"--from"_qs, u"<body text=red"_qs}, "--from: malformed BODY tag: no '>' at the end");
    bad("--from with text after >", {u"--from"_qs, u"<body text=red> x"_qs}, "--from: malformed BODY tag: text after '>' at character 17");
    bad("--from with an unterminated quote", {u"--from"_qs, u"<body text='red>"_qs},
        "--from: malformed BODY tag: unterminated quoted value of text");
    bad("--from with no space between attributes", {u"--from"_qs, u"<body text=\"red\"link=blue>"_qs},
        "--from: malformed BODY tag: no space before link at character 17");
    bad("--from with a stray character", {u"--from"_qs, u"<body / text=red>"_qs}, "--from: malformed BODY tag: unexpected '/' at character 7");
    bad("--from with a colour attribute lacking a value", {u"--from"_qs, u"<body TEXT>"_qs}, "--from: malformed BODY tag: no value for TEXT");
    bad("--from with nothing after =", {u"--from"_qs, u"<body link= >"_qs}, "--from: malformed BODY tag: no value after link=");
    bad("--from with an attribute given twice", {u"--from"_qs, u"<body text=red TEXT=red>"_qs}, "--from: TEXT is given twice");
    bad("--from with another attribute given twice", {u"--from"_qs, u"<body class=a text=red class=b>"_qs}, "--from: class is given twice");
    bad("--from with an unknown colour", {u"--from"_qs, u"<body alink=\"#ff\">"_qs}, "--from: unknown colour '#ff' for alink");
    bad("--from with an empty quoted colour", {u"--from"_qs, u"<body vlink=''>"_qs}, "--from: unknown colour '' for vlink");
    bad("--from with spaces inside the quotes", {u"--from"_qs, u"<body text=\" red \">"_qs}, "--from: unknown colour ' red ' for text");
    bad("a bad tag is bad even when options override it", {u"--text=red"_qs, u"--from"_qs, u"<body text=nosuch>"_qs},
        "--from: unknown colour 'nosuch' for text");
}

void tst_TintaroTag::run()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(Match, match);
    QFETCH(QString, err);
    QFETCH(int, status);
    Run r;
    runTag(args, r);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(r.err, err);
    if (match == Match::Whole)
        QCOMPARE(r.out, out);
    else
        QVERIFY2(r.out.startsWith(out) && r.out.size() > out.size(), qPrintable(r.out));
    QCOMPARE(r.status, status);
}

void tst_TintaroTag::everyName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("html");
    const char* table[][2] = {
        {"black", "000000"}, {"maroon", "800000"}, {"green", "008000"}, {"olive", "808000"},
        {"navy", "000080"},  {"purple", "800080"}, {"teal", "008080"},  {"silver", "C0C0C0"},
        {"gray", "808080"},  {"red", "FF0000"},    {"lime", "00FF00"},  {"yellow", "FFFF00"},
        {"blue", "0000FF"},  {"fuchsia", "FF00FF"}, {"aqua", "00FFFF"}, {"white", "FFFFFF"}};
    for (const auto& row : table)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
}

void tst_TintaroTag::everyName()
{
    // Each name in the background, and in the visited link through a tag, where it must come out the same.
    QFETCH(QString, name);
    QFETCH(QString, html);
    Run r;
    runTag({u"--bgcolor"_qs, name, u"--from"_qs, u"<body vlink=%1>"_qs.arg(name.toUpper())}, r);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, u"<BODY BGCOLOR=#%1 TEXT=#000000 LINK=#0000FF VLINK=#%1 ALINK=#FF0000>\n"_qs.arg(html));
    QCOMPARE(r.status, 0);
}

void tst_TintaroTag::writeFailureIsReported_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("the tag") << QStringList{};
    QTest::newRow("--css") << QStringList{u"--css"_qs};
    QTest::newRow("--check, which would have been 1") << QStringList{u"--check"_qs};
    QTest::newRow("--help") << QStringList{u"--help"_qs};
    QTest::newRow("--version") << QStringList{u"--version"_qs};
}

void tst_TintaroTag::writeFailureIsReported()
{
    // A full disk must not pass for success in a script.
    QFETCH(QStringList, args);
    Run r;
    runTag(args, r, u"/dev/full"_qs);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(r.err, u"tintaro-tag: cannot write the output: No space left on device\n"_qs);
    QCOMPARE(r.status, 2);
}

void tst_TintaroTag::workedSequenceAgreesWithTheModel()
{
    // The window's operations, one after another, as in the model's worked sequence.
    TColorState s;
    s.InitColorState();
    s.StoreEditColor();
    QCOMPARE(tagOf(s), DefaultTagLine);
    const auto step = [&s](auto&& operation) {
        operation();
        s.StoreEditColor();
    };
    step([&] { s.SelectSlot(slLink); });
    step([&] { s.SetComponent(TComponent::Red, 255); });
    QCOMPARE(tagOf(s), tag("C0C0C0", "000000", "FF00FF", "800080", "FF0000"));
    step([&] { s.SelectSlot(slBackground); });
    step([&] { s.ApplyPreset(5); });
    QCOMPARE(tagOf(s), tag("000080", "000000", "FF00FF", "800080", "FF0000"));
    step([&] { s.SetComponent(TComponent::Green, 18); });
    QCOMPARE(tagOf(s), tag("001280", "000000", "FF00FF", "800080", "FF0000"));
    step([&] { s.SelectSlot(slText); });
    step([&] { s.ApplyPreset(12); });
    step([&] { s.SetComponent(TComponent::Blue, 128); });
    const QString modelTag = tagOf(s);
    QCOMPARE(modelTag, tag("001280", "FFFF80", "FF00FF", "800080", "FF0000"));

    QStringList args;
    const char* options[SlotCount] = {"--bgcolor", "--text", "--link", "--vlink", "--alink"};
    for (int slot = 0; slot < SlotCount; ++slot)
        args << QString::fromLatin1(options[slot]) << QString::fromStdString(ColorToHtml(s.SlotColors[std::size_t(slot)]));
    Run r;
    runTag(args, r);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, modelTag);
    QCOMPARE(r.status, 0);
}

void tst_TintaroTag::randomColoursAgreeWithTheModel()
{
    // Random colours, each written in a random one of the forms it has, some in the options and some in a tag.
    const quint32 seed = 1996;
    std::mt19937 rng(seed);
    const char* options[SlotCount] = {"--bgcolor", "--text", "--link", "--vlink", "--alink"};
    const char* attributes[SlotCount] = {"bgcolor", "TEXT", "Link", "vLink", "ALINK"};
    for (int round = 0; round < 40; ++round) {
        std::array<TColor, SlotCount> colors;
        QStringList args;
        QString fromTag = u"<body"_qs;
        for (int slot = 0; slot < SlotCount; ++slot) {
            TColor c;
            QString text;
            switch (rng() % 4) {
            case 0: {
                const TNamedColor& n = NamedColors[rng() % NamedColors.size()];
                c = n.Value;
                text = QString::fromLatin1(n.Name.data(), qsizetype(n.Name.size()));
                text = rng() % 2 ? text.toLower() : text.toUpper();
                break;
            }
            case 1: {
                const int r = int(rng() % 16), g = int(rng() % 16), b = int(rng() % 16);
                c = r * 17 | g * 17 << 8 | b * 17 << 16;
                text = u"#%1%2%3"_qs.arg(r, 0, 16).arg(g, 0, 16).arg(b, 0, 16);
                break;
            }
            case 2:
                c = TColor(rng() & 0xFFFFFF);
                text = QString::fromStdString(ColorToHtml(c)).mid(1).toLower();
                break;
            default:
                c = TColor(rng() & 0xFFFFFF);
                text = QString::fromStdString(ColorToHtml(c));
                break;
            }
            colors[std::size_t(slot)] = c;
            if (rng() % 2)
                args << QString::fromLatin1(options[slot]) << text;
            else
                fromTag += u" %1=\"%2\""_qs.arg(QLatin1String(attributes[slot]), text);
        }
        args << u"--from"_qs << fromTag + u'>';
        std::string expected;
        BuildBodyTag(colors, expected);

        Run r;
        runTag(args, r);
        if (QTest::currentTestFailed())
            return;
        const QString context = u"seed %1, round %2: %3"_qs.arg(seed).arg(round).arg(args.join(u' '));
        QVERIFY2(r.err.isEmpty() && r.status == 0, qPrintable(context + u"\n"_qs + r.err));
        QVERIFY2(r.out == QString::fromStdString(expected) + u'\n', qPrintable(context + u"\n"_qs + r.out));
    }
}

void tst_TintaroTag::documentation_data()
{
    QTest::addColumn<QString>("word");
    for (const char* w : {"--bgcolor", "--text", "--link", "--vlink", "--alink", "--from", "--css", "--check", "--help",
                          "--version", "text/background", "link/background", "visited/background", "active/background",
                          "link/text", "visited/text", "active/text", "AAA", "pass", "fail"})
        QTest::newRow(w) << QString::fromLatin1(w);
}

void tst_TintaroTag::documentation()
{
    // --help and the manual page both describe every option and every line --check prints.
    QFETCH(QString, word);
    Run r;
    runTag({u"--help"_qs}, r);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(r.out.contains(word), "missing from --help");

    QFile manual(QStringLiteral(TINTARO_TAG_MANUAL));
    QVERIFY2(manual.open(QIODevice::ReadOnly), qPrintable(manual.errorString()));
    const QString page = QString::fromUtf8(manual.readAll());
    QVERIFY2(page.contains(QString(word).replace(u"-"_qs, u"\\-"_qs)), "missing from the manual page");
    QVERIFY2(page.startsWith(u".TH TINTARO-TAG 1 "_qs) && page.section(u'\n', 0, 0).contains(u"\"Tintaro " TINTARO_EXPECTED_VERSION "\""_qs),
             "the manual page's title line does not carry the project's version");
}

QTEST_GUILESS_MAIN(tst_TintaroTag)
#include "tst_tintarotag.moc"
