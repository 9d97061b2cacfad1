#include "kivo_localization/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace movra {

ToolkitTranslations::ToolkitTranslations()
    : ToolkitTranslations(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
{
}

ToolkitTranslations::ToolkitTranslations(QString directory) : m_directory(std::move(directory)) {}

ToolkitTranslations::~ToolkitTranslations()
{
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
    }
}

bool ToolkitTranslations::use(const QString& languageCode)
{
    if (m_translator && languageCode == m_language) {
        return true;
    }
    // Only a plain language code names a file of ours: nothing else reaches the file system.
    const bool plainCode = languageCode.size() == 2 && languageCode.at(0).isLower() && languageCode.at(1).isLower();
    auto next = std::make_unique<QTranslator>();
    const bool loaded = plainCode && next->load(QStringLiteral("qtbase_") + languageCode, m_directory);
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    m_language.clear();
    if (!loaded) {
        return false;
    }
    QCoreApplication::installTranslator(next.get());
    m_translator = std::move(next);
    m_language = languageCode;
    return true;
}

} // namespace movra
