#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A date typed as "YYYY-MM-DD" or picked from a calendar; the text is checked by whoever
// uses it, so a wrong date can still be shown and refused with the screen's message.
class DateBox : public QWidget
{
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);
    QLineEdit *edit() const { return m_edit; }

signals:
    void picked(); // a date was chosen in the calendar

private:
    void openCalendar();
    QLineEdit *m_edit;
    QToolButton *m_button;
};
