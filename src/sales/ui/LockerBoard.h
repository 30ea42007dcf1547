#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

// The "라카 관리 " tab of the member screen: one page of 10 x 27 lockers, six pages, creation,
// initialisation, and the locker dialog on a double click for the current member.
//
// The member screen tells the board its current member through the property "gono" and
// refreshes its member list on membersChanged().
class LockerBoard : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString gono READ gono WRITE setGono)
public:
    explicit LockerBoard(QWidget *parent = nullptr);

    QString gono() const { return m_gono; }
    int pageShown() const { return m_page; }
    QTableWidget *grid() const { return m_grid; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *initButton() const { return m_init; }

public slots:
    void setGono(const QString &gono) { m_gono = gono; }
    void refresh();            // the state of the buttons; the page shown stays
    void showPage(int page);
    void btnCreateClick();     // "라카 생성"
    void btnInitClick();       // "초기화"
    void cellDoubleClicked(int row, int column);

signals:
    void membersChanged(); // members' locker numbers may have changed
    void closeRequested(); // "닫기": back to the member tab

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyPermissions(bool hasLockers);

    QString m_gono;
    int m_page = 0;
    bool m_hasLockers = false;
    QTableWidget *m_grid;
    QLabel *m_pageLabel;
    QPushButton *m_create, *m_init, *m_close, *m_first, *m_prev, *m_next;
};
