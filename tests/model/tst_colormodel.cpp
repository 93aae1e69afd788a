// SPDX-License-Identifier: GPL-3.0-or-later
// The colour model and the tag composer, driven through their operations alone.
#include "bodytag.h"
#include "colornames.h"
#include "colorstate.h"
#include "expectedtexts.h"

#include <QtTest>

#include <cstring>
#include <new>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// One model operation followed by the refresh's model side, as every handler does it.
struct Step {
    // invariantsHoldOverRandomUse casts a number from 0 to 4 to Kind, so the enumerators must stay
    // consecutive from zero, and that modulus must follow when a kind is added.
    enum Kind { Slot, Preset, Red, Green, Blue } kind;
    // The kind decides the range: a slot is 0 to 4, a preset 1 to 16 and a component 0 to 255.
    int arg;
};

// The store follows every kind of step, a slot choice included. After a slot choice it must write
// back the colour the slot already had, which the random test relies on when it lets no colour
// change.
void perform(TColorState& s, const Step& step)
{
    switch (step.kind) {
    // The cast checks nothing. The step tables and the random test supply only 0 to 4, and
    // brokenInvariant reports an edit slot above the last one.
    case Step::Slot: s.SelectSlot(static_cast<TColorSlot>(step.arg)); break;
    case Step::Preset: s.ApplyPreset(step.arg); break;
    case Step::Red: s.SetComponent(TComponent::Red, static_cast<std::int16_t>(step.arg)); break;
    case Step::Green: s.SetComponent(TComponent::Green, static_cast<std::int16_t>(step.arg)); break;
    case Step::Blue: s.SetComponent(TComponent::Blue, static_cast<std::int16_t>(step.arg)); break;
    }
    s.StoreEditColor();
}

// "slot 2, red 255, preset 5" -> steps
QList<Step> parseSteps(const QString& script)
{
    QList<Step> steps;
    // Skipping empty parts makes an empty script give no steps at all, which the "start-up" row
    // needs.
    for (const QString& part : script.split(u',', Qt::SkipEmptyParts)) {
        // Trimming removes the space after a comma, so " red 255" splits into exactly two words. A
        // doubled space between word and number would give three and trip the assert.
        const QStringList w = part.trimmed().split(u' ');
        // Static, so the table is built once and not for each part of the script.
        static const QHash<QString, Step::Kind> kinds = {{u"slot"_s, Step::Slot},
                                                         {u"preset"_s, Step::Preset},
                                                         {u"red"_s, Step::Red},
                                                         {u"green"_s, Step::Green},
                                                         {u"blue"_s, Step::Blue}};
        // A malformed script is a mistake in a test row and not in the model, so where asserts are
        // enabled it stops the run instead of failing a comparison.
        Q_ASSERT(w.size() == 2 && kinds.contains(w[0]));
        steps.append({kinds.value(w[0]), w[1].toInt()});
    }
    return steps;
}

// Works out the colour by arithmetic, apart from the model's own packing, with red in the lowest
// byte. Red 255, green 18 and blue 128 give 255 + 4608 + 8388608, which is 0x8012FF. Nothing is
// masked, so the result identifies the components only while each is 0 to 255.
TColor pack(const TColorState& s)
{
    return s.RedValue + 256 * s.GreenValue + 65536 * s.BlueValue;
}

