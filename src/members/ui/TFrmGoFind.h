#pragma once

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QSqlQueryModel;
class QTableView;

// "고객찾기": finds a member by telephone, mobile, name, Latin name or member number. Closes
// accepted with the chosen member's number (selectedGono()).
class TFrmGoFind : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmGoFind(QWidget *parent = nullptr);

    int criterion() const;
    void setCriterion(int index);
    QString selectedGono() const { return m_selected; }

    QLineEdit *edtFindName = nullptr;
    QTableView *DBGrid = nullptr;

public slots:
    void btnFindClick();
    void btnSelectClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QButtonGroup *m_criteria = nullptr;
    QSqlQueryModel *m_results = nullptr;
    QString m_selected;
};
