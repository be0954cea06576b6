#pragma once

#include <QImage>
#include <QStringView>

namespace vellora::preview {

// One of the application's own images ("Error", "defaultFileIcon",
// "attachment_table_Template") on a transparent square of `pixelSize` pixels.
QImage applicationImage(QStringView name, int pixelSize);

} // namespace vellora::preview
