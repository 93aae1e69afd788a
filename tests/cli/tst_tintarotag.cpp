// SPDX-License-Identifier: GPL-3.0-or-later
// tintaro-tag as a user runs it: arguments in; standard output, standard error and exit status out.
#include "bodytag.h"
#include "colornames.h"
#include "colorstate.h"
#include "colortext.h"
#include "expectedtexts.h"

#include <QtTest>

#include <csignal>
#include <random>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// What one run of the program left behind. The status starts at -1, which no normal exit on Unix
// gives, so a Run that was never filled cannot pass for a success with status 0.
struct Run {
    QString out;
    QString err;
    int status = -1;
};

// Fills run, or fails the current test when the program does not start or does not exit by itself.
// Standard input is input, or the file stdinFile, or empty.
void runTag(const QStringList& args, Run& run, const QString& stdoutFile = {}, const QByteArray& input = {}, const QString& stdinFile = {})
{
    // The checks below are Qt Test macros, and a failing one returns from this helper alone, not
    // from the test that called it. That is why the function returns void and fills run by
    // reference, and why a caller has to look at QTest::currentTestFailed() before it compares
    // anything in run.
    QProcess p;
    // A redirection has to be set before start(). With one in place QProcess has no output to
    // collect, so run.out stays empty for these runs and only the error text and the status can be
    // checked.
    if (!stdoutFile.isEmpty())
        p.setStandardOutputFile(stdoutFile);
    // The file itself becomes the program's standard input. There is then no pipe from this side,
    // which is why the write further down is done only when no file is named.
    if (!stdinFile.isEmpty())
        p.setStandardInputFile(stdinFile);
    // The arguments go to the program as they are, with no shell between. Quotes, spaces, line
    // breaks and '>' in the test rows therefore need no escaping, and an empty string arrives as
    // an empty argument.
    p.start(QStringLiteral(TINTARO_TAG_PATH), args);
    // A wrong path or a file that cannot be executed ends here with the system's reason, instead
    // of turning up later as an odd exit code.
    QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
    // Closing the channel is what gives the program its end of file. Without it a run with "--from
    // -" would wait for more input until the time limit below. With an empty input nothing is
    // written and the program meets the end of file at once, which the row "nothing" relies on.
    if (stdinFile.isEmpty()) {
        p.write(input);
        p.closeWriteChannel();
    }
    // The limit also catches a program that blocks, for example one that waits on the FIFO of
    // fromFileWithItsSheets(). When it passes, the check fails and the QProcess destructor kills
    // the child.
    QVERIFY2(p.waitForFinished(20000), "tintaro-tag did not finish");
    // An exit code has a meaning only after a normal exit, so a crash has to be ruled out before
    // exitCode() is read.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    run.status = p.exitCode();
}

// The tag as the command prints it, from five bare RRGGBB values in upper case, in the order
// background, text, link, visited, active. Passing the values in one arg() call fills the five
// places in a single pass. The line break at the end is part of the expected output.
QString tag(const char* bg, const char* text, const char* link, const char* vlink, const char* alink)
{
    return u"<BODY BGCOLOR=#%1 TEXT=#%2 LINK=#%3 VLINK=#%4 ALINK=#%5>\n"_s.arg(QLatin1String(bg), QLatin1String(text), QLatin1String(link),
                                                                               QLatin1String(vlink), QLatin1String(alink));
}

// The same five values, in the same order as for tag(), as the rules --css prints. The order of
// the three link rules counts as well: they have equal specificity in CSS, so a:active has to come
// last to win on a visited link while it is pressed.
QString css(const char* bg, const char* text, const char* link, const char* vlink, const char* alink)
{
    return u"body { background-color: #%1; color: #%2; }\n"
           "a:link { color: #%3; }\n"
           "a:visited { color: #%4; }\n"
           "a:active { color: #%5; }\n"_s.arg(QLatin1String(bg), QLatin1String(text), QLatin1String(link), QLatin1String(vlink),
                                              QLatin1String(alink));
}

// Joins the lines of a report, each one ended by a line break, the last included: {"a", "b"} gives
// "a\nb\n". Leaving a line out of the list or adding one makes the whole comparison fail.
QString lines(std::initializer_list<const char*> ls)
{
    QString s;
    for (const char* l : ls)
        s += QLatin1String(l) + u'\n';
    return s;
}

// One line of standard error: the program's name, the message and a line break. The messages in
// the tables are therefore written without the prefix.
QString error(const char* message)
{
    return u"tintaro-tag: "_s + QLatin1String(message) + u'\n';
}

// The default tag as the command prints it, one line.
const QString DefaultTagLine = DefaultTag + u'\n';
// These two are kept apart on purpose of the rows below: this one is due when a tag or a style
// sheet was found but set none of the five colours, the next one when something that looks like a
// BODY tag does not count as one.
const char* const NoColourRead = "--from: no colour in the text: what it sets leaves the five colours at a browser's defaults";
const char* const NoBodyTag = "--from: no BODY tag that a browser would read: one in a comment, a script, a style or an attribute value "
                              "does not count, nor one without its closing '>'";
// Just the first line of the help, for rows with Match::Start. The options' part is compared in
// full by helpListsTheOptions().
const QString Usage = u"Usage: tintaro-tag [OPTION]...\n"_s;

// How much of the expected standard output must match: all of it, or its beginning (for --help).
enum class Match { Whole, Start };

// Builds the expected line from the colour model linked into this test instead of from a literal,
// so the program's answer can be held against the model. BuildBodyTag gives the tag without a line
// break; the command prints one, so it is added here.
QString tagOf(const TColorState& s)
{
    std::string t;
    return QString::fromStdString(BuildBodyTag(s.SlotColors, t)) + u'\n';
}

} // namespace

// Lets a Match travel as a column of test data. The macro specialises a Qt template, which cannot
// be done from inside the unnamed namespace, so it stands after its end.
Q_DECLARE_METATYPE(Match)

class tst_TintaroTag : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls a _data slot before the test of the same name and runs that test once for each
    // row. The class has no members, and each test starts the program afresh, so no test depends
    // on what an earlier one did.
    void run_data();
    void run();
    void everyName_data();
    void everyName();
    void writeFailureIsReported_data();
    void writeFailureIsReported();
    void closedPipeIsReported_data();
    void closedPipeIsReported();
    void fromStandardInput_data();
    void fromStandardInput();
    void fromFile_data();
    void fromFile();
    void fromFileWithItsSheets_data();
    void fromFileWithItsSheets();
    void cssReadsBack_data();
    void cssReadsBack();
    void workedSequenceAgreesWithTheModel();
    void randomColoursAgreeWithTheModel();
    void helpListsTheOptions();
    void documentation_data();
    void documentation();
};

