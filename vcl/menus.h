// SPDX-License-Identifier: GPL-3.0-or-later
// Pop-up menus: a list of commands, each with a caption, shortcut keys shown beside it, and a handler.
#pragma once

#include "classes.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QWidget;
class TControl;
class TPopupMenu;

class TMenuItem : public TObject {
public:
    ~TMenuItem() override;
    TMenuItem(const TMenuItem&) = delete;
    TMenuItem& operator=(const TMenuItem&) = delete;

    TNotifyEvent OnClick;

    QString Caption() const { return caption_; }
    // The caption "-" makes the item a line between groups of items.
    void SetCaption(const QString& caption);
    // The first key is the one the menu shows. The keys work wherever the menu's owner window is active,
    // whether the item is enabled or not: OnClick decides what they do now.
    void SetShortCuts(const QList<QKeySequence>& keys);
    // A disabled item shows grey in the menu and cannot be chosen there.
    bool Enabled() const;
    void SetEnabled(bool enabled);
    // Runs OnClick, as choosing the item or pressing its key does.
    void Click();
    // A hidden item takes no room in the menu; its keys still work.
    bool Visible() const;
    void SetVisible(bool visible);

    // Items of its own make it a submenu: choosing it opens them, and it does nothing itself.
    TMenuItem* Add();

    // The menu's entry, as screen readers and tests find it.
    QAction* MenuAction() const { return menuAction_; }
    // The submenu its items stand in, made with the menu it is in; none before that or without items.
    QMenu* SubMenu() const { return subMenu_; }

private:
    friend class TPopupMenu;
    explicit TMenuItem(QWidget* owner);
    void addTo(QMenu* menu);
    QWidget* owner_;
    QString caption_;
    QPointer<QAction> menuAction_;
    QPointer<QAction> keyAction_;
    std::vector<std::unique_ptr<TMenuItem>> items_;
    QPointer<QMenu> menu_;
    QPointer<QMenu> subMenu_;
};

class TPopupMenu : public TObject {
public:
    // The items' keys work while owner's window is active; the menu opens over it. The owner may go first.
    explicit TPopupMenu(QWidget* owner);
    ~TPopupMenu() override;
    TPopupMenu(const TPopupMenu&) = delete;
    TPopupMenu& operator=(const TPopupMenu&) = delete;

    // Runs just before the menu opens: the place to enable or disable its items.
    TNotifyEvent OnPopup;

    TMenuItem* Add();

    // For the idle time after the first frame: makes the menu of one pop-up menu that has none yet and lays
    // its entries out, so that the first opening finds them made; returns whether there was one.
    static bool PrepareOneMenu();

    // Opens the menu at a point on the screen and returns at once; the choice runs its item's OnClick.
    void Popup(QPoint screen);
    // Opens it under a control's bottom-left corner, as for the keyboard.
    void PopupUnder(const TControl* control);
    // The control that opened the menu last: the one under the right button, or the one the keyboard's menu
    // opened under. OnPopup reads it to fit the menu to the place.
    TControl* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TControl* control) { popupComponent_ = control; }
    bool Shown() const;
    // The menu itself, made at its first use.
    QMenu* Menu();

private:
    QWidget* owner_;
    QPointer<QMenu> menu_;
    std::vector<std::unique_ptr<TMenuItem>> items_;
    TControl* popupComponent_ = nullptr;
};
