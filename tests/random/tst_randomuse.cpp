// The main window under a long random sequence of user actions: keys to whatever has the focus,
// clicks, double clicks and drags anywhere, the sliders' parts, the About window, the languages,
// pastes, undo and redo, screen picks and copies. After every action the window must still agree
// with the colour state, and its undo history with the test's own account of every change.
//
//   TINTARO_SEED=n    the seed (printed at start; a failure prints it with the step and the last actions)
//   TINTARO_STEPS=n   how many actions
//   TINTARO_TRACE=1   print every action as it happens, for a replay that ends in a crash
#include "expectedtexts.h"
#include "programfixture.h"
#include "scrollbarparts.h"

#include <QClipboard>
#include <QStyleOptionSlider>
#include <QtTest>

#include <cstdint>
#include <deque>

using namespace Qt::StringLiterals;

namespace {

constexpr std::uint64_t DefaultSeed = 0x7157A20;
constexpr int DefaultSteps = 40000;
constexpr int TailLength = 40;

// splitmix64: the same sequence from the same seed with every compiler and library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return n <= 1 ? 0 : int((next() >> 11) % std::uint64_t(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool percent(int p) { return below(100) < p; }
    template <class T> const T& pick(const QList<T>& list) { return list[below(int(list.size()))]; }

private:
    std::uint64_t state_;
};

std::uint64_t envNumber(const char* name, std::uint64_t fallback)
{
    bool ok = false;
    const qulonglong v = qEnvironmentVariable(name).toULongLong(&ok, 0);
    return ok ? v : fallback;
}

QPoint randomPointIn(Rng& rng, const QRect& r)
{
    return {rng.between(r.left(), r.right()), rng.between(r.top(), r.bottom())};
}

QString pointText(QPoint p)
{
    return u"(%1,%2)"_s.arg(p.x()).arg(p.y());
}

QString buttonName(Qt::MouseButton b)
{
    return b == Qt::LeftButton ? u"left"_s : b == Qt::RightButton ? u"right"_s : u"middle"_s;
}

QString modsText(Qt::KeyboardModifiers m)
{
    QString s;
    if (m & Qt::ControlModifier)
        s += u"Ctrl+"_s;
    if (m & Qt::AltModifier)
        s += u"Alt+"_s;
    if (m & Qt::ShiftModifier)
        s += u"Shift+"_s;
    return s;
}

QString keyText(Qt::Key key)
{
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

QString controlName(const QWidget* w)
{
    if (!w)
        return u"nothing"_s;
    if (TControl* c = TControl::FromWidget(const_cast<QWidget*>(w)))
        return c->Name();
    return QString::fromLatin1(w->metaObject()->className());
}

// Warnings Qt gives while the actions run are failures, but for the one the offscreen platform gives
// for every raise().
QStringList* warnings = nullptr;
QtMessageHandler previousHandler = nullptr;

void warningHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The offscreen platform says so for every raise(), and for every pop-up menu's grab.
    if (message == u"This plugin does not support raise()" || message == u"This plugin does not support grabbing the keyboard" ||
        message == u"This plugin does not support grabbing the mouse")
        return;
    if (warnings && type != QtDebugMsg && type != QtInfoMsg)
        *warnings << u"Qt: "_s + message;
    previousHandler(type, context, message);
}

void collectControls(TControl* parent, QList<TControl*>& out)
{
    for (TControl* c : parent->Controls()) {
        out << c;
        collectControls(c, out);
    }
}

using Colors = std::array<TColor, SlotCount>;

TColor rgbColor(int r, int g, int b)
{
    return r | g << 8 | b << 16;
}