// The main table: arguments in, standard output, standard error and exit status out, checked by
// run(). The statuses used here are 0 for success, 1 when a --check fails or a --fix finds no
// colour, and 2 for bad input. Status 3 belongs to fromFileWithItsSheets_data().
void tst_TintaroTag::run_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    QTest::addColumn<Match>("match");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("status");
    // Rows that leave standard error empty. The status can still be 1: a failed contrast check is
    // reported on standard output and through the status, with no message.
    const auto ok = [](const char* name, const QStringList& args, const QString& out, int status = 0) {
        QTest::newRow(name) << args << out << Match::Whole << QString() << status;
    };
    // Rows for refused input: one line on standard error, status 2 and nothing at all on standard
    // output, so a script never picks up half an answer.
    const auto bad = [](const char* name, const QStringList& args, const char* message) {
        QTest::newRow(name) << args << QString() << Match::Whole << error(message) << 2;
    };
    // Output with lines on standard error, each after "tintaro-tag: ".
    const auto noted = [](const char* name, const QStringList& args, const QString& out, std::initializer_list<const char*> notes,
                          int status) {
        // The notes are joined in the order given, so their order on standard error is part of
        // what the row checks.
        QString err;
        for (const char* n : notes)
            err += error(n);
        QTest::newRow(name) << args << out << Match::Whole << err << status;
    };

    // The tag.
    ok("no arguments give the default tag", {}, DefaultTagLine);
    ok("-- alone changes nothing", {u"--"_s}, DefaultTagLine);
    // This row and the four after it set one colour each and expect the other four at their
    // defaults, so a value that landed in the wrong slot would show.
    ok("#RRGGBB for --bgcolor", {u"--bgcolor"_s, u"#1A2B3C"_s}, tag("1A2B3C", "000000", "0000FF", "800080", "FF0000"));
    ok("RRGGBB in lower case for --text", {u"--text"_s, u"1a2b3c"_s}, tag("C0C0C0", "1A2B3C", "0000FF", "800080", "FF0000"));
    // Each digit stands twice: 1 gives 11, a gives AA and F gives FF, hence 11AAFF.
    ok("#RGB doubles each digit for --link", {u"--link"_s, u"#1aF"_s}, tag("C0C0C0", "000000", "11AAFF", "800080", "FF0000"));
    ok("a name for --vlink", {u"--vlink"_s, u"teal"_s}, tag("C0C0C0", "000000", "0000FF", "008080", "FF0000"));
    ok("a name in mixed case for --alink", {u"--alink"_s, u"fUcHsIa"_s}, tag("C0C0C0", "000000", "0000FF", "800080", "FF00FF"));
    ok("names in upper case", {u"--bgcolor"_s, u"NAVY"_s, u"--text"_s, u"WHITE"_s}, tag("000080", "FFFFFF", "0000FF", "800080", "FF0000"));
    // The options come in the reverse of the tag's order. The result has to follow the option
    // names, not the positions of the arguments.
    ok("all five, last first",
       {u"--alink"_s, u"#010203"_s, u"--vlink"_s, u"#040506"_s, u"--link"_s, u"#070809"_s, u"--text"_s, u"#0A0B0C"_s, u"--bgcolor"_s,
        u"#0D0E0F"_s},
       tag("0D0E0F", "0A0B0C", "070809", "040506", "010203"));
    ok("--opt=C", {u"--text=#ABCDEF"_s, u"--link=red"_s, u"--bgcolor=#fff"_s}, tag("FFFFFF", "ABCDEF", "FF0000", "800080", "FF0000"));
    ok("a default colour given explicitly", {u"--bgcolor"_s, u"silver"_s}, DefaultTagLine);
    // Both ways of writing an option, the separate value and the one after '=', fill the same
    // setting, so blue replaces red although the two are written differently.
    ok("the last of a repeated option counts", {u"--text"_s, u"red"_s, u"--text=blue"_s},
       tag("C0C0C0", "0000FF", "0000FF", "800080", "FF0000"));

    // CSS.
    ok("--css with the defaults", {u"--css"_s}, css("C0C0C0", "000000", "0000FF", "800080", "FF0000"));
    ok("--css after colours in every form",
       {u"--bgcolor"_s, u"#FFC"_s, u"--text=navy"_s, u"--link"_s, u"00ff00"_s, u"--vlink"_s, u"#800000"_s, u"--alink"_s, u"Yellow"_s,
        u"--css"_s},
       css("FFFFCC", "000080", "00FF00", "800000", "FFFF00"));

    // An existing tag.
    ok("--from in the usual form", {u"--from"_s, u"<BODY BGCOLOR=#FFFFFF TEXT=#000000 LINK=#0000EE VLINK=#551A8B ALINK=#EE0000>"_s},
       tag("FFFFFF", "000000", "0000EE", "551A8B", "EE0000"));
    // Single quotes, double quotes and no quotes, names in mixed case, and a value without '#' in
    // one tag. The short #e00 is doubled here as in an option, to EE0000.
    ok("--from in odd order, case and quotes",
       {u"--from"_s, u"<body alink='#e00' Text=\"navy\" bgColor=FFFFEE vlink=\"#551a8b\" LINK='Blue'>"_s},
       tag("FFFFEE", "000080", "0000FF", "551A8B", "EE0000"));
    ok("--from=TAG with spaces around = and line breaks", {u"--from=  <BODY\n  text = \"red\"\tlink =blue >  "_s},
       tag("C0C0C0", "FF0000", "0000FF", "800080", "FF0000"));
    // Reading up to the first '>' would end the tag inside the onload value and lose text=lime
    // after it. The expected 00FF00 shows that quoted values are skipped as a whole.
    ok("--from ignores other attributes, even with > inside quotes",
       {u"--from"_s, u"<body class=\"main\" onload=\"go(1 > 0)\" text=lime hidden lang=en>"_s},
       tag("C0C0C0", "00FF00", "0000FF", "800080", "FF0000"));
    ok("--from leaves missing colours at their defaults", {u"--from"_s, u"<body vlink=white>"_s},
       tag("C0C0C0", "000000", "0000FF", "FFFFFF", "FF0000"));
    bad("--from an empty BODY tag", {u"--from"_s, u"<body>"_s}, NoColourRead);
    // The later tag replaces the earlier one completely and is not merged with it: text=red is
    // gone and the text is back at 000000.
    ok("--from given twice, the last counts", {u"--from=<body text=red>"_s, u"--from=<body link=red>"_s},
       tag("C0C0C0", "000000", "FF0000", "800080", "FF0000"));
    // Here and in the next row the same option and tag stand in opposite orders and give the same
    // result: the link is the option's 0000FF, the text still the tag's FF0000. Applying the
    // arguments strictly from left to right would break the next row.
    ok("an option after --from wins over the tag", {u"--from"_s, u"<body text=red link=lime>"_s, u"--link"_s, u"#00f"_s},
       tag("C0C0C0", "FF0000", "0000FF", "800080", "FF0000"));
    ok("an option before --from wins over the tag", {u"--link"_s, u"#00f"_s, u"--from"_s, u"<body text=red link=lime>"_s},
       tag("C0C0C0", "FF0000", "0000FF", "800080", "FF0000"));
    ok("--from with --css", {u"--css"_s, u"--from"_s, u"<body bgcolor=black text=#ccc>"_s},
       css("000000", "CCCCCC", "0000FF", "800080", "FF0000"));

    // Contrast.
    ok("--check with the defaults fails on the active link alone", {u"--check"_s},
       lines({"text/background 11.54:1 AAA", "link/background 4.72:1 AA", "visited/background 5.18:1 AA", "active/background 2.20:1 fail",
              "link/text 2.44:1 advice", "visited/text 2.23:1 advice", "active/text 5.25:1 pass"}),
       1);
    // The ratios follow from luminance, each with 0.05 added: white against black is 1.05 / 0.05 =
    // 21. Red has 0.2126, so on black it gives 0.2626 / 0.05 = 5.25, and against the white text
    // 1.05 / 0.2626 = 4.00.
    ok("--check passes on black with white text",
       {u"--check"_s, u"--bgcolor=black"_s, u"--text=white"_s, u"--link=red"_s, u"--vlink=gray"_s, u"--alink=fuchsia"_s},
       lines({"text/background 21.00:1 AAA", "link/background 5.25:1 AA", "visited/background 5.32:1 AA", "active/background 6.70:1 AA",
              "link/text 4.00:1 pass", "visited/text 3.95:1 pass", "active/text 3.14:1 pass"}));
    // Navy against black text is 1.31:1, well under 3:1, yet the status stays 0. The link/text
    // lines count towards the status only with --links-apart, as the next row shows with the same
    // colours.
    ok("--check: a link near the text is advice, not a fail, without --links-apart",
       {u"--check"_s, u"--bgcolor=white"_s, u"--text=black"_s, u"--link=#767676"_s, u"--vlink=#767676"_s, u"--alink=navy"_s},
       lines({"text/background 21.00:1 AAA", "link/background 4.54:1 AA", "visited/background 4.54:1 AA", "active/background 16.01:1 AAA",
              "link/text 4.62:1 pass", "visited/text 4.62:1 pass", "active/text 1.31:1 advice"}));
    // The same colours as in the row above. The switch turns the 1.31:1 line from advice into a
    // fail, adds a note that names the pair and makes the status 1.
    noted("--check --links-apart fails on one link against the text alone",
          {u"--check"_s, u"--links-apart"_s, u"--bgcolor=white"_s, u"--text=black"_s, u"--link=#767676"_s, u"--vlink=#767676"_s,
           u"--alink=navy"_s},
          lines({"text/background 21.00:1 AAA", "link/background 4.54:1 AA", "visited/background 4.54:1 AA",
                 "active/background 16.01:1 AAA", "link/text 4.62:1 pass", "visited/text 4.62:1 pass", "active/text 1.31:1 fail"}),
          {"--links-apart: active/text 1.31:1 is below 3:1"}, 1);
    // The three links and the text already reach 4.5:1 on white, the active link just so with
    // 4.53, so --fix has nothing to move and the report is that of the colours as given. The
    // links' closeness to the text alone does not make --fix act.
    ok("--fix --check passes on the browsers' own colours on white",
       {u"--bgcolor=white"_s, u"--text=black"_s, u"--link=#0000EE"_s, u"--vlink=#551A8B"_s, u"--alink=#EE0000"_s, u"--fix"_s, u"--check"_s},
       lines({"text/background 21.00:1 AAA", "link/background 9.40:1 AAA", "visited/background 11.01:1 AAA", "active/background 4.53:1 AA",
              "link/text 2.23:1 advice", "visited/text 1.91:1 advice", "active/text 4.64:1 pass"}));
    // 4.48:1 misses the 4.5 of AA by little. The other six lines pass, so the status of 1 can come
    // from the text alone.
    ok("--check fails on #777777 text on white alone",
       {u"--check"_s, u"--bgcolor=white"_s, u"--text=#777777"_s, u"--link=navy"_s, u"--vlink=black"_s, u"--alink=navy"_s},
       lines({"text/background 4.48:1 fail", "link/background 16.01:1 AAA", "visited/background 21.00:1 AAA",
              "active/background 16.01:1 AAA", "link/text 3.58:1 pass", "visited/text 4.69:1 pass", "active/text 3.58:1 pass"}),
       1);
    // The verdict is taken from the exact ratio, not from the two decimals printed. This colour
    // and the one in the next row both show 4.50, but this one lies just below the limit and fails
    // while the next lies just above and is AA. Comparing the rounded number would pass both.
    ok("--check fails a ratio shown as 4.50 that is below 4.5",
       {u"--check"_s, u"--bgcolor=white"_s, u"--text=#008675"_s, u"--link=navy"_s, u"--vlink=black"_s, u"--alink=navy"_s},
       lines({"text/background 4.50:1 fail", "link/background 16.01:1 AAA", "visited/background 21.00:1 AAA",
              "active/background 16.01:1 AAA", "link/text 3.56:1 pass", "visited/text 4.67:1 pass", "active/text 3.56:1 pass"}),
       1);
    ok("--check passes a ratio shown as 4.50 that is above 4.5",
       {u"--check"_s, u"--bgcolor=white"_s, u"--text=#0172F0"_s, u"--link=navy"_s, u"--vlink=black"_s, u"--alink=navy"_s},
       lines({"text/background 4.50:1 AA", "link/background 16.01:1 AAA", "visited/background 21.00:1 AAA", "active/background 16.01:1 AAA",
              "link/text 3.56:1 pass", "visited/text 4.67:1 pass", "active/text 3.56:1 pass"}));
    // With black text on white, a link's ratio to the background times its ratio to the text is
    // always 21. A link a hair above 7 against the white is therefore a hair below 3 against the
    // black: 7.00 is AAA while 3.00 fails in the same report. The row after this one is the mirror
    // case, just below 7 and just above 3.
    noted("--check: 7.00 above 7 is AAA, 3.00 below 3 fails apart",
          {u"--check"_s, u"--links-apart"_s, u"--bgcolor=white"_s, u"--text=black"_s, u"--link=#013DF6"_s, u"--vlink=#767676"_s,
           u"--alink=#767676"_s},
          lines({"text/background 21.00:1 AAA", "link/background 7.00:1 AAA", "visited/background 4.54:1 AA", "active/background 4.54:1 AA",
                 "link/text 3.00:1 fail", "visited/text 4.62:1 pass", "active/text 4.62:1 pass"}),
          {"--links-apart: link/text 3.00:1 is below 3:1"}, 1);
    ok("--check: 7.00 below 7 is AA, 3.00 above 3 passes",
       {u"--check"_s, u"--bgcolor=white"_s, u"--text=black"_s, u"--link=#01681E"_s, u"--vlink=#767676"_s, u"--alink=#767676"_s},
       lines({"text/background 21.00:1 AAA", "link/background 7.00:1 AA", "visited/background 4.54:1 AA", "active/background 4.54:1 AA",
              "link/text 3.00:1 pass", "visited/text 4.62:1 pass", "active/text 4.62:1 pass"}));
    // The check runs on the colours taken from the tag, not on the defaults. Two pairs against the
    // background fail, 1.59 and 3.76, while link/text at 2.97 stays advice.
    ok("--check on the colours of --from",
       {u"--check"_s, u"--from"_s, u"<BODY BGCOLOR=#001280 TEXT=#FFFF80 LINK=#FF00FF VLINK=#800080 ALINK=#FF0000>"_s},
       lines({"text/background 14.21:1 AAA", "link/background 4.79:1 AA", "visited/background 1.59:1 fail", "active/background 3.76:1 fail",
              "link/text 2.97:1 advice", "visited/text 8.91:1 pass", "active/text 3.78:1 pass"}),
       1);

    // The other forms.
    ok("--format=tag", {u"--format=tag"_s}, DefaultTagLine);
    // Each form starts from the defaults with one colour changed, a different slot in each of
    // these rows up to gpl, so a form that mixed up its names would be caught.
    ok("--format=css", {u"--format"_s, u"css"_s, u"--text=navy"_s}, css("C0C0C0", "000080", "0000FF", "800080", "FF0000"));
    ok("--format=vars", {u"--format=vars"_s, u"--bgcolor=#0A0B0C"_s},
       lines({":root {", "  --page-background: #0A0B0C;", "  --page-text: #000000;", "  --page-link: #0000FF;",
              "  --page-visited: #800080;", "  --page-active: #FF0000;", "}"}));
    ok("--format=scss", {u"--format=scss"_s, u"--alink=teal"_s},
       lines({"$page-background: #C0C0C0;", "$page-text: #000000;", "$page-link: #0000FF;", "$page-visited: #800080;",
              "$page-active: #008080;"}));
    ok("--format=json", {u"--format=json"_s, u"--vlink=#123"_s},
       lines({"{\"background\": \"#C0C0C0\", \"text\": \"#000000\", \"link\": \"#0000FF\", \"visited\": \"#112233\", "
              "\"active\": \"#FF0000\"}"}));
    // The palette writes decimal numbers padded with spaces to three places and a tab before the
    // name: rgb(5, 50, 100) becomes "  5  50 100". The padding and the tab are compared exactly.
    ok("--format=gpl", {u"--format=gpl"_s, u"--link=rgb(5, 50, 100)"_s},
       lines({"GIMP Palette", "Name: Tintaro", "192 192 192\tbackground", "  0   0   0\ttext", "  5  50 100\tlink", "128   0 128\tvisited",
              "255   0   0\tactive"}));
    ok("a format's name in any case", {u"--format=JSON"_s},
       lines({"{\"background\": \"#C0C0C0\", \"text\": \"#000000\", \"link\": \"#0000FF\", \"visited\": \"#800080\", "
              "\"active\": \"#FF0000\"}"}));
    // --css and --format write to one setting, so the later of the two decides. This row and the
    // next cover both orders.
    ok("the last of --css and --format counts", {u"--format=json"_s, u"--css"_s}, css("C0C0C0", "000000", "0000FF", "800080", "FF0000"));
    ok("the last of --format and --css counts", {u"--css"_s, u"--format=tag"_s}, DefaultTagLine);

    // The fix: the start colours' active link, red on silver, is 2.20:1.
    ok("--fix moves the active link alone", {u"--fix"_s}, tag("C0C0C0", "000000", "0000FF", "800080", "A30107"));
    // The plain --fix of the row above and the explicit level AA have to agree. On silver the text
    // has 11.54:1, the link 4.72 and the visited link 5.18, so these three stay, and only the
    // active link at 2.20 is moved.
    ok("--fix=AA", {u"--fix=AA"_s}, tag("C0C0C0", "000000", "0000FF", "800080", "A30107"));
    // With 7:1 as the limit the link at 4.72 and the visited link at 5.18 fail too and move along
    // with the active link. The black text at 11.54 still passes and stays.
    ok("--fix=AAA moves the three links", {u"--fix=AAA"_s}, tag("C0C0C0", "000000", "0101B2", "5C0066", "6C0205"));
    ok("--fix's level as the next argument, in any case", {u"--fix"_s, u"aaa"_s}, tag("C0C0C0", "000000", "0101B2", "5C0066", "6C0205"));
    // The level is optional, so the word after --fix is taken as one only if it does not look like
    // an option. Here --css must keep its own meaning and the level falls back to AA. A plain word
    // in that place is read as a level, see "a stray word after --fix is its level".
    ok("--fix before another option is AA", {u"--fix"_s, u"--css"_s}, css("C0C0C0", "000000", "0000FF", "800080", "A30107"));
    // A later --fix without a level does not keep the AAA of the earlier one; it sets the level
    // back to AA.
    ok("the last --fix counts", {u"--fix=AAA"_s, u"--fix"_s}, tag("C0C0C0", "000000", "0000FF", "800080", "A30107"));
    ok("--fix with --format=json", {u"--fix"_s, u"--format=json"_s},
       lines({"{\"background\": \"#C0C0C0\", \"text\": \"#000000\", \"link\": \"#0000FF\", \"visited\": \"#800080\", "
              "\"active\": \"#A30107\"}"}));
    // Colours the tag leaves out are checked as well. The default active link, red, has 1.05 /
    // 0.2626 = 4.00:1 on white and is moved, while the default visited link passes and stays
    // 800080.
    ok("--fix leaves passing colours and the background", {u"--fix"_s, u"--from"_s, u"<body bgcolor=white text=black link=#0000EE>"_s},
       tag("FFFFFF", "000000", "0000EE", "800080", "EE0701"));
    // On white the three links already have 4.5:1; they move because they must also stand 3:1 from
    // the text. The distance is measured from the text after its own move from 777777 to 777676,
    // so fixing the links first would aim at a colour that is no longer there.
    ok("--fix moves the text first and the links against it, apart",
       {u"--fix"_s, u"--links-apart"_s, u"--bgcolor=white"_s, u"--text=#777777"_s, u"--link=#0000EE"_s, u"--vlink=#551A8B"_s,
        u"--alink=#EE0000"_s},
       tag("FFFFFF", "777676", "0100A5", "45007C", "640008"));
    // Silver's luminance plus 0.05 is about 0.577. A link needs at most 0.577 / 4.5 = 0.128 to
    // stand off the background, but at least 3 × 0.05 = 0.15 to stand off black text, so no colour
    // fits. The links are then left as they were, even the active one, which could be moved if the
    // background alone counted.
    noted("--fix --links-apart on silver: no link can be both", {u"--fix"_s, u"--links-apart"_s}, DefaultTagLine,
          {"cannot fix the link: no colour has 4.5:1 against the background and 3:1 against the text",
           "cannot fix the visited link: no colour has 4.5:1 against the background and 3:1 against the text",
           "cannot fix the active link: no colour has 4.5:1 against the background and 3:1 against the text"},
          1);
    // Mid grey is too close to both ends: black on it gives 5.32:1 and white 3.95:1, so nothing
    // can reach 7. Each colour gets its own note, the text first, the colours are printed
    // unchanged and the status is 1.
    noted("--fix=AAA on gray: nothing reaches 7:1", {u"--fix=AAA"_s, u"--bgcolor=gray"_s},
          tag("808080", "000000", "0000FF", "800080", "FF0000"),
          {"cannot fix the text: no colour has 7:1 against the background", "cannot fix the link: no colour has 7:1 against the background",
           "cannot fix the visited link: no colour has 7:1 against the background",
           "cannot fix the active link: no colour has 7:1 against the background"},
          1);
    // The check sees the colours after the fix, whichever option comes first: the active link now
    // has 4.50 instead of 2.20, so the status is 0. Moving it darker brought it nearer to the
    // black text, 2.56 instead of 5.25, which without --links-apart is advice.
    ok("--fix --check passes, the links near the text only advice", {u"--fix"_s, u"--check"_s},
       lines({"text/background 11.54:1 AAA", "link/background 4.72:1 AA", "visited/background 5.18:1 AA", "active/background 4.50:1 AA",
              "link/text 2.44:1 advice", "visited/text 2.23:1 advice", "active/text 2.56:1 advice"}));
    // A link that lies between background and text with 4.5:1 on one side and 3:1 on the other
    // needs a text at 4.5 × 3 = 13.5:1 from the background, the 13.50 in the first line. The note
    // about the moved text is information, so the status stays 0 although standard error is not
    // empty.
    noted("--fix --links-apart moves the text where every link can pass",
          {u"--bgcolor=#8DF476"_s, u"--text=#5A0C11"_s, u"--link=#77AF9F"_s, u"--vlink=#1B3C40"_s, u"--alink=#9C2CC2"_s, u"--fix"_s,
           u"--links-apart"_s, u"--check"_s},
          lines({"text/background 13.50:1 AAA", "link/background 4.50:1 AA", "visited/background 4.50:1 AA", "active/background 4.50:1 AA",
                 "link/text 3.00:1 pass", "visited/text 3.00:1 pass", "active/text 3.00:1 pass"}),
          {"--links-apart: the text moved to #320000, the nearest colour against which every link can reach 3:1"}, 0);
    // The text is held against the background alone, so its note must not mention the 3:1. The
    // links' notes do name both conditions.
    noted("--fix=AAA --links-apart on gray: the text's note names the background alone",
          {u"--fix=AAA"_s, u"--links-apart"_s, u"--bgcolor=gray"_s}, tag("808080", "000000", "0000FF", "800080", "FF0000"),
          {"cannot fix the text: no colour has 7:1 against the background",
           "cannot fix the link: no colour has 7:1 against the background and 3:1 against the text",
           "cannot fix the visited link: no colour has 7:1 against the background and 3:1 against the text",
           "cannot fix the active link: no colour has 7:1 against the background and 3:1 against the text"},
          1);
    // The report as JSON gives each ratio as a number with two decimals, without ":1" and with a
    // trailing zero kept, as in 2.20. The verdicts and the status are those of the text report.
    ok("--check --format=json", {u"--check"_s, u"--format=json"_s},
       lines({"{", "  \"text/background\": {\"ratio\": 11.54, \"verdict\": \"AAA\"},",
              "  \"link/background\": {\"ratio\": 4.72, \"verdict\": \"AA\"},",
              "  \"visited/background\": {\"ratio\": 5.18, \"verdict\": \"AA\"},",
              "  \"active/background\": {\"ratio\": 2.20, \"verdict\": \"fail\"},",
              "  \"link/text\": {\"ratio\": 2.44, \"verdict\": \"advice\"},",
              "  \"visited/text\": {\"ratio\": 2.23, \"verdict\": \"advice\"},",
              "  \"active/text\": {\"ratio\": 5.25, \"verdict\": \"pass\"}", "}"}),
       1);
    // The fix of the row "--fix moves the text first and the links against it, apart", seen
    // through the check. The text reaches 4.53 on white and the links about three times that,
    // 13.60, which is what puts them 3.00 from the text.
    ok("--fix --links-apart --check passes",
       {u"--fix"_s, u"--links-apart"_s, u"--check"_s, u"--bgcolor=white"_s, u"--text=#777777"_s, u"--link=#0000EE"_s, u"--vlink=#551A8B"_s,
        u"--alink=#EE0000"_s},
       lines({"text/background 4.53:1 AA", "link/background 13.60:1 AAA", "visited/background 13.60:1 AAA", "active/background 13.59:1 AAA",
              "link/text 3.00:1 pass", "visited/text 3.00:1 pass", "active/text 3.00:1 pass"}));
    // The notes cover the 3:1 against the text alone. The active link fails against the background
    // with 2.20 and gets no note, since the report shows it already.
    noted("--check --links-apart names each link too near the text", {u"--check"_s, u"--links-apart"_s},
          lines({"text/background 11.54:1 AAA", "link/background 4.72:1 AA", "visited/background 5.18:1 AA",
                 "active/background 2.20:1 fail", "link/text 2.44:1 fail", "visited/text 2.23:1 fail", "active/text 5.25:1 pass"}),
          {"--links-apart: link/text 2.44:1 is below 3:1", "--links-apart: visited/text 2.23:1 is below 3:1"}, 1);
    // With both options the links that could not be fixed have been named by --fix, so the "is
    // below 3:1" notes of --check are left out. The report itself shows the same lines as in the
    // row above.
    noted("--fix --links-apart --check names each link once", {u"--fix"_s, u"--links-apart"_s, u"--check"_s},
          lines({"text/background 11.54:1 AAA", "link/background 4.72:1 AA", "visited/background 5.18:1 AA",
                 "active/background 2.20:1 fail", "link/text 2.44:1 fail", "visited/text 2.23:1 fail", "active/text 5.25:1 pass"}),
          {"cannot fix the link: no colour has 4.5:1 against the background and 3:1 against the text",
           "cannot fix the visited link: no colour has 4.5:1 against the background and 3:1 against the text",
           "cannot fix the active link: no colour has 4.5:1 against the background and 3:1 against the text"},
          1);
    ok("--check --links-apart with links apart names none",
       {u"--check"_s, u"--links-apart"_s, u"--bgcolor=black"_s, u"--text=white"_s, u"--link=red"_s, u"--vlink=gray"_s,
        u"--alink=fuchsia"_s},
       lines({"text/background 21.00:1 AAA", "link/background 5.25:1 AA", "visited/background 5.32:1 AA", "active/background 6.70:1 AA",
              "link/text 4.00:1 pass", "visited/text 3.95:1 pass", "active/text 3.14:1 pass"}));

    // The page as readers with a colour-vision deficiency see it.
    ok("--simulate=protanopia", {u"--simulate=protanopia"_s}, tag("C0C0C0", "000000", "0059FF", "003D83", "6D5F00"));
    // The grey background and the black text come out unchanged in each of these four visions, as
    // a neutral colour should; just the links shift.
    ok("--simulate=deuteranopia", {u"--simulate"_s, u"deuteranopia"_s}, tag("C0C0C0", "000000", "003DFB", "304B7D", "A39000"));
    ok("--simulate=tritanopia", {u"--simulate=tritanopia"_s}, tag("C0C0C0", "000000", "006B96", "842149", "FF000F"));
    // Each colour becomes the grey of equal luminance. Red has 0.2126, and the grey with that
    // luminance is 7F7F7F.
    ok("--simulate=achromatopsia", {u"--simulate=achromatopsia"_s}, tag("C0C0C0", "000000", "4C4C4C", "464646", "7F7F7F"));
    ok("a vision's name in any case", {u"--simulate=Protanopia"_s}, tag("C0C0C0", "000000", "0059FF", "003D83", "6D5F00"));
    // The fix works on the real colours and the vision is applied to its result, although
    // --simulate stands first here. The active link is A30107 after the fix and is seen as 675A00;
    // without the fix it would be A39000, as in the deuteranopia row above.
    ok("--simulate after --fix, in another form", {u"--simulate=deuteranopia"_s, u"--format=scss"_s, u"--fix"_s},
       lines({"$page-background: #C0C0C0;", "$page-text: #000000;", "$page-link: #003DFB;", "$page-visited: #304B7D;",
              "$page-active: #675A00;"}));
    // These are the seven lines of a plain --check on the defaults. Turning a colour into a grey
    // of the same luminance must not change a ratio, even though a grey rounded to 8 bits could
    // shift one.
    ok("--simulate=achromatopsia --check: the ratios of the luminance itself", {u"--simulate=achromatopsia"_s, u"--check"_s},
       lines({"text/background 11.54:1 AAA", "link/background 4.72:1 AA", "visited/background 5.18:1 AA", "active/background 2.20:1 fail",
              "link/text 2.44:1 advice", "visited/text 2.23:1 advice", "active/text 5.25:1 pass"}),
       1);
    // Red fixed on white is #EE0701, whose grey is #777777: 4.48:1 read back, 4.5 in the light a reader meets.
    ok("--fix --simulate=achromatopsia --check keeps the fix's verdicts",
       {u"--bgcolor=white"_s, u"--text=red"_s, u"--fix"_s, u"--simulate=achromatopsia"_s, u"--check"_s},
       lines({"text/background 4.50:1 AA", "link/background 8.59:1 AAA", "visited/background 9.42:1 AAA", "active/background 4.50:1 AA",
              "link/text 1.91:1 advice", "visited/text 2.09:1 advice", "active/text 1.00:1 advice"}));
    // Here the ratios do change, because this vision alters the luminance: the link drops from
    // 4.72 to 3.26 against the background and fails, and rises from 2.44 to 3.54 against the text.
    // The check has to measure the colours as seen, not as set.
    ok("--simulate=tritanopia --check: the ratios of the colours seen", {u"--simulate=tritanopia"_s, u"--check"_s},
       lines({"text/background 11.54:1 AAA", "link/background 3.26:1 fail", "visited/background 5.03:1 AA", "active/background 2.19:1 fail",
              "link/text 3.54:1 pass", "visited/text 2.29:1 advice", "active/text 5.26:1 pass"}),
       1);

    // Help and version.
    QTest::newRow("--help") << QStringList{u"--help"_s} << Usage << Match::Start << QString() << 0;
    QTest::newRow("-h") << QStringList{u"-h"_s} << Usage << Match::Start << QString() << 0;
    ok("-V", {u"-V"_s}, u"tintaro-tag (Tintaro) " TINTARO_EXPECTED_VERSION "\n" TINTARO_EXPECTED_DESCRIPTION ".\n"_s);
    // Asked for both, the program prints the help whichever comes first; this row and the next
    // hold the two orders. These rows go in without ok() because that helper compares the whole
    // output.
    QTest::newRow("--help wins over --version after it")
        << QStringList{u"--help"_s, u"--version"_s} << Usage << Match::Start << QString() << 0;
    QTest::newRow("--help wins over --version before it")
        << QStringList{u"--version"_s, u"--help"_s} << Usage << Match::Start << QString() << 0;
    QTest::newRow("--help with good colours") << QStringList{u"--text=navy"_s, u"--help"_s, u"--from=<body text=red>"_s} << Usage
                                              << Match::Start << QString() << 0;
    ok("--version", {u"--version"_s}, u"tintaro-tag (Tintaro) " TINTARO_EXPECTED_VERSION "\n" TINTARO_EXPECTED_DESCRIPTION ".\n"_s);

    // Every colour form, in the options and in a tag.
    ok("CSS names, rgb() and hsl()",
       {u"--text"_s, u"rebeccapurple"_s, u"--bgcolor"_s, u"rgb(0 128 255)"_s, u"--link"_s, u"hsl(120, 100%, 25%)"_s},
       tag("0080FF", "663399", "008000", "800080", "FF0000"));
    // Half of 255 is 127.5 and becomes 128, which is 80 in hex; 30% of 255 is 76.5 and becomes 77,
    // which is 4D. Rounding down or to even would give another digit in one of them.
    ok("percentages round half up", {u"--bgcolor=rgb(50%, 50%, 50%)"_s, u"--text=hsl(0, 0%, 30%)"_s},
       tag("808080", "4D4D4D", "0000FF", "800080", "FF0000"));
    // 300 is brought down to 255 and -5 up to 0, so the active link is FF0000, the same as its
    // default. An out-of-range number is not an error.
    ok("out-of-range numbers are clamped", {u"--alink"_s, u"rgb(300,0,-5)"_s}, tag("C0C0C0", "000000", "0000FF", "800080", "FF0000"));
    // Half a turn is 180 degrees, which at full saturation and half lightness is cyan. An alpha of
    // 1 or a fourth digit f means opaque and is accepted, whereas a lower alpha is refused further
    // down.
    ok("angles, rgba() with an alpha of 1, #RGBA",
       {u"--text=hsl(0.5turn 100% 50%)"_s, u"--link=RGBA(0, 128, 255, 1)"_s, u"--vlink=grey"_s, u"--alink=#f00f"_s},
       tag("C0C0C0", "00FFFF", "0080FF", "808080", "FF0000"));
    // In a BODY attribute HTML knows no rgb(): characters that are not hex digits count as 0.
    // "rgb(0 128 255)" becomes 00b00012802550, is padded to 15 digits and split into 00b00, 01280
    // and 25500, and the first two digits of each give 000125. The link comes to 001000 in the
    // same way. The option form of such a text gives the colour it names, so the two readers must
    // not be swapped.
    ok("the colour forms in a tag, with entities",
       {u"--from"_s, u"<body bgcolor='rgb(0 128 255)' text=&#x23;336699 link=\"hsl(120 100% 25% / 100%)\" vlink=LightGoldenrodYellow>"_s},
       tag("000125", "336699", "001000", "FAFAD2", "FF0000"));
    // A rule for a:link or a:visited also reaches the active link, since a link being pressed is
    // still one of the two. So teal is expected three times, although no rule names a:active.
    ok("--from CSS", {u"--from"_s, u"a:link, a:visited { color: teal } body { background: navy !important }"_s},
       tag("000080", "000000", "008080", "008080", "008080"));
    // In a browser a style rule beats a presentational attribute, so the text is navy, not red.
    // The link has no rule and keeps the tag's lime.
    ok("--from a page whose style wins over its tag",
       {u"--from"_s, u"<html><style>body { color: navy }</style><body text=red link=lime></html>"_s},
       tag("C0C0C0", "000080", "00FF00", "800080", "FF0000"));
    // The decoys sit in a comment and in a script string, and both come before the real tag. A
    // plain search for "<body" would answer red.
    ok("--from a page, not its decoys", {u"--from"_s, u"<!-- <body text=red> --><script>x='<body link=red>'</script><body text=navy>"_s},
       tag("C0C0C0", "000080", "0000FF", "800080", "FF0000"));

    // Bad colours.
    bad("an alpha of 0.5", {u"--text"_s, u"rgba(0, 0, 0, 0.5)"_s},
        "colour 'rgba(0, 0, 0, 0.5)' for --text is not opaque: a BODY tag has no transparency");
    bad("transparent", {u"--bgcolor=transparent"_s}, "colour 'transparent' for --bgcolor is not opaque: a BODY tag has no transparency");
    bad("rgb() with two numbers", {u"--bgcolor"_s, u"rgb(1,2)"_s},
        "malformed colour 'rgb(1,2)' for --bgcolor: rgb() takes three numbers or three percentages, then an optional alpha");
    bad("hsl() with a word", {u"--link"_s, u"hsl(x)"_s},
        "malformed colour 'hsl(x)' for --link: hsl() takes a hue, a saturation and a lightness, then an optional alpha");
    // For CSS the message has to say which property in which rule is at fault, since the text may
    // hold many. For an option, naming the option is enough.
    bad("an alpha in CSS", {u"--from"_s, u"body { color: rgba(0,0,0,.5) }"_s},
        "--from: colour 'rgba(0,0,0,.5)' for color in body is not opaque: a BODY tag has no transparency");
    ok("a colour that depends on a variable", {u"--from"_s, u":root { --x: teal } a:visited { color: var(--x) }"_s},
       tag("C0C0C0", "000000", "0000FF", "008080", "FF0000"));
    // The message quotes the value the variable gives, #0008, and the property that used it, not
    // the words var(--x).
    bad("a variable that gives an alpha", {u"--from"_s, u"a { --x: #0008 } a:visited { color: var(--x) }"_s},
        "--from: colour '#0008' for color in a:visited is not opaque: a BODY tag has no transparency");
    // Dropping a bad declaration is not an error in itself. It is one here because nothing else in
    // the text sets a colour, so the message is the general one and does not quote 'nosuch'.
    bad("a bad colour in CSS is dropped, as a browser drops it", {u"--from"_s, u"a:visited { color: nosuch }"_s}, NoColourRead);
    bad("--from one colour", {u"--from"_s, u"#fff"_s},
        "--from: one colour is no BODY tag; give it to --bgcolor, --text or another colour option");
    bad("--from a sentence", {u"--from"_s, u"the page is white"_s}, "--from: no colour, BODY tag or CSS rule in the text");
    bad("an unknown colour name", {u"--text"_s, u"purpel"_s},
        "unknown colour 'purpel' for --text (use #RRGGBB, RRGGBB, #RGB, a CSS colour name, rgb() or hsl())");
    bad("five hex digits", {u"--bgcolor=#12345"_s},
        "unknown colour '#12345' for --bgcolor (use #RRGGBB, RRGGBB, #RGB, a CSS colour name, rgb() or hsl())");
    bad("seven hex digits", {u"--link=1234567"_s},
        "unknown colour '1234567' for --link (use #RRGGBB, RRGGBB, #RGB, a CSS colour name, rgb() or hsl())");
    // Six digits are accepted without '#', three are not.
    bad("three digits need the #", {u"--vlink"_s, u"abc"_s},
        "unknown colour 'abc' for --vlink (use #RRGGBB, RRGGBB, #RGB, a CSS colour name, rgb() or hsl())");
    bad("a letter that is not hex", {u"--alink"_s, u"#12345G"_s},
        "unknown colour '#12345G' for --alink (use #RRGGBB, RRGGBB, #RGB, a CSS colour name, rgb() or hsl())");
    bad("a name after #", {u"--text"_s, u"#red"_s},
        "unknown colour '#red' for --text (use #RRGGBB, RRGGBB, #RGB, a CSS colour name, rgb() or hsl())");
    // A line break in the value is shown as \x0A, so that a message stays one line whatever the
    // argument holds.
    bad("a line break in a colour stays on one line", {u"--text"_s, u"re\nd"_s},
        "unknown colour 're\\x0Ad' for --text (use #RRGGBB, RRGGBB, #RGB, a CSS colour name, rgb() or hsl())");
    // The good --text comes first, and still nothing may appear on standard output: the arguments
    // have to be read to the end before the tag is printed.
    bad("nothing is printed when a later colour is bad", {u"--text"_s, u"red"_s, u"--link"_s, u"nosuch"_s},
        "unknown colour 'nosuch' for --link (use #RRGGBB, RRGGBB, #RGB, a CSS colour name, rgb() or hsl())");
    bad("bad input under --check is status 2, not 1", {u"--check"_s, u"--alink=nosuch"_s},
        "unknown colour 'nosuch' for --alink (use #RRGGBB, RRGGBB, #RGB, a CSS colour name, rgb() or hsl())");

    // What a browser reads, where the old reader found fault.
    ok("spaces around a name", {u"--text"_s, u" red"_s}, tag("C0C0C0", "FF0000", "0000FF", "800080", "FF0000"));
    // This row and the ones after it hold forms that are untidy but that the HTML parser accepts:
    // text after the tag, a missing space after a closing quote, a stray slash and spaces inside
    // the quotes.
    ok("--from with text after >", {u"--from"_s, u"<body text=red> x"_s}, tag("C0C0C0", "FF0000", "0000FF", "800080", "FF0000"));
    ok("--from with no space between attributes", {u"--from"_s, u"<body text=\"red\"link=blue>"_s},
       tag("C0C0C0", "FF0000", "0000FF", "800080", "FF0000"));
    ok("--from with a stray slash", {u"--from"_s, u"<body / text=red>"_s}, tag("C0C0C0", "FF0000", "0000FF", "800080", "FF0000"));
    ok("--from with spaces inside the quotes", {u"--from"_s, u"<body text=\" red \">"_s},
       tag("C0C0C0", "FF0000", "0000FF", "800080", "FF0000"));

    // Bad options and arguments.
    bad("a missing colour at the end", {u"--link"_s}, "option '--link' needs a colour");
    // A word that starts with a dash is not taken as the colour. Swallowing --css here would give
    // a misleading "unknown colour '--css'".
    bad("a missing colour before the next option", {u"--link"_s, u"--css"_s}, "option '--link' needs a colour");
    // "-" alone is standard input, which gives a colour option nothing: the option still needs its colour.
    bad("a dash after a colour option", {u"--text"_s, u"-"_s}, "option '--text' needs a colour");
    bad("a dash after a colour option, before another", {u"--bgcolor"_s, u"-"_s, u"--css"_s}, "option '--bgcolor' needs a colour");
    bad("a dash after = is a colour, an unknown one", {u"--text=-"_s},
        "unknown colour '-' for --text (use #RRGGBB, RRGGBB, #RGB, a CSS colour name, rgb() or hsl())");
    // An empty value counts as a missing one, both after '=' and as an argument of its own, and so
    // gets the same message as an option at the end of the line.
    bad("an empty colour after =", {u"--text="_s}, "option '--text' needs a colour");
    bad("an empty colour argument", {u"--text"_s, QString()}, "option '--text' needs a colour");
    bad("a missing tag", {u"--from"_s}, "option '--from' needs a BODY tag, a page or CSS");
    bad("an unknown option", {u"--colour"_s, u"red"_s}, "unknown option '--colour'; see 'tintaro-tag --help'");
    bad("no abbreviations", {u"--bg=red"_s}, "unknown option '--bg'; see 'tintaro-tag --help'");
    bad("options are not case-blind", {u"--TEXT=red"_s}, "unknown option '--TEXT'; see 'tintaro-tag --help'");
    bad("another short option", {u"-v"_s}, "unknown option '-v'; see 'tintaro-tag --help'");
    bad("short options do not bundle", {u"-hV"_s}, "unknown option '-hV'; see 'tintaro-tag --help'");
    bad("-h takes no value", {u"-h=1"_s}, "unknown option '-h=1'; see 'tintaro-tag --help'");
    bad("a bad colour after -h", {u"-h"_s, u"--text=bogus"_s},
        "unknown colour 'bogus' for --text (use #RRGGBB, RRGGBB, #RGB, a CSS colour name, rgb() or hsl())");
    bad("an unknown level", {u"--fix=AB"_s}, "unknown level 'AB' for --fix (use AA or AAA)");
    // The counterpart of "--fix before another option is AA": a word without a dash is taken as
    // the level and judged as one, not reported as a stray argument.
    bad("a stray word after --fix is its level", {u"--fix"_s, u"red"_s}, "unknown level 'red' for --fix (use AA or AAA)");
    bad("an empty level", {u"--fix="_s}, "option '--fix' needs a level");
    bad("an unknown vision", {u"--simulate=red"_s},
        "unknown vision 'red' for --simulate (use protanopia, deuteranopia, tritanopia or achromatopsia)");
    bad("a missing vision", {u"--simulate"_s}, "option '--simulate' needs a vision");
    bad("an unknown format", {u"--format=xml"_s}, "unknown format 'xml' for --format (use tag, css, vars, scss, json or gpl)");
    bad("a missing format", {u"--format"_s, u"--fix"_s}, "option '--format' needs a format");
    // The dash means standard input just for the options that read a text. Elsewhere it counts as
    // no value at all.
    bad("standard input is no format", {u"--format"_s, u"-"_s}, "option '--format' needs a format");
    // --check has its own two forms, text and JSON, so a colour format other than json contradicts
    // it. The same message with --css in it is checked at the end of this block.
    bad("--format=css with --check", {u"--format=css"_s, u"--check"_s},
        "--format and --check cannot be used together (--check reports as text, or with --format=json)");
    bad("--links-apart alone", {u"--links-apart"_s}, "--links-apart goes with --fix or --check");
    bad("--links-apart with --simulate alone", {u"--links-apart"_s, u"--simulate=tritanopia"_s},
        "--links-apart goes with --fix or --check");
    bad("a value for --links-apart", {u"--links-apart=yes"_s, u"--fix"_s}, "option '--links-apart' takes no value");
    // Errors go before help: the whole command line is read first, so a mistake on either side of
    // --help gives status 2 and no help text. The rows after this one repeat it for bad colours, a
    // bad tag and options that exclude each other.
    bad("bad input before --help wins", {u"--nosuch"_s, u"--help"_s}, "unknown option '--nosuch'; see 'tintaro-tag --help'");
    bad("bad input after --help wins", {u"--help"_s, u"--nosuch"_s}, "unknown option '--nosuch'; see 'tintaro-tag --help'");
    bad("a bad colour after --help", {u"--help"_s, u"--text"_s, u"bogus"_s},
        "unknown colour 'bogus' for --text (use #RRGGBB, RRGGBB, #RGB, a CSS colour name, rgb() or hsl())");
    bad("a bad colour before --help", {u"--text"_s, u"bogus"_s, u"--help"_s},
        "unknown colour 'bogus' for --text (use #RRGGBB, RRGGBB, #RGB, a CSS colour name, rgb() or hsl())");
    bad("a bad tag after --version", {u"--version"_s, u"--from=<p>"_s},
        "--from: no BODY tag and no CSS rule for body or links in the page");
    bad("--css with --check after --help", {u"--help"_s, u"--css"_s, u"--check"_s},
        "--css and --check cannot be used together (--check reports as text, or with --format=json)");
    bad("a missing file name", {u"--from-file"_s}, "option '--from-file' needs a file name");
    bad("a missing file name before the next option", {u"--from-file"_s, u"--css"_s}, "option '--from-file' needs a file name");
    // The last part of the message is the system's own text for the error. This and the next row
    // expect the C library's English wording.
    bad("a file that is not there", {u"--from-file=/nonexistent/page.html"_s},
        "--from-file: cannot read '/nonexistent/page.html': No such file or directory");
    bad("a folder for a file", {u"--from-file"_s, u"/"_s}, "--from-file: cannot read '/': Is a directory");
    bad("a value for a switch", {u"--css=yes"_s}, "option '--css' takes no value");
    bad("a value for --version", {u"--version=2"_s}, "option '--version' takes no value");
    bad("a stray argument", {u"red"_s}, "unexpected argument 'red'; see 'tintaro-tag --help'");
    bad("a stray argument after a colour", {u"--text"_s, u"red"_s, u"blue"_s}, "unexpected argument 'blue'; see 'tintaro-tag --help'");
    bad("a lone dash", {u"-"_s}, "unexpected argument '-'; see 'tintaro-tag --help'");
    // After "--" nothing is an option any more, and the program takes no plain arguments, so even
    // a known option is refused there.
    bad("an option after -- is an argument", {u"--"_s, u"--css"_s}, "unexpected argument '--css'; see 'tintaro-tag --help'");
    bad("--css with --check", {u"--css"_s, u"--check"_s},
        "--css and --check cannot be used together (--check reports as text, or with --format=json)");

    // Bad tags: no BODY tag a browser reads, or one whose colours are bad.
    bad("--from without <BODY", {u"--from"_s, u"BODY text=red>"_s}, "--from: no colour, BODY tag or CSS rule in the text");
    // Two messages to keep apart: here the text starts like a BODY tag but is another element,
    // while the next row is a page with neither a BODY tag nor a rule, and is told so.
    bad("--from another element", {u"--from"_s, u"<bodyx text=red>"_s}, NoBodyTag);
    bad("--from a table, not a BODY tag", {u"--from"_s, u"<TABLE bgcolor=red>"_s},
        "--from: no BODY tag and no CSS rule for body or links in the page");
    // HTML drops a tag that the text ends in the middle of. An unclosed quote does the same, since
    // it swallows the '>', so the next row expects the same message.
    bad("--from without >", {u"--from"_s, u"<body text=red"_s}, NoBodyTag);
    bad("--from with an unterminated quote", {u"--from"_s, u"<body text='red>"_s}, NoBodyTag);
    // The tag itself is read here, so this is not NoBodyTag. An attribute without a value, or with
    // an empty one, sets no colour, and the tag then holds none.
    bad("--from with a colour attribute lacking a value", {u"--from"_s, u"<body TEXT>"_s}, NoColourRead);
    bad("--from with nothing after =", {u"--from"_s, u"<body link= >"_s}, NoColourRead);
    // Of an attribute given twice the first counts, as the HTML parser has it.
    ok("--from with an attribute given twice", {u"--from"_s, u"<body text=red TEXT=blue>"_s},
       tag("C0C0C0", "FF0000", "0000FF", "800080", "FF0000"));
    ok("--from with another attribute given twice", {u"--from"_s, u"<body class=a text=red class=b>"_s},
       tag("C0C0C0", "FF0000", "0000FF", "800080", "FF0000"));
    // HTML pads the two digits to ff0 and splits them into f, f and 0, one digit for each channel,
    // which gives 0F, 0F and 00. An option would refuse the same text, as it does with five
    // digits.
    ok("--from with a colour of two digits, as HTML reads it", {u"--from"_s, u"<body alink=\"#ff\">"_s},
       tag("C0C0C0", "000000", "0000FF", "800080", "0F0F00"));
    bad("--from with an empty quoted colour", {u"--from"_s, u"<body vlink=''>"_s}, NoColourRead);
    // The text given to --from is judged by itself: --text=red does not make up for a tag without
    // a colour.
    bad("a text with no colour is bad even when options give them all", {u"--text=red"_s, u"--from"_s, u"<body text=''>"_s}, NoColourRead);
}

