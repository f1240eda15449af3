/*
 * One function-local string backs both calls, so a returned reference also shows later changes.
 */
#include "toolkit/application_title.h"

namespace toolkit {
namespace {

QString& title() {
    static QString text;
    return text;
}

}  // namespace

void setApplicationTitle(const QString& text) { title() = text; }

const QString& applicationTitle() { return title(); }

}  // namespace toolkit