// The invariants that hold whenever no handler runs; returns the first one broken.
QString brokenInvariant(const TColorState& s, const std::string& tag)
{
    for (TColor c : s.SlotColors)
        if (c < 0 || c > 0xFFFFFF)
            return u"slot colour out of range: %1"_s.arg(c);
    // The ranges come before the packing check because pack cannot tell some bad components from
    // good ones: red 256 with green 0 packs to the same number as red 0 with green 1.
    for (auto v : {s.RedValue, s.GreenValue, s.BlueValue})
        if (v < 0 || v > 255)
            return u"component out of range: %1"_s.arg(v);
    // Must precede the next check, which uses EditSlot as an index into SlotColors.
    if (s.EditSlot > slActiveLink)
        return u"edit slot out of range"_s;
    if (s.SlotColors[s.EditSlot] != pack(s))
        return u"edited slot does not hold the components"_s;
    // Nothing may write to the presets after they are filled, so a newly filled table serves as
    // the reference. A state whose presets were never filled fails here too.
    TColorState fresh;
    fresh.FillPresets();
    if (!(s.PresetColors == fresh.PresetColors))
        return u"presets changed"_s;
    // The length is constant because each of the five colours takes six digits: 30 digits and 46
    // fixed characters make 76.
    if (tag.size() != 76)
        return u"tag is %1 characters"_s.arg(tag.size());
    const QString expected = ExpectedBodyTag(s.SlotColors[slBackground], s.SlotColors[slText], s.SlotColors[slLink],
                                             s.SlotColors[slVisitedLink], s.SlotColors[slActiveLink]);
    if (QString::fromStdString(tag) != expected)
        return u"tag is %1, not %2"_s.arg(QString::fromStdString(tag), expected);
    // An empty string means that every check held; callers compare with QString() or ask
    // isEmpty().
    return {};
}

// Composes into a new empty string on each call, so nothing from an earlier tag can carry over.
// The text is copied into the QString before the local string goes out of scope.
// composingAgainChangesNothing covers the reuse of a string.
QString tagOf(const TColorState& s)
{
    std::string tag;
    return QString::fromStdString(BuildBodyTag(s.SlotColors, tag));
}

} // namespace

// Qt Test runs each private slot as a test, and one with a matching _data function once per row of
// that table. No test leaves state behind for another, so any of them can run alone.
class tst_ColorModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadStateIsZero();
    void defaults();
    void presets_data();
    void presets();
    void tagAfterSteps_data();
    void tagAfterSteps();
    void componentsAfterSteps_data();
    void componentsAfterSteps();
    void invariantsHoldOverRandomUse();
    void splitPackRoundTripsEveryColour();
    void splitColorTakesSignedRanges_data();
    void splitColorTakesSignedRanges();
    void storeEditColorKeepsLowBytesOnly();
    void colorToHex6_data();
    void colorToHex6();
    void tagPlacesSingleBytes_data();
    void tagPlacesSingleBytes();
    void editingOneSlotChangesOnlyItsSixCharacters();
    void composingAgainChangesNothing();
    void htmlFormAgreesWithTheTag();
};

void tst_ColorModel::loadStateIsZero()
{
    // Before InitColorState every variable is zero, as module variables are at load: even when the
    // state is made in memory that held something else, so that a member left uninitialised shows.
    alignas(TColorState) unsigned char storage[sizeof(TColorState)];
    // The filler has no zero byte, so a member that the constructor leaves alone reads as non-zero
    // below.
    std::memset(storage, 0xA5, sizeof storage);
    // The compiler may not drop the filling as dead: the asm reads the storage, as far as it knows.
    asm volatile("" : : "r"(storage) : "memory");
    // No parentheses after the type: with them, a class without a constructor of its own would be
    // zeroed first, and a missing member initialiser would go unnoticed.
    const TColorState& s = *new (storage) TColorState;
    for (TColor c : s.SlotColors)
        QCOMPARE(c, 0);
    QCOMPARE(int(s.EditSlot), 0);
    QCOMPARE(s.RedValue, 0);
    QCOMPARE(s.GreenValue, 0);
    QCOMPARE(s.BlueValue, 0);
    // Presets are numbered from 1, so entry 0 is not looked at.
    for (int n = 1; n <= PresetCount; ++n)
        QCOMPARE(s.PresetColors[n], 0);
    // Placement new allocates nothing, so the destructor is called by hand and the memory goes
    // with the stack frame.
    s.~TColorState();
}