// Runs one row of the table. Standard error is compared first, so that a run that went wrong shows
// the program's own message in the test log rather than a bare difference in output or status.
void tst_TintaroTag::run()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(Match, match);
    QFETCH(QString, err);
    QFETCH(int, status);
    Run r;
    runTag(args, r);
    // A failure inside runTag() returns from that helper only. Going on would compare a Run that
    // was not completely filled and bury the real reason.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(r.err, err);
    // For a beginning the output must also be longer than the text expected, so a help that
    // stopped after its usage line does not pass.
    if (match == Match::Whole)
        QCOMPARE(r.out, out);
    else
        QVERIFY2(r.out.startsWith(out) && r.out.size() > out.size(), qPrintable(r.out));
    QCOMPARE(r.status, status);
}

// The sixteen names with their values written out here, so that a wrong entry in the program's own
// list of colours cannot agree with itself.
void tst_TintaroTag::everyName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("html");
    const char* table[][2] = {{"black", "000000"}, {"maroon", "800000"},  {"green", "008000"}, {"olive", "808000"},
                              {"navy", "000080"},  {"purple", "800080"},  {"teal", "008080"},  {"silver", "C0C0C0"},
                              {"gray", "808080"},  {"red", "FF0000"},     {"lime", "00FF00"},  {"yellow", "FFFF00"},
                              {"blue", "0000FF"},  {"fuchsia", "FF00FF"}, {"aqua", "00FFFF"},  {"white", "FFFFFF"}};
    for (const auto& row : table)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
}