QString hexOf(TColor c)
{
    return QString::asprintf("#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QString colorsText(const Colors& c)
{
    QStringList out;
    for (TColor v : c)
        out << hexOf(v);
    return out.join(u' ');
}

// The undo history as the test keeps it, from the changes it saw the handlers make: the colours the window has
// passed through, the place it stands among them, and the open run of one bar's steps.
class HistoryModel {
public:
    static constexpr std::size_t Depth = 1000;
    explicit HistoryModel(const Colors& start) : states_{start} {}
    void record(const Colors& before, const Colors& after, int run)
    {
        const bool joins = run != 0 && run == run_ && joined_;
        run_ = run;
        if (joins) {
            if (states_[index_ - 1] == after) {
                states_.pop_back();
                --index_;
                joined_ = false;
            } else {
                states_[index_] = after;
            }
            return;
        }
        joined_ = false;
        if (before == after)
            return;
        states_.resize(index_ + 1);
        states_.push_back(after);
        ++index_;
        if (states_.size() > Depth + 1) {
            states_.erase(states_.begin());
            --index_;
        }
        joined_ = run != 0;
    }
    void endRun() { run_ = 0; }
    bool undo(Colors& out)
    {
        run_ = 0;
        if (index_ == 0)
            return false;
        out = states_[--index_];
        return true;
    }
    bool redo(Colors& out)
    {
        run_ = 0;
        if (index_ + 1 >= states_.size())
            return false;
        out = states_[++index_];
        return true;
    }
    std::size_t undoCount() const { return index_; }
    std::size_t redoCount() const { return states_.size() - 1 - index_; }
    const Colors& current() const { return states_[index_]; }
    const Colors& previous() const { return states_[index_ - 1]; }
    const Colors& next() const { return states_[index_ + 1]; }
    const Colors& last() const { return states_.back(); }

private:
    std::vector<Colors> states_;
    std::size_t index_ = 0;
    int run_ = 0;
    bool joined_ = false;
};

// A screen that answers every pick at once, as the test's dice say: a colour, a cancel, or no picker at all.
class DiceScreen : public TScreenColorSource {
public:
    explicit DiceScreen(Rng* rng) : rng_(rng) {}
    TPickResult lastResult = TPickResult::Cancelled;
    QColor lastColor;
    int picks = 0;
    void Pick(QWidget*, const QString&, TPickDone done) override
    {
        ++picks;
        const int roll = rng_->below(10);
        lastResult = roll < 7 ? TPickResult::Picked : roll < 9 ? TPickResult::Cancelled : TPickResult::Unavailable;
        lastColor = QColor(rng_->below(256), rng_->below(256), rng_->below(256));
        done(lastResult, lastColor);
    }
    bool Busy() const override { return false; }

private:
    Rng* rng_;
};

// A text to paste and what it should do: the colours it names, or nothing.
struct PasteText {
    QString text;
    bool oneColor = false;
    TColor color = 0;
    std::array<std::optional<TColor>, SlotCount> named{};
    bool changes() const
    {
        return oneColor || std::any_of(named.begin(), named.end(), [](const auto& c) { return c.has_value(); });
    }
};

// A colour written as people write them; the names are CSS's.
QString writtenColor(Rng& rng, TColor& c, bool spacesAllowed)
{
    static const QList<QPair<QString, TColor>> names = {{u"black"_s, rgbColor(0, 0, 0)},
                                                        {u"White"_s, rgbColor(255, 255, 255)},
                                                        {u"navy"_s, rgbColor(0, 0, 128)},
                                                        {u"TEAL"_s, rgbColor(0, 128, 128)},
                                                        {u"olive"_s, rgbColor(128, 128, 0)},
                                                        {u"orange"_s, rgbColor(255, 165, 0)},
                                                        {u"RebeccaPurple"_s, rgbColor(102, 51, 153)},
                                                        {u"gold"_s, rgbColor(255, 215, 0)},
                                                        {u"lime"_s, rgbColor(0, 255, 0)}};
    const int r = rng.below(256), g = rng.below(256), b = rng.below(256);
    c = rgbColor(r, g, b);
    switch (rng.below(spacesAllowed ? 5 : 3)) {
    case 0: return hexOf(c);
    case 1: return hexOf(c).toLower();
    case 2: {
        const auto& [name, value] = rng.pick(names);
        c = value;
        return name;
    }
    case 3: return u"rgb(%1, %2, %3)"_s.arg(r).arg(g).arg(b);
    default: return u"rgb(%1 %2 %3)"_s.arg(r).arg(g).arg(b);
    }
}

PasteText randomPasteText(Rng& rng)
{
    PasteText p;
    static const char* const attributes[SlotCount] = {"bgcolor", "text", "link", "vlink", "alink"};
    switch (rng.below(5)) {
    case 0: {
        p.oneColor = true;
        p.text = (rng.percent(30) ? u"  "_s : QString()) + writtenColor(rng, p.color, true) + (rng.percent(30) ? u"\n"_s : QString());
        break;
    }
    case 1: {
        // A tag naming some of the five, in any order, case and quoting.
        QStringList parts;
        for (int slot = 0; slot < SlotCount; ++slot) {
            if (!rng.percent(60))
                continue;
            const int quoting = rng.below(3);
            TColor c;
            // Attributes are read by HTML's legacy colour rules, which read rgb() otherwise than CSS does.
            const QString value = writtenColor(rng, c, false);
            QString name = QString::fromLatin1(attributes[slot]);
            if (rng.percent(50))
                name = name.toUpper();
            const QString quote = quoting == 1 ? u"\""_s : quoting == 2 ? u"'"_s : QString();
            parts.insert(rng.below(int(parts.size()) + 1), name + u'=' + quote + value + quote);
            p.named[std::size_t(slot)] = c;
        }
        p.text = u"<body "_s + parts.join(u' ') + u'>';
        if (rng.percent(30))
            p.text = u"<!doctype html><html><head><title>Page</title></head>"_s + p.text + u"<p>Text</p></body></html>"_s;
        break;
    }
    case 2: {
        // CSS rules for some of the five.
        TColor c;
        QString css;
        if (rng.percent(60)) {
            css += u"body { background-color: %1; }\n"_s.arg(writtenColor(rng, c, true));
            p.named[slBackground] = c;
        }
        if (rng.percent(60)) {
            css += u"body{color:%1}\n"_s.arg(writtenColor(rng, c, true));
            p.named[slText] = c;
        }
        const struct {
            const char* selector;
            TColorSlot slot;
        } links[] = {{"a:link", slLink}, {"a:visited", slVisitedLink}, {"a:active", slActiveLink}};
        for (const auto& l : links)
            if (rng.percent(50)) {
                css += u"%1 { color: %2 }\n"_s.arg(QString::fromLatin1(l.selector), writtenColor(rng, c, true));
                p.named[l.slot] = c;
            }
        // An active link is still unvisited: a:link colours it where no a:active follows.
        if (p.named[slLink] && !p.named[slActiveLink])
            p.named[slActiveLink] = p.named[slLink];
        p.text = css.isEmpty() ? u"p { color: red }"_s : css;
        break;
    }
    default: {
        static const QList<QString> nothing = {u"hello, world"_s, u"#12345"_s,           u"rgb(1,2)"_s,           QString(),
                                               u"<body>"_s,       u"p { color: red }"_s, u"rgba(0, 0, 0, 0.5)"_s, u"transparent"_s,
                                               u"<b>bold</b>"_s};
        if (rng.percent(70)) {
            p.text = rng.pick(nothing);
        } else {
            for (int i = rng.between(1, 30); i > 0; --i)
                p.text += QChar(char16_t(rng.between(32, 126)));
            // A random string may happen to be a colour; it is not one this way.
            p.text = u"?"_s + p.text;
        }
        break;
    }
    }
    return p;
}

} // namespace

class tst_RandomUse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void randomActionsKeepTheWindowConsistent();
    void undoAllReturnsToTheStart();

private:
    // Each returns false when it does not apply now or would press Exit; nothing was done then.
    bool keyAction();
    bool clickAction(bool onControl, bool doubleClick);
    bool dragAction();
    bool barAction();
    bool swatchAction();
    bool slotAction();
    bool languageAction();
    bool infoAction();
    bool aboutAction();
    bool pasteAction();
    bool historyAction();
    bool pickAction();
    bool copyAction();
    bool menuAction();

    void randomAction(int& skipped);
    // One random action and the checks after it; false once a check has failed.
    bool actionChecked(int& skipped);
    void closeMenu();
    bool chooseFromMenu(TMenuItem* item);
    void restartWindow();
    // Every handler of the window runs through here, so that the test sees each change it makes.
    void observeHandlers();
    void handlerRan(int kind, const Colors& before);
    bool shortcut(Qt::Key key, Qt::KeyboardModifiers mods);
    QString checkHistory();

    void log(const QString& what);
    bool sendKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods);
    // Makes a window active as a window manager does when the user clicks it.
    bool activate(QWidget* window);
    bool hitsExit(QPoint inForm) const;
    QPoint formPoint(TControl* c, QPoint inControl) const { return c->Widget()->mapTo(Form1, inControl); }
    void clickForm(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at, bool doubleClick = false);
    QString checkInvariants();
    QString report(int step, const QString& problem) const;

    ProgramFixture program_;
    QStringList warnings_;
    Rng rng_{0};
    std::uint64_t seed_ = 0;
    int step_ = 0;
    std::deque<QString> tail_;
    bool trace_ = false;
    bool exitPressed_ = false;
    QString failure_;
    bool englishSeen_ = false;
    QList<TControl*> controls_;
    QList<TScrollBar*> bars_;
    QList<TControl*> captioned_; // in the order of CaptionTexts
    std::array<TColor, SlotCount> lastSlots_{};
    TColorSlot lastSlot_ = slText;
    TPresetColors presets_;
    std::unique_ptr<HistoryModel> history_;
    DiceScreen* screen_ = nullptr;
    // Set while an action ran a handler that may change several slots at once (paste, undo, redo).
    bool manySlots_ = false;
    QString historyProblem_;
    QMetaObject::Connection focusWatch_;
};

