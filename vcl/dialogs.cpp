// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"

#include "accessiblefactory.h"
#include "clipbrd.h"
#include "graphics.h"

#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;

// The line field: Qt's own paste, its menu's included, reads the clipboard waiting for the program that
// holds it, so every paste goes to the dialog's OnPaste instead, and the menu is the dialog's own.
class TColorEntryDialog::EntryField : public QLineEdit {
public:
    explicit EntryField(TColorEntryDialog* dialog) : QLineEdit(dialog), dialog_(dialog) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->matches(QKeySequence::Paste)) {
            paste();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
    // The middle button would paste the primary selection, read as Qt's paste reads.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::MiddleButton)
            QLineEdit::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::MiddleButton)
            QLineEdit::mouseReleaseEvent(e);
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        const TCaptions& c = dialog_->captions_;
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        auto add = [&](const QString& text, QKeySequence::StandardKey key, bool enabled, auto act) {
            QAction* a = menu->addAction(text);
            a->setShortcut(key);
            // The field answers the keys itself; the menu only shows them.
            a->setShortcutContext(Qt::WidgetShortcut);
            a->setEnabled(enabled);
            connect(a, &QAction::triggered, this, act);
        };
        const bool selection = hasSelectedText();
        add(c.Undo, QKeySequence::Undo, isUndoAvailable(), [this] { undo(); });
        add(c.Redo, QKeySequence::Redo, isRedoAvailable(), [this] { redo(); });
        menu->addSeparator();
        add(c.Cut, QKeySequence::Cut, selection, [this] { cut(); });
        add(c.Copy, QKeySequence::Copy, selection, [this] { copy(); });
        // Known without asking the program that holds the clipboard, which may never answer.
        add(c.Paste, QKeySequence::Paste, dialog_->OnPaste && Clipboard()->MayHoldText(), [this] { paste(); });
        add(c.Delete, QKeySequence::Delete, selection, [this] { del(); });
        menu->addSeparator();
        add(c.SelectAll, QKeySequence::SelectAll, !text().isEmpty(), [this] { selectAll(); });
        // Returns at once; the choice comes as an event of its own.
        menu->popup(e->globalPos());
        e->accept();
    }

private:
    void paste()
    {
        dialog_->pasteAskedAt_ = dialog_->textChanges_;
        if (dialog_->OnPaste)
            CallHandler([this] { dialog_->OnPaste(dialog_); });
    }
    TColorEntryDialog* dialog_;
};

// The sample: a framed square in the colour the text names, the dialog's own face while it names none.
class TColorEntryDialog::ColorSample : public QWidget {
public:
    explicit ColorSample(QWidget* parent) : QWidget(parent) {}
    std::optional<TColor> color;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.fillRect(r, color ? ColorToQColor(*color) : palette().color(QPalette::Window));
        if (!color) {
            // A diagonal stroke, as an empty swatch is drawn: nothing to show, not white.
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(r.bottomLeft(), r.topRight());
        }
        p.setPen(palette().color(QPalette::WindowText));
        p.drawRect(r);
    }
};

namespace {

// A screen reader meets the sample as a picture, named by its caption and described by what it shows.
class SampleAccessible : public QAccessibleWidget {
public:
    explicit SampleAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Graphic) {}
};

// The height of lines of a label's text, as the label measures its text.
int linesHeight(const QLabel* label, int lines)
{
    const QString text = QStringList(lines, u"x"_s).join(u'\n');
    return label->fontMetrics().boundingRect(QRect(0, 0, 1000, 1000), Qt::TextWordWrap, text).height();
}

} // namespace