void tst_TintaroTag::everyName()
{
    // Each name in the background, and in the visited link through a tag, where it must come out the same.
    QFETCH(QString, name);
    QFETCH(QString, html);
    Run r;
    // The name goes in twice by different ways: in lower case through the option's reader, in
    // upper case through the tag's. The expected line uses %1 for both places, so both have to
    // give the same value.
    runTag({u"--bgcolor"_s, name, u"--from"_s, u"<body vlink=%1>"_s.arg(name.toUpper())}, r);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, u"<BODY BGCOLOR=#%1 TEXT=#000000 LINK=#0000FF VLINK=#%1 ALINK=#FF0000>\n"_s.arg(html));
    QCOMPARE(r.status, 0);
}

// One row for each kind of output. The rows that would otherwise end with 1 are there because a
// failed write has to replace that status by 2. closedPipeIsReported() uses the same rows.
void tst_TintaroTag::writeFailureIsReported_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("the tag") << QStringList{};
    QTest::newRow("--css") << QStringList{u"--css"_s};
    QTest::newRow("--check, which would have been 1") << QStringList{u"--check"_s};
    QTest::newRow("--help") << QStringList{u"--help"_s};
    QTest::newRow("--version") << QStringList{u"--version"_s};
    QTest::newRow("--fix that cannot fix, which would have been 1") << QStringList{u"--fix"_s, u"--links-apart"_s};
    QTest::newRow("--format=gpl") << QStringList{u"--format=gpl"_s};
}

