#pragma once

#include "visits/CheckIn.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The check-in window shared by period and coupon members: it decides and records when it is
// first shown, shows the outcome in three big lines, says it, and closes by itself after the
// configured seconds, on ENTER or on a double click.
class VisitWindow : public QDialog
{
    Q_OBJECT
public:
    VisitWindow(CheckIn::Kind kind, const QString &gono, QWidget *parent = nullptr);
    ~VisitWindow() override;

    // True while a check-in window is on screen: card reads start nothing then.
    static bool anyOpen();

    const CheckIn::Result &checkInResult() const { return m_result; }
    bool recorded() const { return m_result.recorded; }
    QString soundFile() const { return m_soundFile; } // the prompt chosen, empty when silent
    bool soundStarted() const { return m_soundStarted; }

    QLabel *nameLine() const { return m_line1; }
    QLabel *statusLine() const { return m_line2; }
    QLabel *thirdLine() const { return m_line3; }
    QLabel *clothLabel() const { return m_line4; }
    QCheckBox *soundBox() const { return m_checkSound; }
    QSpinBox *closeSeconds() const { return m_closeSec; }

    // The window's picture, and the shape it gives: every pixel but the top-left colour.
    static QImage defaultPicture(const QColor &face);
    static QRegion shapeOf(const QImage &picture);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void decide();
    void tick();
    static void setLine(QLabel *label, const QString &text, bool red);

    CheckIn::Kind m_kind;
    QString m_gono;
    CheckIn::Result m_result;
    bool m_decided = false;
    bool m_counted = false;
    QString m_soundFile;
    bool m_soundStarted = false;
    QImage m_picture;
    QElapsedTimer m_shown;
    QTimer m_timer;
    QLabel *m_line1, *m_line2, *m_line3, *m_line4;
    QCheckBox *m_checkSound;
    QSpinBox *m_closeSec;
    QLineEdit *m_focusSink;
};
