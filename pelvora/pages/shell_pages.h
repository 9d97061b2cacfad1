#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace movra {

// A page whose screens are built elsewhere: for now it shows its title.
class TitledPage : public QWidget
{
    Q_OBJECT

public:
    TitledPage(const QString& objectName, const QString& title, QWidget* parent = nullptr);
    QString title() const { return m_title; }
    // Places a widget below the title.
    void addContent(QWidget* widget);

private:
    QString m_title;
};

// The page of "/home": an empty container.
class EmptyPage : public QWidget
{
    Q_OBJECT

public:
    explicit EmptyPage(QWidget* parent = nullptr);
};

// The router's page for a location that matches no route; its action goes to "/".
class RouteErrorPage : public QWidget
{
    Q_OBJECT

public:
    RouteErrorPage(const QString& location, std::function<void()> goHome, QWidget* parent = nullptr);
};

// A dialog route whose dialog is built elsewhere: its title and a close action that pops the
// route without a result.
QWidget* makePendingDialog(const QString& routeName, QWidget* parent);

} // namespace movra