void tst_TintaroTag::writeFailureIsReported()
{
    // A full disk must not pass for success in a script.
    QFETCH(QStringList, args);
    Run r;
    // On Linux each write to /dev/full fails with "no space left", so a full disk can be tested
    // without filling one.
    runTag(args, r, u"/dev/full"_s);
    if (QTest::currentTestFailed())
        return;
    // The whole of standard error must be this one line. In the row where --fix finds no colour,
    // its notes on the links must therefore not appear beside it.
    QCOMPARE(r.err, u"tintaro-tag: cannot write the output: No space left on device\n"_s);
    QCOMPARE(r.status, 2);
}

void tst_TintaroTag::closedPipeIsReported_data()
{
    writeFailureIsReported_data();
}

void tst_TintaroTag::closedPipeIsReported()
{
    // As in "tintaro-tag --check | true" when true has ended first: the reader of the pipe is closed before
    // the program writes, every time. SIGPIPE is set to its default in the program, whatever this test has.
    QFETCH(QStringList, args);
    // QProcess is not used here because it keeps the reading end of the output pipe open itself.
    // The two pipes are made by hand so that one of them has no reader from the start.
    int out[2], err[2];
    QVERIFY(pipe(out) == 0 && pipe(err) == 0);
    // This has to come before the spawn. The child then inherits no copy of the reading end
    // either, so its first write to the pipe is bound to fail and the result does not depend on
    // timing.
    close(out[0]);
    // The actions run in the child in the order they are added: the pipes are first put in the
    // place of standard output and standard error, and only then are the original descriptors
    // closed. Closing them first would leave nothing to duplicate.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    posix_spawn_file_actions_addclose(&actions, err[1]);
    posix_spawnattr_t attributes;
    // The set of signals takes effect only together with the flag set below; without it the child
    // would keep a SIGPIPE that is ignored here, and the test would not show that the program
    // copes with the default itself.
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    // words owns the bytes that argv points into. It has to be complete before the pointers are
    // taken, must not change afterwards and has to live until the spawn is done.
    std::vector<QByteArray> words{QByteArray(TINTARO_TAG_PATH)};
    for (const QString& a : args)
        words.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns the error number itself and does not report through errno, so the result
    // is kept and compared with 0 once the cleanup is done.
    const int spawned = posix_spawn(&pid, TINTARO_TAG_PATH, &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's copies of the writing ends have to go. As long as err[1] is open here, the read
    // loop below never meets an end of file, even after the child has ended. This is done before
    // the result is checked, so it happens on a failed spawn too.
    close(out[1]);
    close(err[1]);
    QCOMPARE(spawned, 0);

    QByteArray message;
    char buffer[4096];
    // Reads until the child closes its standard error. Doing this before waitpid() means that a
    // long message cannot fill the pipe and leave both sides waiting for each other.
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, n);
    close(err[0]);
    int status = 0;
    // Collects the child, so that no zombie is left, and makes sure the status is that of this
    // process.
    QCOMPARE(waitpid(pid, &status, 0), pid);
    // Being killed by SIGPIPE is the outcome this test guards against, and it would show here as a
    // signal number. WEXITSTATUS below means something only once this check has passed.
    QVERIFY2(WIFEXITED(status), qPrintable(u"ended by signal %1"_s.arg(WIFSIGNALED(status) ? WTERMSIG(status) : -1)));
    QCOMPARE(WEXITSTATUS(status), 2);
    QCOMPARE(message, QByteArray("tintaro-tag: cannot write the output: Broken pipe\n"));
}

