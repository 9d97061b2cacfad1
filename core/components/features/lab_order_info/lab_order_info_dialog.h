#pragma once

#include "core/components/routes/route_arguments.h"
#include "tulm_api/failures/failure.h"
#include "tulm_api/identifiers/identifiers.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace movra {

class DialogRoute;
class TestGuideEntryCubit;
class TestGuideRepository;

// A failed read in place of the content: the failure's title and text, tapped to retry.
class LabOrderInfoFailureTile : public QWidget
{
    Q_OBJECT
public:
    LabOrderInfoFailureTile(const FailurePtr& failure, std::function<void()> retry, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_retry;
};

// The placeholder while the entry is read.
class LabOrderInfoLoadingTile : public QWidget
{
    Q_OBJECT
public:
    explicit LabOrderInfoLoadingTile(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Rebuilds from the state: placeholder while loading, failure tile (retrying the read) on a
// failure or when nothing was read, else the dialog with the entry's head and its texts.
class LabOrderInfoView : public QWidget
{
    Q_OBJECT
public:
    explicit LabOrderInfoView(TestGuideEntryCubit& cubit, QWidget* parent = nullptr);

    QWidget* current() const { return m_current; }

private:
    void rebuild();

    TestGuideEntryCubit& m_cubit;
    QWidget* m_current = nullptr;
};

// The dialog page: owns the state holder and starts the read.
class LabOrderInfoPage : public QWidget
{
    Q_OBJECT
public:
    // Without a repository, the one provided above `parent` is used.
    LabOrderInfoPage(TestGuideId id, std::shared_ptr<TestGuideRepository> repository, QWidget* parent = nullptr);
    ~LabOrderInfoPage() override;

    TestGuideEntryCubit* cubit() const { return m_cubit; }
    LabOrderInfoView* view() const { return m_view; }

private:
    TestGuideEntryCubit* m_cubit = nullptr;
    LabOrderInfoView* m_view = nullptr;
};

class LabOrderInfoDialog
{
public:
    static constexpr const char* kRouteName = routes::LabOrderInfoArguments::kRouteName;
    using Presenter =
        std::function<DialogRoute*(const QString& routeName, const QList<QPair<QString, QString>>& query)>;

    // Pushes the route and completes when the dialog has closed (it has no result).
    static QCoro::Task<> push(Presenter presenter, TestGuideId id);
    static QWidget* build(QWidget* parent, TestGuideId id);
};

} // namespace movra