// What a handler is, to the account of changes: the run of one bar's steps (1 to 3), or one of these.
enum HandlerKind : int { OtherHandler = 0, PasteHandler = -1, UndoHandler = -2, RedoHandler = -3 };

void tst_RandomUse::initTestCase()
{
    warnings = &warnings_;
    previousHandler = qInstallMessageHandler(warningHandler);
    QVERIFY2(program_.Start(), qPrintable(program_.Messages.join(u'\n')));
    // Exit would end the test process. The actions never reach it; should one slip through the filter,
    // the swapped handler turns it into a failure that names the action.
    Form1->Button3->OnClick = [this](TObject*) { exitPressed_ = true; };
    auto screen = std::make_unique<DiceScreen>(&rng_);
    screen_ = screen.get();
    Form1->SetScreenColorSource(std::move(screen));
    observeHandlers();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));

    collectControls(Form1, controls_);
    controls_.removeAll(Form1->Button3);
    bars_ = {Form1->RedBar, Form1->GreenBar, Form1->BlueBar};
    captioned_.clear();
    for (const CaptionText& c : CaptionTexts)
        captioned_ << Form1->FindChildControl(QLatin1String(c.control));
    QVERIFY(!captioned_.contains(nullptr));
    presets_ = ColorState.PresetColors;
    lastSlots_ = ColorState.SlotColors;
    lastSlot_ = ColorState.EditSlot;
    history_ = std::make_unique<HistoryModel>(ColorState.SlotColors);
    QCOMPARE(checkInvariants(), QString());
}

void tst_RandomUse::cleanupTestCase()
{
    QObject::disconnect(focusWatch_);
    warnings = nullptr;
    qInstallMessageHandler(previousHandler);
    program_.Finish();
}

void tst_RandomUse::log(const QString& what)
{
    const QString line = u"%1: %2"_s.arg(step_).arg(what);
    if (trace_)
        std::fprintf(stderr, "%s\n", qPrintable(line));
    tail_.push_back(line);
    if (int(tail_.size()) > TailLength)
        tail_.pop_front();
}

bool tst_RandomUse::activate(QWidget* window)
{
    if (QApplication::activeWindow() == window)
        return true;
    // A user who turns to another window first leaves an open menu.
    closeMenu();
    log(u"activate %1"_s.arg(controlName(window)));
    window->activateWindow();
    // Not qWaitForWindowActive: in this style the About window counts as active while its main window is.
    const bool active = QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
    // The activation is an action of its own: the focus it restores can check a radio button.
    QCoreApplication::processEvents();
    if (const QString problem = checkInvariants(); !problem.isEmpty() && failure_.isEmpty())
        failure_ = report(step_, problem);
    return active;
}

bool tst_RandomUse::sendKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods)
{
    // The letter E is Exit's, and Enter and Space press the focused push button.
    if (key == Qt::Key_E || (target == Form1->Button3 && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)))
        return false;
    log(u"key %1%2 to %3"_s.arg(modsText(mods), keyText(key), controlName(target)));
    QTest::keyClick(target, key, mods);
    return true;
}

bool tst_RandomUse::hitsExit(QPoint inForm) const
{
    // QTest takes a null point for the window's centre.
    if (inForm.isNull())
        return true;
    const QRect exitRect(formPoint(Form1->Button3, {0, 0}), Form1->Button3->size());
    return exitRect.contains(inForm);
}

void tst_RandomUse::clickForm(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at, bool doubleClick)
{
    if (doubleClick)
        QTest::mouseDClick(Form1->windowHandle(), button, mods, at);
    else
        QTest::mouseClick(Form1->windowHandle(), button, mods, at);
}

// ---------------------------------------------------------------- actions

bool tst_RandomUse::keyAction()
{
    QWidget* target = QApplication::focusWidget();
    if (!target) {
        // Nothing has the keyboard: the user clicks a window first.
        activate(AboutBox->isVisible() && rng_.percent(50) ? static_cast<QWidget*>(AboutBox) : Form1);
        target = QApplication::focusWidget();
        if (!target)
            return false;
    }
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const int kind = rng_.below(100);
    if (kind < 40) {
        key = Qt::Key(Qt::Key_A + rng_.below(26));
        static const QList<Qt::KeyboardModifiers> letterMods = {
            {}, Qt::AltModifier, Qt::ShiftModifier, Qt::AltModifier | Qt::ShiftModifier};
        mods = rng_.pick(letterMods);
    } else {
        struct Choice {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
        };
        static const QList<Choice> others = {
            {Qt::Key_Left, {}},
            {Qt::Key_Right, {}},
            {Qt::Key_Up, {}},
            {Qt::Key_Down, {}},
            {Qt::Key_Tab, {}},
            {Qt::Key_Tab, Qt::ShiftModifier},
            {Qt::Key_Backtab, Qt::ShiftModifier},
            {Qt::Key_Tab, Qt::ControlModifier},
            {Qt::Key_Return, {}},
            {Qt::Key_Enter, Qt::KeypadModifier},
            {Qt::Key_Space, {}},
            {Qt::Key_Escape, {}},
            {Qt::Key_Home, {}},
            {Qt::Key_End, {}},
            {Qt::Key_PageUp, {}},
            {Qt::Key_PageDown, {}},
        };
        const Choice& c = rng_.pick(others);
        key = c.key;
        mods = c.mods;
    }
    return sendKey(target, key, mods);
}