// As in run_data(), with the bytes for standard input in front. There is no status column:
// fromStandardInput() expects 2 where an error text is due and 0 elsewhere.
void tst_TintaroTag::fromStandardInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const auto ok = [](const char* name, const QByteArray& input, const QStringList& args, const QString& out) {
        QTest::newRow(name) << input << args << out << QString();
    };
    const auto bad = [](const char* name, const QByteArray& input, const QStringList& args, const char* message) {
        QTest::newRow(name) << input << args << QString() << error(message);
    };
    ok("a tag", "<body text=navy>\n", {u"--from"_s, u"-"_s}, tag("C0C0C0", "000080", "0000FF", "800080", "FF0000"));
    ok("a tag, with =", "<body text=navy>", {u"--from=-"_s}, tag("C0C0C0", "000080", "0000FF", "800080", "FF0000"));
    // With a dash --from-file and --from both read standard input and give the same answer. For
    // anything else they differ: one takes a file name, the other the text itself.
    ok("--from-file -", "<body link=navy>", {u"--from-file"_s, u"-"_s}, tag("C0C0C0", "000000", "000080", "800080", "FF0000"));
    ok("CSS, options still winning", "body { color: navy; background: white }", {u"--from"_s, u"-"_s, u"--bgcolor=black"_s},
       tag("000000", "000080", "0000FF", "800080", "FF0000"));
    ok("a page in CRLF lines", "<html>\r\n<body\r\n text=navy>\r\n</html>\r\n", {u"--from"_s, u"-"_s},
       tag("C0C0C0", "000080", "0000FF", "800080", "FF0000"));
    bad("nothing", "", {u"--from"_s, u"-"_s}, "--from: the text is empty");
    // The first reading uses up the input, so a second one would find it empty. The program says
    // so instead of reporting an empty text.
    bad("read twice", "<body text=red>", {u"--from"_s, u"-"_s, u"--from-file"_s, u"-"_s}, "standard input can be read only once");
    // The length is given because the literal holds a NUL: sixteen characters for the tag and one
    // for the NUL. Without the 17 the QByteArray would end before it and the row would test
    // nothing new.
    ok("a NUL byte, read on as HTML reads it", QByteArray("<body text=navy>\0", 17), {u"--from"_s, u"-"_s},
       tag("C0C0C0", "000080", "0000FF", "800080", "FF0000"));
    // The byte E9 followed by a quote is not valid UTF-8. The page has to be read all the same,
    // since the byte stands in an attribute that has no part in the colours.
    ok("Latin-1", "<body text=navy title='caf\xE9'>", {u"--from"_s, u"-"_s}, tag("C0C0C0", "000080", "0000FF", "800080", "FF0000"));
    bad("one colour", "navy", {u"--from"_s, u"-"_s},
        "--from: one colour is no BODY tag; give it to --bgcolor, --text or another colour option");
    bad("a bad argument after it", "<body text=navy>", {u"--from"_s, u"-"_s, u"--nosuch"_s},
        "unknown option '--nosuch'; see 'tintaro-tag --help'");
    bad("a colour option reads no colour from it", "navy", {u"--text"_s, u"-"_s}, "option '--text' needs a colour");
    // The dash after --text is not kept as a claim on standard input. The missing colour is the
    // one error reported, ahead of the two dashes that would otherwise collide.
    bad("nor leaves it to --from", "<body text=navy>", {u"--text"_s, u"-"_s, u"--from"_s, u"-"_s}, "option '--text' needs a colour");
}

