#pragma once
// Menus and speed buttons of the program's windows, made the same way in every window: named
// objects (the window's code and tests find them by name) whose handler is a method of the
// window taking the object that was chosen.

#include "display/ui/FormControls.h"
#include "display/ui/WindowProfile.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

// A named menu on the menu bar, or within `parent` when given.
QMenu* AddNamedMenu(QMenuBar* bar, const char* name, const char* caption, QMenu* parent = nullptr);

// A named item of `menu` that calls (form->*handler)(item) when chosen, in the form's own
// profile (WindowProfile.h); without a handler the item does nothing.
template <typename Form>
QAction* AddFormMenuItem(Form* form, QMenu* menu, const char* name, const char* caption,
                         void (Form::*handler)(QObject*), bool checkable = false)
{
    auto* action = new QAction(QString::fromLatin1(caption), form);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(checkable);
    menu->addAction(action);
    if (handler)
        QObject::connect(action, &QAction::triggered, form,
                         OnOwnProfileAction(form, [form, action, handler] { (form->*handler)(action); }));
    return action;
}

// A named speed button of `group` on `parent` that calls (form->*handler)(button) when clicked,
// in the form's own profile.
template <typename Form>
TSpeedButton* AddFormSpeedButton(Form* form, QWidget* parent, const char* name, const char* caption, const char* hint,
                                 int group, void (Form::*handler)(QObject*))
{
    auto* button = new TSpeedButton(QString::fromLatin1(name), QString::fromLatin1(hint), group, parent);
    button->setText(QString::fromLatin1(caption));
    if (handler) button->OnClick = OnOwnProfileAction(form, [form, handler](TSpeedButton* sender) { (form->*handler)(sender); });
    return button;
}