bool tst_RandomUse::clickAction(bool onControl, bool doubleClick)
{
    QPoint at;
    QString where;
    if (onControl) {
        TControl* c = rng_.pick(controls_);
        if (c->Width() <= 0 || c->Height() <= 0)
            return false;
        at = formPoint(c, randomPointIn(rng_, QRect(0, 0, c->Width(), c->Height())));
        where = c->Name() + u" "_s;
    } else {
        at = randomPointIn(rng_, Form1->rect());
    }
    if (hitsExit(at))
        return false;
    static const QList<Qt::MouseButton> buttons = {Qt::LeftButton, Qt::LeftButton, Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    static const QList<Qt::KeyboardModifiers> clickMods = {{}, {}, {}, Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier};
    const Qt::MouseButton button = rng_.pick(buttons);
    const Qt::KeyboardModifiers mods = rng_.pick(clickMods);
    activate(Form1);
    log(u"%1%2 %3click at %4%5"_s.arg(modsText(mods), buttonName(button), doubleClick ? u"double "_s : QString(), where, pointText(at)));
    clickForm(button, mods, at, doubleClick);
    return true;
}

bool tst_RandomUse::dragAction()
{
    // From a place on a control or anywhere, through a few moves, to anywhere.
    const QRect window = Form1->rect();
    QPoint from;
    if (rng_.percent(60)) {
        TControl* c = rng_.pick(controls_);
        if (c->Width() <= 0 || c->Height() <= 0)
            return false;
        from = formPoint(c, randomPointIn(rng_, QRect(0, 0, c->Width(), c->Height())));
    } else {
        from = randomPointIn(rng_, window);
    }
    QList<QPoint> path;
    for (int i = rng_.between(1, 6); i > 0; --i)
        path << randomPointIn(rng_, window);
    if (hitsExit(from) || std::any_of(path.begin(), path.end(), [this](QPoint p) { return hitsExit(p); }))
        return false;
    static const QList<Qt::MouseButton> buttons = {Qt::LeftButton, Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    const Qt::MouseButton button = rng_.pick(buttons);
    QString text = u"%1 drag %2"_s.arg(buttonName(button), pointText(from));
    for (QPoint p : path)
        text += u" -> "_s + pointText(p);
    activate(Form1);
    log(text);
    QTest::mousePress(Form1->windowHandle(), button, {}, from);
    for (QPoint p : path)
        QTest::mouseMove(Form1->windowHandle(), p);
    QTest::mouseRelease(Form1->windowHandle(), button, {}, path.last());
    return true;
}

bool tst_RandomUse::barAction()
{
    TScrollBar* bar = rng_.pick(bars_);
    const QRect whole = bar->rect();
    const int kind = rng_.below(7);
    activate(Form1);
    switch (kind) {
    case 0:
    case 1: {
        const QStyle::SubControl part = kind == 0 ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine;
        const QRect r = ScrollBarPart(bar, part);
        if (r.isEmpty())
            return false;
        const QPoint at = formPoint(bar, randomPointIn(rng_, r));
        log(u"%1 arrow %2 at %3"_s.arg(bar->Name(), kind == 0 ? u"left"_s : u"right"_s, pointText(at)));
        clickForm(Qt::LeftButton, {}, at);
        return true;
    }
    case 2: {
        const QStyle::SubControl part = rng_.percent(50) ? QStyle::SC_ScrollBarSubPage : QStyle::SC_ScrollBarAddPage;
        const QRect r = ScrollBarPart(bar, part);
        if (r.isEmpty())
            return false;
        const QPoint at = formPoint(bar, randomPointIn(rng_, r));
        log(u"%1 trough %2 at %3"_s.arg(bar->Name(), part == QStyle::SC_ScrollBarSubPage ? u"left"_s : u"right"_s, pointText(at)));
        clickForm(Qt::LeftButton, {}, at);
        return true;
    }
    case 3: {
        // The thumb along the bar, sometimes far enough off it that the style puts it back.
        const QRect thumb = ScrollBarPart(bar, QStyle::SC_ScrollBarSlider);
        const QPoint from = formPoint(bar, randomPointIn(rng_, thumb));
        QList<QPoint> path;
        const QRect reach = QRect(formPoint(bar, {0, 0}), bar->size()).adjusted(-30, -90, 30, 90).intersected(Form1->rect());
        for (int i = rng_.between(1, 8); i > 0; --i)
            path << randomPointIn(rng_, reach);
        if (hitsExit(from) || std::any_of(path.begin(), path.end(), [this](QPoint p) { return hitsExit(p); }))
            return false;
        QString text = u"%1 thumb drag %2"_s.arg(bar->Name(), pointText(from));
        for (QPoint p : path)
            text += u" -> "_s + pointText(p);
        log(text);
        QTest::mousePress(Form1->windowHandle(), Qt::LeftButton, {}, from);
        for (QPoint p : path)
            QTest::mouseMove(Form1->windowHandle(), p);
        QTest::mouseRelease(Form1->windowHandle(), Qt::LeftButton, {}, path.last());
        return true;
    }
    case 4:
    case 5: {
        // The middle button jumps to the pointer; the right one does nothing.
        const Qt::MouseButton button = kind == 4 ? Qt::MiddleButton : Qt::RightButton;
        const QPoint at = formPoint(bar, randomPointIn(rng_, whole));
        log(u"%1 %2 click at %3"_s.arg(bar->Name(), buttonName(button), pointText(at)));
        clickForm(button, {}, at);
        return true;
    }
    default: {
        const QPoint at = randomPointIn(rng_, whole);
        static const QList<int> deltas = {120, -120, 240, -240, 60, -60, 30};
        const int delta = rng_.pick(deltas);
        const bool horizontal = rng_.percent(20);
        log(u"%1 wheel %2%3 at %4"_s.arg(bar->Name(), horizontal ? u"x"_s : u"y"_s).arg(delta).arg(pointText(at)));
        const QPoint angle = horizontal ? QPoint(delta, 0) : QPoint(0, delta);
        QWheelEvent wheel(at, bar->mapToGlobal(QPointF(at)), QPoint(), angle, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &wheel);
        return true;
    }
    }
}

bool tst_RandomUse::swatchAction()
{
    const int n = rng_.between(1, PresetCount);
    auto* shape = static_cast<TShape*>(Form1->FindChildControl(u"Shape%1"_s.arg(n)));
    const QPoint at = formPoint(shape, randomPointIn(rng_, QRect(1, 1, shape->Width() - 2, shape->Height() - 2)));
    static const QList<Qt::MouseButton> buttons = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    const Qt::MouseButton button = rng_.pick(buttons);
    const bool doubleClick = rng_.percent(20);
    activate(Form1);
    log(u"%1 %2click on Shape%3 at %4"_s.arg(buttonName(button), doubleClick ? u"double "_s : QString()).arg(n).arg(pointText(at)));
    clickForm(button, {}, at, doubleClick);
    return true;
}

bool tst_RandomUse::slotAction()
{
    static const QList<QPair<QString, Qt::Key>> slots = {{u"RadioButton1"_s, Qt::Key_T},
                                                         {u"RadioButton2"_s, Qt::Key_S},
                                                         {u"RadioButton3"_s, Qt::Key_V},
                                                         {u"RadioButton4"_s, Qt::Key_L},
                                                         {u"RadioButton5"_s, Qt::Key_B}};
    const auto& [name, letter] = rng_.pick(slots);
    TControl* rb = Form1->FindChildControl(name);
    activate(Form1);
    if (rng_.percent(50)) {
        const QPoint at = formPoint(rb, randomPointIn(rng_, QRect(0, 0, rb->Width(), rb->Height())));
        log(u"left click on %1 at %2"_s.arg(name, pointText(at)));
        clickForm(Qt::LeftButton, {}, at);
    } else {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            return false;
        return sendKey(target, letter, {});
    }
    return true;
}

bool tst_RandomUse::languageAction()
{
    const bool english = rng_.percent(50);
    activate(Form1);
    if (rng_.percent(50)) {
        TControl* rb = english ? static_cast<TControl*>(Form1->RadioButton7) : Form1->RadioButton6;
        const QPoint at = formPoint(rb, randomPointIn(rng_, QRect(0, 0, rb->Width(), rb->Height())));
        log(u"left click on %1 at %2"_s.arg(rb->Name(), pointText(at)));
        clickForm(Qt::LeftButton, {}, at);
    } else {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            return false;
        const Qt::Key letter = english ? Qt::Key_N : Qt::Key_I;
        return sendKey(target, letter, {});
    }
    return true;
}

bool tst_RandomUse::infoAction()
{
    const QPoint at =
        formPoint(Form1->Button2, randomPointIn(rng_, QRect(2, 2, Form1->Button2->Width() - 4, Form1->Button2->Height() - 4)));
    activate(Form1);
    log(u"left click on Button2 at %1"_s.arg(pointText(at)));
    // With a menu open, the click only closes it.
    const bool menuOpen = QApplication::activePopupWidget() != nullptr;
    clickForm(Qt::LeftButton, {}, at);
    // Shown and activated by the platform once its events are through.
    if (!menuOpen)
        (void)QTest::qWaitFor([] { return QApplication::activeWindow() == AboutBox; }, 2000);
    return true;
}

bool tst_RandomUse::aboutAction()
{
    if (!AboutBox->isVisible())
        return false;
    QWindow* window = AboutBox->windowHandle();
    switch (rng_.below(4)) {
    case 0: {
        TButton* ok = AboutBox->OKButton;
        const QPoint at = ok->mapTo(AboutBox, randomPointIn(rng_, QRect(2, 2, ok->width() - 4, ok->height() - 4)));
        activate(AboutBox);
        log(u"left click on OKButton at %1"_s.arg(pointText(at)));
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        return true;
    }
    case 1: {
        activate(AboutBox);
        QWidget* target = QApplication::focusWidget();
        if (!target)
            return false;
        return sendKey(target, Qt::Key_Return, {});
    }
    case 2:
        log(u"close the About window"_s);
        window->close();
        return true;
    default: {
        const QPoint at = randomPointIn(rng_, AboutBox->rect());
        if (at.isNull())
            return false;
        static const QList<Qt::MouseButton> buttons = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
        const Qt::MouseButton button = rng_.pick(buttons);
        activate(AboutBox);
        log(u"%1 click on the About window at %2"_s.arg(buttonName(button), pointText(at)));
        QTest::mouseClick(window, button, {}, at);
        return true;
    }
    }
}

// ---------------------------------------------------------------- invariants

QString tst_RandomUse::checkInvariants()
{
    QStringList problems;
    auto expect = [&](bool ok, const QString& what) {
        if (!ok)
            problems << what;
    };
    const TColorState& s = ColorState;
    expect(!exitPressed_, u"Exit was pressed"_s);
    expect(program_.Messages.isEmpty() && warnings_.isEmpty(), u"messages: "_s + (program_.Messages + warnings_).join(u" | "_s));
    for (int slot = 0; slot < SlotCount; ++slot) {
        const TColor c = s.SlotColors[std::size_t(slot)];
        expect(c >= 0 && c <= 0xFFFFFF, u"slot %1 holds %2"_s.arg(slot).arg(c, 0, 16));
    }
    for (std::int16_t v : {s.RedValue, s.GreenValue, s.BlueValue})
        expect(v >= 0 && v <= 255, u"a component is %1"_s.arg(v));
    expect(s.SlotColors[s.EditSlot] == s.RedValue + 256 * s.GreenValue + 65536 * s.BlueValue,
           u"slot %1 holds %2, the components are %3 %4 %5"_s.arg(int(s.EditSlot))
               .arg(s.SlotColors[s.EditSlot], 6, 16, QChar(u'0'))
               .arg(s.RedValue)
               .arg(s.GreenValue)
               .arg(s.BlueValue));
    expect(s.PresetColors == presets_, u"the preset colours changed"_s);
    // One action edits at most one colour, the one of the slot being edited, and choosing a slot changes none;
    // but a paste, an undo or a redo may set all five.
    for (int slot = 0; slot < SlotCount && !manySlots_; ++slot)
        if (slot != s.EditSlot || s.EditSlot != lastSlot_)
            expect(s.SlotColors[std::size_t(slot)] == lastSlots_[std::size_t(slot)],
                   u"slot %1 changed from %2 to %3 while slot %4 was edited"_s.arg(slot)
                       .arg(lastSlots_[std::size_t(slot)], 6, 16, QChar(u'0'))
                       .arg(s.SlotColors[std::size_t(slot)], 6, 16, QChar(u'0'))
                       .arg(int(s.EditSlot)));
    lastSlots_ = s.SlotColors;
    lastSlot_ = s.EditSlot;

    // The tag worked out here from the five colours, whatever the composer makes of them.
    const QString tag = ExpectedBodyTag(s.SlotColors[slBackground], s.SlotColors[slText], s.SlotColors[slLink], s.SlotColors[slVisitedLink],
                                        s.SlotColors[slActiveLink]);
    expect(tag.size() == 76, u"the colours give a tag of %1 characters"_s.arg(tag.size()));
    expect(QString::fromStdString(BodyTag) == tag, u"BodyTag is %1, the colours give %2"_s.arg(QString::fromStdString(BodyTag), tag));
    expect(Form1->LabelStringa->Caption() == tag, u"LabelStringa's caption is "_s + Form1->LabelStringa->Caption());
    expect(Form1->LabelStringa->text() == tag, u"LabelStringa shows "_s + Form1->LabelStringa->text());

    const struct {
        TLabel* label;
        TScrollBar* bar;
        int value;
    } components[] = {{Form1->RLabel, Form1->RedBar, s.RedValue},
                      {Form1->GLabel, Form1->GreenBar, s.GreenValue},
                      {Form1->BLabel, Form1->BlueBar, s.BlueValue}};
    for (const auto& c : components) {
        const QString number = QString::number(c.value);
        expect(c.label->Caption() == number && c.label->text() == number,
               u"%1 shows %2 for %3"_s.arg(c.label->Name(), c.label->text()).arg(c.value));
        expect(c.bar->Position() == c.value, u"%1 stands at %2 for %3"_s.arg(c.bar->Name()).arg(c.bar->Position()).arg(c.value));
    }
    // The preview shows the five colours.
    expect(Form1->Label1->Font().Color == s.SlotColors[slText] && Form1->Label2->Font().Color == s.SlotColors[slLink] &&
               Form1->Label3->Font().Color == s.SlotColors[slVisitedLink] && Form1->Label4->Font().Color == s.SlotColors[slActiveLink] &&
               Form1->Panel1->Color() == s.SlotColors[slBackground],
           u"the preview does not show the slot colours"_s);

    const TRadioButton* slotButtons[] = {Form1->RadioButton5, Form1->RadioButton1, Form1->RadioButton2, Form1->RadioButton3,
                                         Form1->RadioButton4}; // indexed by slot
    int checked = 0;
    for (const TRadioButton* rb : slotButtons)
        checked += rb->Checked();
    expect(checked == 1, u"%1 slot buttons are checked"_s.arg(checked));
    expect(slotButtons[s.EditSlot]->Checked(), u"slot %1 is edited but its button is not checked"_s.arg(int(s.EditSlot)));
    const bool italian = Form1->RadioButton6->Checked();
    expect(italian != Form1->RadioButton7->Checked(), u"both or neither language buttons are checked"_s);

    QStringList shown, italianSet, englishSet;
    for (const CaptionText& c : CaptionTexts) {
        italianSet << c.italian;
        englishSet << c.english;
    }
    for (const TControl* c : captioned_)
        shown << c->Caption();
    // The layout's own Italian differs from the handler's in the first preview line only.
    QStringList startSet = italianSet;
    startSet[0] = LayoutFirstLine;
    if (shown == englishSet)
        englishSeen_ = true;
    if (italian) {
        expect(shown == (englishSeen_ ? italianSet : startSet), u"Italian is checked, the captions are "_s + shown.join(u'|'));
    } else {
        expect(shown == englishSet, u"English is checked, the captions are "_s + shown.join(u'|'));
    }

    int abouts = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        abouts += dynamic_cast<TAboutBox*>(w) != nullptr;
    expect(abouts <= 1, u"%1 About windows"_s.arg(abouts));
    expect(Form1->isVisible(), u"the main window is gone"_s);
    if (const QString history = checkHistory(); !history.isEmpty())
        problems << history;
    return problems.join(u"; "_s);
}

QString tst_RandomUse::report(int step, const QString& problem) const
{
    QString text = u"seed %1, step %2: %3\nlast actions:\n"_s.arg(seed_).arg(step).arg(problem);
    for (const QString& line : tail_)
        text += u"  "_s + line + u'\n';
    text += u"replay: TINTARO_SEED=%1 TINTARO_STEPS=%2 TINTARO_TRACE=1 build/tests/random/tst_randomuse"_s.arg(seed_).arg(step + 1);
    return text;
}

void tst_RandomUse::randomActionsKeepTheWindowConsistent()
{
    seed_ = envNumber("TINTARO_SEED", DefaultSeed);
    const int steps = int(envNumber("TINTARO_STEPS", DefaultSteps));
    trace_ = qEnvironmentVariableIntValue("TINTARO_TRACE") != 0;
    rng_ = Rng(seed_);
    std::printf("seed %llu, %d actions (TINTARO_SEED, TINTARO_STEPS)\n", static_cast<unsigned long long>(seed_), steps);
    std::fflush(stdout);

    int skipped = 0;
    for (step_ = 0; step_ < steps; ++step_)
        if (!actionChecked(skipped))
            QFAIL(qPrintable(failure_));
    std::printf("%d actions done, %d left out before they were made\n", steps, skipped);
    std::printf("%d screen picks, %zu steps to undo and %zu to redo at the end\n", screen_->picks, history_->undoCount(),
                history_->redoCount());
    // The run got about: it reached the other language.
    QVERIFY(englishSeen_);
}

void tst_RandomUse::randomAction(int& skipped)
{
    {
        bool done = false;
        while (!done) {
            const int kind = rng_.below(112);
            if (kind >= 100)
                done = kind < 103   ? pasteAction()
                       : kind < 107 ? historyAction()
                       : kind < 109 ? pickAction()
                       : kind < 111 ? copyAction()
                                    : menuAction();
            else if (kind < 36)
                done = keyAction();
            else if (kind < 50)
                done = clickAction(true, false);
            else if (kind < 58)
                done = clickAction(false, false);
            else if (kind < 62)
                done = clickAction(rng_.percent(50), true);
            else if (kind < 67)
                done = dragAction();
            else if (kind < 83)
                done = barAction();
            else if (kind < 88)
                done = swatchAction();
            else if (kind < 92)
                done = slotAction();
            else if (kind < 94)
                done = languageAction();
            else if (kind < 96)
                done = infoAction();
            else
                done = aboutAction();
            skipped += !done;
        }
    }
}

// ---------------------------------------------------------------- colours in and back, and the account of changes

void tst_RandomUse::observeHandlers()
{
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this] {
        if (history_)
            history_->endRun();
    });
    TScrollBar* bars[] = {Form1->RedBar, Form1->GreenBar, Form1->BlueBar};
    for (int i = 0; i < 3; ++i)
        bars[i]->OnScroll = [this, inner = bars[i]->OnScroll, run = i + 1](TObject* s, TScrollCode code, int& pos) {
            const Colors before = ColorState.SlotColors;
            inner(s, code, pos);
            handlerRan(run, before);
        };
    for (int n = 1; n <= PresetCount; ++n) {
        auto* shape = static_cast<TShape*>(Form1->FindChildControl(u"Shape%1"_s.arg(n)));
        shape->OnMouseDown = [this, inner = shape->OnMouseDown](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            const Colors before = ColorState.SlotColors;
            inner(s, b, sh, x, y);
            handlerRan(OtherHandler, before);
        };
    }
    auto wrap = [this](TNotifyEvent& event, int kind) {
        event = [this, inner = event, kind](TObject* s) {
            const Colors before = ColorState.SlotColors;
            inner(s);
            handlerRan(kind, before);
        };
    };
    for (TRadioButton* rb : {Form1->RadioButton1, Form1->RadioButton2, Form1->RadioButton3, Form1->RadioButton4, Form1->RadioButton5,
                             Form1->RadioButton6, Form1->RadioButton7})
        wrap(rb->OnClick, OtherHandler);
    wrap(Form1->Button1->OnClick, OtherHandler);
    wrap(Form1->Button2->OnClick, OtherHandler);
    wrap(Form1->CopyTagItem->OnClick, OtherHandler);
    wrap(Form1->CopyCssItem->OnClick, OtherHandler);
    wrap(Form1->PickItem->OnClick, OtherHandler);
    wrap(Form1->PasteItem->OnClick, PasteHandler);
    wrap(Form1->UndoItem->OnClick, UndoHandler);
    wrap(Form1->RedoItem->OnClick, RedoHandler);
}

