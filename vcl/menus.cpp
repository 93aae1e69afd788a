// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus.h"

#include "controls.h"
#include "graphics.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QTimer>

namespace {

// The entries in colours that read as well as they do in the design palette (ReadableTextColor): on the
// menu's face, and the chosen one on the highlight. Decided as the menu opens, in the palette of then.
void applyReadableColors(QMenu* menu)
{
    const QPalette natural = QApplication::palette(menu);
    QPalette p;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        for (const auto& [text, ground] :
             {std::pair(QPalette::ButtonText, QPalette::Button), std::pair(QPalette::HighlightedText, QPalette::Highlight)})
            if (const auto readable =
                    ReadableTextColor(natural.color(g, text), natural.color(g, ground), DesignColor(g, text), DesignColor(g, ground)))
                p.setColor(g, text, *readable);
    menu->setPalette(p);
}

} // namespace

TMenuItem::TMenuItem(QWidget* owner) : owner_(owner), menuAction_(new QAction(owner)), keyAction_(new QAction(owner))
{
    // The entry shows the keys but never answers them itself: its menu is never the focus widget. The owner's
    // action answers them while the owner's window is active, enabled whatever the entry shows.
    menuAction_->setShortcutContext(Qt::WidgetShortcut);
    keyAction_->setShortcutContext(Qt::WindowShortcut);
    owner->addAction(keyAction_);
    QObject::connect(menuAction_, &QAction::triggered, owner, [this] { Click(); });
    QObject::connect(keyAction_, &QAction::triggered, owner, [this] { Click(); });
}

TMenuItem::~TMenuItem()
{
    // Its items first, then its actions and its submenu; unless the owner took them already.
    items_.clear();
    delete keyAction_;
    delete menuAction_;
    delete subMenu_;
}

TMenuItem* TMenuItem::Add()
{
    items_.push_back(std::unique_ptr<TMenuItem>(new TMenuItem(owner_)));
    TMenuItem* item = items_.back().get();
    if (subMenu_)
        item->addTo(subMenu_);
    else if (menu_)
        addTo(menu_);
    return item;
}

void TMenuItem::addTo(QMenu* menu)
{
    if (!items_.empty() && !subMenu_) {
        subMenu_ = new QMenu(menu);
        for (const auto& item : items_)
            item->addTo(subMenu_);
        // A submenu is a window of its own and inherits no palette from its menu: it decides as it opens.
        QObject::connect(subMenu_.data(), &QMenu::aboutToShow, subMenu_.data(), [m = subMenu_.data()] {
            applyReadableColors(m);
            // Opened by the keys, Qt highlights the first entry, grey or not, once the menu is up: the first
            // that can act is taken instead, unless the pointer is on the one highlighted.
            QTimer::singleShot(0, m, [m] {
                QAction* active = m->activeAction();
                if (!active || active->isEnabled() || m->actionGeometry(active).contains(m->mapFromGlobal(QCursor::pos())))
                    return;
                for (QAction* a : m->actions())
                    if (a->isEnabled() && a->isVisible() && !a->isSeparator()) {
                        m->setActiveAction(a);
                        return;
                    }
            });
        });
        menuAction_->setMenu(subMenu_.data());
    }
    if (menu_ == menu)
        return;
    menu_ = menu;
    menu->addAction(menuAction_);
}

void TMenuItem::SetCaption(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    menuAction_->setSeparator(caption == u"-");
    menuAction_->setText(caption);
}

void TMenuItem::SetShortCuts(const QList<QKeySequence>& keys)
{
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

bool TMenuItem::Visible() const
{
    return menuAction_->isVisible();
}

void TMenuItem::SetVisible(bool visible)
{
    menuAction_->setVisible(visible);
}

void TMenuItem::Click()
{
    if (OnClick)
        CallHandler([&] { OnClick(this); });
}

namespace {

// Every pop-up menu alive, in the order they were made.
std::vector<TPopupMenu*> popupMenus;

} // namespace

TPopupMenu::TPopupMenu(QWidget* owner) : owner_(owner)
{
    popupMenus.push_back(this);
}

bool TPopupMenu::PrepareOneMenu()
{
    for (TPopupMenu* m : popupMenus)
        if (!m->menu_ && m->owner_) {
            QMenu* menu = m->Menu();
            menu->ensurePolished();
            (void)menu->sizeHint();
            return true;
        }
    return false;
}

TPopupMenu::~TPopupMenu()
{
    std::erase(popupMenus, this);
    // The items' actions go with them, and the menu with its entries; unless the owner took them already.
    items_.clear();
    delete menu_;
}

TMenuItem* TPopupMenu::Add()
{
    items_.push_back(std::unique_ptr<TMenuItem>(new TMenuItem(owner_)));
    if (menu_)
        items_.back()->addTo(menu_);
    return items_.back().get();
}

QMenu* TPopupMenu::Menu()
{
    // Made when first needed: the keys work without it, and a window need not build a menu nobody opens.
    if (!menu_) {
        menu_ = new QMenu(owner_);
        for (const auto& item : items_)
            item->addTo(menu_);
        QObject::connect(menu_, &QMenu::aboutToShow, menu_, [this] {
            if (OnPopup)
                CallHandler([&] { OnPopup(this); });
        });
    }
    return menu_;
}

void TPopupMenu::Popup(QPoint screen)
{
    // Its entries are drawn in the desktop's face, which is found only when first needed.
    DesktopFaceNeeded();
    applyReadableColors(Menu());
    Menu()->popup(screen);
}

void TPopupMenu::PopupUnder(const TControl* control)
{
    popupComponent_ = const_cast<TControl*>(control);
    Popup(control->Widget()->mapToGlobal(QPoint(0, control->Height())));
}

bool TPopupMenu::Shown() const
{
    return menu_ && menu_->isVisible();
}
