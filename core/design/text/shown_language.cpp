#include "core/design/text/shown_language.h"

#include "kivo_localization/l10n.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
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

// Texts set anew and parts built anew ask Qt for their polish, their layout and their paint as
// posted events, which a window's frame already asked for may overtake: it would paint the new
// texts in the old layout, and a second frame would follow. Held by a window until its next frame,
// this sends them first, so that frame shows the whole change, also what the caller of
// announceLanguageChange changes after it (a section shown again once its save is done).
class LayOutBeforeNextFrame final : public QObject
{
public:
    // One for the application, gone with it.
    static LayOutBeforeNextFrame& instance()
    {
        static QPointer<LayOutBeforeNextFrame> filter;
        if (!filter) {
            filter = new LayOutBeforeNextFrame(qApp);
        }
        return *filter;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest) {
            watched->removeEventFilter(this);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
        }
        return false;
    }

private:
    using QObject::QObject;
};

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
        // Not sent now: sent here, the events would run ahead of the frame only what the change
        // of language did so far, and the frame, asked for meanwhile, would be painted before
        // whatever is changed after this call was laid out.
        widget->installEventFilter(&LayOutBeforeNextFrame::instance());
    }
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