void tst_ColorModel::defaults()
{
    TColorState s;
    s.InitColorState();
    // In slot order: background, text, link, visited link, active link. Red is the low byte, so
    // the link's 0xFF0000 is blue and the active link's 0x0000FF is red.
    const std::array<TColor, SlotCount> expected = {0xC0C0C0, 0x000000, 0xFF0000, 0x800080, 0x0000FF};
    QCOMPARE(s.SlotColors, expected);
    QCOMPARE(s.EditSlot, slText);
    QCOMPARE(s.RedValue, 0);
    QCOMPARE(s.GreenValue, 0);
    QCOMPARE(s.BlueValue, 0);
    // A store straight after start must change nothing. The components are 0, 0, 0 and the edited
    // slot is the black text; with another slot selected, the same store would paint that slot
    // black.
    s.StoreEditColor();
    QCOMPARE(s.SlotColors, expected);
    QCOMPARE(tagOf(s), DefaultTag);
    // The length the other checks and the window rely on is the length of the tag composed.
    QCOMPARE(BodyTagLength, std::size_t(76));
}

void tst_ColorModel::presets_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("color");
    QTest::addColumn<QString>("html");
    // Both byte orders are written out by hand: clMaroon is 0x000080 in the model and #800000 in
    // HTML. Rows such as clPurple read the same both ways and could not reveal swapped bytes.
    const struct {
        const char* name;
        int color;
        const char* html;
    } table[] = {{"clBlack", 0x000000, "#000000"}, {"clMaroon", 0x000080, "#800000"},  {"clGreen", 0x008000, "#008000"},
                 {"clOlive", 0x008080, "#808000"}, {"clNavy", 0x800000, "#000080"},    {"clPurple", 0x800080, "#800080"},
                 {"clTeal", 0x808000, "#008080"},  {"clSilver", 0xC0C0C0, "#C0C0C0"},  {"clGray", 0x808080, "#808080"},
                 {"clRed", 0x0000FF, "#FF0000"},   {"clLime", 0x00FF00, "#00FF00"},    {"clYellow", 0x00FFFF, "#FFFF00"},
                 {"clBlue", 0xFF0000, "#0000FF"},  {"clFuchsia", 0xFF00FF, "#FF00FF"}, {"clAqua", 0xFFFF00, "#00FFFF"},
                 {"clWhite", 0xFFFFFF, "#FFFFFF"}};
    // A row's position is its preset number, so the order of the table matters: a row inserted in
    // the middle renumbers all that follow.
    int entry = 1;
    for (const auto& row : table) {
        QTest::addRow("%d %s", entry, row.name) << entry << row.color << QString::fromLatin1(row.html);
        ++entry;
    }
}

void tst_ColorModel::presets()
{
    QFETCH(int, entry);
    QFETCH(int, color);
    QFETCH(QString, html);
    TColorState s;
    s.InitColorState();
    QCOMPARE(s.PresetColors[entry], color);

    // Applied to the background, the preset shows up as BGCOLOR in HTML byte order.
    s.SelectSlot(slBackground);
    // The slot must be chosen first, because a preset goes to the edited slot and that is the text
    // after InitColorState.
    s.ApplyPreset(entry);
    s.StoreEditColor();
    QCOMPARE(s.SlotColors[slBackground], color);
    // "<BODY BGCOLOR=" is 14 characters long, and the seven from there are the # and six digits.
    QCOMPARE(tagOf(s).mid(14, 7), html);
}

