// The main window under a long random sequence of user actions: keys to whatever has the focus,
// clicks, double clicks and drags anywhere, the sliders' parts, the About window, the languages.
// After every action the window must still agree with the colour state.
//
//   TINTARO_SEED=n    the seed (printed at start; a failure prints it with the step and the last actions)
//   TINTARO_STEPS=n   how many actions
//   TINTARO_TRACE=1   print every action as it happens, for a replay that ends in a crash
#include "expectedtexts.h"
#include "programfixture.h"
#include "scrollbarparts.h"

#include <QStyleOptionSlider>
#include <QtTest>

#include <cstdint>
#include <deque>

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
    return u"(%1,%2)"_qs.arg(p.x()).arg(p.y());
}

QString buttonName(Qt::MouseButton b)
{
    return b == Qt::LeftButton ? u"left"_qs : b == Qt::RightButton ? u"right"_qs : u"middle"_qs;
}

QString modsText(Qt::KeyboardModifiers m)
{
    QString s;
    if (m & Qt::ControlModifier)
        s += u"Ctrl+"_qs;
    if (m & Qt::AltModifier)
        s += u"Alt+"_qs;
    if (m & Qt::ShiftModifier)
        s += u"Shift+"_qs;
    return s;
}

QString keyText(Qt::Key key)
{
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

QString controlName(const QWidget* w)
{
    if (!w)
        return u"nothing"_qs;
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
    if (message == u"This plugin does not support raise()")
        return;
    if (warnings && type != QtDebugMsg && type != QtInfoMsg)
        *warnings << u"Qt: "_qs + message;
    previousHandler(type, context, message);
}

void collectControls(TControl* parent, QList<TControl*>& out)
{
    for (TControl* c : parent->Controls()) {
        out << c;
        collectControls(c, out);
    }
}

} // namespace

class tst_RandomUse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void randomActionsKeepTheWindowConsistent();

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
};

void tst_RandomUse::initTestCase()
{
    warnings = &warnings_;
    previousHandler = qInstallMessageHandler(warningHandler);
    QVERIFY2(program_.Start(), qPrintable(program_.Messages.join(u'\n')));
    // Exit would end the test process. The actions never reach it; should one slip through the filter,
    // the swapped handler turns it into a failure that names the action.
    Form1->Button3->OnClick = [this](TObject*) { exitPressed_ = true; };
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));

    collectControls(Form1, controls_);
    controls_.removeAll(Form1->Button3);
    bars_ = {Form1->RedBar, Form1->GreenBar, Form1->BlueBar};
    for (const CaptionText& c : CaptionTexts)
        captioned_ << Form1->FindChildControl(QLatin1String(c.control));
    QVERIFY(!captioned_.contains(nullptr));
    presets_ = ColorState.PresetColors;
    lastSlots_ = ColorState.SlotColors;
    lastSlot_ = ColorState.EditSlot;
    QCOMPARE(checkInvariants(), QString());
}

void tst_RandomUse::cleanupTestCase()
{
    warnings = nullptr;
    qInstallMessageHandler(previousHandler);
    program_.Finish();
}