void tst_TintaroTag::fromStandardInput()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(QString, err);
    Run r;
    runTag(args, r, {}, input);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(r.err, err);
    QCOMPARE(r.out, out);
    // Derived from the error text: a row that expects a message expects status 2 with it, and a
    // row without one expects 0.
    QCOMPARE(r.status, err.isEmpty() ? 0 : 2);
}

void tst_TintaroTag::fromFile_data()
{
    // Each file is given once to --from-file and once on standard input, to the same answer.
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // A fixture that cannot be opened gives a text without a colour, so its row fails on the
    // comparison instead of passing with empty contents.
    const auto fixture = [](const char* name) {
        QFile f(QStringLiteral(TINTARO_CLI_TEST_DATA "/") + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing fixture");
    };
    QTest::newRow("a page, not the decoys in its comment, script, title, style and textarea")
        << fixture("page.html") << tag("FFFFEE", "333333", "0000CC", "551A8B", "EE0000") << QString();
    QTest::newRow("a style sheet") << fixture("rules.css") << tag("000080", "FFFFFF", "008080", "800080", "008080") << QString();
    const QByteArray page = "<body text=navy>";
    // A file may hold 16 MB, more than a text on the command line.
    QTest::newRow("a page of 2 MB") << page + QByteArray(2 * 1024 * 1024 - page.size(), '\n')
                                    << tag("C0C0C0", "000080", "0000FF", "800080", "FF0000") << QString();
    // The limit is inclusive: 16 × 1024 × 1024 = 16777216 bytes are still read. The filler is
    // shortened by the length of the tag to hit that number exactly, and the next row adds the one
    // byte that is too many.
    QTest::newRow("a page of exactly 16 MB") << page + QByteArray(16 * 1024 * 1024 - page.size(), '\n')
                                             << tag("C0C0C0", "000080", "0000FF", "800080", "FF0000") << QString();
    QTest::newRow("one byte more") << page + QByteArray(16 * 1024 * 1024 - page.size() + 1, '\n') << QString()
                                   << error("--from-file: the text has more than 16777216 bytes (16 MB); none of it was read");
    // The filler is made of letters here, so the refusal has to come from the size; had the text
    // been read, another message would be due. The message gives the limit, not the size of the
    // file.
    QTest::newRow("17 MB") << QByteArray(17 * 1024 * 1024, 'x') << QString()
                           << error("--from-file: the text has more than 16777216 bytes (16 MB); none of it was read");
    // The literal is split after \x7F because the E that follows is a hex digit and would be taken
    // into the escape. The length of 10 keeps the three NULs at the end. The message has to show
    // bytes that cannot be printed as escapes.
    QTest::newRow("binary") << QByteArray("\x7F"
                                          "ELF\x02\x01\x01\0\0\0",
                                          10)
                            << QString() << error("--from-file: unknown colour '\\x7FELF\\x02\\x01\\x01\\x00\\x00\\x00'");
    QTest::newRow("a duplicate attribute, the first counts")
        << QByteArray("<body text=red TEXT=blue>") << tag("C0C0C0", "FF0000", "0000FF", "800080", "FF0000") << QString();
}

void tst_TintaroTag::fromFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(u"text.html"_s));
    // The number of bytes written is compared as well, so a short write, quite possible with the
    // 16 MB rows on a small temporary disk, fails here and not as a puzzling answer of the
    // program.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size());
    // Closing writes out what QFile still holds in its buffer. Without it the program could read a
    // file that lacks its end.
    file.close();

    Run r;
    runTag({u"--from-file"_s, file.fileName()}, r);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(r.err, err);
    QCOMPARE(r.out, out);
    QCOMPARE(r.status, err.isEmpty() ? 0 : 2);

    Run piped;
    // The same file is connected as standard input directly, not sent through a pipe, so a program
    // that stops reading at the limit leaves nobody on this side still writing.
    runTag({u"--from"_s, u"-"_s}, piped, {}, {}, file.fileName());
    if (QTest::currentTestFailed())
        return;
    // The two messages may differ in the option's name and in nothing else. The replacement works
    // on a copy of err.
    QCOMPARE(piped.err, QString(err).replace(u"--from-file:"_s, u"--from:"_s));
    QCOMPARE(piped.out, out);
    QCOMPARE(piped.status, r.status);
}

// The sheets are the same for each row and are written by fromFileWithItsSheets(); what varies is
// which of them the page links to. Status 3 means that colours were read but a sheet the page
// names was left out.
void tst_TintaroTag::fromFileWithItsSheets_data()
{
    // The page site/index.html, the sheets beside it as the row says; a FIFO named like a sheet is never waited on.
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("status");
    // The note for a sheet on the web. It is expected in three rows with three different statuses,
    // as the other results of the run outrank the 3.
    const QString web =
        u"tintaro-tag: --from-file: the style sheet 'https://example.invalid/a.css' was not read: nothing is read from the web\n"_s;
    QTest::newRow("linked, imported, data: and a FIFO")
        << QByteArray("<!doctype html><link rel=stylesheet href=css/fifo.css><link rel=stylesheet href=css/main.css>"
                      "<link rel=stylesheet href='data:text/css;base64,Ym9keXtjb2xvcjojMTAyMDMwfQ=='><body>")
        << QStringList() << tag("FAFAFA", "102030", "0A0B0C", "0A0B0C", "0A0B0C") << QString() << 0;
    // main.css is still read after the sheet that was left out, so the background and links are
    // set and the text stays at its default. The answer is printed, and the status 3 tells a
    // script that it may be incomplete.
    QTest::newRow("one on the web")
        << QByteArray("<link rel=stylesheet href=https://example.invalid/a.css><link rel=stylesheet href=css/main.css>") << QStringList()
        << tag("FAFAFA", "000000", "0A0B0C", "0A0B0C", "0A0B0C") << web << 3;
    // White on white is 1.00:1. The failed check gives 1, which takes precedence over the 3 for
    // the unread sheet, while the note about the sheet still appears. Only the first line of the
    // report is expected here.
    QTest::newRow("one on the web, and a fail of --check wins")
        << QByteArray("<link rel=stylesheet href=https://example.invalid/a.css><body bgcolor=white text=white>")
        << QStringList{u"--check"_s} << u"text/background 1.00:1 fail\n"_s << web << 1;
    // Without a colour there is no answer to print, so this is an error with status 2. The error
    // line comes first and names the sheet, and the usual note follows it.
    QTest::newRow("only on the web: no colour is an error that names it")
        << QByteArray("<link rel=stylesheet href=https://example.invalid/a.css>") << QStringList() << QString()
        << u"tintaro-tag: --from-file: no colour read from the text, but 1 style sheet it names was not read: 'https://example.invalid/a.css'\n"_s +
               web
        << 2;
}

void tst_TintaroTag::fromFileWithItsSheets()
{
    QFETCH(QByteArray, page);
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, status);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(u"site/css"_s));
    // Returns its success instead of checking it, because a QVERIFY inside the lambda would return
    // from the lambda alone and let the test go on.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // The import names links.css without a folder. It has to be looked up beside main.css in
    // site/css, not beside the page in site, or the links would keep their defaults.
    QVERIFY(write(u"site/css/main.css"_s, "@import 'links.css'; body { background: #fafafa }"));
    QVERIFY(write(u"site/css/links.css"_s, "a { color: #0a0b0c }"));
    // Opening a FIFO for reading blocks until somebody opens it for writing, and nobody does here.
    // A program that did not look at the kind of file first would hang until runTag() gives up.
    QCOMPARE(mkfifo(QFile::encodeName(dir.filePath(u"site/css/fifo.css"_s)).constData(), 0600), 0);
    QVERIFY(write(u"site/index.html"_s, page));
    Run r;
    runTag(args + QStringList{u"--from-file"_s, dir.filePath(u"site/index.html"_s)}, r);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(r.err, err);
    // For --check the row holds just the line it is about, so the rest of the report is left open.
    if (!args.contains(u"--check"_s))
        QCOMPARE(r.out, out);
    else
        QVERIFY(r.out.startsWith(out));
    QCOMPARE(r.status, status);
}

// Each row gives colours as options and the tag that has to come back after the way through CSS.
// The second row uses five different forms, so the rules have to carry the colours rather than the
// words they were given in.
void tst_TintaroTag::cssReadsBack_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the defaults") << QStringList() << DefaultTagLine;
    QTest::newRow("five colours") << QStringList{u"--bgcolor=#0A0B0C"_s, u"--text=white"_s, u"--link=rgb(1 2 3)"_s, u"--vlink=#FFC"_s,
                                                 u"--alink=hsl(120, 100%, 25%)"_s}
                                  << tag("0A0B0C", "FFFFFF", "010203", "FFFFCC", "008000");
}

