#include "menus.h"

#include "controls.h"

#include <QAction>
#include <QMenu>

TMenuItem::TMenuItem(TPopupMenu* menu, QWidget* owner) : menuAction_(new QAction(menu->Menu())), keyAction_(new QAction(owner))
{
    menu->Menu()->addAction(menuAction_);
    // The entry shows the keys but never answers them itself: its menu is never the focus widget. The owner's
    // action answers them while the owner's window is active, enabled whatever the entry shows.
    menuAction_->setShortcutContext(Qt::WidgetShortcut);
    keyAction_->setShortcutContext(Qt::WindowShortcut);
    owner->addAction(keyAction_);
    QObject::connect(menuAction_, &QAction::triggered, menu->Menu(), [this] { Click(); });
    QObject::connect(keyAction_, &QAction::triggered, owner, [this] { Click(); });
}

void TMenuItem::SetCaption(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    menuAction_->setText(caption);
}

void TMenuItem::SetShortCuts(const QList<QKeySequence>& keys)
{
    shortCuts_ = keys;
    menuAction_->setShortcuts(keys);
    keyAction_->setShortcuts(keys);
}

bool TMenuItem::Enabled() const
{
    return menuAction_->isEnabled();
}

void TMenuItem::SetEnabled(bool enabled)
{
    menuAction_->setEnabled(enabled);
}

void TMenuItem::Click()
{
    if (OnClick)
        CallHandler([&] { OnClick(this); });
}

TPopupMenu::TPopupMenu(QWidget* owner) : owner_(owner), menu_(new QMenu(owner))
{
    QObject::connect(menu_, &QMenu::aboutToShow, menu_, [this] {
        if (OnPopup)
            CallHandler([&] { OnPopup(this); });
    });
}

TPopupMenu::~TPopupMenu()
{
    // The owner's key actions go with the items, and the menu with its entries; unless the owner took them already.
    for (auto& item : items_)
        delete item->keyAction_;
    items_.clear();
    delete menu_;
}

TMenuItem* TPopupMenu::Add()
{
    items_.push_back(std::unique_ptr<TMenuItem>(new TMenuItem(this, owner_)));
    return items_.back().get();
}

void TPopupMenu::Popup(QPoint screen)
{
    menu_->popup(screen);
}

void TPopupMenu::PopupUnder(const TControl* control)
{
    Popup(control->Widget()->mapToGlobal(QPoint(0, control->Height())));
}

bool TPopupMenu::Shown() const
{
    return menu_->isVisible();
}
