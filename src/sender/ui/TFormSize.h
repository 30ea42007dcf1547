#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QWidget;

// Remembers where a window was: restores its place and size when it is shown the first time
// and writes them back when it is hidden (closed or destroyed). At most one per window, so
// create it through attach().
class TFormSize : public QObject
{
    Q_OBJECT
public:
    static inline const QString NotAFormText = QStringLiteral("Control parent must be a form!");
    static inline const QString SecondText =
        QStringLiteral("The form already contains a TFormSize component");

    // nullptr, with a warning of the reason, when form is not a top-level window or already
    // has one. The component is a child of the form.
    static TFormSize *attach(QWidget *form);
    static TFormSize *of(const QWidget *form);

    // A relative name is relative to the current directory; "\" counts as a separator.
    QString saveName() const { return m_saveName; }
    void setSaveName(const QString &name);
    QString saveKey() const { return m_saveKey; }
    void setSaveKey(const QString &key) { m_saveKey = key; }
    bool saveUser() const { return m_saveUser; }
    void setSaveUser(bool on) { m_saveUser = on; }
    bool saveMachine() const { return m_saveMachine; }
    void setSaveMachine(bool on) { m_saveMachine = on; }
    bool savePosition() const { return m_savePosition; }
    void setSavePosition(bool on) { m_savePosition = on; }
    bool saveSize() const { return m_saveSize; }
    void setSaveSize(bool on) { m_saveSize = on; }
    int magnetDistance() const { return m_magnetDistance; }
    void setMagnetDistance(int pixels) { m_magnetDistance = pixels; }
    // Off unless a screen asks: the window's edges snap to the screen's while it moves.
    bool magnet() const { return m_magnet; }
    void setMagnet(bool on) { m_magnet = on; }

    // SaveKey with "-user" and "-machine" when those are on.
    QString section() const;

    void restore();
    void save();
    // The same with position and size both on, whatever the flags say.
    void LoadFormSettings();
    void SaveFormSettings();

    // The rectangle moved back onto the available area: right/bottom overhang moves it
    // left/up, then left/top overhang moves it right/down.
    static QRect keptOnDesktop(const QRect &rect, const QRect &desktop);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TFormSize(QWidget *form);
    void restoreWith(bool position, bool size);
    void saveWith(bool position, bool size);
    void snap();

    QPointer<QWidget> m_form;
    QString m_saveName = QStringLiteral("./FORM.INI");
    QString m_saveKey;
    bool m_saveUser = false;
    bool m_saveMachine = false;
    bool m_savePosition = true;
    bool m_saveSize = true;
    int m_magnetDistance = 32;
    bool m_magnet = false;
    bool m_restored = false;
    bool m_snapping = false;
};