void tst_TintaroTag::cssReadsBack()
{
    // tintaro-tag --css ... | tintaro-tag --from -
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    Run css;
    runTag(args + QStringList{u"--css"_s}, css);
    if (QTest::currentTestFailed())
        return;
    // The first half is checked by itself, so that a failing --css is not mistaken for a fault in
    // reading the rules back.
    QCOMPARE(css.status, 0);
    Run back;
    runTag({u"--from"_s, u"-"_s}, back, {}, css.out.toUtf8());
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(back.err, QString());
    QCOMPARE(back.out, expected);
    QCOMPARE(back.status, 0);
}

void tst_TintaroTag::workedSequenceAgreesWithTheModel()
{
    // The window's operations, one after another, as in the model's worked sequence.
    TColorState s;
    // The start state has to give the same tag as the command without arguments. StoreEditColor()
    // comes before SlotColors is read, here and after each operation below.
    s.InitColorState();
    s.StoreEditColor();
    QCOMPARE(tagOf(s), DefaultTagLine);
    const auto step = [&s](auto&& operation) {
        operation();
        s.StoreEditColor();
    };
    // Just the red of the link changes: 0000FF with red at 255 becomes FF00FF. The other two
    // components and the other four slots have to stay as they are.
    step([&] { s.SelectSlot(slLink); });
    step([&] { s.SetComponent(TComponent::Red, 255); });
    QCOMPARE(tagOf(s), tag("C0C0C0", "000000", "FF00FF", "800080", "FF0000"));
    step([&] { s.SelectSlot(slBackground); });
    step([&] { s.ApplyPreset(5); });
    QCOMPARE(tagOf(s), tag("000080", "000000", "FF00FF", "800080", "FF0000"));
    // 18 is 12 in hex, so the 000080 of the preset becomes 001280.
    step([&] { s.SetComponent(TComponent::Green, 18); });
    QCOMPARE(tagOf(s), tag("001280", "000000", "FF00FF", "800080", "FF0000"));
    step([&] { s.SelectSlot(slText); });
    step([&] { s.ApplyPreset(12); });
    // 128 is 80 in hex, which gives FFFF80 on top of the preset's colour. The finished tag is
    // kept, to be compared both with the literal and with the program.
    step([&] { s.SetComponent(TComponent::Blue, 128); });
    const QString modelTag = tagOf(s);
    QCOMPARE(modelTag, tag("001280", "FFFF80", "FF00FF", "800080", "FF0000"));

    QStringList args;
    // Indexed by slot, so the order has to be that of SlotColors: background, text, link, visited,
    // active.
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
    // The numbers of mt19937 for a given seed are fixed by the C++ standard, and they are used
    // here through % instead of through a distribution, whose results may differ between
    // libraries. A failing round is therefore the same on another machine.
    std::mt19937 rng(seed);
    const char* options[SlotCount] = {"--bgcolor", "--text", "--link", "--vlink", "--alink"};
    // The attribute names are in mixed case, which the tag's reader has to ignore. The order is
    // that of the slots, as with the options.
    const char* attributes[SlotCount] = {"bgcolor", "TEXT", "Link", "vLink", "ALINK"};
    for (int round = 0; round < 40; ++round) {
        std::array<TColor, SlotCount> colors;
        QStringList args;
        QString fromTag = u"<body"_s;
        for (int slot = 0; slot < SlotCount; ++slot) {
            TColor c;
            QString text;
            // The four forms used here mean the same in an option and in a tag. rgb() and hsl() do
            // not, as the row "the colour forms in a tag, with entities" shows, so adding them
            // would need another expected value for the tag.
            switch (rng() % 4) {
            case 0: {
                const TNamedColor& n = NamedColors[rng() % NamedColors.size()];
                c = n.Value;
                text = AsQString(n.Name);
                text = rng() % 2 ? text.toLower() : text.toUpper();
                break;
            }
            case 1: {
                const int r = int(rng() % 16), g = int(rng() % 16), b = int(rng() % 16);
                // Times 17 doubles a hex digit: 10 × 17 = 170 is AA. Red sits in the lowest byte
                // of a TColor and blue in the third, so the order is the reverse of how the digits
                // are written.
                c = r * 17 | g * 17 << 8 | b * 17 << 16;
                text = u"#%1%2%3"_s.arg(r, 0, 16).arg(g, 0, 16).arg(b, 0, 16);
                break;
            }
            case 2:
                c = TColor(rng() & 0xFFFFFF);
                // Without the '#' and in lower case: the bare six digits that both readers accept.
                text = QString::fromStdString(ColorToHtml(c)).mid(1).toLower();
                break;
            default:
                c = TColor(rng() & 0xFFFFFF);
                text = QString::fromStdString(ColorToHtml(c));
                break;
            }
            colors[std::size_t(slot)] = c;
            // Each slot goes either into an option or into the tag, so a round usually mixes both
            // and shows that neither wipes out what the other set.
            if (rng() % 2)
                args << QString::fromLatin1(options[slot]) << text;
            else
                fromTag += u" %1=\"%2\""_s.arg(QLatin1String(attributes[slot]), text);
        }
        // A tag with no colour would be refused: one is given there as well, where its option wins.
        if (fromTag == u"<body"_s)
            fromTag += u" ALINK=\"%1\""_s.arg(QString::fromStdString(ColorToHtml(colors[slActiveLink])));
        // The tag comes after the options on the command line, and they must still hold.
        args << u"--from"_s << fromTag + u'>';
        std::string expected;
        BuildBodyTag(colors, expected);

        Run r;
        runTag(args, r);
        if (QTest::currentTestFailed())
            return;
        // The whole command line goes into the message along with seed and round, so a failure can
        // be repeated by hand without running the rounds before it.
        const QString context = u"seed %1, round %2: %3"_s.arg(seed).arg(round).arg(args.join(u' '));
        QVERIFY2(r.err.isEmpty() && r.status == 0, qPrintable(context + u"\n"_s + r.err));
        QVERIFY2(r.out == QString::fromStdString(expected) + u'\n', qPrintable(context + u"\n"_s + r.out));
    }
}

void tst_TintaroTag::helpListsTheOptions()
{
    // The options' part of --help, as written out here: each option, its value's name and its default at the
    // column the descriptions start, an option too long for it on a line of its own.
    const QString options = u""
                            "  --bgcolor=C       page background (default #C0C0C0)\n"
                            "  --text=C          normal text (default #000000)\n"
                            "  --link=C          unvisited links (default #0000FF)\n"
                            "  --vlink=C         visited links (default #800080)\n"
                            "  --alink=C         active links (default #FF0000)\n"
                            "  --from=TEXT       take the colours of a BODY tag, a whole HTML page or\n"
                            "                    CSS rules; '-' reads them from standard input. The\n"
                            "                    options above still win over them\n"
                            "  --from-file=FILE  the same, read from FILE ('-' for standard input)\n"
                            "  --format=FORM     print the colours as FORM: tag (the default), css (CSS\n"
                            "                    rules), vars (CSS custom properties), scss (SCSS\n"
                            "                    variables), json, or gpl (a GIMP and Inkscape palette)\n"
                            "  --css             the same as --format=css\n"
                            "  --fix[=LEVEL]     move each colour that fails against the background to\n"
                            "                    the nearest colour (in OKLab) that passes; LEVEL is AA\n"
                            "                    (4.5:1, the default) or AAA (7:1). The background never\n"
                            "                    moves; the text is fixed first, the links after it\n"
                            "  --links-apart     for links without an underline: with --fix, each link\n"
                            "                    must also reach 3:1 against the normal text, and the\n"
                            "                    text moves where the links need it to; with --check,\n"
                            "                    each link that does not fails and is named\n"
                            "  --simulate=VISION\n"
                            "                    the colours as a reader with VISION sees them:\n"
                            "                    protanopia, deuteranopia, tritanopia or achromatopsia\n"
                            "                    (after --fix, when both are given)\n"
                            "  --check           print the contrast ratios instead of the colours,\n"
                            "                    as text or, with --format=json, as JSON\n"
                            "  -h, --help        print this help and exit\n"
                            "  -V, --version     print the version and exit\n"_s;
    Run r;
    runTag({u"--help"_s}, r);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(r.status, 0);
    // Cuts out the part from the first option up to the blank line after the list. The + 1 keeps
    // the line break of the last option, which the expected text has as well. If either end is not
    // found, indexOf gives -1 and the check below fails.
    const qsizetype from = r.out.indexOf(u"  --bgcolor"_s);
    const qsizetype to = r.out.indexOf(u"\n\n"_s, from);
    QVERIFY(from > 0 && to > from);
    QCOMPARE(r.out.mid(from, to + 1 - from), options);
}

// The words that both texts have to contain: options, visions, forms, the pairs of the report and
// its verdicts. Each is a row of its own, so a failure names the missing word. A new option or
// verdict has to be added here by hand.
void tst_TintaroTag::documentation_data()
{
    QTest::addColumn<QString>("word");
    for (const char* w : {"--fix",
                          "--links-apart",
                          "--simulate",
                          "--format",
                          "-h, --help",
                          "-V, --version",
                          "protanopia",
                          "deuteranopia",
                          "tritanopia",
                          "achromatopsia",
                          "vars",
                          "scss",
                          "json",
                          "gpl",
                          "OKLab",
                          "--bgcolor",
                          "--text",
                          "--link",
                          "--vlink",
                          "--alink",
                          "--from",
                          "--from-file",
                          "--css",
                          "--check",
                          "data:",
                          "@import",
                          "--help",
                          "--version",
                          "text/background",
                          "link/background",
                          "visited/background",
                          "active/background",
                          "link/text",
                          "visited/text",
                          "active/text",
                          "AAA",
                          "pass",
                          "fail",
                          "advice"})
        QTest::newRow(w) << QString::fromLatin1(w);
}

void tst_TintaroTag::documentation()
{
    // --help and the manual page both describe every option and every line --check prints.
    QFETCH(QString, word);
    Run r;
    runTag({u"--help"_s}, r);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(r.out.contains(word), "missing from --help");

    QFile manual(QStringLiteral(TINTARO_TAG_MANUAL));
    QVERIFY2(manual.open(QIODevice::ReadOnly), qPrintable(manual.errorString()));
    const QString page = QString::fromUtf8(manual.readAll());
    // In the source of a manual page a hyphen meant as a minus sign is written with a backslash
    // before it, so --fix stands there as \-\-fix. Words without a hyphen are looked for
    // unchanged.
    QVERIFY2(page.contains(QString(word).replace(u"-"_s, u"\\-"_s)), "missing from the manual page");
    // The title line carries the version too. Raising the project's version without changing the
    // manual page makes each of these rows fail.
    QVERIFY2(page.startsWith(u".TH TINTARO-TAG 1 "_s) && page.section(u'\n', 0, 0).contains(u"\"Tintaro " TINTARO_EXPECTED_VERSION "\""_s),
             "the manual page's title line does not carry the project's version");
}

// Runs with a core application and no GUI, so the test needs no display. The moc file is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_TintaroTag)
#include "tst_tintarotag.moc"