TColorEntryDialog::TColorEntryDialog(QWidget* owner)
    : QDialog(owner), prompt_(new QLabel(this)), field_(new EntryField(this)), sample_(new ColorSample(this)), message_(new QLabel(this)),
      ok_(new QPushButton(this)), cancel_(new QPushButton(this))
{
    InstallAccessibleFactory<ColorSample, SampleAccessible>();
    setObjectName(u"TColorEntryDialog"_s);
    // A dialog to the window manager, as the forms' dialogs are: a title and a close button, nothing to
    // minimise or maximise (a QDialog's own flags leave the window manager its whole set of decorations).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(MapFont(TFont{}));
    field_->setObjectName(u"Field"_s);
    // A drop would read the dragged text as Qt reads it, waiting for the program it comes from.
    field_->setAcceptDrops(false);
    sample_->setObjectName(u"Sample"_s);
    message_->setObjectName(u"Message"_s);
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    // Three lines are kept for the longest reason, so that the dialog does not jump as the text changes.
    message_->setFixedHeight(linesHeight(message_, 3));
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    prompt_->setTextFormat(Qt::PlainText);
    prompt_->setBuddy(field_);
    const int h = field_->sizeHint().height();
    sample_->setFixedSize(2 * h, h);
    // Enter is OK's, but on Cancel.
    ok_->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(prompt_, 0, 0, 1, 2);
    grid->addWidget(field_, 1, 0);
    grid->addWidget(sample_, 1, 1);
    grid->addWidget(message_, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    field_->setMinimumWidth(field_->fontMetrics().horizontalAdvance(u'M') * 28);
    setTabOrder(field_, ok_);
    setTabOrder(ok_, cancel_);

    connect(field_, &QLineEdit::textChanged, this, [this] { textChanged(); });
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (color_)
            accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, [this](int result) {
        if (OnClose)
            CallHandler([&] { OnClose(this, result == QDialog::Accepted ? mrOk : mrCancel); });
        // Then the owner's window takes the keys again, whichever window the window manager would activate; as
        // an event of its own, as a window manager's activation comes: the focus it gives back may choose
        // something there, and that is not part of the answer.
        if (parentWidget())
            QMetaObject::invokeMethod(parentWidget()->window(), &QWidget::activateWindow, Qt::QueuedConnection);
    });
}

void TColorEntryDialog::SetCaptions(const TCaptions& captions)
{
    captions_ = captions;
    setWindowTitle(captions.Title);
    setAccessibleDescription(captions.Description);
    prompt_->setText(captions.Prompt);
    field_->setAccessibleName(captions.FieldName);
    sample_->setAccessibleName(captions.SampleName);
    ok_->setText(captions.Ok);
    cancel_->setText(captions.Cancel);
}

void TColorEntryDialog::Open(const QString& text)
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    {
        const QSignalBlocker quiet(field_);
        field_->setText(text);
    }
    // The field's undo starts from the text the dialog opened with.
    field_->setModified(false);
    field_->selectAll();
    field_->setFocus(Qt::OtherFocusReason);
    textChanged();
    // Sized for its captions before it is shown: a size fixed later would have to reach the window it has then.
    layout()->activate();
    // Window-modal, and back at once: the answer comes through finished.
    open();
}

QLineEdit* TColorEntryDialog::Field() const
{
    return field_;
}

QWidget* TColorEntryDialog::Sample() const
{
    return sample_;
}

QString TColorEntryDialog::Text() const
{
    return field_->text();
}

QString TColorEntryDialog::Message() const
{
    return message_->text();
}

void TColorEntryDialog::Insert(const QString& text)
{
    if (!isVisible())
        return;
    QString line = text;
    for (QChar& c : line)
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    const qsizetype room = field_->maxLength() - (field_->text().size() - field_->selectedText().size());
    // The field keeps what fits.
    field_->insert(line);
    if (line.size() > room) {
        pasteAskedAt_ = textChanges_;
        ShowNotice(captions_.PasteCut);
    }
}

void TColorEntryDialog::textChanged()
{
    ++textChanges_;
    if (OnChange)
        CallHandler([this] { OnChange(this); });
}

void TColorEntryDialog::showMessage(const QString& text)
{
    message_->setText(text);
    message_->setAccessibleName(text);
}

void TColorEntryDialog::ShowColor(TColor color, const QString& description)
{
    color_ = color;
    sample_->color = color;
    sample_->update();
    sample_->setAccessibleDescription(description);
    field_->setAccessibleDescription(description);
    showMessage(QString());
    ok_->setEnabled(true);
}

void TColorEntryDialog::ShowProblem(const QString& why)
{
    color_.reset();
    sample_->color.reset();
    sample_->update();
    sample_->setAccessibleDescription(captions_.NoSample);
    // The field is where the reader is; its description is the message.
    field_->setAccessibleDescription(why);
    showMessage(why);
    ok_->setEnabled(false);
}

void TColorEntryDialog::ShowNotice(const QString& notice)
{
    // A paste's answer may come after the dialog has gone, or after the text it was asked for has changed: the
    // line speaks of the text in the field.
    if (!isVisible() || textChanges_ != pasteAskedAt_)
        return;
    field_->setAccessibleDescription(notice);
    showMessage(notice);
}
