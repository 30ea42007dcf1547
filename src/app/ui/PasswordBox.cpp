#include "PasswordBox.h"

#include <QLineEdit>

QLineEdit *passwordBox(QWidget *parent, const QString &objectName)
{
    const QString hint = QStringLiteral("영문,숫자 10자 이내");
    auto *box = new QLineEdit(parent);
    box->setObjectName(objectName);
    box->setEchoMode(QLineEdit::Password);
    box->setMaxLength(10);
    box->setToolTip(hint);
    box->setPlaceholderText(hint);
    return box;
}
