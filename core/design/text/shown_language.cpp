#include "core/design/text/shown_language.h"

#include "kivo_localization/l10n.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace movra {

namespace {

const char* const kShowsLanguageInPlace = "movraShowsLanguageInPlace";

QString currentLanguage()
{
    const L10nInternal* catalogue = L10n::currentOrNull();
    return catalogue != nullptr ? catalogue->localeName() : QString();
}

} // namespace

void markShowsLanguageInPlace(QWidget* page)
{
    page->setProperty(kShowsLanguageInPlace, true);
}

bool showsLanguageInPlace(const QWidget* page)
{
    return page != nullptr && page->property(kShowsLanguageInPlace).toBool();
}

void announceLanguageChange()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowType() == Qt::Desktop) {
            continue;
        }
        // Where Qt posts its own (to the window, or to a widget that has none), so that one
        // change is heard once: this one stands for it, at once, before anything is painted.
        QObject* receiver = widget->windowHandle() != nullptr ? static_cast<QObject*>(widget->windowHandle()) : widget;
        QCoreApplication::removePostedEvents(receiver, QEvent::LanguageChange);
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(receiver, &event);
    }
    // Texts set anew and parts built anew ask Qt for their polish, their layout and their paint
    // after the next turn of the event loop, when a frame may already have been painted with
    // them: done now, they are in that frame, and no second one follows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

ShownLanguage::ShownLanguage() : m_language(currentLanguage()) {}

bool ShownLanguage::update()
{
    QString language = currentLanguage();
    if (language == m_language) {
        return false;
    }
    m_language = std::move(language);
    return true;
}

} // namespace movra