void tst_RandomUse::handlerRan(int kind, const Colors& before)
{
    if (!history_)
        return;
    const Colors& after = ColorState.SlotColors;
    if (kind == UndoHandler || kind == RedoHandler) {
        Colors expected = before;
        const bool moved = kind == UndoHandler ? history_->undo(expected) : history_->redo(expected);
        if (after != expected && historyProblem_.isEmpty())
            historyProblem_ = u"%1 %2: the colours are %3, the account of changes says %4"_s.arg(
                kind == UndoHandler ? u"undo"_s : u"redo"_s, moved ? u"of a step"_s : u"with no step to take"_s, colorsText(after),
                colorsText(expected));
        manySlots_ = true;
        return;
    }
    history_->record(before, after, kind > 0 ? kind : 0);
    if (kind == PasteHandler)
        manySlots_ = true;
}

QString tst_RandomUse::checkHistory()
{
    if (!history_)
        return {};
    QStringList problems;
    if (!historyProblem_.isEmpty())
        problems << historyProblem_;
    historyProblem_.clear();
    if (history_->current() != ColorState.SlotColors)
        problems << u"the colours are %1, the last change the test saw left %2"_s.arg(colorsText(ColorState.SlotColors),
                                                                                      colorsText(history_->current()));
    if (ColorHistory.UndoCount() != history_->undoCount() || ColorHistory.RedoCount() != history_->redoCount()) {
        problems << u"the window can undo %1 and redo %2 steps, the account of changes %3 and %4"_s.arg(ColorHistory.UndoCount())
                        .arg(ColorHistory.RedoCount())
                        .arg(history_->undoCount())
                        .arg(history_->redoCount());
    } else {
        if (ColorHistory.CanUndo() && ColorHistory.UndoTarget() != history_->previous())
            problems << u"an undo would give %1, the account of changes %2"_s.arg(colorsText(ColorHistory.UndoTarget()),
                                                                                  colorsText(history_->previous()));
        if (ColorHistory.CanRedo() && ColorHistory.RedoTarget() != history_->next())
            problems << u"a redo would give %1, the account of changes %2"_s.arg(colorsText(ColorHistory.RedoTarget()),
                                                                                 colorsText(history_->next()));
    }
    return problems.join(u"; "_s);
}

