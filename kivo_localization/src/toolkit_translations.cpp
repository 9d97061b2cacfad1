/*
 * Keeps at most one Qt translator installed in the application and swaps it when the language
 * changes. use() looks the translator up in m_read, loading it on the first request, and only then
 * removes the old one and installs the new. m_installed points into m_read, which owns the
 * translators.
 */
#include "kivo_localization/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace movra {

ToolkitTranslations::ToolkitTranslations() : ToolkitTranslations(QLibraryInfo::path(QLibraryInfo::TranslationsPath)) {}

ToolkitTranslations::ToolkitTranslations(QString directory) : m_directory(std::move(directory)) {}

ToolkitTranslations::~ToolkitTranslations()
{
    if (m_installed != nullptr) {
        QCoreApplication::removeTranslator(m_installed);
    }
}

bool ToolkitTranslations::use(const QString& languageCode)
{
    if (m_installed != nullptr && languageCode == m_language) {
        return true;
    }
    // Only a plain language code names a file of ours: nothing else reaches the file system.
    const bool plainCode = languageCode.size() == 2 && languageCode.at(0).isLower() && languageCode.at(1).isLower();
    QTranslator* next = nullptr;
    if (plainCode) {
        auto read = m_read.find(languageCode);
        if (read == m_read.end()) {
            auto translator = std::make_unique<QTranslator>();
            if (!translator->load(QStringLiteral("qtbase_") + languageCode, m_directory)) {
                // A failed load is stored as null, so a language without a file is looked for only
                // once.
                translator.reset();
            }
            read = m_read.emplace(languageCode, std::move(translator)).first;
        }
        next = read->second.get();
    }
    // The old texts go even when next is null: switching from "de" to an unavailable "nl" leaves
    // no translator, an empty m_language and a false result.
    if (m_installed != nullptr) {
        QCoreApplication::removeTranslator(m_installed);
        m_installed = nullptr;
    }
    m_language.clear();
    if (next == nullptr) {
        return false;
    }
    QCoreApplication::installTranslator(next);
    m_installed = next;
    m_language = languageCode;
    return true;
}

} // namespace movra
