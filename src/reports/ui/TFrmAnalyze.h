#pragma once

#include <QDialog>
#include <QList>
#include <QSqlRecord>
#include <functional>

class Database;
class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QTableView;
class ReportModel;
struct ReportState;

// The report viewer "분석": one report's rows with its conditions and sort, printing, export
// and the hand-offs of its members.
class TFrmAnalyze : public QDialog
{
    Q_OBJECT
public:
    TFrmAnalyze(Database &db, ReportState &state, QWidget *parent = nullptr);

    // Runs the report as the state says and keeps the current row where it can; false (and a
    // message) when the query failed.
    bool runReport();

    QTableView *grid() const { return DBGrid; }
    ReportModel *model() const { return m_model; }
    QListWidget *conditionList() const { return lstConditions; }
    QListWidget *sortList() const { return lstSort; }
    QLabel *countLabel() const { return dspCount; }
    QLabel *periodLabel() const { return dspPeriod; }
    QMenu *popup() const { return m_popup; }
    QAction *action(const QString &name) const; // by object name, e.g. "menuSortDesc"

    // Ctrl+Enter in the member list opens the member form here.
    static void setMemberOpener(std::function<void(QWidget *, const QString &gono)> opener);
    // "우편라벨 인쇄" hands the mailing list to the label dialog ("DM 라벨 출력"); an empty function restores it.
    static void setLabelPrinter(std::function<void(QWidget *, const QList<QSqlRecord> &)> printer);

    // The section of Corvane.ini that keeps a caption's column layout.
    static QString layoutSection(const QString &caption) { return QStringLiteral("A") + caption; }

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void btnMessageClick();
    void btnSaveClick();
    void btnPrintClick();
    void menuConditionClick();
    void menuConditionClearClick();
    void sortBy(bool ascending);
    void menuHideClick();
    void menuShowClick();
    void menuLabelClick();
    void openCurrentMember();
    QList<int> visibleColumns() const;
    void saveLayout() const;
    bool restoreLayout(); // true when saved widths were put back
    bool filters() const;

    Database &m_db;
    ReportState &m_state;
    ReportModel *m_model = nullptr;
    QTableView *DBGrid = nullptr;
    QListWidget *lstConditions = nullptr;
    QListWidget *lstSort = nullptr;
    QLabel *dspCount = nullptr;
    QLabel *dspPeriod = nullptr;
    QMenu *m_popup = nullptr;
    QAction *btnMessage = nullptr;
    QAction *menuMessage = nullptr;
    bool m_userWidths = false;
};