void tst_ColorModel::tagAfterSteps_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("tag");
    // The worked sequence, each row continuing from the one before it.
    QTest::newRow("start-up") << QString() << DefaultTag;
    // The link starts as 0xFF0000, so adding red 255 gives 0xFF00FF. This shows that choosing a
    // slot loads its colour into the components: otherwise the blue would be lost.
    QTest::newRow("link, red 255") << u"slot 2, red 255"_s
                                   << u"<BODY BGCOLOR=#C0C0C0 TEXT=#000000 LINK=#FF00FF VLINK=#800080 ALINK=#FF0000>"_s;
    QTest::newRow("then background, preset 5") << u"slot 2, red 255, slot 0, preset 5"_s
                                               << u"<BODY BGCOLOR=#000080 TEXT=#000000 LINK=#FF00FF VLINK=#800080 ALINK=#FF0000>"_s;
    // 18 is 0x12, so navy 0x800000 becomes 0x801200, written #001280.
    QTest::newRow("then green 18") << u"slot 2, red 255, slot 0, preset 5, green 18"_s
                                   << u"<BODY BGCOLOR=#001280 TEXT=#000000 LINK=#FF00FF VLINK=#800080 ALINK=#FF0000>"_s;
    QTest::newRow("then text, preset 12, blue 128") << u"slot 2, red 255, slot 0, preset 5, green 18, slot 1, preset 12, blue 128"_s
                                                    << u"<BODY BGCOLOR=#001280 TEXT=#FFFF80 LINK=#FF00FF VLINK=#800080 ALINK=#FF0000>"_s;
    // The text needs no step here because it is black from the start; the white row below has to
    // set all five.
    QTest::newRow("all black") << u"slot 0, preset 1, slot 2, preset 1, slot 3, preset 1, slot 4, preset 1"_s
                               << u"<BODY BGCOLOR=#000000 TEXT=#000000 LINK=#000000 VLINK=#000000 ALINK=#000000>"_s;
    QTest::newRow("all white") << u"slot 0, preset 16, slot 1, preset 16, slot 2, preset 16, slot 3, preset 16, slot 4, preset 16"_s
                               << u"<BODY BGCOLOR=#FFFFFF TEXT=#FFFFFF LINK=#FFFFFF VLINK=#FFFFFF ALINK=#FFFFFF>"_s;
    // The active link is edited before the background, yet BGCOLOR still comes first and ALINK
    // last.
    QTest::newRow("order stays whichever slot was edited last")
        << u"slot 4, preset 13, slot 0, preset 10"_s << u"<BODY BGCOLOR=#FF0000 TEXT=#000000 LINK=#0000FF VLINK=#800080 ALINK=#0000FF>"_s;
}

void tst_ColorModel::tagAfterSteps()
{
    QFETCH(QString, steps);
    QFETCH(QString, tag);
    TColorState s;
    s.InitColorState();
    // Stands for the refresh at start, which an empty script would otherwise never perform.
    s.StoreEditColor();
    for (const Step& step : parseSteps(steps)) {
        perform(s, step);
        // Checked after each step and not just at the end, so a failure stops at the first step
        // that breaks a rule, even if a later one would hide it.
        QCOMPARE(brokenInvariant(s, tagOf(s).toStdString()), QString());
    }
    QCOMPARE(tagOf(s), tag);
}

void tst_ColorModel::componentsAfterSteps_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<int>("slotColor");
    QTest::newRow("link at start") << u"slot 2"_s << 2 << 0 << 0 << 255 << 0xFF0000;
    QTest::newRow("background at start") << u"slot 0"_s << 0 << 192 << 192 << 192 << 0xC0C0C0;
    QTest::newRow("same slot again") << u"slot 1, slot 1"_s << 1 << 0 << 0 << 0 << 0x000000;
    QTest::newRow("link red 255") << u"slot 2, red 255"_s << 2 << 255 << 0 << 255 << 0xFF00FF;
    QTest::newRow("background navy") << u"slot 0, preset 5"_s << 0 << 0 << 0 << 128 << 0x800000;
    QTest::newRow("background navy, green 18") << u"slot 0, preset 5, green 18"_s << 0 << 0 << 18 << 128 << 0x801200;
    // With no slot step the edit goes to slot 1, the text, which is selected at start.
    QTest::newRow("white") << u"preset 16"_s << 1 << 255 << 255 << 255 << 0xFFFFFF;
    QTest::newRow("black after white") << u"preset 16, preset 1"_s << 1 << 0 << 0 << 0 << 0x000000;
    QTest::newRow("yellow keeps red and green") << u"preset 12, blue 128"_s << 1 << 255 << 255 << 128 << 0x80FFFF;
    QTest::newRow("same component value") << u"red 7, red 7"_s << 1 << 7 << 0 << 0 << 0x000007;
    // Leaving for slot 3 loads that slot's components, so 9 and 8 can return only from the stored
    // colour: 9 + 256 * 8 is 0x000809.
    QTest::newRow("edits come back with their slot") << u"red 9, green 8, slot 3, slot 1"_s << 1 << 9 << 8 << 0 << 0x000809;
    QTest::newRow("background preset leaves the text slot") << u"slot 0, preset 9"_s << 0 << 128 << 128 << 128 << 0x808080;
}

