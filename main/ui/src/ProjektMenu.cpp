/*
 * Wires the project and template menu actions of the main window to the global project forms, and
 * starts the program log stamped with the current local time. Each bound action looks its form up
 * at click time, so binding can happen before the forms exist, and an action does nothing while
 * its form is null.
 */
#include "tdui/ProjektForms.h"

#include "support/Format.h"
#include "tddata/DataModul.h"
#include "tddata/ProgLog.h"
#include "tdui/MainForm.h"

#include <QDateTime>

namespace kel {

// The date and time formats come from the data module; if encoding fails, the stamp passed on
// stays 0.0.
void StartProgLog(TProgLog& log, const std::filesystem::path& programFolder, const TDataModul& data)
{
    const QDateTime now = QDateTime::currentDateTime();
    TDateTime stamp = 0.0;
    TryEncodeDateTime(now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                      now.time().minute(), now.time().second(), now.time().msec(), stamp);
    // A log that cannot be written is no reason to stop.
    log.StartProgLog(programFolder, stamp, data.ShortDateFormat, data.LongTimeFormat, data.DateTimeSeparators);
}

void BindProjektItems(TMainForm& main)
{
    // Each action binds a member of TEditProjektForm through a member-function pointer and
    // resolves the global form only when triggered.
    const auto bind = [&main](const char* name, void (TEditProjektForm::*action)()) {
        main.BindItem(name, [action] {
            if (kel::EditProjektForm != nullptr)
                (kel::EditProjektForm->*action)();
        });
    };
    bind("AcDateiProjektNeu", &TEditProjektForm::NewProjectClick);
    bind("AcDateiProjektLaden", &TEditProjektForm::OpenProjectClick);
    bind("AcDateiProjektEdit", &TEditProjektForm::EditProjectClick);
    bind("AcDateiProjektSpeichern", &TEditProjektForm::SaveProjectClick);
    bind("AcDateiProjektSpeichernUnter", &TEditProjektForm::SaveProjectAsClick);
    bind("AcDateiProjektCalc", &TEditProjektForm::EvaluateProjectClick);
}

void BindTemplateItems(TMainForm& main)
{
    // The template actions are bound the same way, but with their forms looked up directly.
    main.BindItem("AcEinstellProjVorgabNeu", [] {
        if (kel::ProjektTemplateForm != nullptr)
            kel::ProjektTemplateForm->NewTemplate();
    });
    main.BindItem("AcEinstellProjVorgabEdit", [] {
        if (kel::ProjektTemplateForm != nullptr)
            kel::ProjektTemplateForm->EditTemplate();
    });
    main.BindItem("AcEinstellProjVorgabSelect", [] {
        if (kel::SelProjektTemplForm != nullptr)
            kel::SelProjektTemplForm->Execute();
    });
}

} // namespace kel