void tst_RandomUse::closeMenu()
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        log(u"close the menu"_s);
        popup->close();
    }
}

bool tst_RandomUse::shortcut(Qt::Key key, Qt::KeyboardModifiers mods)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return false;
    log(u"key %1%2 to %3"_s.arg(modsText(mods), keyText(key), controlName(target)));
    QTest::keyClick(target, key, mods);
    return true;
}

bool tst_RandomUse::chooseFromMenu(TMenuItem* item)
{
    // Opened by the Menu key, Shift+F10 or the right button on the tag field, and the entry clicked.
    switch (rng_.below(3)) {
    case 0: shortcut(Qt::Key_Menu, {}); break;
    case 1: shortcut(Qt::Key_F10, Qt::ShiftModifier); break;
    default: {
        TControl* c = rng_.pick(QList<TControl*>{Form1->LabelStringa, Form1->Panel1, Form1->Label2});
        const QPoint at = formPoint(c, randomPointIn(rng_, QRect(0, 0, c->Width(), c->Height())));
        log(u"right click on %1 at %2"_s.arg(c->Name(), pointText(at)));
        clickForm(Qt::RightButton, {}, at);
    }
    }
    QMenu* menu = Form1->PopupMenu1->Menu();
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
        return false;
    const QPoint at = menu->actionGeometry(item->MenuAction()).center();
    log(u"choose %1%2 at %3"_s.arg(item->Caption(), item->Enabled() ? QString() : u" (grey)"_s, pointText(at)));
    QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    // A grey entry does nothing and leaves the menu open.
    closeMenu();
    return true;
}