void tst_ColorModel::componentsAfterSteps()
{
    QFETCH(QString, steps);
    QFETCH(int, slot);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(int, slotColor);
    TColorState s;
    s.InitColorState();
    // Taken after InitColorState, so it holds the default colours and not the zeros of a new
    // state.
    const auto before = s.SlotColors;
    for (const Step& step : parseSteps(steps))
        perform(s, step);
    QCOMPARE(int(s.EditSlot), slot);
    QCOMPARE(s.RedValue, red);
    QCOMPARE(s.GreenValue, green);
    QCOMPARE(s.BlueValue, blue);
    QCOMPARE(s.SlotColors[s.EditSlot], slotColor);
    // These rows edit one slot only; the other four keep their defaults.
    for (int other = 0; other < SlotCount; ++other)
        if (other != slot)
            QCOMPARE(s.SlotColors[other], before[other]);
}

void tst_ColorModel::invariantsHoldOverRandomUse()
{
    const quint32 seed = 20261222;
    // The generator's sequence is fixed by the C++ standard and reduced with plain remainders, so
    // the seed and step in a failure message lead back to the same state on any platform.
    std::mt19937 rng(seed);
    TColorState s;
    s.InitColorState();
    s.StoreEditColor();
    for (int i = 0; i < 200000; ++i) {
        const auto before = s.SlotColors;
        // Saved before the step, since a slot step moves EditSlot.
        const TColorSlot editedBefore = s.EditSlot;
        Step step{static_cast<Step::Kind>(rng() % 5), 0};
        switch (step.kind) {
        case Step::Slot: step.arg = int(rng() % 5); break;
        // Presets run from 1 to 16, hence the added 1.
        case Step::Preset: step.arg = 1 + int(rng() % 16); break;
        default: step.arg = int(rng() % 256); break;
        }
        perform(s, step);
        const QString broken = brokenInvariant(s, tagOf(s).toStdString());
        if (!broken.isEmpty())
            QFAIL(qPrintable(u"seed %1, step %2: %3"_s.arg(seed).arg(i).arg(broken)));
        // Choosing a slot changes no colour; every other step may change the edited slot only.
        const int changeable = step.kind == Step::Slot ? -1 : int(editedBefore);
        for (int slot = 0; slot < SlotCount; ++slot)
            if (slot != changeable && s.SlotColors[slot] != before[slot])
                QFAIL(qPrintable(u"seed %1, step %2: slot %3 changed"_s.arg(seed).arg(i).arg(slot)));
    }
}

void tst_ColorModel::splitPackRoundTripsEveryColour()
{
    TColorState s;
    s.InitColorState();
    // Goes through all 16,777,216 colours. Plain comparisons keep this affordable, as the message
    // text is built only on a failure.
    for (TColor c = 0; c <= 0xFFFFFF; ++c) {
        // Writes directly into the state's components, so the store below packs exactly what the
        // split produced and the two are tested as inverses.
        SplitColor(c, s.RedValue, s.GreenValue, s.BlueValue);
        // The split and the single-byte functions must agree, as other tests here use RedOf,
        // GreenOf and BlueOf to work out what they expect.
        if (s.RedValue != RedOf(c) || s.GreenValue != GreenOf(c) || s.BlueValue != BlueOf(c))
            QFAIL(qPrintable(u"split of %1"_s.arg(c, 6, 16, QChar(u'0'))));
        s.StoreEditColor();
        if (s.SlotColors[s.EditSlot] != c)
            QFAIL(qPrintable(u"round trip of %1"_s.arg(c, 6, 16, QChar(u'0'))));
    }
}

