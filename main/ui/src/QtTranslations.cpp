#include "tdwidgets/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kel {

QLocale ProgramLocale(const std::string& languageCode)
{
    // The language list writes Greek as "gr"; its ISO code is "el".
    const QString code = languageCode == "gr" ? QStringLiteral("el") : QString::fromStdString(languageCode);
    const QLocale locale(code);
    // An unknown code: the language of the built-in texts.
    if (code.isEmpty() || locale.language() == QLocale::C)
        return QLocale(QLocale::German, QLocale::Germany);
    return locale;
}

std::unique_ptr<QTranslator> InstallQtTranslations(const std::string& languageCode)
{
    if (languageCode.empty() || QCoreApplication::instance() == nullptr)
        return nullptr;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_") + QString::fromStdString(languageCode), folder))
        return nullptr;
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

} // namespace kel
