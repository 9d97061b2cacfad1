#include "pelvora/app_entry/early_start.h"

#include "core/config/config_util.h"
#include "core/design/theme/kivo_theme.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/theme/toolkit_theme.h"
#include "host/app_abi/app_host.h"
#include "pelvora/app/host_window_controls.h"
#include "pelvora/loading/loading_look.h"
#include "pelvora/window/custom_window_bar.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <dlfcn.h>

#include <cstdio>

namespace movra {

namespace {

// The loading page counts one step per reference list it reads; nothing is read yet.
constexpr int kLastLoadingStep = 5;

void reportFailure(const QString& text)
{
    std::fprintf(stderr, "movra: the application could not start: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

ApplicationPart openApplicationPart(const QString& path)
{
    ApplicationPart part;
    if (!QFileInfo(path).isAbsolute()) {
        // Never looked up through the working directory or the library path.
        part.error = QStringLiteral("the application part must be given by its full path, not \"%1\"").arg(path);
        return part;
    }
    // Functions are bound on their first call, as the host opens this library: binding all of them
    // for gRPC and protobuf up front would hold the hand-over up. The part is linked with no
    // undefined symbol, so nothing can be missing later.
    void* library = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        const char* error = dlerror();
        part.error = QString::fromLocal8Bit(error != nullptr ? error : "unknown error");
        return part;
    }
    part.main = reinterpret_cast<MovraAppMainFn>(dlsym(library, MOVRA_APP_ENTRY_SYMBOL));
    part.shutdown = reinterpret_cast<MovraAppShutdownFn>(dlsym(library, MOVRA_APP_SHUTDOWN_SYMBOL));
    if (part.main == nullptr) {
        part.error = QStringLiteral("%1 has no entry point %2").arg(path, QLatin1String(MOVRA_APP_ENTRY_SYMBOL));
        part.shutdown = nullptr;
    }
    // The library stays loaded: Qt keeps type and resource registrations that point into it.
    return part;
}

// Tells the first paint of the preview's progress bar.
class EarlyStart::PaintWatch final : public QObject
{
public:
    explicit PaintWatch(std::function<void()> painted) : m_painted(std::move(painted)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_painted) {
            watched->removeEventFilter(this);
            std::exchange(m_painted, {})();
        }
        return false;
    }

private:
    std::function<void()> m_painted;
};

EarlyStart::EarlyStart(const MovraAppHost* host, PartLoader loader, Hooks hooks,
                       std::chrono::milliseconds latestHandOver)
    : m_rawHost(host)
    , m_host(std::make_unique<AppHost>(host))
    , m_loader(std::move(loader))
    , m_hooks(std::move(hooks))
    , m_slot(m_host->ViewSlot())
    , m_latest(std::make_unique<QTimer>())
{
    m_watch = std::make_unique<PaintWatch>([this] {
        if (m_hooks.firstFrame) {
            m_hooks.firstFrame();
        }
        // Behind the frame being painted now, not inside it.
        QTimer::singleShot(0, m_watch.get(), [this] { handOver(); });
    });
    m_latest->setSingleShot(true);
    m_latest->setInterval(latestHandOver);
    QObject::connect(m_latest.get(), &QTimer::timeout, m_watch.get(), [this] { handOver(); });

    if (!ConfigUtil::createConfig().grpcConfig.transportRefusal().isEmpty()) {
        // At once, inside the entry point: the host takes the slot only if it is filled when the
        // entry point returns.
        handOver();
        return;
    }
    buildPreview(m_slot);
    m_latest->start();
}

EarlyStart::~EarlyStart()
{
    m_latest->stop();
    if (m_shutdown != nullptr) {
        m_shutdown();
    }
    delete m_preview.data();
}

void EarlyStart::buildPreview(QWidget* slot)
{
    // The theme start-up gives the application before its settings are read.
    setApplicationTheme(std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
    m_window = std::make_unique<HostWindowControls>(m_host.get(), slot);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("loadingPreview"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    const LoadingLook look = buildLoadingLook(page, 0, kLastLoadingStep);
    pageLayout->addWidget(look.background);
    m_progress = look.progress;
    m_progress->installEventFilter(m_watch.get());

    // The same title as the root element's bar: the hand-over is not seen.
    m_preview = new CustomWindowBar(page, QStringLiteral("Movra Quarro"), m_window.get(), slot);
    m_preview->setObjectName(QStringLiteral("earlyStartPreview"));
    auto* layout = slot->layout() != nullptr ? slot->layout() : new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_preview);
}

void EarlyStart::handOver()
{
    if (m_handOverAsked || !m_slot) {
        return;
    }
    m_handOverAsked = true;
    m_latest->stop();

    const ApplicationPart part = m_loader ? m_loader() : ApplicationPart{{}, {}, QStringLiteral("no application part")};
    int status = MOVRA_APP_ERROR;
    if (part.main != nullptr) {
        try {
            status = part.main(m_rawHost);
        } catch (...) {
            status = MOVRA_APP_ERROR; // nothing crosses into the host
        }
    }
    m_started = status == MOVRA_APP_OK;
    if (m_started) {
        m_shutdown = part.shutdown;
        if (QWidget* preview = m_preview.data()) {
            // What the part put in the slot shows in this turn, before the preview goes: a layout
            // shows a widget added to a shown parent only a turn later, and the frame painted in
            // between would be empty.
            if (QLayout* layout = m_slot->layout(); layout != nullptr && m_slot->isVisible()) {
                for (int i = 0; i < layout->count(); ++i) {
                    QWidget* widget = layout->itemAt(i)->widget();
                    if (widget != nullptr && widget != preview &&
                        !widget->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
                        widget->show();
                    }
                }
            }
            // The root element now fills the slot; the preview leaves it without holding the focus.
            if (preview->isAncestorOf(QApplication::focusWidget())) {
                m_slot->setFocus();
            }
            preview->hide();
            if (QLayout* layout = m_slot->layout()) {
                layout->removeWidget(preview);
            }
            preview->deleteLater();
        }
    } else {
        const QString reason = part.main == nullptr ? part.error : QStringLiteral("its start failed");
        reportFailure(reason);
        showFailure(reason);
    }
    if (m_hooks.handedOver) {
        m_hooks.handedOver(m_started);
    }
}

void EarlyStart::showFailure(const QString& text)
{
    // The window bar stays: the window can still be moved and closed.
    if (m_preview == nullptr) {
        buildPreview(m_slot);
    }
    auto* bar = static_cast<CustomWindowBar*>(m_preview.data());
    QWidget* page = bar->child();
    if (m_progress) {
        m_progress->removeEventFilter(m_watch.get());
    }
    const QList<QWidget*> look = page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : look) {
        child->hide();
        child->deleteLater();
    }
    auto* message = new QLabel(QStringLiteral("The application could not start: %1").arg(text), page);
    message->setObjectName(QStringLiteral("startFailure"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    message->setMargin(32);
    page->layout()->addWidget(message);
}

} // namespace movra
