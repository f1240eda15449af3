#pragma once
// The application's title: the caption of the boxes and of every window without one of its own.
// Kept here rather than as Qt's display name, which the desktop's title bars would append to
// every window's own caption ("エピローグ — ポムレット").

#include <QString>

namespace toolkit {

void setApplicationTitle(const QString& title);
const QString& applicationTitle();

}  // namespace toolkit