void tst_RandomUse::log(const QString& what)
{
    const QString line = u"%1: %2"_qs.arg(step_).arg(what);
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
    log(u"activate %1"_qs.arg(controlName(window)));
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
    log(u"key %1%2 to %3"_qs.arg(modsText(mods), keyText(key), controlName(target)));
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
        static const QList<Qt::KeyboardModifiers> letterMods = {{}, Qt::AltModifier, Qt::ShiftModifier, Qt::AltModifier | Qt::ShiftModifier};
        mods = rng_.pick(letterMods);
    } else {
        struct Choice { Qt::Key key; Qt::KeyboardModifiers mods; };
        static const QList<Choice> others = {
            {Qt::Key_Left, {}},     {Qt::Key_Right, {}},  {Qt::Key_Up, {}},         {Qt::Key_Down, {}},
            {Qt::Key_Tab, {}},      {Qt::Key_Tab, Qt::ShiftModifier},               {Qt::Key_Backtab, Qt::ShiftModifier},
            {Qt::Key_Tab, Qt::ControlModifier},           {Qt::Key_Return, {}},     {Qt::Key_Enter, Qt::KeypadModifier},
            {Qt::Key_Space, {}},    {Qt::Key_Escape, {}}, {Qt::Key_Home, {}},       {Qt::Key_End, {}},
            {Qt::Key_PageUp, {}},   {Qt::Key_PageDown, {}},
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
        where = c->Name() + u" "_qs;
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
    log(u"%1%2 %3click at %4%5"_qs.arg(modsText(mods), buttonName(button), doubleClick ? u"double "_qs : QString(), where,
                                       pointText(at)));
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
    QString text = u"%1 drag %2"_qs.arg(buttonName(button), pointText(from));
    for (QPoint p : path)
        text += u" -> "_qs + pointText(p);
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
        log(u"%1 arrow %2 at %3"_qs.arg(bar->Name(), kind == 0 ? u"left"_qs : u"right"_qs, pointText(at)));
        clickForm(Qt::LeftButton, {}, at);
        return true;
    }
    case 2: {
        const QStyle::SubControl part = rng_.percent(50) ? QStyle::SC_ScrollBarSubPage : QStyle::SC_ScrollBarAddPage;
        const QRect r = ScrollBarPart(bar, part);
        if (r.isEmpty())
            return false;
        const QPoint at = formPoint(bar, randomPointIn(rng_, r));
        log(u"%1 trough %2 at %3"_qs.arg(bar->Name(), part == QStyle::SC_ScrollBarSubPage ? u"left"_qs : u"right"_qs, pointText(at)));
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
        QString text = u"%1 thumb drag %2"_qs.arg(bar->Name(), pointText(from));
        for (QPoint p : path)
            text += u" -> "_qs + pointText(p);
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
        log(u"%1 %2 click at %3"_qs.arg(bar->Name(), buttonName(button), pointText(at)));
        clickForm(button, {}, at);
        return true;
    }
    default: {
        const QPoint at = randomPointIn(rng_, whole);
        static const QList<int> deltas = {120, -120, 240, -240, 60, -60, 30};
        const int delta = rng_.pick(deltas);
        const bool horizontal = rng_.percent(20);
        log(u"%1 wheel %2%3 at %4"_qs.arg(bar->Name(), horizontal ? u"x"_qs : u"y"_qs).arg(delta).arg(pointText(at)));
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
    auto* shape = static_cast<TShape*>(Form1->FindChildControl(u"Shape%1"_qs.arg(n)));
    const QPoint at = formPoint(shape, randomPointIn(rng_, QRect(1, 1, shape->Width() - 2, shape->Height() - 2)));
    static const QList<Qt::MouseButton> buttons = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    const Qt::MouseButton button = rng_.pick(buttons);
    const bool doubleClick = rng_.percent(20);
    activate(Form1);
    log(u"%1 %2click on Shape%3 at %4"_qs.arg(buttonName(button), doubleClick ? u"double "_qs : QString()).arg(n).arg(pointText(at)));
    clickForm(button, {}, at, doubleClick);
    return true;
}

bool tst_RandomUse::slotAction()
{
    static const QList<QPair<QString, Qt::Key>> slots = {
        {u"RadioButton1"_qs, Qt::Key_T}, {u"RadioButton2"_qs, Qt::Key_S}, {u"RadioButton3"_qs, Qt::Key_V},
        {u"RadioButton4"_qs, Qt::Key_L}, {u"RadioButton5"_qs, Qt::Key_B}};
    const auto& [name, letter] = rng_.pick(slots);
    TControl* rb = Form1->FindChildControl(name);
    activate(Form1);
    if (rng_.percent(50)) {
        const QPoint at = formPoint(rb, randomPointIn(rng_, QRect(0, 0, rb->Width(), rb->Height())));
        log(u"left click on %1 at %2"_qs.arg(name, pointText(at)));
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
        log(u"left click on %1 at %2"_qs.arg(rb->Name(), pointText(at)));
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
    const QPoint at = formPoint(Form1->Button2, randomPointIn(rng_, QRect(2, 2, Form1->Button2->Width() - 4, Form1->Button2->Height() - 4)));
    activate(Form1);
    log(u"left click on Button2 at %1"_qs.arg(pointText(at)));
    clickForm(Qt::LeftButton, {}, at);
    // Shown and activated by the platform once its events are through.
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
        log(u"left click on OKButton at %1"_qs.arg(pointText(at)));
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
        log(u"close the About window"_qs);
        window->close();
        return true;
    default: {
        const QPoint at = randomPointIn(rng_, AboutBox->rect());
        if (at.isNull())
            return false;
        static const QList<Qt::MouseButton> buttons = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
        const Qt::MouseButton button = rng_.pick(buttons);
        activate(AboutBox);
        log(u"%1 click on the About window at %2"_qs.arg(buttonName(button), pointText(at)));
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
    expect(!exitPressed_, u"Exit was pressed"_qs);
    expect(program_.Messages.isEmpty() && warnings_.isEmpty(), u"messages: "_qs + (program_.Messages + warnings_).join(u" | "_qs));
    for (int slot = 0; slot < SlotCount; ++slot) {
        const TColor c = s.SlotColors[std::size_t(slot)];
        expect(c >= 0 && c <= 0xFFFFFF, u"slot %1 holds %2"_qs.arg(slot).arg(c, 0, 16));
    }
    for (std::int16_t v : {s.RedValue, s.GreenValue, s.BlueValue})
        expect(v >= 0 && v <= 255, u"a component is %1"_qs.arg(v));
    expect(s.SlotColors[s.EditSlot] == s.RedValue + 256 * s.GreenValue + 65536 * s.BlueValue,
           u"slot %1 holds %2, the components are %3 %4 %5"_qs.arg(int(s.EditSlot))
               .arg(s.SlotColors[s.EditSlot], 6, 16, QChar(u'0'))
               .arg(s.RedValue)
               .arg(s.GreenValue)
               .arg(s.BlueValue));
    expect(s.PresetColors == presets_, u"the preset colours changed"_qs);
    // One action edits at most one colour, the one of the slot being edited, and choosing a slot changes none.
    for (int slot = 0; slot < SlotCount; ++slot)
        if (slot != s.EditSlot || s.EditSlot != lastSlot_)
            expect(s.SlotColors[std::size_t(slot)] == lastSlots_[std::size_t(slot)],
                   u"slot %1 changed from %2 to %3 while slot %4 was edited"_qs.arg(slot)
                       .arg(lastSlots_[std::size_t(slot)], 6, 16, QChar(u'0'))
                       .arg(s.SlotColors[std::size_t(slot)], 6, 16, QChar(u'0'))
                       .arg(int(s.EditSlot)));
    lastSlots_ = s.SlotColors;
    lastSlot_ = s.EditSlot;

    // The tag worked out here from the five colours, whatever the composer makes of them.
    const QString tag = ExpectedBodyTag(s.SlotColors[slBackground], s.SlotColors[slText], s.SlotColors[slLink],
                                        s.SlotColors[slVisitedLink], s.SlotColors[slActiveLink]);
    expect(tag.size() == 76, u"the colours give a tag of %1 characters"_qs.arg(tag.size()));
    expect(QString::fromStdString(BodyTag) == tag, u"BodyTag is %1, the colours give %2"_qs.arg(QString::fromStdString(BodyTag), tag));
    expect(Form1->LabelStringa->Caption() == tag, u"LabelStringa's caption is "_qs + Form1->LabelStringa->Caption());
    expect(Form1->LabelStringa->text() == tag, u"LabelStringa shows "_qs + Form1->LabelStringa->text());

    const struct { TLabel* label; TScrollBar* bar; int value; } components[] = {
        {Form1->RLabel, Form1->RedBar, s.RedValue}, {Form1->GLabel, Form1->GreenBar, s.GreenValue}, {Form1->BLabel, Form1->BlueBar, s.BlueValue}};
    for (const auto& c : components) {
        const QString number = QString::number(c.value);
        expect(c.label->Caption() == number && c.label->text() == number,
               u"%1 shows %2 for %3"_qs.arg(c.label->Name(), c.label->text()).arg(c.value));
        expect(c.bar->Position() == c.value, u"%1 stands at %2 for %3"_qs.arg(c.bar->Name()).arg(c.bar->Position()).arg(c.value));
    }
    // The preview shows the five colours.
    expect(Form1->Label1->Font().Color == s.SlotColors[slText] && Form1->Label2->Font().Color == s.SlotColors[slLink] &&
               Form1->Label3->Font().Color == s.SlotColors[slVisitedLink] && Form1->Label4->Font().Color == s.SlotColors[slActiveLink] &&
               Form1->Panel1->Color() == s.SlotColors[slBackground],
           u"the preview does not show the slot colours"_qs);

    const TRadioButton* slotButtons[] = {Form1->RadioButton5, Form1->RadioButton1, Form1->RadioButton2, Form1->RadioButton3,
                                         Form1->RadioButton4}; // indexed by slot
    int checked = 0;
    for (const TRadioButton* rb : slotButtons)
        checked += rb->Checked();
    expect(checked == 1, u"%1 slot buttons are checked"_qs.arg(checked));
    expect(slotButtons[s.EditSlot]->Checked(), u"slot %1 is edited but its button is not checked"_qs.arg(int(s.EditSlot)));
    const bool italian = Form1->RadioButton6->Checked();
    expect(italian != Form1->RadioButton7->Checked(), u"both or neither language buttons are checked"_qs);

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
        expect(shown == (englishSeen_ ? italianSet : startSet), u"Italian is checked, the captions are "_qs + shown.join(u'|'));
    } else {
        expect(shown == englishSet, u"English is checked, the captions are "_qs + shown.join(u'|'));
    }

    int abouts = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        abouts += dynamic_cast<TAboutBox*>(w) != nullptr;
    expect(abouts <= 1, u"%1 About windows"_qs.arg(abouts));
    expect(Form1->isVisible(), u"the main window is gone"_qs);
    return problems.join(u"; "_qs);
}

QString tst_RandomUse::report(int step, const QString& problem) const
{
    QString text = u"seed %1, step %2: %3\nlast actions:\n"_qs.arg(seed_).arg(step).arg(problem);
    for (const QString& line : tail_)
        text += u"  "_qs + line + u'\n';
    text += u"replay: TINTARO_SEED=%1 TINTARO_STEPS=%2 TINTARO_TRACE=1 build/tests/random/tst_randomuse"_qs.arg(seed_).arg(step + 1);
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
    for (step_ = 0; step_ < steps; ++step_) {
        bool done = false;
        while (!done) {
            const int kind = rng_.below(100);
            if (kind < 36)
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
        // Whatever the action posted (repaints, activation) is delivered before the check.
        QCoreApplication::processEvents();
        if (const QString problem = checkInvariants(); !problem.isEmpty() && failure_.isEmpty())
            failure_ = report(step_, problem);
        if (!failure_.isEmpty())
            QFAIL(qPrintable(failure_));
    }
    std::printf("%d actions done, %d left out before they were made\n", steps, skipped);
    // The run got about: it reached the other language.
    QVERIFY(englishSeen_);
}

QTEST_MAIN(tst_RandomUse)
#include "tst_randomuse.moc"
