#pragma once
// Qt's own dialog texts ("Look in", "Open", "Cancel", ...) in the program's
// language: the translations Qt ships for its libraries (qtbase_<code>.qm
// in Qt's translations folder, Debian package qt6-translations-l10n).

#include <QLocale>

#include <memory>
#include <string>

class QTranslator;

namespace kel {

// Installs Qt's translations of languageCode ("de", "en", ...) into the
// application. The translator stays installed while the result lives; null
// when Qt has no translations for that language (its texts stay English).
std::unique_ptr<QTranslator> InstallQtTranslations(const std::string& languageCode);

// The locale of the program's language (dates, month names, file kinds in
// Qt's dialogs): languageCode as the language list writes it; German, the
// language of the built-in texts, for an empty or unknown code.
QLocale ProgramLocale(const std::string& languageCode);

} // namespace kel
