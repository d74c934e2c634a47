/*
 * Keeps the title in one function-local string, made on first use; while it is empty, AppTitle
 * answers with Qt's display name.
 */
#include "platform/AppTitle.h"

#include <QGuiApplication>

namespace plat {

namespace {
QString& title()
{
    static QString t;
    return t;
}
}  // namespace

QString AppTitle() { return title().isEmpty() ? QGuiApplication::applicationDisplayName() : title(); }

void SetAppTitle(const QString& appTitle, const QString& windowSuffix)
{
    title() = appTitle;
    QGuiApplication::setApplicationDisplayName(windowSuffix);
}

}  // namespace plat
