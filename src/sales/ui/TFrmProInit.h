#pragma once

#include "sales/BasicItems.h"

#include <QDialog>

class QTableView;
class TableGridModel;

// "프로그램 기초 항목": the four basic lists side by side, each with add, edit and delete
// through one-line prompts.
class TFrmProInit : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmProInit(QWidget *parent = nullptr);

    QTableView *grid(BasicItems::List list) const { return m_grids[int(list)]; }
    TableGridModel *model(BasicItems::List list) const { return m_models[int(list)]; }

    void addClick(BasicItems::List list);
    void editClick(BasicItems::List list);
    void deleteClick(BasicItems::List list);

private:
    qint64 currentNo(BasicItems::List list) const;
    void refresh(BasicItems::List list, qint64 selectNo, int fallbackRow);

    QTableView *m_grids[4] = {};
    TableGridModel *m_models[4] = {};
};
