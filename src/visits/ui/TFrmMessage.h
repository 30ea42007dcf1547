#pragma once

#include <QDialog>

class QLabel;

// The birthday greeting shown before a check-in: a picture and two lines; a click on the
// picture, ESC or "닫기" closes it.
class TFrmMessage : public QDialog
{
    Q_OBJECT
public:
    TFrmMessage(const QString &firstLine, const QString &secondLine, QWidget *parent = nullptr);

    QLabel *picture() const { return m_picture; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_picture;
};

namespace BirthdayGreeting {
// Opens the greeting modally when the member's birthday is near enough; false when not shown.
bool run(QWidget *owner, const QString &gono);
} // namespace BirthdayGreeting