void tst_ColorModel::splitColorTakesSignedRanges_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::newRow("255 is red only") << 255 << 255 << 0 << 0;
    QTest::newRow("256 is green 1") << 256 << 0 << 1 << 0;
    QTest::newRow("65535") << 65535 << 255 << 255 << 0;
    QTest::newRow("65536 is blue 1") << 65536 << 0 << 0 << 1;
    // Outside the model's range: a negative value is taken whole as red, as the three ranges say.
    QTest::newRow("negative") << -2 << -2 << 0 << 0;
    // From the low end, 0x78 is red, 0x56 green and 0x34 blue; the 0x12 on top goes nowhere.
    QTest::newRow("bits above 23 are dropped") << 0x12345678 << 0x78 << 0x56 << 0x34;
}

void tst_ColorModel::splitColorTakesSignedRanges()
{
    QFETCH(int, value);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    // No row expects 99, so an output that SplitColor failed to write would show.
    std::int16_t r = 99, g = 99, b = 99;
    SplitColor(value, r, g, b);
    QCOMPARE(int(r), red);
    QCOMPARE(int(g), green);
    QCOMPARE(int(b), blue);
}

void tst_ColorModel::storeEditColorKeepsLowBytesOnly()
{
    TColorState s;
    s.InitColorState();
    // Fills the byte above blue to show that the store replaces the whole number: the expected
    // 0x00FFFF has that byte clear.
    s.SlotColors[slText] = static_cast<TColor>(0xFF000000);
    s.RedValue = 0x1FF;  // only the low eight bits count
    s.GreenValue = -1;   // two's complement: 0xFF
    s.BlueValue = 0x100; // low byte 0
    s.StoreEditColor();
    QCOMPARE(s.SlotColors[slText], 0x00FFFF);
}

void tst_ColorModel::colorToHex6_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero is six zeros") << 0 << u"000000"_s;
    QTest::newRow("0xFF") << 0xFF << u"0000FF"_s;
    // The digits follow the number as it stands, highest byte first, with no exchange of red and
    // blue. That exchange belongs to the tag.
    QTest::newRow("upper-case letters") << 0xABCDEF << u"ABCDEF"_s;
    QTest::newRow("0xFFFFFF") << 0xFFFFFF << u"FFFFFF"_s;
    // Six is the least number of digits and not a limit: larger values grow to seven or eight and
    // are not cut.
    QTest::newRow("seven digits are kept") << 0x1000000 << u"1000000"_s;
    QTest::newRow("eight digits are kept") << 0x7FFFFFFF << u"7FFFFFFF"_s;
    QTest::newRow("negative as unsigned") << -1 << u"FFFFFFFF"_s;
    QTest::newRow("system colour") << clBtnFace << u"8000000F"_s;
}

void tst_ColorModel::colorToHex6()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(ColorToHex6(value)), text);
}

void tst_ColorModel::tagPlacesSingleBytes_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<QString>("html");
    QTest::newRow("red byte") << 0x0000FF << u"FF0000"_s;
    QTest::newRow("green byte") << 0x00FF00 << u"00FF00"_s;
    QTest::newRow("blue byte") << 0xFF0000 << u"0000FF"_s;
    QTest::newRow("0x80FFFF enters as FFFF80") << 0x80FFFF << u"FFFF80"_s;
    // Three different bytes, so any wrong order shows: red 03, green 02, blue 01 must come out in
    // that sequence.
    QTest::newRow("0x010203") << 0x010203 << u"030201"_s;
}

void tst_ColorModel::tagPlacesSingleBytes()
{
    QFETCH(int, color);
    QFETCH(QString, html);
    std::array<TColor, SlotCount> slots;
    slots.fill(color);
    std::string tag;
    BuildBodyTag(slots, tag);
    // A single arg() call replaces every %1, so all five places expect the same digits.
    const QString expected = u"<BODY BGCOLOR=#%1 TEXT=#%1 LINK=#%1 VLINK=#%1 ALINK=#%1>"_s.arg(html);
    QCOMPARE(QString::fromStdString(tag), expected);
}

