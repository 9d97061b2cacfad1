#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace movra::gallery {

struct Page
{
    QString name;
    // Builds the page's content into `page` (already themed and sized to the display width).
    std::function<void(QWidget* page)> build;
};

std::vector<Page> pages();

} // namespace movra::gallery