bool tst_RandomUse::pasteAction()
{
    const PasteText p = randomPasteText(rng_);
    activate(Form1);
    closeMenu();
    const Colors before = ColorState.SlotColors;
    const TColorSlot slot = ColorState.EditSlot;
    QGuiApplication::clipboard()->setText(p.text);
    log(u"the clipboard holds \"%1\""_s.arg(QString(p.text).replace(u'\n', u"\\n"_s)));
    // An empty clipboard greys the menu's entry; its key is still there.
    if (!p.text.isEmpty() && rng_.percent(25)) {
        if (!chooseFromMenu(Form1->PasteItem))
            return true;
    } else if (!shortcut(Qt::Key_V, Qt::ControlModifier)) {
        return true;
    }
    Colors expected = before;
    if (p.oneColor)
        expected[slot] = p.color;
    for (int s = 0; s < SlotCount; ++s)
        if (p.named[std::size_t(s)])
            expected[std::size_t(s)] = *p.named[std::size_t(s)];
    if (ColorState.SlotColors != expected && failure_.isEmpty())
        failure_ = report(step_, u"the paste gave %1, the text says %2"_s.arg(colorsText(ColorState.SlotColors), colorsText(expected)));
    if (!p.changes() && !Form1->NoteWindow->isVisible() && failure_.isEmpty())
        failure_ = report(step_, u"a paste without colours showed no note"_s);
    return true;
}

