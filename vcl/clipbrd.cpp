#include "clipbrd.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

TClipboard::TClipboard() = default;
TClipboard::~TClipboard() = default;

bool TClipboard::Open()
{
    if (!QGuiApplication::instance() || !QGuiApplication::clipboard())
        return false;
    ++openCount_;
    return true;
}

void TClipboard::Close()
{
    if (openCount_ == 0 || --openCount_ > 0)
        return;
    // Ownership passes to Qt, which serves the data until another program takes the clipboard.
    if (pending_)
        QGuiApplication::clipboard()->setMimeData(pending_.release());
}

void TClipboard::Clear()
{
    const bool opened = Open();
    pending_ = std::make_unique<QMimeData>();
    if (opened)
        Close();
}

void TClipboard::SetTextBuf(const QString& text)
{
    if (!Open())
        return;
    if (!pending_)
        pending_ = std::make_unique<QMimeData>();
    // Only text/plain: Qt offers it on X11 under the usual plain-text names and nothing else.
    pending_->setText(text);
    Close();
}

QString TClipboard::AsText() const
{
    if (!QGuiApplication::instance() || !QGuiApplication::clipboard())
        return {};
    return QGuiApplication::clipboard()->text();
}

void TClipboard::SetAsText(const QString& text)
{
    if (!Open())
        return;
    Clear();
    SetTextBuf(text);
    Close();
}