void tst_ColorModel::editingOneSlotChangesOnlyItsSixCharacters()
{
    // The six characters of each slot's value in the tag.
    const int offsets[SlotCount] = {15, 28, 41, 55, 69};
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        std::array<TColor, SlotCount> slots;
        for (TColor& c : slots)
            c = TColor(rng() & 0xFFFFFF);
        std::string before;
        BuildBodyTag(slots, before);
        const int slot = int(rng() % SlotCount);
        // The new colour may share digits with the old one or even equal it, so nothing is
        // asserted about a difference, only that the characters outside the slot stay.
        slots[slot] = TColor(rng() & 0xFFFFFF);
        std::string after;
        BuildBodyTag(slots, after);
        QCOMPARE(after.size(), std::size_t(76));
        for (int i = 0; i < 76; ++i)
            if (i < offsets[slot] || i >= offsets[slot] + 6)
                QCOMPARE(after[i], before[i]);
        const QString hex = QString::fromStdString(after.substr(offsets[slot], 6));
        // The digits are read back as a number with red on top, so the expected value is assembled
        // in that order: slot colour 0x010203 must read as 0x030201.
        QCOMPARE(hex.toUInt(nullptr, 16), uint(RedOf(slots[slot]) << 16 | GreenOf(slots[slot]) << 8 | BlueOf(slots[slot])));
    }
}

void tst_ColorModel::composingAgainChangesNothing()
{
    TColorState s;
    // The lengths cover an empty string, one shorter than the 76 characters of the tag and one
    // longer, where leftover x characters would show.
    s.InitColorState();
    // Composing replaces what the string held, longer or shorter, and returns that same string.
    for (const std::size_t before : {std::size_t(0), std::size_t(10), std::size_t(300)}) {
        std::string tag(before, 'x');
        const std::string& composed = BuildBodyTag(s.SlotColors, tag);
        QCOMPARE(&composed, &tag);
        QCOMPARE(QString::fromStdString(tag), DefaultTag);
    }
    // Composed again from the same colours, the string is not assigned anew: its buffer stays.
    std::string tag;
    BuildBodyTag(s.SlotColors, tag);
    const char* buffer = tag.data();
    BuildBodyTag(s.SlotColors, tag);
    // The casts make QCOMPARE compare addresses; given const char pointers it would compare the
    // text, which is equal even in a new buffer.
    QCOMPARE(static_cast<const void*>(tag.data()), static_cast<const void*>(buffer));
    QCOMPARE(QString::fromStdString(tag), DefaultTag);
}

void tst_ColorModel::htmlFormAgreesWithTheTag()
{
    // The window shows single colours with ColorToHtml and the whole tag with BuildBodyTag.
    std::mt19937 rng(31);
    for (int i = 0; i < 20000; ++i) {
        std::array<TColor, SlotCount> slots;
        for (TColor& c : slots)
            c = TColor(rng() & 0xFFFFFF);
        std::string tag;
        BuildBodyTag(slots, tag);
        // Positions of the # signs, each one before the digit offsets used in
        // editingOneSlotChangesOnlyItsSixCharacters, because ColorToHtml includes the # and gives
        // seven characters.
        const int at[SlotCount] = {14, 27, 40, 54, 68};
        for (int s = 0; s < SlotCount; ++s)
            if (ColorToHtml(slots[std::size_t(s)]) != tag.substr(std::size_t(at[s]), 7))
                QFAIL(qPrintable(
                    u"%1 against %2"_s.arg(QString::fromStdString(ColorToHtml(slots[std::size_t(s)])), QString::fromStdString(tag))));
    }
}

// This main creates no application object, so tests added here must not need an event loop or
// anything else that depends on one.
QTEST_APPLESS_MAIN(tst_ColorModel)
#include "tst_colormodel.moc"
