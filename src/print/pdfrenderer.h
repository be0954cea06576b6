#pragma once

#include <QByteArray>
#include <QSizeF>

#include <functional>
#include <memory>
#include <vector>

class PrinterPage;

// Paints the pages in order into a vector PDF (selectable text, embedded font subsets) whose pages
// measure pageSize points, and calls pageRendered with the number of pages done after each page.
// No pages give a PDF without pages.
QByteArray renderPDF(const std::vector<std::unique_ptr<PrinterPage>> &pages, const QSizeF &pageSize,
                     const std::function<void(qsizetype renderedPages)> &pageRendered = {});
