#pragma once

#include <QLineEdit>
#include <QString>
#include <QWidget>

// A screen's control by its object name; a missing one ends the test at once, naming it.
template <typename T>
T *child(QWidget *form, const char *name)
{
    auto *w = form->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

inline void setText(QWidget *form, const char *name, const QString &text)
{
    child<QLineEdit>(form, name)->setText(text);
}
