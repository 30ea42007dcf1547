#pragma once

class QLineEdit;
class QString;
class QWidget;

// A masked box for a login password, limited as the login screen's box so that what is chosen
// here can be typed there again.
QLineEdit *passwordBox(QWidget *parent, const QString &objectName);
