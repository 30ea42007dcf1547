#pragma once

#include <QDialog>
#include <functional>

class QPushButton;
class QTableView;
class TableGridModel;
class TFrmZipcodeInput;

// "우편번호 ": the lot-number postal-code table in neighbourhood order, with add, edit, delete
// and the neighbourhood search.
class TFrmZipcode : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmZipcode(QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    qint64 currentNum() const;

    void btnInputClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnFindClick();

    // How the list opens the entry dialog; tests replace it to fill and confirm it.
    using EntryRunner = std::function<bool(TFrmZipcodeInput &)>;
    void setEntryRunner(EntryRunner runner) { m_runEntry = std::move(runner); }

private:
    void reload(qint64 selectNum);
    void runEntry(qint64 num);

    TableGridModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    EntryRunner m_runEntry;
};
