#pragma once
// Small helpers shared by the sources of the project windows.

#include "tddata/Utility.h"
#include "tdui/ProjektForms.h"
#include "tdui/StartUp.h"

#include <QDialog>
#include <QString>

#include <string>

namespace kel::projekt_forms {

inline QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// The dialog's modal loop, or the replacement a test installed.
inline int runModal(const TRunModal& run, QDialog& dialog)
{
    return run ? run(dialog) : dialog.exec();
}

// The shared error box (text, the code's text, detail), when the program
// has one.
inline void showError(const std::string& text, int code, const std::string& detail)
{
    if (kel::Utility != nullptr)
        kel::Utility->ShowErrorMsg(text, code, detail);
}

} // namespace kel::projekt_forms
