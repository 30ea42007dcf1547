/*
 * Runs a main-menu report command: it finds the definition, resets the one shared state, asks for
 * a period or a program according to the report's input, and then runs the report in the viewer,
 * stopping at any cancel or failure.
 */
#include "ReportLauncher.h"

#include "TFrmAnalyze.h"
#include "TFrmPeriod.h"
#include "TFrmProgramSelect.h"
#include "core/Clock.h"
#include "core/DateText.h"
#include "datastore/Database.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportState.h"

namespace ReportLauncher {

void open(QWidget *parent, int number, int days)
{
    const ReportDef *def = ReportCatalogue::find(number);
    if (!def)
        return;
    // One report state from the command until the viewer closes.
    static ReportState state;
    // The function-local static outlives the viewer, which holds it by reference; every command
    // starts it over with reset, which must come before the fields below are set.
    state.reset(number);
    // Set after reset, because reset zeroes days.
    state.days = days;
    Database &db = Database::current();
    if (def->input == ReportInput::Period) {
        TFrmPeriod dlg(parent);
        if (dlg.exec() != QDialog::Accepted)
            return;
        state.periodStart = dlg.startDate();
        state.periodEnd = dlg.endDate();
    } else if (def->input == ReportInput::Program) {
        TFrmProgramSelect dlg(db, parent);
        if (dlg.exec() != QDialog::Accepted || !dlg.current(&state.programCode, &state.programName))
            return;
        // Program reports take today as both ends of their period.
        state.periodStart = state.periodEnd = DateText::fromDate(Clock::today());
    }
    TFrmAnalyze viewer(db, state, parent);
    viewer.setWindowTitle(ReportCatalogue::caption(*def, state.days, state.programName));
    // A failed first run has already shown its message, so the viewer is not opened.
    if (!viewer.runReport()) // 601 builds its day table there
        return;
    viewer.exec();
}

} // namespace ReportLauncher
