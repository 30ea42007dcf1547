#pragma once

#include "app/Logins.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QTableView;
class TableGridModel;

// The logins ("관리자"): add, edit and delete by the current login's level.
class TFrmUserList : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmUserList(QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    QPushButton *btnInput() const { return m_input; }
    QPushButton *btnEdit() const { return m_edit; }
    QPushButton *btnDelete() const { return m_delete; }
    QPushButton *btnQuit() const { return m_quit; }

    void btnInputClick();
    void btnEditClick();
    void btnDeleteClick();

    // How the list opens a login entry; tests replace it to fill and confirm the entry.
    using EntryRunner = std::function<bool(class TFrmUserInput &)>;
    void setEntryRunner(EntryRunner runner) { m_runEntry = std::move(runner); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool handleKey(int key);
    qint64 currentNum() const;
    Logins::Row shownRow() const; // the current login as the list read it
    void reload(qint64 selectNum);

    TableGridModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_input = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_quit = nullptr;
    EntryRunner m_runEntry;
};