bool tst_RandomUse::historyAction()
{
    activate(Form1);
    closeMenu();
    const int kind = rng_.below(10);
    const bool undo = kind < 6;
    if (rng_.percent(15))
        return chooseFromMenu(undo ? Form1->UndoItem : Form1->RedoItem);
    return undo       ? shortcut(Qt::Key_Z, Qt::ControlModifier)
           : kind < 8 ? shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier)
                      : shortcut(Qt::Key_Y, Qt::ControlModifier);
}

bool tst_RandomUse::pickAction()
{
    activate(Form1);
    closeMenu();
    const Colors before = ColorState.SlotColors;
    const TColorSlot slot = ColorState.EditSlot;
    const int picks = screen_->picks;
    if (rng_.percent(20) ? !chooseFromMenu(Form1->PickItem) : !shortcut(Qt::Key_D, Qt::ControlModifier))
        return true;
    if (screen_->picks != picks + 1) {
        if (failure_.isEmpty())
            failure_ = report(step_, u"Ctrl+D asked the screen %1 times"_s.arg(screen_->picks - picks));
        return true;
    }
    log(u"the screen answers %1 %2"_s.arg(screen_->lastResult == TPickResult::Picked      ? u"a colour"_s
                                          : screen_->lastResult == TPickResult::Cancelled ? u"a cancel"_s
                                                                                          : u"no picker"_s,
                                          screen_->lastColor.name()));
    Colors expected = before;
    if (screen_->lastResult == TPickResult::Picked)
        expected[slot] = rgbColor(screen_->lastColor.red(), screen_->lastColor.green(), screen_->lastColor.blue());
    if (ColorState.SlotColors != expected && failure_.isEmpty())
        failure_ = report(step_, u"the pick gave %1, the screen %2"_s.arg(colorsText(ColorState.SlotColors), colorsText(expected)));
    if (screen_->lastResult == TPickResult::Unavailable && !Form1->NoteWindow->isVisible() && failure_.isEmpty())
        failure_ = report(step_, u"a pick without a picker showed no note"_s);
    return true;
}

bool tst_RandomUse::copyAction()
{
    activate(Form1);
    closeMenu();
    const bool css = rng_.percent(50);
    QGuiApplication::clipboard()->setText(u"before the copy"_s);
    if (rng_.percent(20) ? !chooseFromMenu(css ? Form1->CopyCssItem : Form1->CopyTagItem)
                         : !shortcut(Qt::Key_C, css ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier))
        return true;
    const Colors& c = ColorState.SlotColors;
    const QString expected =
        css ? u"body { background-color: %1; color: %2; }\na:link { color: %3; }\na:visited { color: %4; }\na:active { color: %5; }"_s.arg(
                  hexOf(c[slBackground]), hexOf(c[slText]), hexOf(c[slLink]), hexOf(c[slVisitedLink]), hexOf(c[slActiveLink]))
            : u"<BODY BGCOLOR=%1 TEXT=%2 LINK=%3 VLINK=%4 ALINK=%5>"_s.arg(hexOf(c[slBackground]), hexOf(c[slText]), hexOf(c[slLink]),
                                                                           hexOf(c[slVisitedLink]), hexOf(c[slActiveLink]));
    if (QGuiApplication::clipboard()->text() != expected && failure_.isEmpty())
        failure_ = report(step_, u"the clipboard holds %1, not %2"_s.arg(QGuiApplication::clipboard()->text(), expected));
    return true;
}

bool tst_RandomUse::menuAction()
{
    // The menu opened and left in any way: an entry chosen by the keys, Escape, or left open for what comes next.
    activate(Form1);
    closeMenu();
    if (!(rng_.percent(50) ? shortcut(Qt::Key_Menu, {}) : shortcut(Qt::Key_F10, Qt::ShiftModifier)))
        return true;
    QMenu* menu = Form1->PopupMenu1->Menu();
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
        return true;
    const int kind = rng_.below(10);
    if (kind < 6) {
        const int downs = rng_.between(1, 7);
        log(u"Down %1 times and Return in the menu"_s.arg(downs));
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    } else if (kind < 9) {
        log(u"Escape in the menu"_s);
        QTest::keyClick(menu, Qt::Key_Escape);
    } else {
        log(u"the menu is left open"_s);
    }
    return true;
}

bool tst_RandomUse::actionChecked(int& skipped)
{
    randomAction(skipped);
    // What the action did at once is checked first: what it posted (repaints, the activation a closing menu
    // may hand back, which can check a radio button) is an action of its own, delivered and checked after.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            QCoreApplication::processEvents();
        if (const QString problem = checkInvariants(); !problem.isEmpty() && failure_.isEmpty())
            failure_ = report(step_, problem);
        manySlots_ = false;
    }
    return failure_.isEmpty();
}

void tst_RandomUse::restartWindow()
{
    cleanupTestCase();
    controls_.clear();
    bars_.clear();
    tail_.clear();
    failure_.clear();
    englishSeen_ = false;
    exitPressed_ = false;
    history_.reset();
    initTestCase();
}

void tst_RandomUse::undoAllReturnsToTheStart()
{
    // A window of its own, and fewer actions than the history holds steps.
    restartWindow();
    if (QTest::currentTestFailed())
        return;
    const Colors start = {0xC0C0C0, 0x000000, 0xFF0000, 0x800080, 0x0000FF};
    QCOMPARE(colorsText(ColorState.SlotColors), colorsText(start));
    rng_ = Rng(seed_ + 1);
    const int steps = int(envNumber("TINTARO_UNDO_STEPS", 2000));
    int skipped = 0;
    for (step_ = 0; step_ < steps; ++step_)
        if (!actionChecked(skipped))
            QFAIL(qPrintable(failure_));
    closeMenu();
    activate(Form1);
    QVERIFY(history_->undoCount() < HistoryModel::Depth);
    const Colors end = history_->last();
    std::printf("undoing %zu steps\n", history_->undoCount());
    std::size_t undone = 0;
    while (ColorHistory.CanUndo() && undone <= HistoryModel::Depth) {
        QVERIFY(shortcut(Qt::Key_Z, Qt::ControlModifier));
        ++undone;
        QCOMPARE(checkInvariants(), QString());
    }
    QCOMPARE(colorsText(ColorState.SlotColors), colorsText(start));
    // And redone, to the last colours the changes reached.
    for (std::size_t redone = 0; ColorHistory.CanRedo() && redone <= HistoryModel::Depth; ++redone) {
        QVERIFY(shortcut(Qt::Key_Y, Qt::ControlModifier));
        QCOMPARE(checkInvariants(), QString());
    }
    QCOMPARE(colorsText(ColorState.SlotColors), colorsText(end));
}

QTEST_MAIN(tst_RandomUse)
#include "tst_randomuse.moc"
